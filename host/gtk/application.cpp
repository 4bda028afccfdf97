#include "application.h"

#include <exception>
#include <string_view>

#include "close_to_background.h"
#include "core/app_metadata.h"
#include "quit_signals.h"
#include "web_context.h"
#ifdef QINGRIBU_TEST_BUILD
#include "automation.h"
#endif

namespace qingribu {
namespace {

void print_fatal(const std::string& message) {
  g_printerr("%s: running the application failed: %s\n", std::string(kProgramName).c_str(),
             message.c_str());
}

GApplicationFlags flags_for(const StartOptions& options) {
  // Each WebDriver session starts its own copy, which must not hand over to another one, unless
  // the test is about handing over.
  return options.automation && !options.unique ? G_APPLICATION_NON_UNIQUE
                                               : G_APPLICATION_DEFAULT_FLAGS;
}

// The application's actions, reached from a notification's click ("app.show") and from a second
// start with --quit ("app.quit") over the session bus.
template <void (Application::*method)()>
void run_action(GSimpleAction*, GVariant*, gpointer self) {
  (static_cast<Application*>(self)->*method)();
}

// Asks the app running in this session to end for real; nothing to do when none runs.
int quit_running_app() {
  // A plain GApplication: asking needs no display.
  GApplication* app = g_application_new(std::string(kAppId).c_str(), G_APPLICATION_DEFAULT_FLAGS);
  GError* error = nullptr;
  int status = 0;
  if (!g_application_register(app, nullptr, &error)) {
    print_fatal(std::string("cannot reach the session bus: ") + error->message);
    g_error_free(error);
    status = 1;
  } else if (g_application_get_is_remote(app)) {
    g_action_group_activate_action(G_ACTION_GROUP(app), "quit", nullptr);
    // The request must leave before this process does.
    if (GDBusConnection* bus = g_application_get_dbus_connection(app)) {
      g_dbus_connection_flush_sync(bus, nullptr, nullptr);
    }
  }
  g_object_unref(app);
  return status;
}

}  // namespace

Application::Application(StartOptions options)
    : options_(options),
      app_(gtk_application_new(std::string(kAppId).c_str(), flags_for(options))),
      notifier_(G_APPLICATION(app_)),
      desktop_(DesktopPaths::for_this_user(), [this] { quit(); }),
      router_(notifier_, opener_, desktop_),
      quit_([this] { quit(); }) {
  g_signal_connect(app_, "activate", G_CALLBACK(on_activate), this);
  const GActionEntry actions[] = {
      {"show", run_action<&Application::show>, nullptr, nullptr, nullptr, {}},
      {"quit", run_action<&Application::quit>, nullptr, nullptr, nullptr, {}},
  };
  g_action_map_add_action_entries(G_ACTION_MAP(app_), actions, G_N_ELEMENTS(actions), this);
}

Application::~Application() {
  if (context_) g_object_unref(context_);
  g_object_unref(app_);
}

int Application::run() {
  close_on_quit_signals(quit_);
  if (options_.background) {
    GError* error = nullptr;
    if (!g_application_register(G_APPLICATION(app_), nullptr, &error)) {
      print_fatal(error->message);
      g_error_free(error);
      return 1;
    }
    // Started at login while the app already runs: leave its window as it is.
    if (g_application_get_is_remote(G_APPLICATION(app_))) return 0;
  }
  // Only the options above are read; GApplication is passed none.
  const int status = g_application_run(G_APPLICATION(app_), 0, nullptr);
  return exit_status_ != 0 ? exit_status_ : status;
}

void Application::on_activate(GtkApplication*, gpointer self) {
  static_cast<Application*>(self)->activate();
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
    close_to_background(window_.window, {&desktop_.preferences(), &notifier_, &quitting_});
#ifdef QINGRIBU_TEST_BUILD
    if (options_.automation) allow_automation(context_, window_.window, window_.view);
#endif
  } catch (const std::exception& error) {
    fail(error.what());
  }
}

void Application::show() {
  if (window_.window) gtk_window_present(window_.window);
}

void Application::quit() {
  // Like closing the window with the switch off: the view shuts down in order, so the page's
  // last change is stored, then the app ends with its last window.
  quitting_ = true;
  if (window_.window) {
    gtk_widget_destroy(GTK_WIDGET(window_.window));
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
  if (command_line.options.quit) return quit_running_app();
  if (!gtk_init_check(nullptr, nullptr)) {
    print_fatal("no display could be opened (is DISPLAY or WAYLAND_DISPLAY set?)");
    return 1;
  }
  Application app(command_line.options);
  return app.run();
}

}  // namespace qingribu
