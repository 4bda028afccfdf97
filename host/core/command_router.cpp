#include "core/command_router.h"

#include <exception>
#include <nlohmann/json.hpp>
#include <optional>

#include "core/address_rules.h"
#include "core/app_metadata.h"

namespace qingribu {

namespace {

using nlohmann::json;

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

CommandReply notify(std::string_view command, const json& args, Notifier& notifier) {
  const auto options = args.find("options");
  if (options == args.end() || !options->is_object()) {
    return failure(command, "missing argument `options` (an object with `title` and `body`)");
  }
  const std::optional<std::string> title = text_member(*options, "title");
  if (!title) return failure(command, "`options.title` must be text");
  // A notification may come without a body; anything else there is a caller's mistake.
  std::string body;
  if (const auto it = options->find("body"); it != options->end() && !it->is_null()) {
    if (!it->is_string()) return failure(command, "`options.body` must be text");
    body = it->get<std::string>();
  }
  notifier.notify(*title, body);
  return result(nullptr);
}

CommandReply open_link(std::string_view command, const json& args, LinkOpener& opener) {
  // `with` (a program name) is accepted and ignored: the desktop's default handler always opens.
  const std::optional<std::string> path = text_member(args, "path");
  if (!path) return failure(command, "argument `path` must be text");
  if (!is_openable_address(*path)) {
    return failure(command, "refused to open \"" + *path +
                                "\": only http, https, mailto and tel addresses are opened");
  }
  opener.open(*path);
  return result(nullptr);
}

}  // namespace

CommandRouter::CommandRouter(Notifier& notifier, LinkOpener& opener)
    : notifier_(notifier), opener_(opener) {}

CommandReply CommandRouter::dispatch(std::string_view command, std::string_view args_json) const {
  constexpr std::string_view kNotify = "plugin:notification|notify";
  constexpr std::string_view kRequestPermission = "plugin:notification|request_permission";
  constexpr std::string_view kIsPermissionGranted = "plugin:notification|is_permission_granted";
  constexpr std::string_view kOpen = "plugin:shell|open";
  constexpr std::string_view kVersionCommand = "plugin:app|version";

  if (command != kNotify && command != kRequestPermission && command != kIsPermissionGranted &&
      command != kOpen && command != kVersionCommand) {
    return {false, {}, "Command " + std::string(command) + " not allowed by ACL"};
  }
  const json args = json::parse(args_json, nullptr, /*allow_exceptions=*/false);
  if (args.is_discarded() || !args.is_object()) {
    return failure(command, "the arguments must be a JSON object");
  }
  try {
    if (command == kNotify) return notify(command, args, notifier_);
    if (command == kOpen) return open_link(command, args, opener_);
    if (command == kRequestPermission) return result("granted");
    if (command == kIsPermissionGranted) return result(true);
    return result(std::string(kVersion));
  } catch (const std::exception& error) {
    // A service that fails must reach the page as a rejected command, not end the host.
    return failure(command, error.what());
  } catch (...) {
    return failure(command, "failed");
  }
}

}  // namespace qingribu
