#include "downloads.h"

#include <glib/gstdio.h>
#include <sys/stat.h>

#include <optional>
#include <string>

#include "core/download_name.h"
#include "native_message.h"

namespace qingribu {
namespace {

// What the host knows about one download, kept on the WebKitDownload.
struct DownloadNote {
  std::string name;     // the name shown to the user
  std::string path;     // the file reserved for it, empty until one is
  std::string failure;  // why the host gave up on it, empty when it did not
};

constexpr char kNoteKey[] = "qingribu-download";

DownloadNote& note_of(WebKitDownload* download) {
  auto* note = static_cast<DownloadNote*>(g_object_get_data(G_OBJECT(download), kNoteKey));
  if (!note) {
    note = new DownloadNote;
    g_object_set_data_full(G_OBJECT(download), kNoteKey, note,
                           [](gpointer data) { delete static_cast<DownloadNote*>(data); });
  }
  return *note;
}

std::string download_folder() {
  const char* folder = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
  return folder ? folder : g_get_home_dir();
}

std::string path_in(const std::string& folder, const std::string& name) {
  char* path = g_build_filename(folder.c_str(), name.c_str(), nullptr);
  std::string result(path);
  g_free(path);
  return result;
}

// Creates the file only when no file of that name exists: the name is then this download's,
// even when another download picks a name at the same moment.
Claim create_exclusively(const std::string& path, std::string& failure) {
  GFile* file = g_file_new_for_path(path.c_str());
  GError* error = nullptr;
  GFileOutputStream* stream = g_file_create(file, G_FILE_CREATE_NONE, nullptr, &error);
  g_object_unref(file);
  if (stream) {
    g_output_stream_close(G_OUTPUT_STREAM(stream), nullptr, nullptr);
    g_object_unref(stream);
    return Claim::kReserved;
  }
  const bool taken = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_EXISTS);
  if (!taken) failure = error->message;
  g_error_free(error);
  return taken ? Claim::kTaken : Claim::kFailed;
}

gboolean on_decide_destination(WebKitDownload* download, const char* suggested, gpointer) {
  DownloadNote& note = note_of(download);
  const std::string name = plain_file_name(suggested ? suggested : "");
  note.name = numbered_name(name, 0);
  const std::string folder = download_folder();
  g_mkdir_with_parents(folder.c_str(), 0755);
  const std::optional<std::string> reserved = claim_free_name(name, [&](const std::string& n) {
    return create_exclusively(path_in(folder, n), note.failure);
  });
  if (reserved) {
    note.name = *reserved;
    note.path = path_in(folder, *reserved);
  }
  char* uri = reserved ? g_filename_to_uri(note.path.c_str(), nullptr, nullptr) : nullptr;
  if (!uri) {
    if (note.failure.empty()) note.failure = "没有可用的文件名";
    webkit_download_cancel(download);
    return TRUE;
  }
  // The empty file reserved above is this download's own, so the engine may write over it.
  webkit_download_set_allow_overwrite(download, TRUE);
  webkit_download_set_destination(download, uri);
  g_free(uri);
  return TRUE;
}

// Leaves no empty file behind for a download that wrote nothing.
void remove_if_empty(const std::string& path) {
  if (path.empty()) return;
  GStatBuf info;
  if (g_stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size == 0) {
    g_unlink(path.c_str());
  }
}

void on_failed(WebKitDownload* download, GError* error, gpointer) {
  DownloadNote& note = note_of(download);
  remove_if_empty(note.path);
  const std::string reason =
      !note.failure.empty() ? note.failure : (error ? error->message : "未知错误");
  GtkWindow* parent = nullptr;
  if (WebKitWebView* view = webkit_download_get_web_view(download)) {
    GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view));
    if (GTK_IS_WINDOW(top)) parent = GTK_WINDOW(top);
  }
  const std::string name = note.name.empty() ? "下载的文件" : note.name;
  show_error_message(parent, "文件未能保存",
                     "“" + name + "”未能保存到“" + download_folder() + "”：" + reason);
}

void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer) {
  g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), nullptr);
  g_signal_connect(download, "failed", G_CALLBACK(on_failed), nullptr);
}

}  // namespace

void save_downloads_to_user_folder(WebKitWebContext* context) {
  g_signal_connect(context, "download-started", G_CALLBACK(on_download_started), nullptr);
}

}  // namespace qingribu
