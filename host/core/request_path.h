// The asset name that a request address asks for.
#pragma once

#include <string>
#include <string_view>

namespace qingribu {

// The path part of an address ("app://qingribu/a/b.js?x#y" → "/a/b.js"): query and fragment
// dropped, scheme and host skipped whatever they are. A bare path is taken as it is.
std::string_view url_path(std::string_view url);

// Decodes %XX escapes; a "%" not followed by two hex digits stays as it is. The result may hold
// any bytes.
std::string percent_decode(std::string_view text);

// The asset name without its leading "/": one trailing "/" dropped, percent-decoded (invalid
// UTF-8 replaced), "index.html" when nothing is left.
std::string requested_asset_name(std::string_view url);

}  // namespace qingribu
