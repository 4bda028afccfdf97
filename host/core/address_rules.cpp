#include "core/address_rules.h"

#include <array>
#include <string>

#include "core/app_metadata.h"

namespace qingribu {

namespace {

// Byte length of the UTF-8 sequence led by `lead` (1 for stray bytes, so scanning moves on).
std::size_t code_point_length(unsigned char lead) {
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

// \w of the address pattern: ASCII letters, digits and "_"; any non-ASCII character counts too,
// so international addresses ("mailto:张三@…") are not refused for their script.
bool is_word_character(unsigned char lead) {
  return lead >= 0x80 || lead == '_' || (lead >= '0' && lead <= '9') ||
         (lead >= 'a' && lead <= 'z') || (lead >= 'A' && lead <= 'Z');
}

}  // namespace

// ^((mailto:\w+)|(tel:\w+)|(https?://\w+)).+ matches exactly when one of the prefixes is followed
// by a word character and then by at least one more character that is not a line feed: the
// pattern is anchored only at the start, and \w+ may stop after its first character.
bool is_openable_address(std::string_view address) {
  constexpr std::array<std::string_view, 4> kPrefixes{"mailto:", "tel:", "http://", "https://"};
  for (std::string_view prefix : kPrefixes) {
    if (!address.starts_with(prefix)) continue;
    const std::string_view rest = address.substr(prefix.size());
    if (rest.empty() || !is_word_character(static_cast<unsigned char>(rest[0]))) continue;
    const std::size_t word = code_point_length(static_cast<unsigned char>(rest[0]));
    if (rest.size() > word && rest[word] != '\n') return true;
  }
  return false;
}

bool is_app_origin_url(std::string_view url) {
  const std::string prefix = std::string(kAppScheme) + "://";
  if (!url.starts_with(prefix)) return false;
  const std::string_view rest = url.substr(prefix.size());
  const std::string_view host = rest.substr(0, rest.find_first_of("/?#"));
  return host == kAppHost;
}

}  // namespace qingribu
