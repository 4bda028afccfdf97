#include "main_window.h"

#include <string>

#include "bridge.h"
#include "core/app_metadata.h"
#include "hidden_page_timers.h"
#include "navigation_policy.h"
#include "page_close.h"
#include "page_scripts.h"
#include "script_dialogs.h"
#include "web_view_tuning.h"
#include "window_icon.h"
#include "zoom_guard.h"
#ifdef QINGRIBU_TEST_BUILD
#include "print_to_file.h"
#endif

namespace qingribu {
namespace {

// The caller owns the returned reference; create_view() drops it once the view holds its own.
WebKitSettings* view_settings() {
  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_enable_javascript(settings, TRUE);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
  keep_page_timers_when_hidden(settings);
#ifdef QINGRIBU_TEST_BUILD
  webkit_settings_set_enable_developer_extras(settings, TRUE);
#else
  webkit_settings_set_enable_developer_extras(settings, FALSE);
#endif
  tune_view_settings(settings);
  return settings;
}

WebKitWebView* create_view(const MainWindowParts& parts) {
  // The web process takes the GTK settings it follows when it starts, with the view.
  tune_gtk_settings(gtk_settings_get_default());
  WebKitUserContentManager* scripts = create_page_scripts();
  WebKitSettings* settings = view_settings();
  // Reminder tones use Web Audio, which must play without a click first.
  WebKitWebsitePolicies* policies =
      webkit_website_policies_new_with_policies("autoplay", WEBKIT_AUTOPLAY_ALLOW, nullptr);
  auto* view = WEBKIT_WEB_VIEW(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", parts.context, "user-content-manager",
                   scripts, "settings", settings, "website-policies", policies,
                   "is-controlled-by-automation", parts.automation ? TRUE : FALSE, nullptr));
  g_object_unref(policies);
  g_object_unref(settings);
  connect_bridge(scripts, view, *parts.router);
  g_object_unref(scripts);
  return view;
}

}  // namespace

MainWindow open_main_window(const MainWindowParts& parts) {
  const WindowRecord& record = kMainWindow;
  GtkWidget* window = gtk_application_window_new(parts.app);
  gtk_window_set_title(GTK_WINDOW(window), std::string(record.title).c_str());
  gtk_window_set_default_size(GTK_WINDOW(window), record.width, record.height);
  gtk_window_set_resizable(GTK_WINDOW(window), TRUE);
  gtk_window_set_decorated(GTK_WINDOW(window), TRUE);
  set_window_icon(GTK_WINDOW(window));

  WebKitWebView* view = create_view(parts);
  // The minimum size belongs to the content, so the frame never squeezes the page below it.
  gtk_widget_set_size_request(GTK_WIDGET(view), record.min_width, record.min_height);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));

  destroy_window_on_view_close(GTK_WINDOW(window), view);
  watch_startup(view, parts.fatal);
  keep_on_app_origin(view, *parts.opener);
  show_script_dialogs_natively(view, GTK_WINDOW(window));
  set_up_zoom(GTK_WINDOW(window), view);
#ifdef QINGRIBU_TEST_BUILD
  print_to_file_when_asked(view);
#endif

  // Loading starts after the handlers are connected, so watch_startup() sees the first load event
  // and keep_on_app_origin() judges the first navigation.
  webkit_web_view_load_uri(view, std::string(kEntryUrl).c_str());
  // Presenting the window does not show its child, so the view is shown by itself, even when the
  // window stays hidden.
  gtk_widget_show(GTK_WIDGET(view));
  gtk_widget_grab_focus(GTK_WIDGET(view));
  // Hidden, nothing is mapped; a second start or a notification's click presents it later.
  if (!parts.hidden) gtk_window_present(GTK_WINDOW(window));
  return {GTK_WINDOW(window), view};
}

}  // namespace qingribu
