/*
 * Turns the arguments into start options or one error text, stopping at the first unknown
 * argument.
 */
#include "command_line.h"

#include <string_view>

#include "core/autostart_entry.h"

namespace qingribu {

ParsedCommandLine parse_command_line(int argc, char** argv) {
  ParsedCommandLine parsed;
  StartOptions& options = parsed.options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument(argv[i]);
    if (argument == kBackgroundArgument) {
      options.background = true;
    } else if (argument == "--quit") {
      options.quit = true;
#ifdef QINGRIBU_TEST_BUILD
    } else if (argument == "--automation") {
      options.automation = true;
    } else if (argument == "--unique") {
      options.unique = true;
#endif
    } else {
      parsed.error = "unknown argument \"" + std::string(argument) +
                     "\" (the program takes --background or --quit)";
      // Options read earlier stay set, so callers must check the error first: "--quit --x" returns
      // with quit true and an error.
      return parsed;
    }
  }
  // Checked after the loop so that the order of the two arguments does not matter.
  if (options.background && options.quit) {
    parsed.error = "--background and --quit cannot be given together";
  }
  return parsed;
}

}  // namespace qingribu
