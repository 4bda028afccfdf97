/*
 * Turns the desktop switches and sync settings into key-file text and back, and keeps that file on
 * disk. The preferences object reads the file once, when it is built, and answers from memory
 * after that. A setter copies the settings, alters the copy and passes it to `store`, which
 * replaces the file before the memory. Start at login is the exception: it has no key, and is read
 * from and changed through the autostart entry itself.
 */
#include "core/desktop_settings.h"

#include <glib.h>
#include <glib/gstdio.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <stdexcept>

#include "core/app_metadata.h"
#include "core/autostart_entry.h"

namespace qingribu {
namespace {

// These names are the stored format. A file written under another spelling reads as if the value
// were missing, so changing one drops what users have set.
constexpr const char* kGroup = "Desktop";
constexpr const char* kKeepRunningKey = "KeepRunningAfterClose";
constexpr const char* kNoticeShownKey = "BackgroundNoticeShown";
constexpr const char* kSyncGroup = "Sync";
constexpr const char* kSyncFolderKey = "Folder";
constexpr const char* kSyncServerKey = "ServerUrl";
constexpr const char* kSyncUserKey = "ServerUser";
// Written by a person (or a test), never by the host; kept when the host rewrites the file.
constexpr const char* kSyncCaFileKey = "syncServerCaFile";

// Lets KeyFile release the GLib object on every way out of a function, including a throw.
struct KeyFileFree {
  void operator()(GKeyFile* file) const { g_key_file_free(file); }
};
using KeyFile = std::unique_ptr<GKeyFile, KeyFileFree>;

// Frees a GError while an exception built from its message is on its way out.
struct ErrorFree {
  void operator()(GError* error) const { g_error_free(error); }
};
using Error = std::unique_ptr<GError, ErrorFree>;

// A missing key and a value that is not a boolean both set `error`, and both read as false, the
// default of the two switches.
bool boolean_value(GKeyFile* file, const char* key) {
  GError* error = nullptr;
  const gboolean value = g_key_file_get_boolean(file, kGroup, key, &error);
  if (error) {
    g_error_free(error);
    return false;
  }
  return value != FALSE;
}

// Writes `text` to `path` whole or not at all, making its folder first.
void write_file(const std::string& path, const std::string& text) {
  char* folder = g_path_get_dirname(path.c_str());
  const int made = g_mkdir_with_parents(folder, 0700);
  // Saved at once, because the g_free below comes before the message is built and may change
  // errno.
  const int made_errno = errno;
  g_free(folder);
  if (made != 0) {
    throw std::runtime_error("cannot make the folder of " + path + ": " +
                             std::strerror(made_errno));
  }
  GError* raw = nullptr;
  if (!g_file_set_contents_full(path.c_str(), text.data(), static_cast<gssize>(text.size()),
                                G_FILE_SET_CONTENTS_CONSISTENT, 0600, &raw)) {
    // Takes ownership before the throw; the message is copied into the exception, then the GError
    // is freed.
    const Error error(raw);
    throw std::runtime_error("cannot write " + path + ": " + error->message);
  }
}

// Gives nullopt when GLib returns no string for the key, whatever the cause. The text is copied so
// that GLib's buffer can be freed here.
std::optional<std::string> sync_string(GKeyFile* file, const char* key) {
  char* value = g_key_file_get_string(file, kSyncGroup, key, nullptr);
  if (!value) return std::nullopt;
  std::string text(value);
  g_free(value);
  return text;
}

// Any failure to read gives nullopt, so an absent file and an unreadable one look the same to the
// caller.
std::optional<std::string> read_file(const std::string& path) {
  char* contents = nullptr;
  gsize length = 0;
  if (!g_file_get_contents(path.c_str(), &contents, &length, nullptr)) return std::nullopt;
  std::string text(contents, length);
  g_free(contents);
  return text;
}

std::string running_executable() {
  // The autostart entry names this very program, wherever it is installed.
  char* target = g_file_read_link("/proc/self/exe", nullptr);
  // When the link cannot be read, the bare program name stands in for the full path.
  if (!target) return std::string(kProgramName);
  std::string path(target);
  g_free(target);
  return path;
}

}  // namespace

DesktopSettings parse_desktop_settings(std::string_view text) {
  const KeyFile file(g_key_file_new());
  DesktopSettings settings;
  // Text that does not load as a key file gives the defaults as a whole; no part of it is used.
  if (!g_key_file_load_from_data(file.get(), text.data(), text.size(), G_KEY_FILE_NONE, nullptr)) {
    return settings;
  }
  settings.keep_running_after_close = boolean_value(file.get(), kKeepRunningKey);
  settings.background_notice_shown = boolean_value(file.get(), kNoticeShownKey);
  // Only an absolute path is a folder the host chose; anything else means none is set.
  if (char* folder = g_key_file_get_string(file.get(), kSyncGroup, kSyncFolderKey, nullptr)) {
    if (g_path_is_absolute(folder)) settings.sync_folder = folder;
    g_free(folder);
  }
  // The server is kept only with its user; one without the other is no server.
  settings.sync_server_url = sync_string(file.get(), kSyncServerKey);
  settings.sync_server_user = sync_string(file.get(), kSyncUserKey);
  // A file with ServerUrl but no ServerUser ends with neither set, so callers never see half a
  // server.
  if (!settings.sync_server_url || !settings.sync_server_user) {
    settings.sync_server_url.reset();
    settings.sync_server_user.reset();
  }
  if (auto ca_file = sync_string(file.get(), kSyncCaFileKey); ca_file && !ca_file->empty()) {
    if (g_path_is_absolute(ca_file->c_str())) settings.sync_server_ca_file = std::move(ca_file);
  }
  return settings;
}

// Builds the text from an empty key file, not from the one on disk, so only what DesktopSettings
// carries survives a rewrite. A new setting has to be added both here and in the parser.
std::string desktop_settings_text(const DesktopSettings& settings) {
  const KeyFile file(g_key_file_new());
  g_key_file_set_boolean(file.get(), kGroup, kKeepRunningKey, settings.keep_running_after_close);
  g_key_file_set_boolean(file.get(), kGroup, kNoticeShownKey, settings.background_notice_shown);
  if (settings.sync_folder) {
    g_key_file_set_string(file.get(), kSyncGroup, kSyncFolderKey, settings.sync_folder->c_str());
  }
  if (settings.sync_server_url && settings.sync_server_user) {
    g_key_file_set_string(file.get(), kSyncGroup, kSyncServerKey,
                          settings.sync_server_url->c_str());
    g_key_file_set_string(file.get(), kSyncGroup, kSyncUserKey, settings.sync_server_user->c_str());
  }
  // No setter changes this value; writing back what was parsed is what keeps it in the file.
  if (settings.sync_server_ca_file) {
    g_key_file_set_string(file.get(), kSyncGroup, kSyncCaFileKey,
                          settings.sync_server_ca_file->c_str());
  }
  gsize length = 0;
  char* data = g_key_file_to_data(file.get(), &length, nullptr);
  std::string text(data, length);
  g_free(data);
  return text;
}

DesktopPaths DesktopPaths::for_this_user() {
  const char* config = g_get_user_config_dir();
  char* settings = g_build_filename(config, std::string(kAppId).c_str(), "desktop.ini", nullptr);
  char* autostart =
      g_build_filename(config, "autostart", std::string(kAutostartFileName).c_str(), nullptr);
  // The strings are copied into `paths`, so GLib's buffers can be freed right after.
  DesktopPaths paths{settings, autostart, running_executable()};
  g_free(settings);
  g_free(autostart);
  return paths;
}

// Reads through `paths_`, since the parameter has been moved from. Without a readable file the
// settings stay at their defaults.
DesktopPreferences::DesktopPreferences(DesktopPaths paths) : paths_(std::move(paths)) {
  if (const std::optional<std::string> text = read_file(paths_.settings_file)) {
    settings_ = parse_desktop_settings(*text);
  }
}

// Looks for the autostart file on every call instead of remembering it, so a change made outside
// the host shows up at the next question.
DesktopSwitches DesktopPreferences::switches() const {
  return {settings_.keep_running_after_close,
          g_file_test(paths_.autostart_file.c_str(), G_FILE_TEST_IS_REGULAR) != FALSE};
}

// The order matters: when the write throws, `settings_` still holds the old values and the setters
// can promise that nothing changed.
void DesktopPreferences::store(const DesktopSettings& settings) {
  write_file(paths_.settings_file, desktop_settings_text(settings));
  settings_ = settings;
}

void DesktopPreferences::set_keep_running_after_close(bool on) {
  DesktopSettings changed = settings_;
  changed.keep_running_after_close = on;
  store(changed);
}

void DesktopPreferences::set_start_at_login(bool on) {
  if (on) {
    const std::optional<std::string> text = autostart_entry_text(paths_.executable);
    if (!text) {
      throw std::runtime_error("the program's path \"" + paths_.executable +
                               "\" cannot be written in an autostart entry");
    }
    write_file(paths_.autostart_file, *text);
    return;
  }
  // ENOENT means the entry is already gone, so switching off twice succeeds.
  if (g_remove(paths_.autostart_file.c_str()) != 0 && errno != ENOENT) {
    throw std::runtime_error("cannot remove " + paths_.autostart_file + ": " +
                             std::strerror(errno));
  }
}

void DesktopPreferences::set_sync_folder(const std::optional<std::string>& folder) {
  DesktopSettings changed = settings_;
  changed.sync_folder = folder;
  store(changed);
}

// Both values are cleared first, so nullopt leaves no server. The certificate file and the other
// settings are carried over.
void DesktopPreferences::set_sync_server(
    const std::optional<std::pair<std::string, std::string>>& url_and_user) {
  DesktopSettings changed = settings_;
  changed.sync_server_url.reset();
  changed.sync_server_user.reset();
  if (url_and_user) {
    changed.sync_server_url = url_and_user->first;
    changed.sync_server_user = url_and_user->second;
  }
  store(changed);
}

// The first call returns true even when the flag cannot be stored. It is then set in memory only:
// later calls in this run return false, but the next start reads the old file and tells again.
bool DesktopPreferences::take_background_notice() {
  if (settings_.background_notice_shown) return false;
  DesktopSettings changed = settings_;
  changed.background_notice_shown = true;
  try {
    store(changed);
  } catch (const std::runtime_error&) {
    // Telling once more on a later close is better than never telling.
    settings_ = changed;
  }
  return true;
}

}  // namespace qingribu
