#include "core/backup_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>
#include <system_error>
#include <utility>

#include "core/utf8_lossy.h"

namespace qingribu {

namespace fs = std::filesystem;
using std::chrono::system_clock;

namespace {

constexpr std::string_view kSuffix = ".json";
constexpr std::string_view kTemporaryPrefix = ".tmp-";
constexpr std::string_view kDaily = "daily";
constexpr std::string_view kBefore = "before-";
constexpr std::size_t kMaxReason = 40;
// The export file's mark; a backup without it is not one the page can restore.
constexpr std::string_view kFileType = "qingribu_settings_export";
// A temporary file this old was left by a write that never finished (the app was killed).
constexpr auto kStaleTemporary = std::chrono::minutes(10);
constexpr std::size_t kStampLength = 20;  // 20261215-183001-123Z
// How far ahead of now a file's time may be before it counts as written under a clock set ahead
// (file systems and clocks disagree by a little).
constexpr auto kFutureSlack = std::chrono::minutes(5);
// The first year of a stamp, as in the web edition's ids (the system clock cannot go earlier).
constexpr int kFirstYear = 1000;

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_lower(char c) { return c >= 'a' && c <= 'z'; }

// The caller must have checked that these are digits. The longest value passed in is four digits,
// so the int cannot overflow.
int number(std::string_view digits) {
  int value = 0;
  for (const char c : digits) value = value * 10 + (c - '0');
  return value;
}

// A name the store gives, taken apart.
struct Stamp {
  // Milliseconds since 1970 in UTC.
  std::int64_t time_ms = 0;
  int sequence = 0;  // 0, or N for the N-th other backup in the same millisecond
  std::string reason;
};

std::optional<Stamp> parse_id(std::string_view id) {
  if (id.size() < kStampLength + 2) return std::nullopt;
  const std::string_view stamp = id.substr(0, kStampLength);
  for (std::size_t i = 0; i < kStampLength; ++i) {
    const char c = stamp[i];
    const bool ok = (i == 8 || i == 15) ? c == '-' : i == 19 ? c == 'Z' : is_digit(c);
    if (!ok) return std::nullopt;
  }
  const int year = number(stamp.substr(0, 4));
  const unsigned month = number(stamp.substr(4, 2));
  const unsigned day = number(stamp.substr(6, 2));
  const int hour = number(stamp.substr(9, 2));
  const int minute = number(stamp.substr(11, 2));
  const int second = number(stamp.substr(13, 2));
  const int milli = number(stamp.substr(16, 3));
  const std::chrono::year_month_day date{std::chrono::year(year), std::chrono::month(month),
                                         std::chrono::day(day)};
  if (!date.ok() || year < kFirstYear || hour > 23 || minute > 59 || second > 59) {
    return std::nullopt;
  }

  std::string_view rest = id.substr(kStampLength);
  Stamp parsed;
  if (rest.front() == '-') {
    // 1 to 9999, without leading zeros: one spelling per backup.
    std::size_t digits = 1;
    while (digits < rest.size() && is_digit(rest[digits])) ++digits;
    if (digits == 1 || digits > 5 || rest[1] == '0') return std::nullopt;
    parsed.sequence = number(rest.substr(1, digits - 1));
    rest.remove_prefix(digits);
  }
  if (rest.empty() || rest.front() != '_') return std::nullopt;
  rest.remove_prefix(1);
  if (!BackupStore::is_valid_reason(rest)) return std::nullopt;
  parsed.reason = rest;
  const auto at = std::chrono::sys_days(date) + std::chrono::hours(hour) +
                  std::chrono::minutes(minute) + std::chrono::seconds(second) +
                  std::chrono::milliseconds(milli);
  parsed.time_ms = at.time_since_epoch().count();
  return parsed;
}

// Keeps the last two digits with a leading zero: 7 becomes "07".
std::string two(unsigned value) {
  return {static_cast<char>('0' + value / 10 % 10), static_cast<char>('0' + value % 10)};
}

// 20261215-183001-123Z, in UTC so that a change of time zone or summer time cannot reorder them.
std::string stamp_of(system_clock::time_point at) {
  const auto ms = std::chrono::floor<std::chrono::milliseconds>(at);
  const auto days = std::chrono::floor<std::chrono::days>(ms);
  const std::chrono::year_month_day date(days);
  const std::chrono::hh_mm_ss time(ms - days);
  char year[16];
  // The year must fill exactly four places, because parse_id reads the stamp by position.
  std::snprintf(year, sizeof year, "%04d", std::clamp(static_cast<int>(date.year()), 0, 9999));
  const auto milli = static_cast<unsigned>(time.subseconds().count());
  // The milliseconds are one digit and then two: 7 becomes "0" and "07".
  return std::string(year) + two(static_cast<unsigned>(date.month())) +
         two(static_cast<unsigned>(date.day())) + "-" + two(time.hours().count()) +
         two(time.minutes().count()) + two(time.seconds().count()) + "-" +
         std::string(1, static_cast<char>('0' + milli / 100)) + two(milli % 100) + "Z";
}

bool is_daily(std::string_view reason) { return reason == kDaily; }

// The system's reason as the user's message: the common ones in words, the system's text after.
std::string describe(int error, std::string_view what) {
  std::string said(what);
  if (error == ENOSPC || error == EDQUOT) {
    said = "磁盘空间不足";
  } else if (error == EROFS || error == EACCES || error == EPERM) {
    said = "备份文件夹不可写";
  }
  return said + "（" + std::strerror(error) + "）";
}

// Takes the error as a value, so errno is read at the call, before building the message can change
// it.
[[noreturn]] void fail(int error, std::string_view what) {
  throw BackupError(describe(error, what));
}

// Whether the text is JSON whose top level is an object marked as a settings export. Reads
// through without building the document, so large backups cost little to check.
class ExportCheck : public nlohmann::json_sax<nlohmann::json> {
 public:
  // Means something only after the whole text has parsed, since the mark may be seen before a
  // later syntax error.
  bool marked() const { return marked_; }

