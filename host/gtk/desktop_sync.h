// The sync folder as the page reaches it: kept in the desktop settings file, watched while set,
// chosen with the desktop's chooser, its files handled on a worker thread.
#pragma once

#include <gtk/gtk.h>

#include <functional>

#include "core/desktop_settings.h"
#include "core/serial_worker.h"
#include "core/services.h"
#include "sync_folder_watch.h"

namespace qingribu {

class DesktopSync final : public SyncPlatform {
 public:
  // `window` gives the window a chooser belongs to (or none yet); `changed` runs after the
  // folder's files have changed.
  DesktopSync(DesktopPreferences& preferences, std::function<GtkWindow*()> window,
              std::function<void()> changed);

  std::optional<std::string> sync_folder() const override { return preferences_.sync_folder(); }
  void set_sync_folder(const std::optional<std::string>& folder) override;
  void choose_folder(Chosen done) override;
  void in_background(std::function<void()> work, std::function<void()> then) override {
    worker_.run(std::move(work), std::move(then));
  }
  std::function<void(int, const std::string&)> before_rename() const override {
    return before_rename_;
  }
  // Test builds hold each write a while before its rename, so a test's kill lands in it.
  void hold_writes_before_rename(std::function<void(int, const std::string&)> hold) {
    before_rename_ = std::move(hold);
  }

 private:
  DesktopPreferences& preferences_;
  std::function<GtkWindow*()> window_;
  SyncFolderWatch watch_;
  SerialWorker worker_;
  std::function<void(int, const std::string&)> before_rename_;
};

}  // namespace qingribu
