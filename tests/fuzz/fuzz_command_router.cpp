// Commands from the page: a name and a JSON argument text, both under the page's control.
// Exactly one reply comes back for each, a result is valid JSON, and only checked addresses
// reach the link opener; the backups folder opened is always the store's; only files of the sync
// space's own names appear in its folder, and only well-formed keys reach the keyring.
#include <glib.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/base64.h"
#include "core/command_router.h"
#include "core/sync_folder.h"
#include "core/webdav_rules.h"
#include "fuzz_check.h"

namespace {

struct CountingNotifier : qingribu::Notifier {
  void notify(const std::string&, const std::string&) override {}
};

// Finishes some launches at once, leaves others for later, and fails some, as the desktop does.
struct CheckingOpener : qingribu::LinkOpener {
  std::vector<Done> pending;
  std::uint8_t mode = 0;
  std::string folder;
  void open(const qingribu::OpenableAddress& address, Done done) override {
    const std::string& text = address.text();
    FUZZ_CHECK(text.find('\0') == std::string::npos);
    FUZZ_CHECK(g_uri_is_valid(text.c_str(), G_URI_FLAGS_NONE, nullptr));
    finish(std::move(done));
  }
  void open_folder(const std::string& path, Done done) override {
    FUZZ_CHECK(path == folder);
    finish(std::move(done));
  }
  void finish(Done done) {
    switch (mode % 3) {
      case 0:
        done(std::nullopt);
        break;
      case 1:
        done(std::string("launch failed"));
        break;
      default:
        pending.push_back(std::move(done));
    }
  }
};

// Switches kept in memory; storing one sometimes fails, as a full disk does.
struct MemoryDesktop : qingribu::DesktopControl {
  qingribu::DesktopSwitches state;
  bool fail = false;
  qingribu::DesktopSwitches switches() const override { return state; }
  qingribu::DesktopSwitches set_keep_running_after_close(bool on) override {
    if (fail) throw std::runtime_error("disk full");
    state.keep_running_after_close = on;
    return state;
  }
  qingribu::DesktopSwitches set_start_at_login(bool on) override {
    if (fail) throw std::runtime_error("disk full");
    state.start_at_login = on;
    return state;
  }
  void quit() override {}
};

// The sync folder is fixed (a chosen folder is checked, never kept); work runs at once.
struct FixedSync : qingribu::SyncPlatform {
  std::string folder;
  std::optional<std::string> sync_folder() const override { return folder; }
  void set_sync_folder(const std::optional<std::string>& to) override {
    if (to) FUZZ_CHECK(to->front() == '/' && to->find('\0') == std::string::npos);
  }
  void choose_folder(Chosen done) override { done(std::nullopt); }
  void in_background(std::function<void()> work, std::function<void()> then) override {
    work();
    then();
  }
};

struct CheckingKeyRing : qingribu::KeyRing {
  bool fail = false;
  void store(const std::string& id, const std::string& key, Done done) override {
    FUZZ_CHECK(qingribu::SyncFolder::is_space_id(id));
    const auto bytes = qingribu::base64_decode(key);
    FUZZ_CHECK(bytes && bytes->size() == 32);
    done(fail ? std::optional<std::string>("locked") : std::nullopt);
  }
  void load(const std::string& id, Loaded done) override {
    FUZZ_CHECK(qingribu::SyncFolder::is_space_id(id));
    done(fail ? std::nullopt : std::optional<std::string>(id), std::nullopt);
  }
  void forget(const std::string& id, Done done) override {
    FUZZ_CHECK(qingribu::SyncFolder::is_space_id(id));
    done(std::nullopt);
  }
  // Only a checked server and a password without control characters reach the keyring.
  void store_password(const Server& server, const std::string& password, Done done) override {
    check(server);
    FUZZ_CHECK(qingribu::is_dav_password(password));
    done(fail ? std::optional<std::string>("locked") : std::nullopt);
  }
  void load_password(const Server& server, Loaded done) override {
    check(server);
    done(fail ? std::nullopt : std::optional<std::string>("pw"), std::nullopt);
  }
  void forget_password(const std::optional<Server>& server, Done done) override {
    if (server) check(*server);
    done(std::nullopt);
  }
  static void check(const Server& server) {
    const auto address = qingribu::DavAddress::check(server.url);
    FUZZ_CHECK(std::holds_alternative<qingribu::DavAddress>(address) &&
               std::get<qingribu::DavAddress>(address).text() == server.url);
    FUZZ_CHECK(qingribu::is_dav_user(server.user));
  }
};

// A server is set (or one the input sets); every request that reaches it lies under its
// address, names only the space's files and carries the Basic header.
struct CheckingDav : qingribu::DavPlatform {
  std::optional<qingribu::KeyRing::Server> server{{"https://dav.example.org/space/", "mama"}};
  std::optional<qingribu::KeyRing::Server> dav_server() const override { return server; }
  void set_dav_server(const std::optional<qingribu::KeyRing::Server>& to) override {
    if (to) CheckingKeyRing::check(*to);
    server = to;
  }
  void send(qingribu::DavOutgoing request, std::string authorization, Answered done) override {
    FUZZ_CHECK(server && request.url.starts_with(server->url));
    const std::string rest = request.url.substr(server->url.size());
    FUZZ_CHECK(rest.empty() || qingribu::is_dav_name(rest));
    FUZZ_CHECK(authorization.starts_with("Basic "));
    for (const auto& [name, value] : request.headers) {
      FUZZ_CHECK(value.find_first_of("\r\n") == std::string::npos);
      if (name == "Destination") {
        FUZZ_CHECK(value.starts_with(server->url) &&
                   qingribu::is_dav_name(value.substr(server->url.size())));
      }
    }
    done({Answer{207, std::nullopt, "x"}, qingribu::SyncErrorCode::io, {}});
  }
};

constexpr std::array<std::string_view, 25> kGranted{"plugin:notification|notify",
                                                    "plugin:notification|request_permission",
                                                    "plugin:notification|is_permission_granted",
                                                    "plugin:shell|open",
                                                    "plugin:app|version",
                                                    "plugin:desktop|switches",
                                                    "plugin:desktop|set_switch",
                                                    "plugin:desktop|quit",
                                                    "plugin:backups|write",
                                                    "plugin:backups|list",
                                                    "plugin:backups|read",
                                                    "plugin:backups|open_folder",
                                                    "plugin:storage|room",
                                                    "plugin:sync|folder",
                                                    "plugin:sync|set_folder",
                                                    "plugin:sync|choose_folder",
                                                    "plugin:sync|list",
                                                    "plugin:sync|read",
                                                    "plugin:sync|write",
                                                    "plugin:sync|store_key",
                                                    "plugin:sync|load_key",
                                                    "plugin:sync|forget_key",
                                                    "plugin:sync|server",
                                                    "plugin:sync|set_server",
                                                    "plugin:sync|dav"};

// One folder for the whole run: backups the inputs write stay few (the store rotates them).
const std::filesystem::path& backups_folder() {
  static const std::filesystem::path folder =
      qingribu::fuzz::scratch_folder("fuzz-command-router") / "backups";
  return folder;
}

const std::filesystem::path& sync_folder() {
  static const std::filesystem::path folder = [] {
    const auto made = qingribu::fuzz::scratch_folder("fuzz-command-router") / "sync";
    std::filesystem::create_directories(made);
    return made;
  }();
  return folder;
}

}  // namespace

