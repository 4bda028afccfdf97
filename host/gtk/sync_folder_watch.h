// Watches the sync folder (a file monitor, no polling) and tells the page, a little after a
// change to one of the space's files, so that a burst of changes is one event.
#pragma once

#include <gio/gio.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <optional>
#include <string>

namespace qingribu {

inline constexpr guint kSyncFolderSettleMs = 300;
inline constexpr char kSyncFolderChangedEvent[] = "qingribu:sync-folder-changed";

class SyncFolderWatch {
 public:
  explicit SyncFolderWatch(std::function<void()> changed) : changed_(std::move(changed)) {}
  ~SyncFolderWatch();
  SyncFolderWatch(const SyncFolderWatch&) = delete;
  SyncFolderWatch& operator=(const SyncFolderWatch&) = delete;

  // Watches this folder from now on (nullopt: none).
  void watch(const std::optional<std::string>& folder);

 private:
  static void on_changed(GFileMonitor*, GFile* file, GFile* other, GFileMonitorEvent event,
                         gpointer self);
  static gboolean on_settled(gpointer self);
  void stop();

  std::function<void()> changed_;
  GFile* folder_ = nullptr;
  GFileMonitor* monitor_ = nullptr;
  guint timer_ = 0;
};

// Dispatches kSyncFolderChangedEvent on the page's document.
void tell_page_sync_folder_changed(WebKitWebView* view);

}  // namespace qingribu
