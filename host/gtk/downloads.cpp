#include "downloads.h"

#include <string>

#include "core/download_name.h"

namespace qingribu {
namespace {

std::string download_folder() {
  const char* folder = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
  return folder ? folder : g_get_home_dir();
}

gboolean on_decide_destination(WebKitDownload* download, const char* suggested, gpointer) {
  const std::string folder = download_folder();
  g_mkdir_with_parents(folder.c_str(), 0755);
  auto path_of = [&folder](const std::string& name) {
    char* path = g_build_filename(folder.c_str(), name.c_str(), nullptr);
    std::string result(path);
    g_free(path);
    return result;
  };
  // The engine replaces an existing file of the same name, so pick a free one here.
  const std::string name =
      first_free_name(plain_file_name(suggested ? suggested : ""), [&](const std::string& n) {
        return g_file_test(path_of(n).c_str(), G_FILE_TEST_EXISTS) != FALSE;
      });
  char* uri = g_filename_to_uri(path_of(name).c_str(), nullptr, nullptr);
  if (!uri) {
    webkit_download_cancel(download);
    return TRUE;
  }
  webkit_download_set_allow_overwrite(download, FALSE);
  webkit_download_set_destination(download, uri);
  g_free(uri);
  return TRUE;
}

void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer) {
  g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), nullptr);
}

}  // namespace

void save_downloads_to_user_folder(WebKitWebContext* context) {
  g_signal_connect(context, "download-started", G_CALLBACK(on_download_started), nullptr);
}

}  // namespace qingribu
