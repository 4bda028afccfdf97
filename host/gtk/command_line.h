// The few arguments the program takes: "--background" (start hidden, as the autostart entry
// does) and "--quit" (end the running app, as the desktop entry's quit action does); test builds
// also take "--automation" and "--unique".
#pragma once

#include <optional>
#include <string>

namespace qingribu {

struct StartOptions {
  bool background = false;  // start with the window hidden; do nothing if the app already runs
  bool quit = false;        // ask the running app to end, then end
  bool automation = false;  // WebDriver drives the window (test builds only)
  bool unique = false;      // with automation: still one instance per session (test builds only)
};

// The options, or the message telling what was wrong with the arguments.
struct ParsedCommandLine {
  StartOptions options;
  std::optional<std::string> error;
};

ParsedCommandLine parse_command_line(int argc, char** argv);

}  // namespace qingribu
