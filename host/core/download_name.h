// Where a download is saved: a plain file name in the download folder that never replaces a file.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace qingribu {

// The suggested name reduced to a plain file name: no folder parts (either slash), no leading
// dots, no control characters; "download" when nothing is left.
std::string plain_file_name(std::string_view suggested);

// "name.json" when it is free, else the first free of "name (1).json", "name (2).json", ...
std::string first_free_name(const std::string& name,
                            const std::function<bool(const std::string&)>& is_taken);

}  // namespace qingribu
