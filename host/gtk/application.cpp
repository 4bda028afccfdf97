#include "application.h"

#include <chrono>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string_view>
#include <thread>

#include "core/app_metadata.h"
#include "quit_signals.h"
#include "web_context.h"
#ifdef QINGRIBU_TEST_BUILD
#include "automation.h"
#endif

namespace qingribu {
namespace {

// $XDG_DATA_HOME/com.qingribu.app/backups, beside the web view's records.
std::filesystem::path backups_folder() {
  return std::filesystem::path(g_get_user_data_dir()) / std::string(kAppId) / "backups";
}

void print_fatal(const std::string& message) {
  g_printerr("%s: running the application failed: %s\n", std::string(kProgramName).c_str(),
             message.c_str());
}

GApplicationFlags flags_for(const StartOptions& options) {
  // Each WebDriver session starts its own copy, which must not hand over to another one.
  return options.automation ? G_APPLICATION_NON_UNIQUE : G_APPLICATION_DEFAULT_FLAGS;
}

}  // namespace

Application::Application(StartOptions options)
    : options_(options),
      app_(gtk_application_new(std::string(kAppId).c_str(), flags_for(options))),
      notifier_(G_APPLICATION(app_)),
      backups_(backups_folder()),
      router_(notifier_, opener_, backups_),
      close_([this] { close(); }) {
  g_signal_connect(app_, "activate", G_CALLBACK(on_activate), this);
#ifdef QINGRIBU_TEST_BUILD
  // Test builds can hold a backup between its flush and its rename, so that a test's kill lands
  // while only the temporary file exists.
  if (const char* pause = g_getenv("QINGRIBU_TEST_BACKUP_PAUSE_MS")) {
    const std::chrono::milliseconds ms(std::atoi(pause));
    backups_.before_rename = [ms](const std::filesystem::path&) {
      std::this_thread::sleep_for(ms);
    };
  }
#endif
}

Application::~Application() {
  if (context_) g_object_unref(context_);
  g_object_unref(app_);
}

int Application::run() {
  close_on_quit_signals(close_);
  // The release build takes no arguments, so none are passed on.
  const int status = g_application_run(G_APPLICATION(app_), 0, nullptr);
  return exit_status_ != 0 ? exit_status_ : status;
}

void Application::on_activate(GtkApplication*, gpointer self) {
  static_cast<Application*>(self)->activate();
}

void Application::activate() {
  if (window_.window) {  // a second start: show the running window
    gtk_window_present(window_.window);
    return;
  }
  try {
    context_ = create_web_context();
    window_ = open_main_window({app_, context_, &router_, &opener_, options_.automation,
                                [this](const std::string& message) { fail(message); }});
    g_signal_connect(window_.window, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer window) {
                       static_cast<MainWindow*>(window)->window = nullptr;
                     }),
                     &window_);
#ifdef QINGRIBU_TEST_BUILD
    if (options_.automation) allow_automation(context_, window_.window, window_.view);
#endif
  } catch (const std::exception& error) {
    fail(error.what());
  }
}

void Application::close() {
  // Like the window's close button: the view shuts down in order, then the app ends.
  if (window_.window) {
    gtk_window_close(window_.window);
  } else {
    g_application_quit(G_APPLICATION(app_));
  }
}

void Application::fail(const std::string& message) {
  if (exit_status_ != 0) return;  // the first failure is the one worth telling
  print_fatal(message);
  exit_status_ = 1;
  g_application_quit(G_APPLICATION(app_));
}

int run_application(int argc, char** argv) {
  StartOptions options;
#ifdef QINGRIBU_TEST_BUILD
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]) == "--automation") options.automation = true;
  }
#else
  (void)argc;
  (void)argv;
#endif
  g_set_prgname(std::string(kProgramName).c_str());
  g_set_application_name(std::string(kProductName).c_str());
  if (!gtk_init_check(nullptr, nullptr)) {
    print_fatal("no display could be opened (is DISPLAY or WAYLAND_DISPLAY set?)");
    return 1;
  }
  Application app(options);
  return app.run();
}

}  // namespace qingribu
