// The desktop's own folder chooser, for the sync folder.
#pragma once

#include <gtk/gtk.h>

#include <string>

#include "core/services.h"

namespace qingribu {

// Shows a chooser for one folder over `parent`, opened at `start`; `done` gets the chosen folder's
// path, or nullopt when the chooser was cancelled or the choice is not a local folder.
void choose_folder(GtkWindow* parent, const std::string& start, SyncPlatform::Chosen done);

}  // namespace qingribu
