// Address checks: which links the desktop may open for the page, and which pages are our own.
#pragma once

#include <string_view>

namespace qingribu {

// Address pattern for "plugin:shell|open": ^((mailto:\w+)|(tel:\w+)|(https?://\w+)).+
bool is_openable_address(std::string_view address);

// True when the address is the app origin or lies under it (scheme and host exact).
bool is_app_origin_url(std::string_view url);

}  // namespace qingribu
