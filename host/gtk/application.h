// The application: one process, one window. Starting it again while it runs brings the running
// window to the front instead of opening a second copy over the same records. With the switch
// for it on, closing the window hides it and the app keeps reminding until it is quit for real.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <string>

#include "command_line.h"
#include "core/command_router.h"
#include "desktop_mode.h"
#include "desktop_sync.h"
#include "desktop_webdav.h"
#include "link_opener.h"
#include "main_window.h"
#include "notifier.h"
#include "secret_keyring.h"

namespace qingribu {

class Application {
 public:
  explicit Application(StartOptions options);
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // Runs until the app is quit for real (or its window closes, with the switch off); the
  // process's exit status. A start while another runs hands its arguments over and ends.
  int run(int argc, char** argv);

  // Presents the window, hidden or not.
  void show();

 private:
  static int on_command_line(GApplication* app, GApplicationCommandLine* command_line,
                             gpointer self);
  void activate();
  void fail(const std::string& message);
  void quit();

  StartOptions options_;
  GtkApplication* app_;
  DesktopNotifier notifier_;
  DesktopLinkOpener opener_;
  DesktopMode desktop_;
  BackupStore backups_;
  DiskRoomWatch disk_room_;     // the free space of the disk under the records
  SerialWorker backup_worker_;  // after the store and the room, so it finishes before they go
  DesktopSync sync_;
  SecretKeyRing keys_;
  DesktopWebDav webdav_;
  CommandRouter router_;
  std::function<void()> quit_;  // what a quit signal does
  WebKitWebContext* context_ = nullptr;
  MainWindow window_{};
  bool quitting_ = false;
  int exit_status_ = 0;
};

// Reads the command line, checks for a display and runs; "--quit" only asks a running app to end.
int run_application(int argc, char** argv);

}  // namespace qingribu
