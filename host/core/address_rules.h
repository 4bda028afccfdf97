// Address checks: which links the desktop may open for the page, and which pages are our own.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qingribu {

// An address that passed every check for "plugin:shell|open"; the desktop's handler is given
// exactly this text, so what was checked is what opens.
class OpenableAddress {
 public:
  // The address when it may be opened:
  // - valid UTF-8 with no control, format or space character anywhere (a NUL, a line feed,
  //   U+202E, U+200B, U+00A0, U+3000 …), so the text cannot read one way and open another;
  // - matching ^((mailto:\w+)|(tel:\w+)|(https?://\w+)).+ ;
  // - a well-formed URI by strict parsing (valid %-escapes, host and port).
  static std::optional<OpenableAddress> check(std::string_view address);

  const std::string& text() const { return text_; }

 private:
  explicit OpenableAddress(std::string_view text) : text_(text) {}
  std::string text_;
};

inline bool is_openable_address(std::string_view address) {
  return OpenableAddress::check(address).has_value();
}

// True when the address is the app origin or lies under it (scheme and host exact).
bool is_app_origin_url(std::string_view url);

}  // namespace qingribu
