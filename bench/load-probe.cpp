// Preloaded into an unchanged executable by the start-up benchmark (LD_PRELOAD): prints
// "load-finished <CLOCK_MONOTONIC microseconds> <uri>" whenever any web view of the process
// finishes a load, in the same form as the bare window. It wraps the two ways a GTK WebKit
// program starts a navigation, installs one signal emission hook at the first call, and
// removes itself from LD_PRELOAD so the web and network processes start as they would.
#include <dlfcn.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>

namespace {

gboolean on_load_changed(GSignalInvocationHint*, guint n_values, const GValue* values, gpointer) {
  if (n_values < 2) return TRUE;
  auto* view = WEBKIT_WEB_VIEW(g_value_get_object(&values[0]));
  if (g_value_get_enum(&values[1]) == WEBKIT_LOAD_FINISHED) {
    const char* uri = webkit_web_view_get_uri(view);
    std::printf("load-finished %lld %s\n", static_cast<long long>(g_get_monotonic_time()),
                uri ? uri : "");
    std::fflush(stdout);
  }
  return TRUE;  // stay installed
}

void install_hook_once() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  gpointer klass = g_type_class_ref(WEBKIT_TYPE_WEB_VIEW);
  guint signal = g_signal_lookup("load-changed", WEBKIT_TYPE_WEB_VIEW);
  g_signal_add_emission_hook(signal, 0, on_load_changed, nullptr, nullptr);
  g_type_class_unref(klass);
}

template <typename Fn>
Fn next(const char* name) {
  return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

__attribute__((constructor)) void leave_children_alone() { unsetenv("LD_PRELOAD"); }

}  // namespace

extern "C" {

void webkit_web_view_load_uri(WebKitWebView* view, const gchar* uri) {
  static auto real = next<void (*)(WebKitWebView*, const gchar*)>("webkit_web_view_load_uri");
  install_hook_once();
  real(view, uri);
}

void webkit_web_view_load_request(WebKitWebView* view, WebKitURIRequest* request) {
  static auto real =
      next<void (*)(WebKitWebView*, WebKitURIRequest*)>("webkit_web_view_load_request");
  install_hook_once();
  real(view, request);
}

}  // extern "C"
