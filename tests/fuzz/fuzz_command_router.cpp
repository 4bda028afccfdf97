// Commands from the page: a name and a JSON argument text, both under the page's control.
// Exactly one reply comes back for each, a result is valid JSON, and only checked addresses
// reach the link opener; the backups folder opened is always the store's.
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
#include <vector>

#include "core/command_router.h"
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

constexpr std::array<std::string_view, 13> kGranted{"plugin:notification|notify",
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
                                                    "plugin:storage|room"};

// One folder for the whole run: backups the inputs write stay few (the store rotates them).
const std::filesystem::path& backups_folder() {
  static const std::filesystem::path folder =
      qingribu::fuzz::scratch_folder("fuzz-command-router") / "backups";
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
  static qingribu::DiskRoomWatch room(backups_folder());
  const qingribu::CommandRouter router(notifier, opener, desktop, backups, nullptr, &room);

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
  return 0;
}
