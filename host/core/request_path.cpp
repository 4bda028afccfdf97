/*
 * Turns a request address into an asset name by cutting out the path, decoding it and trimming the
 * slashes around it.
 */
#include "core/request_path.h"

#include "core/utf8_lossy.h"

namespace qingribu {

namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string_view url_path(std::string_view url) {
  url = url.substr(0, url.find_first_of("?#"));
  const std::size_t scheme_end = url.find("://");
  if (scheme_end == std::string_view::npos) return url;
  const std::size_t path_start = url.find('/', scheme_end + 3);
  return path_start == std::string_view::npos ? std::string_view() : url.substr(path_start);
}

std::string percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 &&
        hex_value(text[i + 2]) >= 0) {
      out += static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string requested_asset_name(std::string_view url) {
  std::string_view path = url_path(url);
  if (path.ends_with('/')) path.remove_suffix(1);
  // Decoding comes after the query is cut, so an escaped "?" stays in the name: "/a%3Fb?c" gives
  // "a?b".
  std::string name = utf8_lossy(percent_decode(path));
  if (name.empty()) return "index.html";
  if (name.front() == '/') name.erase(0, 1);
  return name;
}

}  // namespace qingribu
