/*
 * Finds a media type either from the leading bytes of some content or from the extension of a
 * name. The two lookups are independent and share only the case-insensitive prefix test: the first
 * tries binary signatures, then WebP, then HTML tags, and the second walks the extension table.
 * Both return views of string literals, so a result outlives its input, and nullopt leaves the
 * fallback to the caller.
 */
#include "core/content_type.h"

#include <array>
#include <cctype>
#include <utility>

namespace qingribu {

namespace {

using Entry = std::pair<std::string_view, std::string_view>;

// Leading signatures of binary formats.
constexpr std::array<Entry, 8> kSignatures{{
    {"\x89PNG\r\n\x1A\n", "image/png"},
    {std::string_view("\x00\x00\x01\x00", 4), "image/vnd.microsoft.icon"},
    {"GIF87a", "image/gif"},
    {"GIF89a", "image/gif"},
    {"\xFF\xD8\xFF", "image/jpeg"},
    {"wOFF", "font/woff"},
    {"wOF2", "font/woff2"},
    {"%PDF-", "application/pdf"},
}};

// Tags that open an HTML document, matched case-insensitively after leading white space and
// followed by a space or ">" (as browsers sniff).
constexpr std::array<std::string_view, 8> kHtmlOpeners{
    "<!doctype html", "<html", "<head", "<body", "<script", "<title", "<meta", "<!--",
};

constexpr std::array<Entry, 15> kExtensions{{
    {".html", "text/html"},
    {".htm", "text/html"},
    {".js", "text/javascript"},
    {".mjs", "text/javascript"},
    {".css", "text/css"},
    {".json", "application/json"},
    {".webmanifest", "application/manifest+json"},
    {".png", "image/png"},
    {".ico", "image/vnd.microsoft.icon"},
    {".svg", "image/svg+xml"},
    {".jpg", "image/jpeg"},
    {".gif", "image/gif"},
    {".webp", "image/webp"},
    {".woff2", "font/woff2"},
    {".txt", "text/plain"},
}};

// `prefix` must already be lower case, since only `text` is folded.
bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    // The cast matters: std::tolower is undefined for a negative char, which bytes from 0x80 up
    // can be.
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  }
  return true;
}

bool looks_like_html(std::string_view content) {
  const std::size_t start = content.find_first_not_of(" \t\n\r\f");
  if (start == std::string_view::npos) return false;
  content.remove_prefix(start);
  if (content.starts_with("\xEF\xBB\xBF")) content.remove_prefix(3);  // byte-order mark
  for (std::string_view opener : kHtmlOpeners) {
    if (!starts_with_ignoring_case(content, opener)) continue;
    if (opener == "<!--") return true;
    // The byte after the tag name decides: "<header>" starts with "<head" but goes on with "e", so
    // it is no match. Content that ends right after the name is none either.
    if (content.size() > opener.size()) {
      const char next = content[opener.size()];
      if (next == ' ' || next == '>' || next == '\t' || next == '\n' || next == '\r') return true;
    }
  }
  return false;
}

}  // namespace

std::optional<std::string_view> sniff_content_type(std::string_view content) {
  for (const auto& [signature, type] : kSignatures) {
    if (content.starts_with(signature)) return type;
  }
  // Bytes 4 to 7 hold a length that differs per file, so a fixed prefix in the table cannot
  // describe WebP.
  if (content.size() >= 12 && content.starts_with("RIFF") && content.substr(8, 4) == "WEBP") {
    return "image/webp";
  }
  if (looks_like_html(content)) return "text/html";
  return std::nullopt;
}

std::optional<std::string_view> content_type_for_extension(std::string_view name) {
  const std::size_t slash = name.rfind('/');
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) {
    return std::nullopt;
  }
  const std::string_view extension = name.substr(dot);
  for (const auto& [known, type] : kExtensions) {
    // Sizes must agree too: ".json" starts with ".js", which comes earlier in the table and would
    // otherwise win.
    if (starts_with_ignoring_case(extension, known) && extension.size() == known.size()) {
      return type;
    }
  }
  return std::nullopt;
}

}  // namespace qingribu
