#include "core/autostart_entry.h"

#include <glib.h>

#include "core/app_metadata.h"

namespace qingribu {

std::optional<std::string> exec_word(std::string_view argument) {
  if (argument.empty() || !g_utf8_validate(argument.data(), argument.size(), nullptr)) {
    return std::nullopt;
  }
  // Quoted always: a path may hold spaces or other reserved characters. Inside the quotes `"`,
  // `` ` ``, `$` and `\` take a backslash; `%` is doubled so it is no field code; then the value's
  // own escaping doubles every backslash once more.
  std::string word = "\"";
  for (const char c : argument) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return std::nullopt;
    switch (c) {
      case '"':
      case '`':
      case '$':
        word += "\\\\";
        word += c;
        break;
      case '\\':
        word += "\\\\\\\\";
        break;
      case '%':
        word += "%%";
        break;
      default:
        word += c;
    }
  }
  word += '"';
  return word;
}

std::optional<std::string> autostart_entry_text(std::string_view executable) {
  const std::optional<std::string> program = exec_word(executable);
  if (!program) return std::nullopt;
  std::string text = "[Desktop Entry]\n";
  text += "Type=Application\n";
  text += "Name=" + std::string(kProductName) + "\n";
  text += "Comment=登录后在后台提醒\n";
  text += "Exec=" + *program + " " + std::string(kBackgroundArgument) + "\n";
  text += "Icon=" + std::string(kAppId) + "\n";
  text += "Terminal=false\n";
  text += "X-GNOME-Autostart-enabled=true\n";
  return text;
}

}  // namespace qingribu
