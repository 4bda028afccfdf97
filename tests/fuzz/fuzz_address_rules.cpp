// Addresses the page asks the desktop to open: an accepted one is exactly the text given,
// visible, one of the four schemes and a well-formed URI.
#include <glib.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/address_rules.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view address(reinterpret_cast<const char*>(data), size);
  const auto checked = qingribu::OpenableAddress::check(address);
  qingribu::is_app_origin_url(address);
  if (!checked) return 0;

  const std::string& text = checked->text();
  FUZZ_CHECK(text == address);
  FUZZ_CHECK(text.find('\0') == std::string::npos);
  FUZZ_CHECK(g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr));
  for (const char* p = text.c_str(); *p; p = g_utf8_next_char(p)) {
    const GUnicodeType type = g_unichar_type(g_utf8_get_char(p));
    FUZZ_CHECK(type != G_UNICODE_CONTROL && type != G_UNICODE_FORMAT &&
               type != G_UNICODE_SPACE_SEPARATOR && type != G_UNICODE_LINE_SEPARATOR &&
               type != G_UNICODE_PARAGRAPH_SEPARATOR);
  }
  FUZZ_CHECK(text.starts_with("http://") || text.starts_with("https://") ||
             text.starts_with("mailto:") || text.starts_with("tel:"));
  FUZZ_CHECK(g_uri_is_valid(text.c_str(), G_URI_FLAGS_NONE, nullptr));
  return 0;
}
