#include "core/command_router.h"

#include <algorithm>
#include <array>
#include <exception>
#include <nlohmann/json.hpp>
#include <optional>

#include "core/address_rules.h"
#include "core/app_metadata.h"

namespace qingribu {

namespace {

using nlohmann::json;

// What a handler is given: its command's name (for error texts), the argument record and the
// platform's services.
struct Call {
  std::string_view command;
  const json& args;
  Notifier& notifier;
  LinkOpener& opener;
};

using Handler = CommandReply (*)(const Call& call);

struct Route {
  std::string_view command;
  Handler handle;
};

CommandReply result(const json& value) {
  return {true, value.dump(-1, ' ', false, json::error_handler_t::replace), {}};
}

CommandReply failure(std::string_view command, std::string_view message) {
  return {false, {}, std::string(command) + ": " + std::string(message)};
}

// The member as text; nullopt when it is missing or not text.
std::optional<std::string> text_member(const json& object, const char* name) {
  const auto it = object.find(name);
  if (it == object.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

CommandReply notify(const Call& call) {
  const auto options = call.args.find("options");
  if (options == call.args.end() || !options->is_object()) {
    return failure(call.command, "missing argument `options` (an object with `title` and `body`)");
  }
  const std::optional<std::string> title = text_member(*options, "title");
  if (!title) return failure(call.command, "`options.title` must be text");
  // A notification may come without a body; anything else there is a caller's mistake.
  std::string body;
  if (const auto it = options->find("body"); it != options->end() && !it->is_null()) {
    if (!it->is_string()) return failure(call.command, "`options.body` must be text");
    body = it->get<std::string>();
  }
  call.notifier.notify(*title, body);
  return result(nullptr);
}

CommandReply open_link(const Call& call) {
  // `with` (a program name) is accepted and ignored: the desktop's default handler always opens.
  const std::optional<std::string> path = text_member(call.args, "path");
  if (!path) return failure(call.command, "argument `path` must be text");
  if (!is_openable_address(*path)) {
    return failure(call.command, "refused to open \"" + *path +
                                     "\": only http, https, mailto and tel addresses are opened");
  }
  call.opener.open(*path);
  return result(nullptr);
}

// The grant list: the page may call exactly these commands.
constexpr std::array kRoutes{
    Route{"plugin:notification|notify", notify},
    Route{"plugin:notification|request_permission", [](const Call&) { return result("granted"); }},
    Route{"plugin:notification|is_permission_granted", [](const Call&) { return result(true); }},
    Route{"plugin:shell|open", open_link},
    Route{"plugin:app|version", [](const Call&) { return result(std::string(kVersion)); }},
};

}  // namespace

CommandRouter::CommandRouter(Notifier& notifier, LinkOpener& opener)
    : notifier_(notifier), opener_(opener) {}

CommandReply CommandRouter::dispatch(std::string_view command, std::string_view args_json) const {
  // The whole name must match: "plugin:app|version\0…" is not "plugin:app|version".
  const auto route = std::ranges::find(kRoutes, command, &Route::command);
  if (route == kRoutes.end()) {
    return {false, {}, "Command " + std::string(command) + " not allowed by ACL"};
  }
  const json args = json::parse(args_json, nullptr, /*allow_exceptions=*/false);
  if (args.is_discarded() || !args.is_object()) {
    return failure(command, "the arguments must be a JSON object");
  }
  try {
    return route->handle({command, args, notifier_, opener_});
  } catch (const std::exception& error) {
    // A service that fails must reach the page as a rejected command, not end the host.
    return failure(command, error.what());
  } catch (...) {
    return failure(command, "failed");
  }
}

}  // namespace qingribu
