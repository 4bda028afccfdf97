/*
 * Lists, reads and replaces the files of a sync space inside one folder; list() skips names
 * outside the fixed form, while read() and write() refuse them. Each of these calls opens the
 * folder afresh and reaches its entries relative to that descriptor, so renaming the folder midway
 * cannot redirect the call. A write goes through an exclusive temporary file that is flushed,
 * closed and only then renamed over the target. System errors become SyncError codes in fail(),
 * and sync_error_code_text() spells them for the page.
 */
#include "core/sync_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <random>
#include <utility>

namespace qingribu {

namespace {

constexpr std::string_view kDevicePrefix = "device-";
constexpr std::string_view kDeviceSuffix = ".qsync";
constexpr std::string_view kTemporaryMark = ".tmp-";
constexpr std::size_t kIdLength = 32;
// Shared by temporary_name() and the stale check: after a change here, leftovers with the former
// length no longer match and stay in the folder.
constexpr std::size_t kTemporaryTail = 6;
// A temporary file this old was left by a write that never finished (the app was killed).
constexpr auto kStaleTemporary = std::chrono::minutes(10);

// Owns one descriptor and closes it at scope end, also when a SyncError unwinds the stack. Moving
// leaves -1 behind, so two objects do not close the same number.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  // Closes now; the error a delayed write reports there, or 0.
  int close() { return ::close(std::exchange(fd_, -1)) == 0 ? 0 : errno; }

 private:
  // Is -1 after a move or an explicit close(), even a failed one, which tells the destructor that
  // nothing is left to close.
  int fd_;
};

// What the system's error means for the page; `writing` tells a refused write from a refused
// read, which is no question of the folder being writable.
[[noreturn]] void fail(int error, const std::string& what, bool writing) {
  SyncErrorCode code = SyncErrorCode::io;
  // A used-up quota counts as a full disk. EACCES gives not_writable when writing, but io when
  // reading.
  if (error == ENOSPC || error == EDQUOT) {
    code = SyncErrorCode::disk_full;
  } else if (writing && (error == EACCES || error == EPERM || error == EROFS)) {
    code = SyncErrorCode::not_writable;
  }
  throw SyncError(code, what + ": " + std::strerror(error));
}

// The chosen folder itself, which must still be a folder and not a link put in its place.
Descriptor open_folder(const std::filesystem::path& folder, bool writing) {
  // O_NOFOLLOW concerns the last path component only; links higher up in the path are still
  // followed.
  Descriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (fd.get() < 0) {
    // A link in the folder's place can surface as ELOOP or ENOTDIR, so both count as the folder
    // being gone.
    if (errno == ENOENT || errno == ENOTDIR || errno == ELOOP) {
      throw SyncError(SyncErrorCode::folder_missing,
                      "the sync folder " + folder.string() + " is gone");
    }
    fail(errno, "cannot open the sync folder " + folder.string(), writing);
  }
  return fd;
}

// Must run before a name reaches a system call: the accepted form has no slash and cannot be "..",
// so the name stays within the folder.
void check_name(std::string_view name) {
  if (!SyncFolder::is_space_file_name(name)) {
    throw SyncError(SyncErrorCode::bad_name, "not a name of the sync space's files");
  }
}

// Milliseconds since the epoch, the rest cut off: 5 s and 1999999 ns give 5001. The cast comes
// before the multiplication so that a narrow time_t cannot overflow.
std::int64_t mtime_ms(const struct stat& info) {
  return static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1000000;
}

// The folder's entry names, `.` and `..` left out.
std::vector<std::string> entry_names(int folder_fd, const std::string& folder) {
  // closedir() also closes the descriptor it was given, so the stream gets a duplicate and the
  // caller's stays open. Both share one read position, hence the rewind before reading.
  const int listing = ::dup(folder_fd);
  if (listing < 0) fail(errno, "cannot list the sync folder " + folder, false);
  DIR* dir = ::fdopendir(listing);
  if (!dir) {
    const int error = errno;
    ::close(listing);
    fail(error, "cannot list the sync folder " + folder, false);
  }
  ::rewinddir(dir);
  std::vector<std::string> names;
  // readdir() returns null both at the end and on failure; only errno tells them apart, so it is
  // cleared before each call.
  errno = 0;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
    errno = 0;
  }
  // Saved at once, since closedir() may change errno.
  const int error = errno;
  ::closedir(dir);
  if (error != 0) fail(error, "cannot list the sync folder " + folder, false);
  return names;
}

// A write may take fewer bytes than offered: of 100 bytes with 60 taken, the next round offers the
// last 40. Empty content makes no call.
void write_all(int fd, std::string_view content) {
  while (!content.empty()) {
    const ssize_t put = ::write(fd, content.data(), content.size());
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) fail(errno, "cannot write the file", true);
    content.remove_prefix(static_cast<std::size_t>(put));
  }
}