// Input: a byte for the opener's behaviour, a byte choosing the command, then the argument text
// (for a chosen "any" command: its name, a line feed, then the argument text).
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  CountingNotifier notifier;
  CheckingOpener opener;
  opener.mode = data[0];
  MemoryDesktop desktop;
  desktop.fail = (data[0] & 0x80) != 0;
  opener.folder = backups_folder().string();
  qingribu::BackupStore backups(backups_folder());
  FixedSync sync;
  sync.folder = sync_folder().string();
  CheckingKeyRing keys;
  keys.fail = desktop.fail;
  static qingribu::DiskRoomWatch room(backups_folder());
  CheckingDav dav;
  const qingribu::CommandRouter router(notifier, opener, desktop, backups, sync, keys, dav, nullptr,
                                       &room);

  // Mostly granted names, so the handlers' argument checks are reached; sometimes any bytes.
  const std::uint8_t pick = data[1];
  std::string_view rest(reinterpret_cast<const char*>(data + 2), size - 2);
  std::string command(kGranted[pick % kGranted.size()]);
  if (pick >= 200) {
    const std::size_t end = std::min(rest.find('\n'), rest.size());
    command = rest.substr(0, end);
    rest.remove_prefix(std::min(end + 1, rest.size()));
  }

  int replies = 0;
  router.dispatch(command, rest, [&replies](const qingribu::CommandReply& reply) {
    ++replies;
    if (reply.ok) {
      FUZZ_CHECK(nlohmann::json::accept(reply.json));
    } else {
      FUZZ_CHECK(!reply.error.empty());
    }
  });
  for (const auto& done : opener.pending) done(std::nullopt);
  FUZZ_CHECK(replies == 1);
  for (const auto& entry : std::filesystem::directory_iterator(sync_folder())) {
    FUZZ_CHECK(qingribu::SyncFolder::is_space_file_name(entry.path().filename().string()));
  }
  for (const auto& entry : std::filesystem::directory_iterator(sync_folder().parent_path())) {
    const std::string name = entry.path().filename().string();
    FUZZ_CHECK(name == "backups" || name == "sync");
  }
  return 0;
}
