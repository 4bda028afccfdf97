// Saves every download of the page (exported settings, the reading log) into the user's
// download folder under its suggested name, made plain and short enough, without replacing any
// file; a download that cannot be saved is reported with a native message.
#pragma once

#include <webkit2/webkit2.h>

namespace qingribu {

void save_downloads_to_user_folder(WebKitWebContext* context);

}  // namespace qingribu
