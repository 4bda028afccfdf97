// Files compiled into the executable at build time (page scripts, the window icon).
#pragma once

#include <optional>
#include <string_view>

namespace qingribu {

// The bytes of the embedded file with this base name ("bridge.js"); nullopt when the build had
// no such file. The bytes are followed by a NUL, so a text file can be passed on as a C string.
std::optional<std::string_view> embedded_file(std::string_view name);

}  // namespace qingribu
