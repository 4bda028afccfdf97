/*
 * Runs BackupStore against real files in a temporary folder, checking how backups are named,
 * rotated, listed, read back and refused. The store's clock reads the fixture's `now`, so a test
 * moves time by changing that one variable. Rotation and the clean-up of temporary files go by the
 * files' own modification times, which some tests set by hand. Tests write through the store or
 * place files themselves, then compare list(), read() and the folder's contents. The full-disk
 * test works in a child process and hands its findings back as JSON.
 */
#include "core/backup_store.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "small_disk.h"
#include "temp_folder.h"
#include "test_files.h"

namespace qingribu {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace std::string_view_literals;
using std::chrono::system_clock;

// A small but complete export, as the page's "⬇️ 导出" writes it.
const std::string kExport =
    "{\n  \"_type\": \"qingribu_settings_export\",\n  \"_v\": 1,\n  \"tasks\": [\n    {\n"
    "      \"name\": \"读书 📚\"\n    }\n  ]\n}";

// 2026-12-15 18:30:01.123 UTC, and a clock the test moves by hand.
const system_clock::time_point kStart =
    std::chrono::sys_days(std::chrono::year(2026) / 12 / 15) + 18h + 30min + 1s + 123ms;

using testing_support::file_text;
using testing_support::names_in;
using testing_support::put_file;

// gtest builds a new fixture for each test, so neither files nor clock changes carry over from one
// test to the next.
class BackupStoreTest : public ::testing::Test {
 protected:
  testing_support::TempFolder data;
  system_clock::time_point now = kStart;
  // Declared after `data` and `now` because members are initialised in that order and the path
  // comes from `data`. The lambda holds `this` and reads `now` at each call, so `now += 1h` in a
  // test changes the next id.
  BackupStore store{data.path() / "backups", [this] { return now; }};
};

// An id is the UTC time down to the millisecond, an underscore and the reason: 18:30:01.123 on 15
// December 2026 gives `20261215-183001-123Z_daily`. The file has the same name with `.json` added.
TEST_F(BackupStoreTest, NamesEachBackupByItsTimeAndReason) {
  const BackupEntry first = store.write("daily", kExport);
  EXPECT_EQ(first.id, "20261215-183001-123Z_daily");
  EXPECT_EQ(first.name, "20261215-183001-123Z_daily.json");
  // The clock may tick finer than a millisecond, so the expected value is floored first; `time_ms`
  // counts whole milliseconds since the epoch.
  EXPECT_EQ(first.time_ms,
            std::chrono::floor<std::chrono::milliseconds>(kStart).time_since_epoch().count());
  EXPECT_EQ(first.size, kExport.size());
  EXPECT_TRUE(first.readable);
  // The same millisecond again gets a number rather than replacing the first.
  EXPECT_EQ(store.write("before-import", kExport).id, "20261215-183001-123Z_before-import");
  // A number is needed only when time and reason both match. `daily` and the first `before-import`
  // share a millisecond without one; the second `before-import` gets `-1` and the third `-2`.
  EXPECT_EQ(store.write("before-import", kExport).id, "20261215-183001-123Z-1_before-import");
  EXPECT_EQ(store.write("before-import", kExport).id, "20261215-183001-123Z-2_before-import");
  now += 1h;
  EXPECT_EQ(store.write("before-clear-reading", kExport).id,
            "20261215-193001-123Z_before-clear-reading");

  EXPECT_EQ(file_text(store.folder() / "20261215-183001-123Z_daily.json"), kExport);
  // Sorting the names backwards would not give this order: `_` sorts after `-`, so `…123Z_daily`
  // would come ahead of `…123Z-2_before-import`. The number has to be compared before the reason.
  std::vector<std::string> listed;
  for (const BackupEntry& entry : store.list()) listed.push_back(*entry.id);
  // Newest first; in one millisecond the later numbers first.
  EXPECT_EQ(listed,
            (std::vector<std::string>{
                "20261215-193001-123Z_before-clear-reading", "20261215-183001-123Z-2_before-import",
                "20261215-183001-123Z-1_before-import", "20261215-183001-123Z_daily",
                "20261215-183001-123Z_before-import"}));
  EXPECT_EQ(store.read("20261215-183001-123Z_daily"), kExport);
}

// Ids become file names in the store's folder, so a whole string either fits the form or is
// refused. No part is trimmed, cut or repaired.
TEST_F(BackupStoreTest, ReasonsAndIdsHaveOneStrictForm) {
  const std::string_view good_reasons[] = {"daily", "before-import", "before-restore-defaults",
                                           "before-a-b-c"};
  for (const std::string_view reason : good_reasons) {
    EXPECT_TRUE(BackupStore::is_valid_reason(reason)) << reason;
  }
  // The `sv` suffix keeps the trailing NUL in the view's length. Built from a plain C string the
  // entry would shrink to `before-import`, which is valid, and the check would test nothing.
  const std::string_view bad_reasons[] = {"",
                                          "Daily",
                                          "weekly",
                                          "before-",
                                          "before--x",
                                          "before-x-",
                                          "before-Import",
                                          "before-x1",
                                          "before-../x",
                                          "before-x/y",
                                          "before-import\0"sv,
                                          "before-aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"};
  for (const std::string_view reason : bad_reasons) {
    EXPECT_FALSE(BackupStore::is_valid_reason(reason)) << reason;
  }
  // 9999 is the highest number an id may carry. 29 February is good in 2024, a leap year, while
  // the same day in 2023 stands among the bad ids below.
  const std::string_view good_ids[] = {"20261215-183001-123Z_daily",
                                       "20261215-183001-123Z-9999_before-import",
                                       "20240229-000000-000Z_daily"};
  for (const std::string_view id : good_ids) {
    EXPECT_TRUE(BackupStore::is_valid_id(id)) << id;
  }
  const std::string_view bad_ids[] = {
      "",
      "20261215-183001-123Z_daily.json",  // a file name, not an id
      "../20261215-183001-123Z_daily",
      "/tmp/20261215-183001-123Z_daily",
      "20261215-183001-123Z_daily/../../x",
      "20261215-183001-123Z_daily\0"sv,
      "20261215-183001-123Z-0_daily",  // no leading zeros
      "20261215-183001-123Z-01_daily",
      "20261215-183001-123Z-10000_daily",  // at most 9999
      "20261215-183001-123Z_weekly",
      "20261215-183001-123Z_",
      "20261215-183001-123_daily",
      "20261315-183001-123Z_daily",  // month 13
      "20230229-183001-123Z_daily",  // no 29 February that year
      "20261215-243001-123Z_daily",
      "2026121５-183001-123Z_daily",  // a full-width digit
      " 20261215-183001-123Z_daily",
  };
  for (const std::string_view id : bad_ids) {
    EXPECT_FALSE(BackupStore::is_valid_id(id)) << id;
    // read() throws for a well-formed id without a file too, so this line alone does not prove the
    // form was checked; the is_valid_id line above does.
    EXPECT_THROW(store.read(id), BackupError) << id;
  }
  EXPECT_THROW(store.write("../daily", kExport), BackupError);
  // Neither the refused reads nor the refused write may create the folder as a side effect.
  EXPECT_FALSE(fs::exists(store.folder()));
}

// Each group ends one over its limit: 15 daily backups against 14 kept, and 3 on each of the first
// 7 days, 21 in all, against 20 kept.
TEST_F(BackupStoreTest, KeepsTheNewestFourteenDailyAndTwentyOthers) {
  std::vector<std::string> daily;
  std::vector<std::string> before;
  for (int day = 0; day < 15; ++day) {
    daily.push_back(*store.write("daily", kExport).id);
    // Backups before operations are kept apart: many of them do not push out daily ones.
    for (int i = 0; i < (day < 7 ? 3 : 0); ++i) {
      now += 1min;
      // Two reasons alternate to show that they share one quota. They come to 14 and 7 backups, so
      // neither would reach 20 if each reason were counted alone.
      before.push_back(
          *store.write(i % 2 ? "before-import" : "before-restore-defaults", kExport).id);
    }
    now += 24h;
  }
  const std::vector<BackupEntry> listed = store.list();
  std::vector<std::string> kept_daily;
  std::vector<std::string> kept_before;
  for (const BackupEntry& entry : listed) {
    (entry.reason == "daily" ? kept_daily : kept_before).push_back(*entry.id);
  }
  // The reversed range is newest first, as list() gives it, and `rend() - 1` leaves out the first
  // backup written, the single one each group should have lost.
  EXPECT_EQ(kept_daily, std::vector<std::string>(daily.rbegin(), daily.rend() - 1));
  EXPECT_EQ(kept_before, std::vector<std::string>(before.rbegin(), before.rend() - 1));
  EXPECT_EQ(kept_daily.size(), 14u);
  EXPECT_EQ(kept_before.size(), 20u);
}

TEST_F(BackupStoreTest, RotationSparesTheNewBackupAndFilesItDidNotName) {
  for (int i = 0; i < 14; ++i, now += 24h) store.write("daily", kExport);
  put_file(store.folder() / "20200101-000000-000Z_daily.txt", "mine, not the app's");
  // The clock was set back a year: the new backup looks oldest, yet it is the one just taken.
  now = kStart - 24h * 365;
  const std::string id = *store.write("daily", kExport).id;
  const std::vector<BackupEntry> listed = store.list();
  // Thirteen older daily backups, the new one and the `.txt` file make 15. The `.txt` name starts
  // like a backup but lacks `.json`, so it is listed yet neither counted nor removed.
  EXPECT_EQ(listed.size(), 15u);
  EXPECT_TRUE(std::ranges::any_of(listed, [&](const BackupEntry& e) { return e.id == id; }));
  EXPECT_TRUE(fs::exists(store.folder() / "20200101-000000-000Z_daily.txt"));
}

TEST_F(BackupStoreTest, RotationGoesByWhenTheFilesWereWrittenAndFutureOnesGoFirst) {
  // Names from a clock set 174 years ahead and back again: the names say 2200, the file times
  // say when they really reached the disk.
  const auto disk_now = fs::file_time_type::clock::now();
  std::vector<std::string> real;
  for (int i = 0; i < 13; ++i, now += 24h) {
    const std::string id = *store.write("daily", kExport).id;
    real.push_back(id);
    // The thirteen real backups get file times from 20 days ago (i = 0) to 8 days ago (i = 12).
    // They use the disk's clock, not the fixture's `now`, which only shapes the names.
    fs::last_write_time(store.folder() / (id + ".json"), disk_now - 24h * (20 - i));
  }
  const std::string stamped_ahead = "22000101-000000-000Z_daily";
  put_file(store.folder() / (stamped_ahead + ".json"), kExport);
  // 30 days ago is older than any of the real backups, so by file time this one is the oldest
  // although its name is the latest.
  fs::last_write_time(store.folder() / (stamped_ahead + ".json"), disk_now - 24h * 30);
  const std::string written_ahead = "20261201-000000-000Z_daily";
  put_file(store.folder() / (written_ahead + ".json"), kExport);
  fs::last_write_time(store.folder() / (written_ahead + ".json"), disk_now + 24h * 365 * 174);

  // 15 daily ones now: the one whose file time lies ahead goes, then the oldest file time.
  const std::string today = *store.write("daily", kExport).id;
  // With today's backup there are 16, two above the limit, and both odd files must be the ones to
  // go. Ordered by name, the one stamped 2200 would have stayed as the newest and pushed out a
  // real backup.
  std::set<std::string> kept;
  for (const BackupEntry& entry : store.list()) kept.insert(*entry.id);
  std::set<std::string> expected(real.begin(), real.end());
  expected.insert(today);
  EXPECT_EQ(kept, expected);
  EXPECT_EQ(kept.size(), BackupStore::kKeptDaily);
}

TEST_F(BackupStoreTest, ReadingSomethingOtherThanAFileNeverWaits) {
  // The entries below are put in by hand before any write, so the folder has to be made first.
  store.ensure_folder();
  const struct {
    const char* id;
    // The makers return void because gtest's ASSERT macros can only be used in functions that do.
    std::function<void(const fs::path&)> make;
  } cases[] = {
      {"20261214-080000-000Z_daily",
       [](const fs::path& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); }},
      {"20261213-080000-000Z_daily",
       [](const fs::path& at) { fs::create_symlink("/dev/zero", at); }},
      {"20261212-080000-000Z_daily",
       [](const fs::path& at) {
         const fs::path pipe = at.parent_path().parent_path() / "pipe";
         // The pipe lies beside the backups folder, not in it, so the store meets it only through
         // the link. The `/dev/zero` link covers the other danger, a read that never ends.
         ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
         fs::create_symlink(pipe, at);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    c.make(store.folder() / (std::string(c.id) + ".json"));
    // A named pipe opened for reading without a writer would wait here for good.
    EXPECT_THROW(store.read(c.id), BackupError);
  }
  // list() looks into the same three entries, so it has to return without waiting as well. It
  // still shows them, marked unreadable, rather than hiding them.
  const std::vector<BackupEntry> listed = store.list();
  EXPECT_EQ(listed.size(), std::size(cases));
  EXPECT_TRUE(std::ranges::none_of(listed, [](const BackupEntry& e) { return e.readable; }));
}

TEST_F(BackupStoreTest, WritesATemporaryFileThenRenamesIt) {
  // Guards against a hook that is never called: its expectations would then not run and the test
  // would pass without checking anything.
  bool checked = false;
  store.before_rename = [&](const fs::path& temporary) {
    // Whole and on disk under a hidden name, not yet under its own, and not in the list.
    EXPECT_EQ(temporary.parent_path(), store.folder());
    EXPECT_EQ(temporary.filename().string().front(), '.');
    EXPECT_EQ(file_text(temporary), kExport);
    EXPECT_EQ(names_in(store.folder()), std::set<std::string>{temporary.filename().string()});
    EXPECT_TRUE(store.list().empty());
    checked = true;
  };
  store.write("daily", kExport);
  EXPECT_TRUE(checked);
  EXPECT_EQ(names_in(store.folder()), std::set<std::string>{"20261215-183001-123Z_daily.json"});

  // A write that fails before the rename leaves nothing behind.
  now += 1h;
  // Throwing from the hook fails the write at its last step, when the temporary file is already
  // complete. The error has to reach the caller and the temporary file has to be removed on the
  // way out.
  store.before_rename = [](const fs::path&) { throw BackupError("磁盘出错"); };
  EXPECT_THROW(store.write("before-import", kExport), BackupError);
  EXPECT_EQ(names_in(store.folder()), std::set<std::string>{"20261215-183001-123Z_daily.json"});
}

TEST_F(BackupStoreTest, TemporaryFilesOfAKilledWriteAreHiddenAndLaterRemoved) {
  store.ensure_folder();
  const fs::path stale = store.folder() / ".tmp-4242-20261215-170000-000Z_daily";
  const fs::path fresh = store.folder() / ".tmp-4243-20261215-183000-000Z_daily";
  put_file(stale, kExport.substr(0, 20));
  put_file(fresh, kExport.substr(0, 20));
  // Age is taken from the file time on the real clock, not from the name or `now`. This file is an
  // hour old, while `fresh` keeps the time of its writing a moment ago.
  fs::last_write_time(stale, fs::file_time_type::clock::now() - 1h);
  EXPECT_TRUE(store.list().empty());
  store.write("daily", kExport);
  EXPECT_FALSE(fs::exists(stale));
  EXPECT_TRUE(fs::exists(fresh));  // another copy of the app may still be writing it
}

TEST_F(BackupStoreTest, DamagedAndForeignFilesAreListedAsUnreadable) {
  store.write("daily", kExport);
  const fs::path folder = store.folder();
  const struct {
    const char* name;
    std::string text;
  } files[] = {
      {"20261214-080000-000Z_daily.json", kExport.substr(0, kExport.size() / 2)},  // cut short
      {"20261213-080000-000Z_before-import.json", R"({"_type":"something_else","tasks":[]})"},
      {"20261212-080000-000Z_daily.json", R"([{"_type":"qingribu_settings_export"}])"},
      {"20261211-080000-000Z_daily.json", "\xff\xfe{}"},
      {"20261210-080000-000Z_daily.json", ""},
      {"notes \xe6\x97\xa5\xff.txt", "a note the user keeps here"},
      {"20261215-183001-123Z_daily.json.bak", kExport},
  };
  for (const auto& file : files) put_file(folder / file.name, file.text);
  fs::create_directory(folder / "20261209-080000-000Z_daily.json");
  // The target is a good backup, so the entry can only be refused for being a link, not for its
  // content.
  fs::create_symlink(folder / "20261215-183001-123Z_daily.json",
                     folder / "20261208-080000-000Z_daily.json");
  put_file(folder / ".hidden", "kept out of the list");

  const std::vector<BackupEntry> listed = store.list();
  // The good backup, the seven files of the table, the directory and the link make 10; `.hidden`
  // is left out.
  ASSERT_EQ(listed.size(), 10u);
  for (const BackupEntry& entry : listed) {
    SCOPED_TRACE(entry.name);
    EXPECT_EQ(entry.readable, entry.name == "20261215-183001-123Z_daily.json");
    EXPECT_TRUE(nlohmann::json(entry.name).dump().size() > 2);  // valid UTF-8, or dump throws
    // A damaged file keeps its id, since the id comes from the name, but `readable` is false. A
    // directory or link gets no id even under a proper name, and neither do the `.txt` and `.bak`
    // files.
    EXPECT_EQ(entry.id.has_value(), entry.name.ends_with(".json") &&
                                        entry.name != "20261209-080000-000Z_daily.json" &&
                                        entry.name != "20261208-080000-000Z_daily.json");
  }
  // A link is never followed, even one named like a backup.
  EXPECT_THROW(store.read("20261208-080000-000Z_daily"), BackupError);
  EXPECT_THROW(store.read("20261209-080000-000Z_daily"), BackupError);
}

TEST_F(BackupStoreTest, RefusesContentThatIsNoExportOrTooLarge) {
  // The marker has to be a member of the outermost object, and the text has to be one complete
  // JSON value: a nested marker, a bare string, a cut-off object and trailing text all fail.
  for (const std::string& content :
       {std::string("{}"), std::string(R"({"_type":"qingribu_settings_export")"),
        std::string(R"({"tasks":{"_type":"qingribu_settings_export"}})"),
        std::string(R"("qingribu_settings_export")"),
        std::string(R"({"_type":"qingribu_settings_export"} trailing)")}) {
    EXPECT_THROW(store.write("daily", content), BackupError) << content;
  }
  // The padding alone is kMaxBytes long, so the whole is over the limit while still being a valid,
  // marked export. Only its size can be the reason for refusing it.
  std::string huge = R"({"_type":"qingribu_settings_export","pad":")";
  huge.append(BackupStore::kMaxBytes, 'x').append("\"}");
  EXPECT_THROW(store.write("daily", huge), BackupError);
  EXPECT_TRUE(store.list().empty());
}

TEST_F(BackupStoreTest, AFolderWithoutWriteAccessFailsClearly) {
  if (::geteuid() == 0)
    GTEST_SKIP() << "permissions do not hold back root; see FullAndReadOnlyDisk";
  store.write("daily", kExport);
  // Without the write bit no file can be created in the folder, but the backup already there can
  // still be listed and read, as the end of the test checks.
  fs::permissions(store.folder(), fs::perms::owner_read | fs::perms::owner_exec);
  now += 1h;
  try {
    store.write("before-import", kExport);
    ADD_FAILURE() << "the write succeeded";
  } catch (const BackupError& error) {
    EXPECT_NE(std::string(error.what()).find("备份文件夹不可写"), std::string::npos)
        << error.what();
  }
  ASSERT_EQ(store.list().size(), 1u);
  EXPECT_TRUE(store.list().front().readable);
}

TEST_F(BackupStoreTest, FullAndReadOnlyDisk) {
  // The child reports what it saw in a file beside the small disk; the checks run here.
  const fs::path disk = data.path() / "disk";
  const fs::path report = data.path() / "report.json";
  fs::create_directory(disk);
  const bool ran = testing_support::run_on_small_disk(disk, [&] {
    nlohmann::json seen;
    // The clock stands still here, so a later attempt would be kept under a numbered id.
    // `after_full` holding a single plain name shows that the large one left no file.
    BackupStore small(disk / "backups", [] { return kStart; });
    auto attempt = [&](const std::string& content) -> std::string {
      try {
        small.write("before-import", content);
        return "written";
      } catch (const BackupError& error) {
        return error.what();
      }
    };
    std::string large = R"({"_type":"qingribu_settings_export","pad":")";
    // 512 KiB of padding is twice the 256k that the remount below names as the disk's size, so
    // this write runs out of space part way.
    large.append(512 * 1024, 'x').append("\"}");
    seen["small"] = attempt(kExport);
    seen["large"] = attempt(large);
    seen["after_full"] = names_in(small.folder());
    ::mount(nullptr, disk.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, "size=256k");
    seen["read_only"] = attempt(kExport);
    seen["after_read_only"] = small.list().size();
    seen["still_readable"] = small.read("20261215-183001-123Z_before-import") == kExport;
    // The report goes outside the small disk, which is read-only by now.
    std::ofstream(report) << seen.dump();
  });
  if (!ran) GTEST_SKIP() << "no tmpfs can be mounted here";
  const nlohmann::json seen = nlohmann::json::parse(file_text(report));
  EXPECT_EQ(seen["small"], "written");
  EXPECT_NE(seen["large"].get<std::string>().find("磁盘空间不足"), std::string::npos) << seen;
  // Neither the temporary file nor a part of the large backup is left on the full disk.
  EXPECT_EQ(seen["after_full"], nlohmann::json::array({"20261215-183001-123Z_before-import.json"}));
  EXPECT_NE(seen["read_only"].get<std::string>().find("备份文件夹不可写"), std::string::npos)
      << seen;
  EXPECT_EQ(seen["after_read_only"], 1);
  EXPECT_EQ(seen["still_readable"], true);
}

}  // namespace
}  // namespace qingribu
