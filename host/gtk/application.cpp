#include "application.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string_view>
#include <thread>

#include "close_to_background.h"
#include "core/app_metadata.h"
#include "disk_room_watch.h"
#include "page_close.h"
#include "quit_signals.h"
#include "web_context.h"
#ifdef QINGRIBU_TEST_BUILD
#include "automation.h"
#endif

namespace qingribu {
namespace {

// $XDG_DATA_HOME/com.qingribu.app: the web view keeps the page's storage there.
std::filesystem::path records_folder() {
  return std::filesystem::path(g_get_user_data_dir()) / std::string(kAppId);
}

// Its backups/ folder, beside the web view's records.
std::filesystem::path backups_folder() { return records_folder() / "backups"; }

void print_fatal(const std::string& message) {
  g_printerr("%s: running the application failed: %s\n", std::string(kProgramName).c_str(),
             message.c_str());
}

GApplicationFlags flags_for(const StartOptions& options) {
  // A later start hands its command line to the running app, which shows its window, stays
  // hidden (--background) or ends (--quit). Each WebDriver session starts its own copy, which
  // must not hand over to another one, unless the test is about handing over.
  const auto unique = G_APPLICATION_HANDLES_COMMAND_LINE;
  return options.automation && !options.unique
             ? static_cast<GApplicationFlags>(unique | G_APPLICATION_NON_UNIQUE)
             : unique;
}

void run_show(GSimpleAction*, GVariant*, gpointer self) { static_cast<Application*>(self)->show(); }

// Hands "--quit" to the app running in this session; with none running there is nothing to do.
// A plain GApplication: asking needs no display.
int quit_running_app(int argc, char** argv) {
  GApplication* app =
      g_application_new(std::string(kAppId).c_str(), G_APPLICATION_HANDLES_COMMAND_LINE);
  g_signal_connect(app, "command-line",
                   G_CALLBACK(+[](GApplication*, GApplicationCommandLine*) { return 0; }), nullptr);
  const int status = g_application_run(app, argc, argv);
  g_object_unref(app);
  return status;
}

}  // namespace

Application::Application(StartOptions options)
    : options_(options),
      app_(gtk_application_new(std::string(kAppId).c_str(), flags_for(options))),
      notifier_(G_APPLICATION(app_)),
      desktop_(DesktopPaths::for_this_user(), [this] { quit(); }),
      backups_(backups_folder()),
      disk_room_(records_folder()),
      sync_(
          desktop_.preferences(), [this] { return window_.window; },
          [this] {
            if (window_.view) tell_page_sync_folder_changed(window_.view);
          }),
      webdav_(desktop_.preferences()),
      router_(notifier_, opener_, desktop_, backups_, sync_, keys_, webdav_, &backup_worker_,
              &disk_room_),
      quit_([this] { quit(); }) {
  g_signal_connect(app_, "command-line", G_CALLBACK(on_command_line), this);
  // A notification's click ("app.show") brings the window back.
  const GActionEntry actions[] = {{"show", run_show, nullptr, nullptr, nullptr, {}}};
  g_action_map_add_action_entries(G_ACTION_MAP(app_), actions, G_N_ELEMENTS(actions), this);
#ifdef QINGRIBU_TEST_BUILD
  // Test builds can hold a backup between its flush and its rename, so that a test's kill lands
  // while only the temporary file exists.
  if (const char* pause = g_getenv("QINGRIBU_TEST_BACKUP_PAUSE_MS")) {
    const std::chrono::milliseconds ms(std::atoi(pause));
    backups_.before_rename = [ms](const std::filesystem::path&) {
      std::this_thread::sleep_for(ms);
    };
  }
  // The same for the sync folder's files, on the worker that writes them.
  if (const char* pause = g_getenv("QINGRIBU_TEST_SYNC_PAUSE_MS")) {
    const std::chrono::milliseconds ms(std::atoi(pause));
    sync_.hold_writes_before_rename(
        [ms](int, const std::string&) { std::this_thread::sleep_for(ms); });
  }
  // And a sync server's whole-request limit, so a test's trickling server meets it soon.
  if (const char* seconds = g_getenv("QINGRIBU_TEST_DAV_LIMIT_S")) {
    webdav_.limit_requests_to(static_cast<guint>(std::max(1, std::atoi(seconds))));
  }
#endif
}

Application::~Application() {
  if (context_) g_object_unref(context_);
  g_object_unref(app_);
}

int Application::run(int argc, char** argv) {
  close_on_quit_signals(quit_);
  const int status = g_application_run(G_APPLICATION(app_), argc, argv);
  return exit_status_ != 0 ? exit_status_ : status;
}

int Application::on_command_line(GApplication*, GApplicationCommandLine* command_line,
                                 gpointer data) {
  auto& self = *static_cast<Application*>(data);
  if (!g_application_command_line_get_is_remote(command_line)) {
    self.activate();  // this process's own start, its options already read
    return 0;
  }
  int argc = 0;
  char** argv = g_application_command_line_get_arguments(command_line, &argc);
  const ParsedCommandLine later = parse_command_line(argc, argv);
  g_strfreev(argv);
  if (later.error) return 2;  // the later start has told its user already
  if (later.options.quit) {
    self.desktop_.quit();
  } else if (!later.options.background) {  // started at login while running: stay as it is
    self.activate();
  }
  return 0;
}

void Application::activate() {
  if (window_.window) {  // a second start: show the running window, hidden or not
    show();
    return;
  }
  try {
    context_ = create_web_context();
    window_ = open_main_window({app_, context_, &router_, &opener_, options_.automation,
                                /*hidden=*/options_.background,
                                [this](const std::string& message) { fail(message); }});
    g_signal_connect(window_.window, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer window) {
                       static_cast<MainWindow*>(window)->window = nullptr;
                     }),
                     &window_);
    close_to_background(window_.window,
                        {window_.view, &desktop_.preferences(), &notifier_, &quitting_});
    watch_disk_room(window_.view, disk_room_, backup_worker_);
#ifdef QINGRIBU_TEST_BUILD
    if (options_.automation) allow_automation(context_, window_.view);
#endif
  } catch (const std::exception& error) {
    fail(error.what());
  }
}

void Application::show() {
  if (window_.window) gtk_window_present(window_.window);
}

void Application::quit() {
  // Like closing the window with the switch off: the page is asked to close and stores what it
  // put off, the view shuts down in order, then the app ends with its last window.
  quitting_ = true;
  if (window_.window) {
    close_page_then_window(window_.window, window_.view);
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
  const ParsedCommandLine command_line = parse_command_line(argc, argv);
  if (command_line.error) {
    g_printerr("%s: %s\n", std::string(kProgramName).c_str(), command_line.error->c_str());
    return 2;
  }
  g_set_prgname(std::string(kProgramName).c_str());
  g_set_application_name(std::string(kProductName).c_str());
  if (command_line.options.quit) return quit_running_app(argc, argv);
  if (!gtk_init_check(nullptr, nullptr)) {
    print_fatal("no display could be opened (is DISPLAY or WAYLAND_DISPLAY set?)");
    return 1;
  }
  Application app(command_line.options);
  return app.run(argc, argv);
}

}  // namespace qingribu
