#include "core/command_router.h"

#include <glib.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "core/address_rules.h"
#include "core/app_metadata.h"
#include "core/base64.h"
#include "core/sync_folder.h"
#include "core/webdav_rules.h"

namespace qingribu {

namespace {

using nlohmann::json;

// What a handler is given: its command's name (for error texts), the argument record, the
// platform's services and where its one reply goes.
struct Call {
  std::string_view command;
  const json& args;
  Notifier& notifier;
  LinkOpener& opener;
  DesktopControl& desktop;
  BackupStore& backups;
  SyncPlatform& sync;
  KeyRing& keys;
  DavPlatform& dav;
  SerialWorker* backup_worker;
  DiskRoomWatch* disk_room;
  const CommandRouter::Reply& reply;
};

// Answers at once with what it returns, or returns nothing and answers later through call.reply.
using Handler = std::optional<CommandReply> (*)(const Call& call);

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

std::optional<CommandReply> notify(const Call& call) {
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

std::optional<CommandReply> open_link(const Call& call) {
  // `with` (a program name) is accepted and ignored: the desktop's default handler always opens.
  const std::optional<std::string> path = text_member(call.args, "path");
  if (!path) return failure(call.command, "argument `path` must be text");
  const std::optional<OpenableAddress> address = OpenableAddress::check(*path);
  if (!address) {
    return failure(call.command, "refused to open \"" + *path +
                                     "\": only well-formed http, https, mailto and tel addresses "
                                     "without spaces, control or format characters are opened");
  }
  // The page hears of success only once the handler has started: a launch that fails (no
  // handler, an address too long for it) is a rejection.
  call.opener.open(*address, [command = std::string(call.command), reply = call.reply,
                              text = address->text()](const std::optional<std::string>& error) {
    if (error) {
      reply(failure(command, "could not open \"" + text + "\": " + *error));
    } else {
      reply(result(nullptr));
    }
  });
  return std::nullopt;
}

json switches_json(const DesktopSwitches& switches) {
  return {{"keepRunningAfterClose", switches.keep_running_after_close},
          {"startAtLogin", switches.start_at_login}};
}

std::optional<CommandReply> desktop_switches(const Call& call) {
  return result(switches_json(call.desktop.switches()));
}

// {name: "keepRunningAfterClose" | "startAtLogin", on: boolean}; answers with both switches.
std::optional<CommandReply> set_desktop_switch(const Call& call) {
  const std::optional<std::string> name = text_member(call.args, "name");
  const auto on = call.args.find("on");
  if (on == call.args.end() || !on->is_boolean()) {
    return failure(call.command, "argument `on` must be true or false");
  }
  if (name == "keepRunningAfterClose") {
    return result(switches_json(call.desktop.set_keep_running_after_close(on->get<bool>())));
  }
  if (name == "startAtLogin") {
    return result(switches_json(call.desktop.set_start_at_login(on->get<bool>())));
  }
  return failure(call.command,
                 "argument `name` must be \"keepRunningAfterClose\" or \"startAtLogin\"");
}

std::optional<CommandReply> quit(const Call& call) {
  call.reply(result(nullptr));
  call.desktop.quit();
  return std::nullopt;
}

json backup_json(const BackupEntry& entry) {
  return {{"id", entry.id ? json(*entry.id) : json(nullptr)},
          {"name", entry.name},
          {"time", entry.time_ms},
          {"reason", entry.reason},
          {"size", entry.size},
          {"readable", entry.readable}};
}

// Runs `work` on the backups' worker when there is one (a slow or stuck disk then holds only that
// thread), answering from its delivery; else at once. A failure becomes the command's error
// either way.
std::optional<CommandReply> on_worker(const Call& call, std::function<CommandReply()> work) {
  auto answer = [command = std::string(call.command), work = std::move(work)]() -> CommandReply {
    try {
      return work();
    } catch (const std::exception& error) {
      return failure(command, error.what());
    } catch (...) {
      return failure(command, "failed");
    }
  };
  if (!call.backup_worker) return answer();
  auto outcome = std::make_shared<CommandReply>();
  call.backup_worker->run([outcome, answer = std::move(answer)] { *outcome = answer(); },
                          [outcome, reply = call.reply] { reply(*outcome); });
  return std::nullopt;
}

std::optional<CommandReply> with_store(const Call& call,
                                       std::function<CommandReply(BackupStore&)> work) {
  return on_worker(call, [&store = call.backups, work = std::move(work)] { return work(store); });
}

// {bytes: the size of a write about to be made, or 0}; answers {enough, free}.
std::optional<CommandReply> disk_room(const Call& call) {
  const auto bytes = call.args.find("bytes");
  std::uint64_t writing = 0;
  if (bytes != call.args.end()) {
    if (!bytes->is_number_unsigned()) {
      return failure(call.command, "argument `bytes` must be a whole number of bytes");
    }
    writing = bytes->get<std::uint64_t>();
  }
  if (!call.disk_room) return result({{"enough", true}, {"free", nullptr}});
  return on_worker(call, [watch = call.disk_room, writing] {
    const DiskRoom room = watch->room(writing);
    return result({{"enough", room.enough}, {"free", room.free_bytes}});
  });
}

// The page hands over the export text and why it is taken; the store picks the name.
std::optional<CommandReply> write_backup(const Call& call) {
  std::optional<std::string> reason = text_member(call.args, "reason");
  if (!reason) return failure(call.command, "argument `reason` must be text");
  std::optional<std::string> content = text_member(call.args, "content");
  if (!content) return failure(call.command, "argument `content` must be text");
  return with_store(
      call, [reason = std::move(*reason), content = std::move(*content)](BackupStore& store) {
        return result(backup_json(store.write(reason, content)));
      });
}

std::optional<CommandReply> list_backups(const Call& call) {
  return with_store(call, [](BackupStore& store) {
    json entries = json::array();
    for (const BackupEntry& entry : store.list()) entries.push_back(backup_json(entry));
    return result(entries);
  });
}

// Only an id the store gave is taken; it is checked before it becomes part of any path.
std::optional<CommandReply> read_backup(const Call& call) {
  std::optional<std::string> id = text_member(call.args, "id");
  if (!id) return failure(call.command, "argument `id` must be text");
  return with_store(call,
                    [id = std::move(*id)](BackupStore& store) { return result(store.read(id)); });
}

std::optional<CommandReply> open_backup_folder(const Call& call) {
  const std::string folder = call.backups.ensure_folder().string();
  call.opener.open_folder(folder, [command = std::string(call.command),
                                   reply = call.reply](const std::optional<std::string>& error) {
    reply(error ? failure(command, "could not open the backups folder: " + *error)
                : result(nullptr));
  });
  return std::nullopt;
}

// Sync commands fail as "<command>: <code>: <detail>", so the page can name the cause.
CommandReply sync_failure(std::string_view command, SyncErrorCode code, std::string_view detail) {
  return failure(command, std::string(sync_error_code_text(code)) + ": " + std::string(detail));
}

// Runs `work` off the main loop and answers with what it gives; a SyncError is its code.
void answer_in_background(const Call& call, std::function<CommandReply()> work) {
  auto answer = std::make_shared<CommandReply>();
  call.sync.in_background(
      [answer, work = std::move(work), command = std::string(call.command)] {
        try {
          *answer = work();
        } catch (const SyncError& error) {
          *answer = sync_failure(command, error.code(), error.what());
        } catch (const std::exception& error) {
          *answer = sync_failure(command, SyncErrorCode::io, error.what());
        }
      },
      [answer, reply = call.reply] { reply(*answer); });
}

json folder_json(const std::optional<std::string>& folder) {
  return {{"path", folder ? json(*folder) : json(nullptr)}};
}

std::optional<CommandReply> sync_folder(const Call& call) {
  return result(folder_json(call.sync.sync_folder()));
}

// The folder as the system names it: absolute, no link, no "..". Throws SyncError.
std::string canonical_folder(const std::string& typed) {
  char* resolved = ::realpath(typed.c_str(), nullptr);
  if (!resolved) {
    const int error = errno;
    if (error == ENOENT || error == ENOTDIR || error == ELOOP) {
      throw SyncError(SyncErrorCode::folder_missing, "no folder " + typed);
    }
    throw SyncError(SyncErrorCode::io,
                    "cannot find the folder " + typed + ": " + std::strerror(error));
  }
  std::string canonical(resolved);
  std::free(resolved);
  struct stat info {};
  if (::stat(canonical.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    throw SyncError(SyncErrorCode::folder_missing, typed + " is not a folder");
  }
  // The settings file and the page hold text; a path that is not UTF-8 could not come back.
  if (!g_utf8_validate(canonical.data(), static_cast<gssize>(canonical.size()), nullptr)) {
    throw SyncError(SyncErrorCode::bad_name, "the folder's path is not UTF-8 text");
  }
  return canonical;
}

// {path: text} keeps the folder, canonicalised; {path: null} forgets it.
std::optional<CommandReply> set_sync_folder(const Call& call) {
  const auto path = call.args.find("path");
  if (path == call.args.end() || !(path->is_null() || path->is_string())) {
    return sync_failure(call.command, SyncErrorCode::bad_name,
                        "argument `path` must be an absolute folder path or null");
  }
  if (path->is_null()) {
    try {
      call.sync.set_sync_folder(std::nullopt);
    } catch (const std::exception& error) {
      return sync_failure(call.command, SyncErrorCode::not_writable, error.what());
    }
    return result(folder_json(std::nullopt));
  }
  const std::string typed = path->get<std::string>();
  if (!g_path_is_absolute(typed.c_str()) || typed.find('\0') != std::string::npos) {
    return sync_failure(call.command, SyncErrorCode::bad_name,
                        "argument `path` must be an absolute folder path or null");
  }
  // Finding the folder may wait on a slow disk or a network mount: not on the main loop.
  auto found = std::make_shared<std::optional<std::string>>();
  auto refused = std::make_shared<CommandReply>();
  call.sync.in_background(
      [found, refused, typed, command = std::string(call.command)] {
        try {
          *found = canonical_folder(typed);
        } catch (const SyncError& error) {
          *refused = sync_failure(command, error.code(), error.what());
        }
      },
      [found, refused, &sync = call.sync, reply = call.reply, command = std::string(call.command)] {
        if (!*found) return reply(*refused);
        try {
          sync.set_sync_folder(*found);
          reply(result(folder_json(*found)));
        } catch (const std::exception& error) {
          reply(sync_failure(command, SyncErrorCode::not_writable, error.what()));
        }
      });
  return std::nullopt;
}

std::optional<CommandReply> choose_sync_folder(const Call& call) {
  call.sync.choose_folder([reply = call.reply](const std::optional<std::string>& folder) {
    reply(result(folder_json(folder)));
  });
  return std::nullopt;
}

// The folder the space's files are in; a command without one fails.
std::optional<SyncFolder> chosen_folder(const Call& call) {
  const std::optional<std::string> path = call.sync.sync_folder();
  if (!path) return std::nullopt;
  SyncFolder folder(*path);
  folder.before_rename = call.sync.before_rename();
  return folder;
}

CommandReply no_folder(const Call& call) {
  return sync_failure(call.command, SyncErrorCode::folder_missing, "no sync folder is set");
}

std::optional<CommandReply> list_sync_files(const Call& call) {
  std::optional<SyncFolder> folder = chosen_folder(call);
  if (!folder) return no_folder(call);
  answer_in_background(call, [folder = std::move(*folder)] {
    json entries = json::array();
    for (const SyncFileEntry& entry : folder.list()) {
      entries.push_back({{"name", entry.name}, {"size", entry.size}, {"mtimeMs", entry.mtime_ms}});
    }
    return result({{"entries", entries}});
  });
  return std::nullopt;
}

// A name of the space's files, checked before anything else is done with it.
std::optional<std::string> space_file_name(const Call& call) {
  std::optional<std::string> name = text_member(call.args, "name");
  if (!name || !SyncFolder::is_space_file_name(*name)) return std::nullopt;
  return name;
}

CommandReply bad_file_name(const Call& call) {
  return sync_failure(call.command, SyncErrorCode::bad_name,
                      "argument `name` must be qingribu-space.json or device-<32 hex>.qsync");
}

std::optional<CommandReply> read_sync_file(const Call& call) {
  const std::optional<std::string> name = space_file_name(call);
  if (!name) return bad_file_name(call);
  std::optional<SyncFolder> folder = chosen_folder(call);
  if (!folder) return no_folder(call);
  answer_in_background(call, [folder = std::move(*folder), name = *name] {
    return result({{"content", base64_encode(folder.read(name))}});
  });
  return std::nullopt;
}

std::optional<CommandReply> write_sync_file(const Call& call) {
  const std::optional<std::string> name = space_file_name(call);
  if (!name) return bad_file_name(call);
  std::optional<std::string> content = text_member(call.args, "content");
  if (!content) {
    return sync_failure(call.command, SyncErrorCode::io, "argument `content` must be base64 text");
  }
  if (content->size() / 4 * 3 > SyncFolder::kMaxBytes + 2) {
    return sync_failure(call.command, SyncErrorCode::too_large,
                        "the content is larger than 64 MiB");
  }
  std::optional<SyncFolder> folder = chosen_folder(call);
  if (!folder) return no_folder(call);
  answer_in_background(call, [folder = std::move(*folder), name = *name,
                              content = std::move(*content), command = std::string(call.command)] {
    const std::optional<std::string> bytes = base64_decode(content);
    if (!bytes) {
      return sync_failure(command, SyncErrorCode::io, "argument `content` must be base64 text");
    }
    return result({{"size", folder.write(name, *bytes)}});
  });
  return std::nullopt;
}

// The space's id, checked; nullopt for anything else.
std::optional<std::string> space_id(const Call& call) {
  std::optional<std::string> id = text_member(call.args, "spaceId");
  if (!id || !SyncFolder::is_space_id(*id)) return std::nullopt;
  return id;
}

CommandReply bad_space_id(const Call& call) {
  return sync_failure(call.command, SyncErrorCode::bad_name,
                      "argument `spaceId` must be 32 lowercase hex digits");
}

constexpr std::size_t kKeyBytes = 32;

bool is_key(const std::string& text) {
  const std::optional<std::string> bytes = base64_decode(text);
  return bytes && bytes->size() == kKeyBytes;
}

// Answers a keyring call: null when it worked, the keyring's reason when not.
KeyRing::Done keyring_done(const Call& call) {
  return [reply = call.reply,
          command = std::string(call.command)](const std::optional<std::string>& error) {
    reply(error ? sync_failure(command, SyncErrorCode::keyring, *error) : result(nullptr));
  };
}

// Never a key in an error text: the page's messages may be shown or logged.
std::optional<CommandReply> store_sync_key(const Call& call) {
  const std::optional<std::string> id = space_id(call);
  if (!id) return bad_space_id(call);
  const std::optional<std::string> key = text_member(call.args, "key");
  if (!key || !is_key(*key)) {
    return sync_failure(call.command, SyncErrorCode::io,
                        "argument `key` must be the base64 text of 32 bytes");
  }
  call.keys.store(*id, *key, keyring_done(call));
  return std::nullopt;
}

std::optional<CommandReply> load_sync_key(const Call& call) {
  const std::optional<std::string> id = space_id(call);
  if (!id) return bad_space_id(call);
  call.keys.load(
      *id, [reply = call.reply, command = std::string(call.command)](
               const std::optional<std::string>& key, const std::optional<std::string>& error) {
        if (error) return reply(sync_failure(command, SyncErrorCode::keyring, *error));
        if (key && !is_key(*key)) {
          return reply(sync_failure(command, SyncErrorCode::keyring,
                                    "the keyring holds something else than a key for this space"));
        }
        reply(result({{"key", key ? json(*key) : json(nullptr)}}));
      });
  return std::nullopt;
}

std::optional<CommandReply> forget_sync_key(const Call& call) {
  const std::optional<std::string> id = space_id(call);
  if (!id) return bad_space_id(call);
  call.keys.forget(*id, keyring_done(call));
  return std::nullopt;
}

json server_json(const std::optional<KeyRing::Server>& server) {
  if (!server) return {{"url", nullptr}, {"user", nullptr}};
  return {{"url", server->url}, {"user", server->user}};
}

std::optional<CommandReply> sync_server(const Call& call) {
  return result(server_json(call.dav.dav_server()));
}

// Keeps `server` in the settings file once its password is in the keyring, then forgets the
// password of the server it replaces. Runs after the command's call has returned.
void keep_server(DavPlatform& dav, KeyRing& keys, const CommandRouter::Reply& reply,
                 const std::string& command, const KeyRing::Server& server) {
  const std::optional<KeyRing::Server> old = dav.dav_server();
  try {
    dav.set_dav_server(server);
  } catch (const std::exception& error) {
    return reply(sync_failure(command, SyncErrorCode::io, error.what()));
  }
  const CommandReply kept = result(server_json(server));
  if (!old || (old->url == server.url && old->user == server.user)) return reply(kept);
  // A stale password left behind is no harm to this server: the answer is the same either way.
  keys.forget_password(old, [reply, kept](const std::optional<std::string>&) { reply(kept); });
}

// {url, user, password} keeps a server (its password only in the keyring); {url: null} forgets
// it and every server password of the app's. Never a password in an error text.
std::optional<CommandReply> set_sync_server(const Call& call) {
  const auto url = call.args.find("url");
  if (url == call.args.end() || !(url->is_null() || url->is_string())) {
    return sync_failure(call.command, SyncErrorCode::bad_address,
                        "argument `url` must be the server's https address or null");
  }
  if (url->is_null()) {
    call.keys.forget_password(
        std::nullopt, [reply = call.reply, command = std::string(call.command),
                       &dav = call.dav](const std::optional<std::string>& error) {
          if (error) return reply(sync_failure(command, SyncErrorCode::keyring, *error));
          try {
            dav.set_dav_server(std::nullopt);
          } catch (const std::exception& failed) {
            return reply(sync_failure(command, SyncErrorCode::io, failed.what()));
          }
          reply(result(server_json(std::nullopt)));
        });
    return std::nullopt;
  }
  auto address = DavAddress::check(url->get<std::string>());
  if (const auto* refused = std::get_if<std::string>(&address)) {
    return sync_failure(call.command, SyncErrorCode::bad_address, *refused);
  }
  const std::optional<std::string> user = text_member(call.args, "user");
  if (!user || !is_dav_user(*user)) {
    return sync_failure(call.command, SyncErrorCode::bad_name,
                        "argument `user` must be a user name without a colon or control "
                        "character, at most 256 bytes");
  }
  const std::optional<std::string> password = text_member(call.args, "password");
  if (!password || !is_dav_password(*password)) {
    return sync_failure(call.command, SyncErrorCode::io,
                        "argument `password` must be text without control characters, at most "
                        "1024 bytes");
  }
  const KeyRing::Server server{std::get<DavAddress>(address).text(), *user};
  call.keys.store_password(
      server, *password,
      [&dav = call.dav, &keys = call.keys, reply = call.reply, server,
       command = std::string(call.command)](const std::optional<std::string>& error) {
        if (error) return reply(sync_failure(command, SyncErrorCode::keyring, *error));
        keep_server(dav, keys, reply, command, server);
      });
  return std::nullopt;
}

// The page's request to the space's server: checked, built here, sent by the platform with the
// password from the keyring. HTTP statuses are answers; only what kept the request from being
// answered is an error.
std::optional<CommandReply> dav_request(const Call& call) {
  const std::optional<KeyRing::Server> server = call.dav.dav_server();
  if (!server) return sync_failure(call.command, SyncErrorCode::no_server, "no sync server is set");
  auto address = DavAddress::check(server->url);
  if (const auto* refused = std::get_if<std::string>(&address)) {
    return sync_failure(call.command, SyncErrorCode::bad_address, *refused);
  }
  // null and missing are the same: the collection itself, no destination, no body.
  std::array<std::optional<std::string>, 4> texts;
  constexpr std::array<const char*, 4> kMembers{"method", "name", "destination", "body"};
  for (std::size_t i = 0; i < kMembers.size(); ++i) {
    const auto it = call.args.find(kMembers[i]);
    if (it == call.args.end() || it->is_null()) continue;
    if (!it->is_string()) {
      return sync_failure(call.command, i == 3 ? SyncErrorCode::io : SyncErrorCode::bad_name,
                          std::string("argument `") + kMembers[i] + "` must be text or null");
    }
    texts[i] = it->get<std::string>();
  }
  auto checked = check_dav_request(texts[0].value_or(""), texts[1], texts[2], texts[3].has_value());
  if (const auto* refused = std::get_if<std::string>(&checked)) {
    return sync_failure(call.command, SyncErrorCode::bad_name, *refused);
  }
  std::optional<std::string> body;
  if (texts[3]) {
    if (texts[3]->size() / 4 * 3 > kMaxDavFileBytes + 2) {
      return sync_failure(call.command, SyncErrorCode::too_large, "the body is larger than 64 MiB");
    }
    body = base64_decode(*texts[3]);
    if (!body) {
      return sync_failure(call.command, SyncErrorCode::io, "argument `body` must be base64 text");
    }
    if (body->size() > kMaxDavFileBytes) {
      return sync_failure(call.command, SyncErrorCode::too_large, "the body is larger than 64 MiB");
    }
  }
  auto outgoing = std::make_shared<DavOutgoing>(
      dav_outgoing(std::get<DavAddress>(address), std::get<DavRequest>(checked), std::move(body)));
  call.keys.load_password(
      *server, [outgoing, server = *server, reply = call.reply, command = std::string(call.command),
                &dav = call.dav](const std::optional<std::string>& password,
                                 const std::optional<std::string>& error) {
        if (error) return reply(sync_failure(command, SyncErrorCode::keyring, *error));
        if (!password) {
          return reply(sync_failure(
              command, SyncErrorCode::keyring,
              "the keyring holds no password for " + server.user + " at " + server.url));
        }
        dav.send(std::move(*outgoing), dav_basic_authorization(server.user, *password),
                 [reply, command](DavPlatform::Outcome outcome) {
                   if (!outcome.answer) {
                     return reply(sync_failure(command, outcome.code, outcome.detail));
                   }
                   const DavPlatform::Answer& answer = *outcome.answer;
                   reply(result({{"status", answer.status},
                                 {"etag", answer.etag ? json(*answer.etag) : json(nullptr)},
                                 {"body", base64_encode(answer.body)}}));
                 });
      });
  return std::nullopt;
}

// The grant list: the page may call exactly these commands.
constexpr std::array kRoutes{
    Route{"plugin:notification|notify", notify},
    Route{"plugin:notification|request_permission",
          [](const Call&) -> std::optional<CommandReply> { return result("granted"); }},
    Route{"plugin:notification|is_permission_granted",
          [](const Call&) -> std::optional<CommandReply> { return result(true); }},
    Route{"plugin:shell|open", open_link},
    Route{"plugin:desktop|switches", desktop_switches},
    Route{"plugin:desktop|set_switch", set_desktop_switch},
    Route{"plugin:desktop|quit", quit},
    Route{"plugin:app|version",
          [](const Call&) -> std::optional<CommandReply> { return result(std::string(kVersion)); }},
    Route{"plugin:backups|write", write_backup},
    Route{"plugin:backups|list", list_backups},
    Route{"plugin:backups|read", read_backup},
    Route{"plugin:backups|open_folder", open_backup_folder},
    Route{"plugin:storage|room", disk_room},
    Route{"plugin:sync|folder", sync_folder},
    Route{"plugin:sync|set_folder", set_sync_folder},
    Route{"plugin:sync|choose_folder", choose_sync_folder},
    Route{"plugin:sync|list", list_sync_files},
    Route{"plugin:sync|read", read_sync_file},
    Route{"plugin:sync|write", write_sync_file},
    Route{"plugin:sync|store_key", store_sync_key},
    Route{"plugin:sync|load_key", load_sync_key},
    Route{"plugin:sync|forget_key", forget_sync_key},
    Route{"plugin:sync|server", sync_server},
    Route{"plugin:sync|set_server", set_sync_server},
    Route{"plugin:sync|dav", dav_request},
};

}  // namespace

CommandRouter::CommandRouter(Notifier& notifier, LinkOpener& opener, DesktopControl& desktop,
                             BackupStore& backups, SyncPlatform& sync, KeyRing& keys,
                             DavPlatform& dav, SerialWorker* backup_worker,
                             DiskRoomWatch* disk_room)
    : notifier_(notifier),
      opener_(opener),
      desktop_(desktop),
      backups_(backups),
      sync_(sync),
      keys_(keys),
      dav_(dav),
      backup_worker_(backup_worker),
      disk_room_(disk_room) {}

void CommandRouter::dispatch(std::string_view command, std::string_view args_json,
                             Reply reply) const {
  // The whole name must match: "plugin:app|version\0…" is not "plugin:app|version".
  const auto route = std::ranges::find(kRoutes, command, &Route::command);
  if (route == kRoutes.end()) {
    reply({false, {}, "Command " + std::string(command) + " not allowed by ACL"});
    return;
  }
  const json args = json::parse(args_json, nullptr, /*allow_exceptions=*/false);
  if (args.is_discarded() || !args.is_object()) {
    reply(failure(command, "the arguments must be a JSON object"));
    return;
  }
  // Exactly one reply reaches the page, whatever the handler does after answering.
  const Reply once = [answered = std::make_shared<bool>(false),
                      reply = std::move(reply)](const CommandReply& answer) {
    if (std::exchange(*answered, true)) return;
    reply(answer);
  };
  std::optional<CommandReply> answer;
  try {
    answer = route->handle({command, args, notifier_, opener_, desktop_, backups_, sync_, keys_,
                            dav_, backup_worker_, disk_room_, once});
  } catch (const std::exception& error) {
    // A service that fails must reach the page as a rejected command, not end the host.
    answer = failure(command, error.what());
  } catch (...) {
    answer = failure(command, "failed");
  }
  if (answer) once(*answer);
}

}  // namespace qingribu