  bool null() override { return value(); }
  bool boolean(bool) override { return value(); }
  bool number_integer(number_integer_t) override { return value(); }
  bool number_unsigned(number_unsigned_t) override { return value(); }
  bool number_float(number_float_t, const string_t&) override { return value(); }
  bool string(string_t& text) override {
    // Must run before value(), which clears type_key_. Once set, the mark stays.
    if (depth_ == 1 && type_key_ && text == kFileType) marked_ = true;
    return value();
  }
  bool binary(binary_t&) override { return value(); }
  bool start_object(std::size_t) override { return open(); }
  bool key(string_t& name) override {
    // Only the outermost object counts: in {"data":{"_type":…}} the key is met at depth 2 and is
    // ignored.
    type_key_ = depth_ == 1 && name == "_type";
    return true;
  }
  bool end_object() override { return close(); }
  // A list at the top is refused at depth 0; a list inside the object adds a level like an object
  // does.
  bool start_array(std::size_t) override { return depth_ > 0 && open(); }
  bool end_array() override { return close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    // Ends the parse with a false result, so bad JSON reaches the caller as "not an export" and
    // not as an exception.
    return false;
  }

 private:
  // The top level must be an object: a bare value or list ends the check.
  bool value() {
    type_key_ = false;
    return depth_ > 0;
  }
  bool open() {
    type_key_ = false;
    ++depth_;
    return true;
  }
  bool close() {
    --depth_;
    return true;
  }

  std::size_t depth_ = 0;
  bool type_key_ = false;
  bool marked_ = false;
};

// Strict parsing also refuses text that follows the closing brace.
bool is_settings_export(std::string_view text) {
  ExportCheck check;
  const bool parsed = nlohmann::json::sax_parse(text, &check, nlohmann::json::input_format_t::json,
                                                /*strict=*/true);
  return parsed && check.marked();
}

// Sole owner of a descriptor: it cannot be copied, so no two objects close the same number.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }
  // Closes now and tells whether the close reported an error (a delayed write failing).
  int close() {
    // The member becomes -1 before the close runs, so the destructor does not close again, even
    // when this close fails. Another file could have been given the number by then.
    const int result = ::close(std::exchange(fd_, -1));
    return result == 0 ? 0 : errno;
  }

