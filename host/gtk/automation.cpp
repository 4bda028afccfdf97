/*
 * Lets WebDriver drive the view that already exists: once the context allows automation, each
 * started session is told the app's name and version and gets a handler that returns that view.
 */
#include "automation.h"

#include <string>

#include "core/app_metadata.h"

namespace qingribu {
namespace {

// WebDriver asks for a browsing context: it gets the app's one window, never a new one.
WebKitWebView* hand_over_main_view(WebKitAutomationSession*, gpointer view) {
  return WEBKIT_WEB_VIEW(view);
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer view) {
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, std::string(kProgramName).c_str());
  webkit_application_info_set_version(info, kVersionMajor, kVersionMinor, kVersionPatch);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(hand_over_main_view), view);
}

}  // namespace

void allow_automation(WebKitWebContext* context, WebKitWebView* view) {
  webkit_web_context_set_automation_allowed(context, TRUE);
  // The view is passed as bare signal data with no reference taken, so it must stay alive while
  // sessions can start.
  g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), view);
}

}  // namespace qingribu