// ".<name>.tmp-": built by appending, which also keeps GCC's overlap warning quiet.
std::string temporary_prefix(std::string_view name) {
  // The leading dot keeps the result from passing is_space_file_name(), so list() does not show a
  // half-written file.
  std::string prefix(1, '.');
  prefix.append(name).append(kTemporaryMark);
  return prefix;
}

std::string temporary_name(std::string_view name) {
  static constexpr std::string_view kLetters = "abcdefghijklmnopqrstuvwxyz0123456789";
  // One generator per thread needs no lock. Uniqueness does not rest on it, as write() creates the
  // file exclusively and retries on a clash.
  thread_local std::mt19937 random{std::random_device{}()};
  std::uniform_int_distribution<std::size_t> pick(0, kLetters.size() - 1);
  std::string temporary = temporary_prefix(name);
  for (std::size_t i = 0; i < kTemporaryTail; ++i) temporary += kLetters[pick(random)];
  return temporary;
}

// Only the temporaries of this one name, which only this device writes: another device's are
// left to it, even when a sync program has carried them here.
void remove_stale_temporaries(int folder_fd, const std::string& folder, std::string_view name) {
  const std::string prefix = temporary_prefix(name);
  const auto now = std::chrono::system_clock::now();
  std::vector<std::string> names;
  try {
    names = entry_names(folder_fd, folder);
  } catch (const SyncError&) {
    return;  // the write itself will say what is wrong
  }
  for (const std::string& entry : names) {
    if (!entry.starts_with(prefix) || entry.size() != prefix.size() + kTemporaryTail) continue;
    struct stat info {};
    if (::fstatat(folder_fd, entry.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
    const auto modified = std::chrono::system_clock::time_point(
        std::chrono::seconds(info.st_mtim.tv_sec) + std::chrono::nanoseconds(info.st_mtim.tv_nsec));
    // A younger temporary may belong to a write still running elsewhere. A modification time in
    // the future gives a negative age, so that file stays too.
    if (S_ISREG(info.st_mode) && now - modified > kStaleTemporary) {
      ::unlinkat(folder_fd, entry.c_str(), 0);
    }
  }
}

}  // namespace

std::string_view sync_error_code_text(SyncErrorCode code) {
  switch (code) {
    case SyncErrorCode::folder_missing:
      return "folder-missing";
    case SyncErrorCode::not_writable:
      return "not-writable";
    case SyncErrorCode::disk_full:
      return "disk-full";
    case SyncErrorCode::bad_name:
      return "bad-name";
    case SyncErrorCode::too_large:
      return "too-large";
    case SyncErrorCode::not_regular:
      return "not-regular";
    case SyncErrorCode::not_found:
      return "not-found";
    case SyncErrorCode::keyring:
      return "keyring";
    case SyncErrorCode::no_server:
      return "no-server";
    case SyncErrorCode::bad_address:
      return "bad-address";
    case SyncErrorCode::offline:
      return "offline";
    case SyncErrorCode::timeout:
      return "timeout";
    case SyncErrorCode::tls:
      return "tls";
    // Leaves the switch for the shared return, which also covers a value outside the enumeration.
    case SyncErrorCode::io:
      break;
  }
  return "io";
}

// The path is not checked here; a missing or empty one shows up as folder_missing at the first
// operation.
SyncFolder::SyncFolder(std::filesystem::path folder) : folder_(std::move(folder)) {}

bool SyncFolder::is_space_id(std::string_view id) {
  return id.size() == kIdLength && std::ranges::all_of(id, [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

bool SyncFolder::is_space_file_name(std::string_view name) {
  if (name == kManifestName) return true;
  if (!name.starts_with(kDevicePrefix) || !name.ends_with(kDeviceSuffix)) return false;
  // The exact length, 7 + 32 + 6 = 45, keeps prefix and suffix from overlapping and makes the
  // slice below cover the whole id.
  if (name.size() != kDevicePrefix.size() + kIdLength + kDeviceSuffix.size()) return false;
  return is_space_id(name.substr(kDevicePrefix.size(), kIdLength));
}

std::vector<SyncFileEntry> SyncFolder::list() const {
  const Descriptor folder = open_folder(folder_, false);
  std::vector<SyncFileEntry> entries;
  for (std::string& name : entry_names(folder.get(), folder_.string())) {
    if (!is_space_file_name(name)) continue;
    struct stat info {};
    // An entry that vanished since the listing is skipped, not reported as an error.
    if (::fstatat(folder.get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISREG(info.st_mode)) continue;
    entries.push_back({std::move(name), static_cast<std::uint64_t>(info.st_size), mtime_ms(info)});
  }
  // readdir() promises no order; sorting by bytes puts device files before the manifest.
  std::ranges::sort(entries, {}, &SyncFileEntry::name);
  return entries;
}

std::string SyncFolder::read(std::string_view name) const {
  check_name(name);
  const Descriptor folder = open_folder(folder_, false);
  const std::string file_name(name);
  // Looked at before it is opened: opening a device or a FIFO can have effects of its own.
  struct stat info {};
  if (::fstatat(folder.get(), file_name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT) throw SyncError(SyncErrorCode::not_found, "no file " + file_name);
    fail(errno, "cannot read " + file_name, false);
  }
  if (!S_ISREG(info.st_mode)) {
    throw SyncError(SyncErrorCode::not_regular, file_name + " is not a regular file");
  }
  // Exactly 64 MiB still passes. Checking before the allocation bounds the memory a read can take.
  if (static_cast<std::uint64_t>(info.st_size) > kMaxBytes) {
    throw SyncError(SyncErrorCode::too_large, file_name + " is larger than 64 MiB");
  }
  // Non-blocking and not through a link, in case something else was put there meanwhile.
  Descriptor file(::openat(folder.get(), file_name.c_str(),
                           O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (file.get() < 0) {
    if (errno == ENOENT) throw SyncError(SyncErrorCode::not_found, "no file " + file_name);
    if (errno == ELOOP || errno == ENXIO) {
      throw SyncError(SyncErrorCode::not_regular, file_name + " is not a regular file");
    }
    fail(errno, "cannot read " + file_name, false);
  }
  // The entry may have been swapped or grown since the first look, so type and size are checked
  // again on the file actually opened.
  if (::fstat(file.get(), &info) != 0) fail(errno, "cannot read " + file_name, false);
  if (!S_ISREG(info.st_mode)) {
    throw SyncError(SyncErrorCode::not_regular, file_name + " is not a regular file");
  }
  if (static_cast<std::uint64_t>(info.st_size) > kMaxBytes) {
    throw SyncError(SyncErrorCode::too_large, file_name + " is larger than 64 MiB");
  }
  // Sized once from the second look, so bytes appended later are not read.
  std::string content(static_cast<std::size_t>(info.st_size), '\0');
  std::size_t done = 0;
  while (done < content.size()) {
    const ssize_t got = ::read(file.get(), content.data() + done, content.size() - done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) fail(errno, "cannot read " + file_name, false);
    if (got == 0) break;  // shrank meanwhile
    done += static_cast<std::size_t>(got);
  }
  // Drops the zeros that were never filled: with 100 bytes expected and 80 read, 80 are returned.
  content.resize(done);
  return content;
}

std::uint64_t SyncFolder::write(std::string_view name, std::string_view content) const {
  check_name(name);
  if (content.size() > kMaxBytes) {
    throw SyncError(SyncErrorCode::too_large, "the content is larger than 64 MiB");
  }
  const Descriptor folder = open_folder(folder_, true);
  const std::string file_name(name);
  // What stands there under the name and is no file of the space's (a link, a folder, a FIFO)
  // is left alone, not replaced.
  struct stat info {};
  // A failed look, as for a file that does not exist yet, lets the write go on.
  if (::fstatat(folder.get(), file_name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
      !S_ISREG(info.st_mode)) {
    throw SyncError(SyncErrorCode::not_regular, file_name + " is not a regular file");
  }
  remove_stale_temporaries(folder.get(), folder_.string(), name);

  std::string temporary;
  int fd = -1;
  // Only a name clash leads to another attempt; other errors end the write at once.
  for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
    temporary = temporary_name(name);
    fd = ::openat(folder.get(), temporary.c_str(),
                  O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) fail(errno, "cannot write " + file_name, true);
  }
  if (fd < 0) fail(EEXIST, "cannot write " + file_name, true);
  Descriptor file(fd);
  // From here the temporary exists on disk, so every failure up to the rename must pass through
  // the catch block that removes it.
  try {
    write_all(file.get(), content);
    // Flushed before the rename; otherwise a crash could leave the final name on incomplete
    // content.
    if (::fsync(file.get()) != 0) fail(errno, "cannot write " + file_name, true);
    // Closed before the rename too, so that a write error reported late still leaves the old file
    // in place.
    if (const int error = file.close()) fail(error, "cannot write " + file_name, true);
    if (before_rename) before_rename(folder.get(), temporary);
    // Both names lie in the same folder, so the rename swaps the file in one step and readers see
    // either the old or the new content.
    if (::renameat(folder.get(), temporary.c_str(), folder.get(), file_name.c_str()) != 0) {
      fail(errno, "cannot write " + file_name, true);
    }
  } catch (...) {
    ::unlinkat(folder.get(), temporary.c_str(), 0);
    throw;
  }
  // The new name reaches the disk too; the content is whole already.
  ::fsync(folder.get());
  return content.size();
}

}  // namespace qingribu