 private:
  int fd_;
};

// Reads a regular file (never through a symbolic link) of at most `limit` bytes. Opened without
// blocking: a named pipe or a device under a backup's name would otherwise hold the open until a
// writer came; its type is checked on the open file, before anything is read.
std::string read_file(const fs::path& path, std::uint64_t limit) {
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
  if (file.get() < 0) {
    if (errno == ENOENT) throw BackupError("找不到这份备份");
    fail(errno, "无法读取备份");
  }
  struct stat info {};
  if (::fstat(file.get(), &info) != 0) fail(errno, "无法读取备份");
  if (!S_ISREG(info.st_mode)) throw BackupError("这不是一份备份文件");
  if (info.st_size < 0 || static_cast<std::uint64_t>(info.st_size) > limit) {
    throw BackupError("备份文件太大");
  }
  std::string text(static_cast<std::size_t>(info.st_size), '\0');
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t got = ::read(file.get(), text.data() + done, text.size() - done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) fail(errno, "无法读取备份");
    if (got == 0) break;  // shrank meanwhile
    done += static_cast<std::size_t>(got);
  }
  text.resize(done);
  return text;
}

// Writes may be partial, so the view shrinks by what was taken until nothing is left; an
// interrupted call is repeated.
void write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t put = ::write(fd, text.data(), text.size());
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) fail(errno, "无法写入备份");
    text.remove_prefix(static_cast<std::size_t>(put));
  }
}

// The folder's entry for the new name reaches the disk too. Best effort: the backup is whole.
void sync_folder(const fs::path& folder) {
  FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() >= 0) ::fsync(dir.get());
}

// An unknown time gives 0, which puts the file near the end of a newest-first list.
std::int64_t modified_ms(const fs::directory_entry& entry) {
  std::error_code error;
  // The file clock may count from another epoch than the system clock, so the time is converted
  // before it is compared with backup times.
  const auto when = entry.last_write_time(error);
  if (error) return 0;
  const auto at = std::chrono::file_clock::to_sys(when);
  return std::chrono::floor<std::chrono::milliseconds>(at).time_since_epoch().count();
}

}  // namespace

BackupStore::BackupStore(fs::path folder, Clock clock)
    : folder_(std::move(folder)), clock_(std::move(clock)) {}

bool BackupStore::is_valid_reason(std::string_view reason) {
  if (reason == kDaily) return true;
  // The limit covers the prefix too: "before-" takes 7 of the 40 bytes and leaves 33 for the
  // words.
  if (reason.size() > kMaxReason || !reason.starts_with(kBefore)) return false;
  const std::string_view words = reason.substr(kBefore.size());
  // Refusing a leading dash here also makes words[i - 1] in the loop valid, since a dash cannot be
  // at index 0.
  if (words.empty() || words.front() == '-' || words.back() == '-') return false;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (words[i] == '-') {
      if (words[i - 1] == '-') return false;
    } else if (!is_lower(words[i])) {
      return false;
    }
  }
  return true;
}

bool BackupStore::is_valid_id(std::string_view id) { return parse_id(id).has_value(); }

// A folder that already exists is no error, so this can be called before each use.
const fs::path& BackupStore::ensure_folder() const {
  std::error_code error;
  fs::create_directories(folder_, error);
  if (error) fail(error.value(), "无法建立备份文件夹");
  if (!fs::is_directory(folder_, error)) throw BackupError("备份文件夹的位置被一个文件占着");
  return folder_;
}

