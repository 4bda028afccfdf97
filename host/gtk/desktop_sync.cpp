/*
 * Keeps the watch on the same folder as the desktop settings name, at construction and on each
 * change, and opens the folder chooser.
 */
#include "desktop_sync.h"

#include <utility>

#include "folder_chooser.h"

namespace qingribu {

DesktopSync::DesktopSync(DesktopPreferences& preferences, std::function<GtkWindow*()> window,
                         std::function<void()> changed)
    : preferences_(preferences), window_(std::move(window)), watch_(std::move(changed)) {
  watch_.watch(preferences_.sync_folder());
}

void DesktopSync::set_sync_folder(const std::optional<std::string>& folder) {
  // Stored before it is watched: if storing throws, the watch stays on the old folder.
  preferences_.set_sync_folder(folder);
  watch_.watch(folder);
}

// Opened at the folder in use, else at home.
void DesktopSync::choose_folder(Chosen done) {
  const std::optional<std::string> current = preferences_.sync_folder();
  qingribu::choose_folder(window_(), current.value_or(g_get_home_dir()), std::move(done));
}

}  // namespace qingribu
