/*
 * Asks for a folder without blocking: the caller's callback moves to the heap, waits there while
 * the dialog is open, and is run and freed by the response handler.
 */
#include "folder_chooser.h"

#include <string>
#include <utility>

namespace qingribu {
namespace {

void on_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  auto* done = static_cast<SyncPlatform::Chosen*>(data);
  std::optional<std::string> folder;
  if (response == GTK_RESPONSE_ACCEPT) {
    if (char* path = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog))) {
      folder = path;
      g_free(path);
    }
  }
  (*done)(folder);
  // Good for one response only, so the dialog must not be shown again after this.
  delete done;
  // Drops the reference taken at creation; until the answer, that reference alone keeps the
  // chooser alive, as GTK's parent window does not own it.
  g_object_unref(dialog);
}

}  // namespace

void choose_folder(GtkWindow* parent, const std::string& start, SyncPlatform::Chosen done) {
  GtkFileChooserNative* chooser = gtk_file_chooser_native_new(
      "选择同步文件夹", parent, GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, "选择", "取消");
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
  gtk_file_chooser_set_create_folders(GTK_FILE_CHOOSER(chooser), TRUE);
  gtk_file_chooser_set_local_only(GTK_FILE_CHOOSER(chooser), TRUE);
  // Not the recent files a folder chooser opens on by default.
  gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(chooser), start.c_str());
  g_signal_connect(chooser, "response", G_CALLBACK(on_response),
                   new SyncPlatform::Chosen(std::move(done)));
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
}

}  // namespace qingribu