BackupEntry BackupStore::write(std::string_view reason, std::string_view content) {
  // All three checks come before the disk is touched, so a refused text neither creates a file nor
  // pushes out an older backup.
  if (!is_valid_reason(reason)) throw BackupError("备份原因无效");
  if (content.size() > kMaxBytes) throw BackupError("数据太大，超过了备份的上限");
  if (!is_settings_export(content)) throw BackupError("内容不是一份设置导出");
  ensure_folder();
  remove_stale_temporaries();

  // Taken once for all tries; only the number changes when a name is in use.
  const std::string stamp = stamp_of(clock_());
  // The plain name and then -1 to -9999, the same range parse_id accepts.
  for (int sequence = 0; sequence < 10000; ++sequence) {
    const std::string id =
        stamp + (sequence ? "-" + std::to_string(sequence) : "") + "_" + std::string(reason);
    const fs::path target = folder_ / (id + std::string(kSuffix));
    // Saves writing a whole file for a name plainly in use; the rename below has the final say.
    if (::access(target.c_str(), F_OK) == 0) continue;

    // In the same folder, so the rename stays within one file system. The leading dot hides it
    // from list(), the missing ".json" keeps rotate() off it, and the process id separates running
    // copies of the app.
    const fs::path temporary =
        folder_ / (std::string(kTemporaryPrefix) + std::to_string(::getpid()) + "-" + id);
    FileDescriptor file(
        ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
    // Outside the try on purpose: a file that could not be created here is not ours to remove.
    if (file.get() < 0) fail(errno, "无法写入备份");
    try {
      write_all(file.get(), content);
      // The content must be on disk before the name appears, or a crash could leave a backup with
      // a proper name and missing data.
      if (::fsync(file.get()) != 0) fail(errno, "无法写入备份");
      if (const int error = file.close()) fail(error, "无法写入备份");
      if (before_rename) before_rename(temporary);
      // Never over another backup: the name was free a moment ago, but another copy of the app
      // may have taken it since.
      if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) !=
          0) {
        if (errno == EEXIST) {
          ::unlink(temporary.c_str());
          // The next try builds a new temporary name from the new id, so the old file has to go
          // first.
          continue;
        }
        fail(errno, "无法写入备份");
      }
    } catch (...) {
      ::unlink(temporary.c_str());
      // Every failure after the file was created passes here, including one from before_rename, so
      // no temporary file is left on purpose.
      throw;
    }
    sync_folder(folder_);
    // Only now that the new backup is in place may older ones go; a failed write removes none of
    // them.
    rotate(id);
    // Reading the time back from the id gives the caller the same value list() will show.
    const Stamp parsed = *parse_id(id);
    return {id, id + std::string(kSuffix), parsed.time_ms, parsed.reason, content.size(), true};
  }
  throw BackupError("这一刻的备份太多了");
}

std::vector<BackupEntry> BackupStore::list() const {
  std::vector<BackupEntry> entries;
  std::error_code error;
  fs::directory_iterator it(folder_, error);
  if (error) {
    if (error == std::errc::no_such_file_or_directory) return entries;
    fail(error.value(), "无法读取备份文件夹");
  }
  for (; !error && it != fs::directory_iterator(); it.increment(error)) {
    const fs::directory_entry& file = *it;
    const std::string name = file.path().filename().string();
    // Skips the temporary files of writes still under way.
    if (name.empty() || name.front() == '.') continue;

    BackupEntry entry;
    // For display only. The id is cut from the raw name, which parse_id has limited to ASCII.
    entry.name = utf8_lossy(name);
    std::error_code status_error;
    // Looks at the link itself and not its target, in line with read_file, which refuses links.
    const bool regular = file.symlink_status(status_error).type() == fs::file_type::regular;
    if (regular) entry.size = file.file_size(status_error);
    std::optional<Stamp> stamp;
    if (name.ends_with(kSuffix))
      stamp = parse_id(std::string_view(name).substr(0, name.size() - kSuffix.size()));
    // A folder or link with a fitting name gets no id, so it is shown like a foreign file.
    if (stamp && regular) {
      entry.id = name.substr(0, name.size() - kSuffix.size());
      entry.time_ms = stamp->time_ms;
      entry.reason = stamp->reason;
      try {
        // Reads and parses the whole file, so the cost of a listing grows with the total size of
        // the backups.
        entry.readable = is_settings_export(read_file(file.path(), kMaxBytes));
      } catch (const BackupError&) {
        // One bad file is marked and the listing goes on.
        entry.readable = false;
      }
    } else {
      entry.time_ms = modified_ms(file);
    }
    entries.push_back(std::move(entry));
  }
  // A failed step ends the loop as well, so a partly read folder is reported and not passed off as
  // complete.
  if (error) fail(error.value(), "无法读取备份文件夹");
  // Newest first; in one millisecond the later numbers first.
  const auto sequence = [](const BackupEntry& entry) {
    const std::optional<Stamp> stamp = entry.id ? parse_id(*entry.id) : std::nullopt;
    return stamp ? stamp->sequence : 0;
  };
  std::ranges::sort(entries, [&](const BackupEntry& a, const BackupEntry& b) {
    if (a.time_ms != b.time_ms) return a.time_ms > b.time_ms;
    if (sequence(a) != sequence(b)) return sequence(a) > sequence(b);
    // Settles the remaining ties, so the order does not depend on how the folder was read.
    return a.name > b.name;
  });
  return entries;
}

