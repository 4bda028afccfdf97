/*
 * Converts bytes to padded base64 text and back, with one alphabet serving both directions. The
 * encoder indexes it directly, while the decoder uses a reverse table built from it at compile
 * time. Decoding is strict: it accepts just the spelling the encoder would produce and returns
 * nullopt otherwise.
 */
#include "core/base64.h"

#include <array>
#include <cstdint>

namespace qingribu {
namespace {

constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Indexed by unsigned byte value; -1 marks a character outside the alphabet, '=' included.
constexpr std::array<std::int8_t, 256> kValues = [] {
  std::array<std::int8_t, 256> values{};
  values.fill(-1);
  for (std::size_t i = 0; i < kAlphabet.size(); ++i) {
    values[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::int8_t>(i);
  }
  return values;
}();

}  // namespace

std::string base64_encode(std::string_view bytes) {
  std::string text;
  text.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    // Without the unsigned casts, a byte of 0x80 or more could sign-extend and overwrite its
    // neighbours' bits.
    const std::uint32_t group = static_cast<unsigned char>(bytes[i]) << 16 |
                                static_cast<unsigned char>(bytes[i + 1]) << 8 |
                                static_cast<unsigned char>(bytes[i + 2]);
    text += kAlphabet[group >> 18 & 63];
    text += kAlphabet[group >> 12 & 63];
    text += kAlphabet[group >> 6 & 63];
    text += kAlphabet[group & 63];
  }
  const std::size_t rest = bytes.size() - i;
  if (rest > 0) {
    // A lone byte 0x41 gives 0x410000, so the sextets are 16 and 16 and the text is "QQ==".
    std::uint32_t group = static_cast<unsigned char>(bytes[i]) << 16;
    if (rest == 2) group |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    text += kAlphabet[group >> 18 & 63];
    text += kAlphabet[group >> 12 & 63];
    text += rest == 2 ? kAlphabet[group >> 6 & 63] : '=';
    text += '=';
  }
  return text;
}

std::optional<std::string> base64_decode(std::string_view text) {
  // Empty text passes and decodes to an empty string, not nullopt.
  if (text.size() % 4 != 0) return std::nullopt;
  std::size_t padding = 0;
  if (!text.empty() && text.back() == '=') ++padding;
  if (text.size() >= 2 && text[text.size() - 2] == '=') ++padding;
  std::string bytes;
  bytes.reserve(text.size() / 4 * 3);
  for (std::size_t i = 0; i < text.size(); i += 4) {
    const bool last = i + 4 == text.size();
    std::uint32_t group = 0;
    for (std::size_t k = 0; k < 4; ++k) {
      const char c = text[i + k];
      std::int8_t value = kValues[static_cast<unsigned char>(c)];
      // '=' counts as zero bits only in the final padding places; in "QQ=Q" it keeps -1 and is
      // refused.
      if (c == '=' && last && k >= 4 - padding) value = 0;
      if (value < 0) return std::nullopt;
      group = group << 6 | static_cast<std::uint32_t>(value);
    }
    bytes += static_cast<char>(group >> 16 & 0xFF);
    if (!last || padding < 2) bytes += static_cast<char>(group >> 8 & 0xFF);
    if (!last || padding < 1) bytes += static_cast<char>(group & 0xFF);
    // The bits the padding leaves over must be zero: else two texts would give these bytes.
    if (last &&
        ((padding == 1 && (group & 0xFF) != 0) || (padding == 2 && (group & 0xFFFF) != 0))) {
      // "QR==" ends here: its group 0x411000 leaves 0x1000 over.
      return std::nullopt;
    }
  }
  return bytes;
}

}  // namespace qingribu
