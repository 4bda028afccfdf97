// Automatic backups of the page's records: settings export texts in one folder of the host's
// choosing. The store names every file itself; the page only hands over a text and a reason, and
// later picks a backup by the id the store gave it, so nothing from the page becomes a path.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace qingribu {

// A backup that could not be written or read; the message says why, for the user.
class BackupError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct BackupEntry {
  std::optional<std::string> id;  // nullopt for a file the store did not name
  std::string name;               // the file's name, as valid UTF-8
  std::int64_t time_ms = 0;       // when it was taken (for a foreign file: last modified)
  std::string reason;             // "daily", "before-import" …; empty for a foreign file
  std::uint64_t size = 0;
  bool readable = false;  // a settings export the page can restore
};

class BackupStore {
 public:
  using Clock = std::function<std::chrono::system_clock::time_point()>;

  static constexpr std::size_t kKeptDaily = 14;
  static constexpr std::size_t kKeptBeforeOperation = 20;
  static constexpr std::uint64_t kMaxBytes = 64u << 20;

  explicit BackupStore(
      std::filesystem::path folder, Clock clock = [] { return std::chrono::system_clock::now(); });

  // Writes `content` (a settings export text) as a new backup: into a hidden temporary file,
  // flushed to disk, then renamed, so a crash leaves either the whole backup or none. Then keeps
  // only the newest kKeptDaily daily and kKeptBeforeOperation other backups. Throws BackupError.
  BackupEntry write(std::string_view reason, std::string_view content);

  // Every backup, newest first. A file that is damaged or not ours is listed as unreadable;
  // hidden files (temporary ones among them) are left out. A missing folder lists nothing.
  std::vector<BackupEntry> list() const;

  // The text of the backup with this id; throws BackupError for an id the store never gives
  // (checked before any path is formed), a missing or unreadable backup.
  std::string read(std::string_view id) const;

  // The folder, created when missing (for opening it in the file manager).
  const std::filesystem::path& ensure_folder() const;
  const std::filesystem::path& folder() const { return folder_; }

  // "daily" or "before-" and lower-case words joined by '-', at most 40 bytes.
  static bool is_valid_reason(std::string_view reason);
  // Exactly the form of the names the store gives: 20261215-183001-123Z[-N]_<reason>.
  static bool is_valid_id(std::string_view id);

  // Test seam: called with the temporary file once it is written and flushed, before the
  // rename. An exception from it fails the write like a failing disk would.
  std::function<void(const std::filesystem::path& temporary)> before_rename;

 private:
  void rotate(const std::string& written_id) const;
  void remove_stale_temporaries() const;

  std::filesystem::path folder_;
  Clock clock_;
};

}  // namespace qingribu
