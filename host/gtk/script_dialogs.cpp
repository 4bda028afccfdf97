/*
 * Replaces the engine's alert and confirm boxes with GTK message dialogs. The "script-dialog"
 * handler shows the dialog and returns at once, keeping a reference to the engine's dialog object;
 * the response handler later records the answer, closes that object and drops the reference.
 * Prompts and other kinds are left to the engine.
 */
#include "script_dialogs.h"

#include <string>

#include "core/app_metadata.h"

namespace qingribu {
namespace {

void on_response(GtkDialog* dialog, int response, gpointer data) {
  auto* script_dialog = static_cast<WebKitScriptDialog*>(data);
  if (webkit_script_dialog_get_dialog_type(script_dialog) == WEBKIT_SCRIPT_DIALOG_CONFIRM) {
    // Only OK confirms; Cancel, Escape or closing the dialog's window counts as no. The answer
    // must be set before webkit_script_dialog_close() lets the script go on.
    webkit_script_dialog_confirm_set_confirmed(script_dialog, response == GTK_RESPONSE_OK);
  }
  gtk_widget_destroy(GTK_WIDGET(dialog));
  webkit_script_dialog_close(script_dialog);
  webkit_script_dialog_unref(script_dialog);
}

gboolean on_script_dialog(WebKitWebView* view, WebKitScriptDialog* script_dialog, gpointer data) {
  // Under WebDriver the engine's own dialog stays, since only that one can be accepted remotely.
  if (webkit_web_view_is_controlled_by_automation(view)) return FALSE;
  const WebKitScriptDialogType type = webkit_script_dialog_get_dialog_type(script_dialog);
  if (type != WEBKIT_SCRIPT_DIALOG_ALERT && type != WEBKIT_SCRIPT_DIALOG_CONFIRM) return FALSE;

  const bool confirm = type == WEBKIT_SCRIPT_DIALOG_CONFIRM;
  GtkWidget* dialog = gtk_message_dialog_new(
      static_cast<GtkWindow*>(data),
      static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
      confirm ? GTK_MESSAGE_QUESTION : GTK_MESSAGE_INFO,
      confirm ? GTK_BUTTONS_OK_CANCEL : GTK_BUTTONS_OK, "%s",
      webkit_script_dialog_get_message(script_dialog));
  gtk_window_set_title(GTK_WINDOW(dialog), std::string(kProductName).c_str());
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
  // Answered later: the page's script waits until the dialog is closed.
  g_signal_connect(dialog, "response", G_CALLBACK(on_response),
                   webkit_script_dialog_ref(script_dialog));
  gtk_widget_show(dialog);
  // TRUE claims the dialog, so the engine shows none of its own.
  return TRUE;
}

}  // namespace

void show_script_dialogs_natively(WebKitWebView* view, GtkWindow* parent) {
  g_signal_connect(view, "script-dialog", G_CALLBACK(on_script_dialog), parent);
}

}  // namespace qingribu
