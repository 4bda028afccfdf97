// Base64 (RFC 4648, standard alphabet, padded) for bytes carried in the page's JSON commands.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qingribu {

std::string base64_encode(std::string_view bytes);

// Only the one canonical spelling of some bytes: no whitespace, no missing or extra padding,
// no stray bits in the last character. Anything else is nullopt, so one text means one content.
std::optional<std::string> base64_decode(std::string_view text);

}  // namespace qingribu
