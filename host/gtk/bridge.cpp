#include "bridge.h"

#include <optional>
#include <string>
#include <string_view>

#include "core/address_rules.h"
#include "page_scripts.h"

namespace qingribu {
namespace {

struct BridgeEnd {
  WebKitWebView* view;
  const CommandRouter* router;
};

// The member's whole text, NULs included: cut at the first NUL, "plugin:app|version\0…" would
// pass for a granted command.
std::optional<std::string> string_member(JSCValue* message, const char* name) {
  JSCValue* member = jsc_value_object_get_property(message, name);
  std::optional<std::string> text;
  if (jsc_value_is_string(member)) {
    if (GBytes* bytes = jsc_value_to_string_as_bytes(member)) {
      gsize size = 0;
      const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
      text.emplace(data ? data : "", size);
      g_bytes_unref(bytes);
    }
  }
  g_object_unref(member);
  return text;
}

// Error texts leave as C strings; a NUL in them (from a command's name) becomes U+FFFD rather
// than cutting the text short.
std::string without_nuls(std::string_view text) {
  std::string shown;
  for (const char c : text) {
    if (c == '\0') {
      shown += "\uFFFD";
    } else {
      shown += c;
    }
  }
  return shown;
}

void answer(WebKitScriptMessageReply* reply, JSCContext* context, const CommandReply& result) {
  if (!result.ok) {
    webkit_script_message_reply_return_error_message(reply, without_nuls(result.error).c_str());
    return;
  }
  JSCValue* value = jsc_value_new_from_json(context, result.json.c_str());
  if (!value) {
    webkit_script_message_reply_return_error_message(reply, "Malformed result");
    return;
  }
  webkit_script_message_reply_return_value(reply, value);
  g_object_unref(value);
}

gboolean on_command(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                    gpointer data) {
  const auto& end = *static_cast<BridgeEnd*>(data);
  const char* uri = webkit_web_view_get_uri(end.view);
  if (!uri || !is_app_origin_url(uri)) {
    webkit_script_message_reply_return_error_message(reply, "Commands are only taken from the app");
    return TRUE;
  }
  const auto command = jsc_value_is_object(message) ? string_member(message, "cmd") : std::nullopt;
  const auto args = jsc_value_is_object(message) ? string_member(message, "args") : std::nullopt;
  if (!command || !args) {
    webkit_script_message_reply_return_error_message(reply, "Malformed command");
    return TRUE;
  }

  // The reply may come later (a link's launch), so the reply and the script context are kept.
  webkit_script_message_reply_ref(reply);
  JSCContext* context = JSC_CONTEXT(g_object_ref(jsc_value_get_context(message)));
  end.router->dispatch(*command, *args, [reply, context](const CommandReply& result) {
    answer(reply, context, result);
    g_object_unref(context);
    webkit_script_message_reply_unref(reply);
  });
  return TRUE;
}

}  // namespace

void connect_bridge(WebKitUserContentManager* manager, WebKitWebView* view,
                    const CommandRouter& router) {
  const std::string signal =
      std::string("script-message-with-reply-received::") + kBridgeHandlerName;
  g_signal_connect_data(
      manager, signal.c_str(), G_CALLBACK(on_command), new BridgeEnd{view, &router},
      [](gpointer data, GClosure*) { delete static_cast<BridgeEnd*>(data); }, GConnectFlags{});
}

}  // namespace qingribu
