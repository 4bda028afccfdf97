// The files of a sync space in the folder the user chose: the manifest and one file per device.
// Only names of exactly that form are ever listed, read or written; every other entry (a sync
// program's own files, temporary files, sub-folders, links, FIFOs) does not exist for the page.
// Each name is opened relative to the folder itself, never through a symbolic link.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace qingribu {

enum class SyncErrorCode {
  folder_missing,  // no folder set, or it is gone
  not_writable,
  disk_full,
  bad_name,
  too_large,
  not_regular,
  not_found,
  keyring,
  // A sync space on a WebDAV server:
  no_server,    // none set
  bad_address,  // not https (or http off loopback), user info, query …
  offline,      // no network, cannot connect, name not resolved
  timeout,
  tls,  // the certificate is not trusted or TLS failed; never skipped
  io,
};

// The code as the page reads it: "folder-missing", "disk-full" …
std::string_view sync_error_code_text(SyncErrorCode code);

class SyncError : public std::runtime_error {
 public:
  SyncError(SyncErrorCode code, const std::string& detail)
      : std::runtime_error(detail), code_(code) {}
  SyncErrorCode code() const { return code_; }

 private:
  SyncErrorCode code_;
};

struct SyncFileEntry {
  std::string name;
  std::uint64_t size = 0;
  std::int64_t mtime_ms = 0;
};

class SyncFolder {
 public:
  static constexpr std::uint64_t kMaxBytes = 64u << 20;
  static constexpr std::string_view kManifestName = "qingribu-space.json";

  explicit SyncFolder(std::filesystem::path folder);

  // The space's files that are regular files, by name.
  std::vector<SyncFileEntry> list() const;
  // The whole content of one of them; throws SyncError.
  std::string read(std::string_view name) const;
  // Replaces the file whole or not at all: a temporary file of its own in the folder, flushed,
  // renamed over the name, the folder flushed. Gives the size written; throws SyncError.
  std::uint64_t write(std::string_view name, std::string_view content) const;

  const std::filesystem::path& folder() const { return folder_; }

  // "qingribu-space.json" or "device-" + 32 lowercase hex digits + ".qsync".
  static bool is_space_file_name(std::string_view name);
  // 32 lowercase hex digits.
  static bool is_space_id(std::string_view id);

  // Test seam: called with the folder's descriptor and the temporary name once it is written
  // and flushed, before the rename. An exception from it fails the write as a disk would.
  std::function<void(int folder_fd, const std::string& temporary)> before_rename;

 private:
  std::filesystem::path folder_;
};

}  // namespace qingribu
