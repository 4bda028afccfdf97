// Saves every download of the page (exported settings, the reading log) into the user's
// download folder under its suggested name, without replacing an existing file.
#pragma once

#include <webkit2/webkit2.h>

namespace qingribu {

void save_downloads_to_user_folder(WebKitWebContext* context);

}  // namespace qingribu
