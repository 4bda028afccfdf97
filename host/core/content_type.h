// Content types of served files.
#pragma once

#include <optional>
#include <string_view>

namespace qingribu {

// The type that the leading bytes reveal (PNG, ICO, GIF, JPEG, WebP, WOFF, HTML mark-up), if any.
std::optional<std::string_view> sniff_content_type(std::string_view content);

// The type for a file name's extension, if it is one we serve.
std::optional<std::string_view> content_type_for_extension(std::string_view name);

}  // namespace qingribu
