#include "sync_folder_watch.h"

#include "core/sync_folder.h"
#include "page_scripts.h"

namespace qingribu {
namespace {

bool is_space_file(GFile* file) {
  if (!file) return false;
  char* name = g_file_get_basename(file);
  const bool space_file = name && SyncFolder::is_space_file_name(name);
  g_free(name);
  return space_file;
}

}  // namespace

SyncFolderWatch::~SyncFolderWatch() { stop(); }

void SyncFolderWatch::stop() {
  if (timer_ != 0) g_source_remove(timer_);
  timer_ = 0;
  if (monitor_) {
    g_signal_handlers_disconnect_by_data(monitor_, this);
    g_file_monitor_cancel(monitor_);
    g_object_unref(monitor_);
    monitor_ = nullptr;
  }
  g_clear_object(&folder_);
}

void SyncFolderWatch::watch(const std::optional<std::string>& folder) {
  stop();
  if (!folder) return;
  folder_ = g_file_new_for_path(folder->c_str());
  GError* error = nullptr;
  monitor_ = g_file_monitor_directory(folder_, G_FILE_MONITOR_WATCH_MOVES, nullptr, &error);
  if (!monitor_) {
    // The page still syncs every minute; a folder that cannot be watched is no failure of it.
    g_warning("cannot watch the sync folder: %s", error ? error->message : "unknown reason");
    g_clear_error(&error);
    return;
  }
  g_signal_connect(monitor_, "changed", G_CALLBACK(on_changed), this);
}

void SyncFolderWatch::on_changed(GFileMonitor*, GFile* file, GFile* other, GFileMonitorEvent event,
                                 gpointer data) {
  auto& self = *static_cast<SyncFolderWatch*>(data);
  if (event == G_FILE_MONITOR_EVENT_ATTRIBUTE_CHANGED || event == G_FILE_MONITOR_EVENT_PRE_UNMOUNT)
    return;
  // A space file changed, came or went (a rename from a temporary name brings `other`), or the
  // folder itself went away.
  const bool folder_itself = file && self.folder_ && g_file_equal(file, self.folder_);
  if (!folder_itself && !is_space_file(file) && !is_space_file(other)) return;
  // The first change starts the wait; later ones within it are told by the same event.
  if (self.timer_ == 0) self.timer_ = g_timeout_add(kSyncFolderSettleMs, on_settled, data);
}

gboolean SyncFolderWatch::on_settled(gpointer data) {
  auto& self = *static_cast<SyncFolderWatch*>(data);
  self.timer_ = 0;
  self.changed_();
  return G_SOURCE_REMOVE;
}

void tell_page_sync_folder_changed(WebKitWebView* view) {
  tell_page_event(view, kSyncFolderChangedEvent);
}

}  // namespace qingribu
