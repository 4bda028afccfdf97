// Turns arbitrary bytes into valid UTF-8 text.
#pragma once

#include <string>
#include <string_view>

namespace qingribu {

// Valid UTF-8 is returned unchanged; each ill-formed sequence (its longest valid prefix, as
// Unicode recommends) becomes U+FFFD.
std::string utf8_lossy(std::string_view bytes);

// Same as above, moving the text through untouched in the common case that it is valid.
std::string utf8_lossy(std::string&& bytes);

}  // namespace qingribu
