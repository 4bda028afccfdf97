#include "navigation_policy.h"

#include <optional>
#include <string>
#include <string_view>

#include "core/address_rules.h"

namespace qingribu {
namespace {

// Object addresses made by the page itself ("blob:app://qingribu/<id>") belong to the app.
bool belongs_to_app(std::string_view uri) {
  constexpr std::string_view kBlob = "blob:";
  if (uri.starts_with(kBlob)) uri.remove_prefix(kBlob.size());
  return is_app_origin_url(uri);
}

// Only a real click of the user's reaches the default handler; a script's navigation never does.
void open_if_clicked(WebKitPolicyDecisionType type, WebKitNavigationAction* action,
                     std::string_view uri, LinkOpener& opener) {
  const bool clicked =
      type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION ||
      webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED;
  if (!clicked || !webkit_navigation_action_is_user_gesture(action)) return;
  if (const auto address = OpenableAddress::check(uri)) {
    opener.open(*address, [text = address->text()](const std::optional<std::string>& error) {
      if (error) g_printerr("qingribu: could not open %s: %s\n", text.c_str(), error->c_str());
    });
  }
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer data) {
  auto& opener = *static_cast<LinkOpener*>(data);
  switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION:
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION: {
      auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
      WebKitNavigationAction* action =
          webkit_navigation_policy_decision_get_navigation_action(navigation);
      const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
      const std::string_view address = uri ? uri : "";
      if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && belongs_to_app(address)) {
        return FALSE;  // the engine's default: load it
      }
      open_if_clicked(type, action, address, opener);
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
    case WEBKIT_POLICY_DECISION_TYPE_RESPONSE: {
      // Second line of defence: no document from elsewhere is shown in the window.
      auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
      const char* uri =
          webkit_uri_request_get_uri(webkit_response_policy_decision_get_request(response));
      if (!webkit_response_policy_decision_is_main_frame_main_resource(response)) return FALSE;
      const std::string_view address = uri ? uri : "";
      if (!belongs_to_app(address)) {
        webkit_policy_decision_ignore(decision);
        return TRUE;
      }
      // The page's object addresses are files to save. Shown, one would replace the app's
      // document; the engine does that when it drops a link's download name it cannot use
      // (one holding a line feed).
      if (address.starts_with("blob:")) {
        webkit_policy_decision_download(decision);
        return TRUE;
      }
      return FALSE;
    }
    default:
      return FALSE;
  }
}

GtkWidget* refuse_new_window(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

}  // namespace

void keep_on_app_origin(WebKitWebView* view, LinkOpener& opener) {
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), &opener);
  g_signal_connect(view, "create", G_CALLBACK(refuse_new_window), nullptr);
}

}  // namespace qingribu
