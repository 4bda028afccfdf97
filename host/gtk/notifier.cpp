#include "notifier.h"

namespace qingribu {

void DesktopNotifier::notify(const std::string& title, const std::string& body) {
  GNotification* notification = g_notification_new(title.c_str());
  g_notification_set_body(notification, body.c_str());
  // Clicking it brings the window back, hidden or not (the application's "show" action).
  g_notification_set_default_action(notification, "app.show");
  // A new id each time: two reminders close together must not replace each other.
  const std::string id = "reminder-" + std::to_string(++sent_);
  g_application_send_notification(app_, id.c_str(), notification);
  g_object_unref(notification);
}

}  // namespace qingribu
