// The end-to-end tests' hand on the X display: asks a program's shown windows to close as a
// window manager's close button does (a WM_DELETE_WINDOW message), or tells how many of its
// windows are mapped.
//   x-window PID close          exits 0 when at least one shown window was asked, 1 when none
//   x-window PID close-dialogs  the same for its dialogs only (windows transient for another)
//   x-window PID mapped         prints the number of mapped windows of the program
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

long window_pid(Display* display, Window window, Atom pid_atom) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  long pid = -1;
  if (XGetWindowProperty(display, window, pid_atom, 0, 1, False, XA_CARDINAL, &type, &format,
                         &count, &after, &data) == Success &&
      data && count == 1 && format == 32) {
    pid = static_cast<long>(*reinterpret_cast<unsigned long*>(data));
  }
  if (data) XFree(data);
  return pid;
}

bool takes_delete(Display* display, Window window, Atom delete_atom) {
  Atom* protocols = nullptr;
  int count = 0;
  bool found = false;
  if (XGetWMProtocols(display, window, &protocols, &count)) {
    for (int i = 0; i < count; ++i) found = found || protocols[i] == delete_atom;
    XFree(protocols);
  }
  return found;
}

}  // namespace

int main(int argc, char** argv) {
  const bool dialogs_only = argc == 3 && std::strcmp(argv[2], "close-dialogs") == 0;
  if (argc != 3 || (std::strcmp(argv[2], "close") != 0 && std::strcmp(argv[2], "mapped") != 0 &&
                    !dialogs_only)) {
    std::fprintf(stderr, "usage: x-window PID close|close-dialogs|mapped\n");
    return 2;
  }
  const long pid = std::strtol(argv[1], nullptr, 10);
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "x-window: cannot open the display\n");
    return 2;
  }
  const Atom pid_atom = XInternAtom(display, "_NET_WM_PID", False);
  const Atom protocols_atom = XInternAtom(display, "WM_PROTOCOLS", False);
  const Atom delete_atom = XInternAtom(display, "WM_DELETE_WINDOW", False);
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count);
  std::vector<Window> shown;
  for (unsigned i = 0; i < count; ++i) {
    XWindowAttributes attributes;
    if (window_pid(display, children[i], pid_atom) != pid) continue;
    if (!XGetWindowAttributes(display, children[i], &attributes)) continue;
    if (attributes.map_state == IsViewable) shown.push_back(children[i]);
  }
  if (children) XFree(children);

  int status = 0;
  if (std::strcmp(argv[2], "mapped") == 0) {
    std::printf("%zu\n", shown.size());
  } else {
    int asked = 0;
    for (const Window window : shown) {
      if (!takes_delete(display, window, delete_atom)) continue;
      Window owner = 0;
      if (dialogs_only && !XGetTransientForHint(display, window, &owner)) continue;
      XEvent event{};
      event.xclient.type = ClientMessage;
      event.xclient.window = window;
      event.xclient.message_type = protocols_atom;
      event.xclient.format = 32;
      event.xclient.data.l[0] = static_cast<long>(delete_atom);
      event.xclient.data.l[1] = CurrentTime;
      XSendEvent(display, window, False, NoEventMask, &event);
      ++asked;
    }
    XSync(display, False);
    status = asked > 0 ? 0 : 1;
  }
  XCloseDisplay(display);
  return status;
}
