// The application: one process, one window. Starting it again while it runs brings the running
// window to the front instead of opening a second copy over the same records.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <string>

#include "core/command_router.h"
#include "link_opener.h"
#include "main_window.h"
#include "notifier.h"

namespace qingribu {

struct StartOptions {
  bool automation = false;  // WebDriver drives the window (test builds only)
};

class Application {
 public:
  explicit Application(StartOptions options);
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // Runs until the window closes; the process's exit status.
  int run();

 private:
  static void on_activate(GtkApplication* app, gpointer self);
  void activate();
  void fail(const std::string& message);
  void close();

  StartOptions options_;
  GtkApplication* app_;
  DesktopNotifier notifier_;
  DesktopLinkOpener opener_;
  BackupStore backups_;
  CommandRouter router_;
  std::function<void()> close_;  // what a quit signal does
  WebKitWebContext* context_ = nullptr;
  MainWindow window_{};
  int exit_status_ = 0;
};

// Reads the command line (test builds only: "--automation"), checks for a display and runs.
int run_application(int argc, char** argv);

}  // namespace qingribu
