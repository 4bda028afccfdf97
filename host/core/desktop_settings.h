// This computer's desktop switches and its sync folder, kept by the host apart from the page's
// records: a key file under $XDG_CONFIG_HOME/com.qingribu.app/ and the autostart entry itself.
// The page's export, import and restore of defaults never reach them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/services.h"

namespace qingribu {

// What the key file holds. Missing or unreadable values are the defaults: everything off.
struct DesktopSettings {
  bool keep_running_after_close = false;
  bool background_notice_shown = false;    // the "still reminding in the background" notice
  std::optional<std::string> sync_folder;  // an absolute path, when a sync space is set up
  // A sync space on a WebDAV server: its address and user name (the password is in the keyring,
  // never here), and a PEM file of certificate authorities trusted beside the system's.
  std::optional<std::string> sync_server_url;
  std::optional<std::string> sync_server_user;
  std::optional<std::string> sync_server_ca_file;
};

DesktopSettings parse_desktop_settings(std::string_view text);
std::string desktop_settings_text(const DesktopSettings& settings);

struct DesktopPaths {
  std::string settings_file;   // the key file
  std::string autostart_file;  // the XDG autostart entry
  std::string executable;      // the program the autostart entry starts

  // The usual places under $XDG_CONFIG_HOME, for the running program.
  static DesktopPaths for_this_user();
};

// The switches as stored. Start at login is on exactly while the autostart entry exists, so a
// desktop's own autostart settings that remove it are seen too.
class DesktopPreferences {
 public:
  explicit DesktopPreferences(DesktopPaths paths);

  DesktopSwitches switches() const;
  // Both throw std::runtime_error, with nothing changed, when the file cannot be written.
  void set_keep_running_after_close(bool on);
  void set_start_at_login(bool on);
  // True once only on this computer: the first close that hides the window tells about it.
  bool take_background_notice();
  const std::optional<std::string>& sync_folder() const { return settings_.sync_folder; }
  // nullopt forgets it. Throws std::runtime_error, with nothing changed, when it cannot be stored.
  void set_sync_folder(const std::optional<std::string>& folder);
  const std::optional<std::string>& sync_server_url() const { return settings_.sync_server_url; }
  const std::optional<std::string>& sync_server_user() const { return settings_.sync_server_user; }
  const std::optional<std::string>& sync_server_ca_file() const {
    return settings_.sync_server_ca_file;
  }
  // Both or neither (nullopt forgets the server). Throws std::runtime_error, with nothing
  // changed, when it cannot be stored.
  void set_sync_server(const std::optional<std::pair<std::string, std::string>>& url_and_user);

 private:
  void store(const DesktopSettings& settings);

  DesktopPaths paths_;
  DesktopSettings settings_;
};

}  // namespace qingribu