std::string BackupStore::read(std::string_view id) const {
  // A valid id has only digits, dashes, "Z", "_" and lower-case letters, so it cannot hold a slash
  // or dots that lead out of the folder.
  if (!is_valid_id(id)) throw BackupError("备份编号无效");
  return read_file(folder_ / (std::string(id) + std::string(kSuffix)), kMaxBytes);
}

void BackupStore::rotate(const std::string& written_id) const {
  const std::optional<Stamp> written = parse_id(written_id);
  const bool daily = is_daily(written->reason);
  struct Own {
    Stamp stamp;
    fs::file_time_type written;
    bool from_future = false;
    fs::path path;
  };
  std::vector<Own> group;
  std::error_code error;
  // Ordered by when the file system saw each backup written, not by the name's stamp: a name
  // says what the clock read, which may have been years off. A backup written later than now
  // (under a clock set ahead) goes first, so it never holds a place that today's backup needs.
  const auto now = fs::file_time_type::clock::now() + kFutureSlack;
  for (fs::directory_iterator it(folder_, error); !error && it != fs::directory_iterator();
       it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (!name.ends_with(kSuffix)) continue;
    const std::string id = name.substr(0, name.size() - kSuffix.size());
    // The backup just written stays, even when the clock was set back and it looks oldest.
    if (id == written_id) continue;
    const std::optional<Stamp> stamp = parse_id(id);
    if (!stamp || is_daily(stamp->reason) != daily) continue;
    std::error_code time_error;
    const auto written = it->last_write_time(time_error);
    if (time_error) continue;  // gone meanwhile
    group.push_back({*stamp, written, written > now, it->path()});
  }
  const std::size_t keep = (daily ? kKeptDaily : kKeptBeforeOperation) - 1;
  if (group.size() <= keep) return;
  std::ranges::sort(group, [](const Own& a, const Own& b) {
    if (a.from_future != b.from_future) return a.from_future;
    if (a.written != b.written) return a.written < b.written;
    return a.stamp.time_ms != b.stamp.time_ms ? a.stamp.time_ms < b.stamp.time_ms
                                              : a.stamp.sequence < b.stamp.sequence;
  });
  for (std::size_t i = 0; i < group.size() - keep; ++i) fs::remove(group[i].path, error);
}

// Age is the only test, whichever process made the file, so a recent one is left to a copy of the
// app that may still be writing it.
void BackupStore::remove_stale_temporaries() const {
  std::error_code error;
  // The clock of the file times, so the two can be subtracted. A time in the future gives a
  // negative age and the file stays.
  const auto now = fs::file_time_type::clock::now();
  for (fs::directory_iterator it(folder_, error); !error && it != fs::directory_iterator();
       it.increment(error)) {
    if (!it->path().filename().string().starts_with(kTemporaryPrefix)) continue;
    std::error_code time_error;
    const auto modified = it->last_write_time(time_error);
    if (!time_error && now - modified > kStaleTemporary) fs::remove(it->path(), time_error);
  }
}

}  // namespace qingribu
