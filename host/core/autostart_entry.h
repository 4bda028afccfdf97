// The XDG autostart entry that starts the app hidden when the user logs in.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qingribu {

// The argument that starts the app hidden, as the autostart entry does.
inline constexpr std::string_view kBackgroundArgument = "--background";
// The autostart entry's file name inside $XDG_CONFIG_HOME/autostart/.
inline constexpr std::string_view kAutostartFileName = "com.qingribu.app.desktop";

// `argument` as one word of an Exec line, quoted and escaped so that a desktop reads back exactly
// it; nullopt when an Exec line cannot hold it (not UTF-8, or a control character).
std::optional<std::string> exec_word(std::string_view argument);

// The entry's whole text, starting `executable` with kBackgroundArgument; nullopt when the
// executable's path cannot be written in an Exec line.
std::optional<std::string> autostart_entry_text(std::string_view executable);

}  // namespace qingribu
