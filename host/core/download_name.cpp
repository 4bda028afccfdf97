#include "core/download_name.h"

#include "core/utf8_lossy.h"

namespace qingribu {

namespace {

// Enough for any folder a person keeps; past it something else is wrong.
constexpr unsigned kMaxNumberedNames = 10000;

// Length of the control character at the front of valid UTF-8 text, 0 when there is none:
// C0 and DEL, C1 (U+0080–U+009F), the line separator U+2028 and the paragraph separator U+2029.
std::size_t control_length(std::string_view text) {
  const auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  if (byte(0) < 0x20 || byte(0) == 0x7f) return 1;
  if (text.size() >= 2 && byte(0) == 0xC2 && byte(1) >= 0x80 && byte(1) <= 0x9F) return 2;
  if (text.size() >= 3 && byte(0) == 0xE2 && byte(1) == 0x80 &&
      (byte(2) == 0xA8 || byte(2) == 0xA9)) {
    return 3;
  }
  return 0;
}

bool is_continuation_byte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The longest prefix of valid UTF-8 `text` within `max_bytes` that ends on a character boundary.
std::string_view cut_on_character(std::string_view text, std::size_t max_bytes) {
  if (text.size() <= max_bytes) return text;
  std::size_t end = max_bytes;
  while (end > 0 && is_continuation_byte(text[end])) --end;
  return text.substr(0, end);
}

std::size_t first_character_length(std::string_view text) {
  if (text.empty()) return 0;
  std::size_t length = 1;
  while (length < text.size() && is_continuation_byte(text[length])) ++length;
  return length;
}

}  // namespace

std::string plain_file_name(std::string_view suggested) {
  if (const auto slash = suggested.find_last_of("/\\"); slash != std::string_view::npos) {
    suggested.remove_prefix(slash + 1);
  }
  const std::string text = utf8_lossy(suggested);
  std::string name;
  name.reserve(text.size());
  for (std::string_view rest = text; !rest.empty();) {
    if (const std::size_t control = control_length(rest); control > 0) {
      rest.remove_prefix(control);
    } else {
      name += rest.front();
      rest.remove_prefix(1);
    }
  }
  name.erase(0, name.find_first_not_of(". "));
  return name.empty() ? "download" : name;
}

std::string numbered_name(std::string_view name, unsigned n, std::size_t max_bytes) {
  const std::string number = n == 0 ? "" : " (" + std::to_string(n) + ")";
  const std::size_t room = max_bytes - number.size();
  // The number goes before the extension, so the file still opens with the same program.
  const auto dot = name.find_last_of('.');
  std::string_view stem = name;
  std::string_view extension;
  if (dot != std::string_view::npos && dot > 0) {
    stem = name.substr(0, dot);
    extension = name.substr(dot);
    // An extension that leaves no room for the stem's first character is cut with the rest.
    if (extension.size() + first_character_length(stem) > room) {
      stem = name;
      extension = {};
    }
  }
  return std::string(cut_on_character(stem, room - extension.size()))
      .append(number)
      .append(extension);
}

std::optional<std::string> claim_free_name(
    std::string_view name, const std::function<Claim(const std::string& name)>& claim,
    std::size_t max_bytes) {
  for (unsigned n = 0; n < kMaxNumberedNames; ++n) {
    std::string candidate = numbered_name(name, n, max_bytes);
    switch (claim(candidate)) {
      case Claim::kReserved:
        return candidate;
      case Claim::kTaken:
        continue;
      case Claim::kFailed:
        return std::nullopt;
    }
  }
  return std::nullopt;
}

}  // namespace qingribu
