/*
 * Collects the embedded page scripts in a new content manager and lets the host raise events on
 * the page's document. Scripts without a world name run beside the page's own code, while the
 * relay, the message handler and the host's events share one separate world. Scripts are added
 * when the manager is created, but events can be sent at any time and their outcome is dropped.
 */
#include "page_scripts.h"

#include <stdexcept>
#include <string>

#include "embedded_files.h"

namespace qingribu {
namespace {

// A null `world` means the page's own world. Scripts go into the top frame only, so an embedded
// frame gets none of them.
void add_script(WebKitUserContentManager* manager, const char* file, const char* world) {
  const auto source = embedded_file(file);
  if (!source) throw std::runtime_error(std::string("page script missing from the build: ") + file);
  // Embedded files end with a NUL, so the bytes are a C string as they are.
  WebKitUserScript* script =
      world ? webkit_user_script_new_for_world(source->data(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, world,
                                               nullptr, nullptr)
            : webkit_user_script_new(source->data(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                     WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(manager, script);
  // The manager keeps its own reference.
  webkit_user_script_unref(script);
}

// Finishing the call frees its result; a failed call gives null and is ignored.
void on_told(GObject* view, GAsyncResult* result, gpointer) {
  JSCValue* value =
      webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, nullptr);
  if (value) g_object_unref(value);
}

}  // namespace

void tell_page_event(WebKitWebView* view, const char* event_name) {
  GVariantDict names;
  g_variant_dict_init(&names, nullptr);
  // Passed as an argument, not spliced into the script, so the name needs no quoting.
  g_variant_dict_insert(&names, "name", "s", event_name);
  webkit_web_view_call_async_javascript_function(
      view, "document.dispatchEvent(new CustomEvent(name));", -1, g_variant_dict_end(&names),
      kRelayWorldName, nullptr, nullptr, on_told, nullptr);
}

WebKitUserContentManager* create_page_scripts() {
  WebKitUserContentManager* manager = webkit_user_content_manager_new();
  // Order matters: the adapters use the bridge, which must exist before them.
  add_script(manager, "bridge.js", nullptr);
  add_script(manager, "notification.js", nullptr);
  add_script(manager, "links.js", nullptr);
  add_script(manager, "relay.js", kRelayWorldName);
  webkit_user_content_manager_register_script_message_handler_with_reply(
      manager, kBridgeHandlerName, kRelayWorldName);
  return manager;
}

}  // namespace qingribu
