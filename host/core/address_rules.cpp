#include "core/address_rules.h"

#include <glib.h>

#include <array>
#include <string>

#include "core/app_metadata.h"

namespace qingribu {

namespace {

// Byte length of the UTF-8 sequence led by `lead` (the text is already known to be valid).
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

// Characters that make an address look other than it opens, or cut it short on the way.
bool is_hidden_or_blank(gunichar c) {
  switch (g_unichar_type(c)) {
    case G_UNICODE_CONTROL:
    case G_UNICODE_FORMAT:
    case G_UNICODE_SPACE_SEPARATOR:
    case G_UNICODE_LINE_SEPARATOR:
    case G_UNICODE_PARAGRAPH_SEPARATOR:
      return true;
    default:
      return false;
  }
}

// Valid UTF-8 (a NUL counts as invalid) and no hidden or blank character.
bool has_only_visible_characters(std::string_view text) {
  if (!g_utf8_validate_len(text.data(), text.size(), nullptr)) return false;
  for (const char* p = text.data(); p < text.data() + text.size(); p = g_utf8_next_char(p)) {
    if (is_hidden_or_blank(g_utf8_get_char(p))) return false;
  }
  return true;
}

// ^((mailto:\w+)|(tel:\w+)|(https?://\w+)).+ matches exactly when one of the prefixes is followed
// by a word character and then by at least one more character: the pattern is anchored only at
// the start, and \w+ may stop after its first character. (Line feeds are refused before.)
bool matches_address_pattern(std::string_view address) {
  constexpr std::array<std::string_view, 4> kPrefixes{"mailto:", "tel:", "http://", "https://"};
  for (std::string_view prefix : kPrefixes) {
    if (!address.starts_with(prefix)) continue;
    const std::string_view rest = address.substr(prefix.size());
    if (rest.empty() || !is_word_character(static_cast<unsigned char>(rest[0]))) continue;
    if (rest.size() > code_point_length(static_cast<unsigned char>(rest[0]))) return true;
  }
  return false;
}

}  // namespace

std::optional<OpenableAddress> OpenableAddress::check(std::string_view address) {
  if (!has_only_visible_characters(address) || !matches_address_pattern(address)) {
    return std::nullopt;
  }
  // Holds no NUL (checked above), so the C string is the whole text.
  const std::string text(address);
  if (!g_uri_is_valid(text.c_str(), G_URI_FLAGS_NONE, nullptr)) return std::nullopt;
  return OpenableAddress(address);
}

bool is_app_origin_url(std::string_view url) {
  const std::string prefix = std::string(kAppScheme) + "://";
  if (!url.starts_with(prefix)) return false;
  const std::string_view rest = url.substr(prefix.size());
  const std::string_view host = rest.substr(0, rest.find_first_of("/?#"));
  return host == kAppHost;
}

}  // namespace qingribu
