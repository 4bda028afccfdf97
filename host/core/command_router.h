// Routes a command from the page (name + JSON arguments) to a service and produces its reply.
#pragma once

#include <string>
#include <string_view>
#include <variant>

#include "services.h"

namespace qingribu {

struct CommandReply {
  bool ok = false;
  std::string json;  // the result as JSON text when ok ("null", "\"granted\"", "true", "\"1.0.0\"")
  std::string error;  // the error text when not ok
};

class CommandRouter {
 public:
  CommandRouter(Notifier& notifier, LinkOpener& opener);

  // args_json: the argument record as JSON text ("{}" when omitted). Never throws.
  CommandReply dispatch(std::string_view command, std::string_view args_json) const;

 private:
  Notifier& notifier_;
  LinkOpener& opener_;
};

}  // namespace qingribu
