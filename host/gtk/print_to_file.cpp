/*
 * Sends the page's printing to a PDF file by two routes that meet in one function. Normally
 * window.print() raises the view's "print" signal, and the handler starts the operation it is
 * given with the file as target. Under automation a script turns window.print() into a message to
 * the host, which creates the operation itself.
 */
#include "print_to_file.h"

#include <gtk/gtk.h>

#include <string>

namespace qingribu {
namespace {

// kPrintShim spells out this name too, so the two must change together; otherwise the page posts
// to a handler that is not registered.
constexpr char kPrintHandler[] = "qingribuTestPrint";

// Under WebDriver the engine drops window.print(), so the page's call is routed to the host.
constexpr char kPrintShim[] =
    "window.print = () => window.webkit.messageHandlers.qingribuTestPrint.postMessage(null);";

// Prints the view's document into the file named by QINGRIBU_PRINT_TO_FILE; false when unset.
bool print_into_file(WebKitPrintOperation* operation) {
  const char* target = g_getenv("QINGRIBU_PRINT_TO_FILE");
  if (!target || !*target) return false;
  char* path = g_canonicalize_filename(target, nullptr);
  char* uri = g_filename_to_uri(path, nullptr, nullptr);
  g_free(path);
  if (!uri) return false;
  GtkPrintSettings* settings = gtk_print_settings_new();
  gtk_print_settings_set_printer(settings, "Print to File");
  gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
  gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, uri);
  g_free(uri);
  webkit_print_operation_set_print_settings(operation, settings);
  g_object_unref(settings);
  webkit_print_operation_print(operation);
  return true;
}

// A true result keeps the engine from opening its dialog, since the operation has already been
// started.
gboolean on_print(WebKitWebView*, WebKitPrintOperation* operation, gpointer) {
  return print_into_file(operation);  // unset: the ordinary print dialog
}

void on_print_message(WebKitUserContentManager*, JSCValue*, gpointer view) {
  WebKitPrintOperation* operation = webkit_print_operation_new(WEBKIT_WEB_VIEW(view));
  print_into_file(operation);
  g_object_unref(operation);
}

}  // namespace

void print_to_file_when_asked(WebKitWebView* view) {
  g_signal_connect(view, "print", G_CALLBACK(on_print), nullptr);
  if (!webkit_web_view_is_controlled_by_automation(view) || !g_getenv("QINGRIBU_PRINT_TO_FILE")) {
    return;
  }
  WebKitUserContentManager* manager = webkit_web_view_get_user_content_manager(view);
  WebKitUserScript* shim =
      webkit_user_script_new(kPrintShim, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(manager, shim);
  webkit_user_script_unref(shim);
  webkit_user_content_manager_register_script_message_handler(manager, kPrintHandler);
  const std::string signal = std::string("script-message-received::") + kPrintHandler;
  g_signal_connect(manager, signal.c_str(), G_CALLBACK(on_print_message), view);
}

}  // namespace qingribu
