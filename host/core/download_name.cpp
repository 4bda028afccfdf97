#include "core/download_name.h"

namespace qingribu {

std::string plain_file_name(std::string_view suggested) {
  if (const auto slash = suggested.find_last_of("/\\"); slash != std::string_view::npos) {
    suggested.remove_prefix(slash + 1);
  }
  std::string name;
  for (const char c : suggested) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte != 0x7f) name += c;
  }
  name.erase(0, name.find_first_not_of(". "));
  return name.empty() ? "download" : name;
}

std::string first_free_name(const std::string& name,
                            const std::function<bool(const std::string&)>& is_taken) {
  if (!is_taken(name)) return name;
  // The number goes before the extension, so the file still opens with the same program.
  const auto dot = name.find_last_of('.');
  const bool has_extension = dot != std::string::npos && dot > 0;
  const std::string stem = has_extension ? name.substr(0, dot) : name;
  const std::string extension = has_extension ? name.substr(dot) : "";
  for (unsigned n = 1;; ++n) {
    std::string candidate = stem + " (" + std::to_string(n) + ")" + extension;
    if (!is_taken(candidate)) return candidate;
  }
}

}  // namespace qingribu
