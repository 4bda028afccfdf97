// A bare WebKitGTK window for the web edition's tests in the engine family of iPads and iPhones:
// one web view on a profile folder of its own, driven through WebDriver like the app's test build,
// holding no app origin and no bridge, only what a browser gives a web page.
//   web-window --profile DIR [--private] [--init-script FILE] [--allow-notifications ORIGIN]
// --private: nothing is kept on disk, as in a private window of a browser;
// --init-script: a script run in every page before the page's own (the tests' clock);
// --allow-notifications: the origin whose notifications the person has allowed, as a browser
// remembers it.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>

namespace {

struct Options {
  std::string profile;
  std::string init_script;
  std::string notify_origin;
  bool ephemeral = false;
};

bool parse(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--private") {
      options.ephemeral = true;
      continue;
    }
    if (i + 1 >= argc) return false;
    if (arg == "--profile") {
      options.profile = argv[++i];
    } else if (arg == "--init-script") {
      options.init_script = argv[++i];
    } else if (arg == "--allow-notifications") {
      options.notify_origin = argv[++i];
    } else {
      return false;
    }
  }
  return !options.profile.empty();
}

WebKitWebView* hand_over_view(WebKitAutomationSession*, gpointer view) {
  return WEBKIT_WEB_VIEW(view);
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer view) {
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, "web-window");
  webkit_application_info_set_version(info, 1, 0, 0);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(hand_over_view), view);
}

// Later questions for notifications are answered as the person answered before.
gboolean on_permission(WebKitWebView*, WebKitPermissionRequest* request, gpointer allowed) {
  if (!WEBKIT_IS_NOTIFICATION_PERMISSION_REQUEST(request)) return FALSE;
  if (GPOINTER_TO_INT(allowed)) {
    webkit_permission_request_allow(request);
  } else {
    webkit_permission_request_deny(request);
  }
  return TRUE;
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  Options options;
  if (!parse(argc, argv, options)) {
    g_printerr(
        "usage: web-window --profile DIR [--private] [--init-script FILE] "
        "[--allow-notifications ORIGIN]\n");
    return 2;
  }
  const std::string data = options.profile + "/data";
  const std::string cache = options.profile + "/cache";
  WebKitWebsiteDataManager* manager =
      options.ephemeral
          ? webkit_website_data_manager_new_ephemeral()
          : webkit_website_data_manager_new("base-data-directory", data.c_str(),
                                            "base-cache-directory", cache.c_str(), nullptr);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(manager);
  if (!options.notify_origin.empty()) {
    WebKitSecurityOrigin* origin =
        webkit_security_origin_new_for_uri(options.notify_origin.c_str());
    GList* allowed = g_list_append(nullptr, origin);
    webkit_web_context_initialize_notification_permissions(context, allowed, nullptr);
    g_list_free(allowed);
    webkit_security_origin_unref(origin);
  }

  WebKitUserContentManager* scripts = webkit_user_content_manager_new();
  if (!options.init_script.empty()) {
    gchar* source = nullptr;
    if (!g_file_get_contents(options.init_script.c_str(), &source, nullptr, nullptr)) {
      g_printerr("web-window: cannot read %s\n", options.init_script.c_str());
      return 2;
    }
    WebKitUserScript* script =
        webkit_user_script_new(source, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(scripts, script);
    webkit_user_script_unref(script);
    g_free(source);
  }

  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                            "user-content-manager", scripts,
                                            "is-controlled-by-automation", TRUE, nullptr));
  webkit_web_context_set_automation_allowed(context, TRUE);
  g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), view);
  g_signal_connect(view, "permission-request", G_CALLBACK(on_permission),
                   GINT_TO_POINTER(!options.notify_origin.empty()));

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1024, 720);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  g_signal_connect_swapped(view, "close", G_CALLBACK(gtk_widget_destroy), window);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  gtk_widget_show_all(window);
  gtk_main();
  g_object_unref(manager);
  return 0;
}
