// The sync folder's files in a real temporary folder: only the space's own names, never through
// a link, never a special file, whole or not at all.
#include "core/sync_folder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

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
using namespace std::string_view_literals;

// The accepted form is device-, 32 lower-case hex digits and .qsync. Files are listed in name
// order, so both devices come before the manifest.
const std::string kDevice = "device-0123456789abcdef0123456789abcdef.qsync";
const std::string kOtherDevice = "device-fedcba9876543210fedcba9876543210.qsync";
const std::string kManifest = "qingribu-space.json";
// Encrypted content is any bytes, NULs and all.
const std::string kBytes("\x00\x01\xff\xfe sealed \x00 bytes"sv);

using testing_support::file_text;
using testing_support::names_in;
using testing_support::put_file;

std::vector<std::string> listed_names(const SyncFolder& folder) {
  std::vector<std::string> names;
  for (const SyncFileEntry& entry : folder.list()) names.push_back(entry.name);
  return names;
}

// The code a call failed with, or "ok".
std::string outcome(const std::function<void()>& call) {
  try {
    call();
    return "ok";
  } catch (const SyncError& error) {
    return std::string(sync_error_code_text(error.code()));
  }
}

class SyncFolderTest : public ::testing::Test {
 protected:
  testing_support::TempFolder root;
  // Members are initialised in the order they are declared: the temporary root, then the space
  // folder made inside it, then the SyncFolder that is given its path. Reordering them would use a
  // member before it exists.
  fs::path path = [this] {
    fs::create_directory(root.path() / "space");
    return root.path() / "space";
  }();
  SyncFolder folder{path};
};

TEST(SyncNames, OnlyTheManifestAndDeviceFilesOfExactlyTheirForm) {
  for (const std::string_view name :
       {"qingribu-space.json"sv, "device-0123456789abcdef0123456789abcdef.qsync"sv,
        "device-00000000000000000000000000000000.qsync"sv}) {
    EXPECT_TRUE(SyncFolder::is_space_file_name(name)) << name;
  }
  // The sv suffix matters for the entries ending in \0: it keeps the NUL as part of the name. A
  // plain literal would stop there and look like the valid name it copies.
  for (const std::string_view name : {
           ""sv,
           "device-0123456789ABCDEF0123456789abcdef.qsync"sv,  // upper case
           "device-0123456789abcdef0123456789abcde.qsync"sv,   // 31 digits
           "device-0123456789abcdef0123456789abcdef0.qsync"sv,
           "device-0123456789abcdeg0123456789abcdef.qsync"sv,
           "device-0123456789abcdef0123456789abcdef.qsync\0"sv,
           "device-0123456789abcdef0123456789abcdef.qsync/"sv,
           "device-0123456789abcdef0123456789abcdef.qsync.tmp-abc123"sv,
           ".device-0123456789abcdef0123456789abcdef.qsync.tmp-abc123"sv,
           "../device-0123456789abcdef0123456789abcdef.qsync"sv,
           "sub/device-0123456789abcdef0123456789abcdef.qsync"sv,
           "/tmp/qingribu-space.json"sv,
           "./qingribu-space.json"sv,
           "qingribu-space.json.bak"sv,
           "Qingribu-space.json"sv,
           "qingribu-space.json\0"sv,
           "device-０123456789abcdef0123456789abcdef.qsync"sv,  // a full-width digit
           "."sv,
           ".."sv,
       }) {
    EXPECT_FALSE(SyncFolder::is_space_file_name(name)) << name;
  }
  EXPECT_TRUE(SyncFolder::is_space_id("0123456789abcdef0123456789abcdef"));
  for (const std::string_view id :
       {""sv, "0123456789abcdef0123456789abcde"sv, "0123456789abcdef0123456789abcdeF"sv,
        "../../../../x"sv, "0123456789abcdef0123456789abcdef\0"sv}) {
    EXPECT_FALSE(SyncFolder::is_space_id(id)) << id;
  }
}

TEST_F(SyncFolderTest, WritesListsAndReadsTheSpacesFiles) {
  EXPECT_TRUE(folder.list().empty());
  EXPECT_EQ(folder.write(kManifest, R"({"spaceId":"x"})"), 15u);
  EXPECT_EQ(folder.write(kDevice, kBytes), kBytes.size());
  EXPECT_EQ(folder.read(kDevice), kBytes);
  // Written again: replaced whole, and nothing else is left in the folder.
  EXPECT_EQ(folder.write(kDevice, "second"), 6u);
  EXPECT_EQ(folder.read(kDevice), "second");
  // An empty file is a valid result too: it reads back as empty text and is not mistaken for a
  // missing one.
  EXPECT_EQ(folder.write(kOtherDevice, ""), 0u);
  EXPECT_EQ(folder.read(kOtherDevice), "");
  EXPECT_EQ(names_in(path), (std::set<std::string>{kManifest, kDevice, kOtherDevice}));

  const std::vector<SyncFileEntry> entries = folder.list();
  ASSERT_EQ(entries.size(), 3u);
  // Sorted by name, not by time of writing: the manifest was written first but comes last, since d
  // sorts before q.
  EXPECT_EQ(entries[0].name, kDevice);
  EXPECT_EQ(entries[0].size, 6u);
  // The file clock may count from another epoch than Unix time, so to_sys converts it before the
  // cut to whole milliseconds.
  const auto modified = fs::last_write_time(path / kDevice);
  const auto modified_ms = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::file_clock::to_sys(modified).time_since_epoch());
  EXPECT_EQ(entries[0].mtime_ms, modified_ms.count());
  EXPECT_EQ(entries[1].name, kOtherDevice);
  EXPECT_EQ(entries[2].name, kManifest);
  // The name has the right form but no such file exists, which is told apart from bad-name.
  EXPECT_EQ(outcome([&] { folder.read("device-11111111111111111111111111111111.qsync"); }),
            "not-found");
}

TEST_F(SyncFolderTest, HostileNamesNeverBecomePaths) {
  put_file(root.path() / "secret.txt", "outside");
  // Names are judged by their text, not by where they lead: ../space/ plus a device name points
  // back into the folder and is still refused. The name with a trailing NUL would be cut to a
  // valid one by a C file call.
  for (const std::string& name :
       {std::string("../secret.txt"), (root.path() / "secret.txt").string(), "../space/" + kDevice,
        kDevice + "/../../secret.txt", std::string("secret.txt"), kDevice + std::string(1, '\0'),
        std::string("."), std::string("")}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(outcome([&] { folder.read(name); }), "bad-name");
    EXPECT_EQ(outcome([&] { folder.write(name, "overwritten"); }), "bad-name");
  }
  EXPECT_EQ(file_text(root.path() / "secret.txt"), "outside");
  EXPECT_TRUE(fs::is_empty(path));
}

TEST_F(SyncFolderTest, LinksFoldersAndSpecialFilesAreNeverListedReadOrWrittenThrough) {
  const fs::path outside = root.path() / "outside.qsync";
  put_file(outside, "someone else's file");
  folder.write(kManifest, "{}");
  // Each name has the valid device form, so what gets it refused is the kind of file behind it and
  // not the name.
  const std::string link = "device-11111111111111111111111111111111.qsync";
  const std::string folder_link = "device-22222222222222222222222222222222.qsync";
  const std::string fifo = "device-33333333333333333333333333333333.qsync";
  const std::string sub_folder = "device-44444444444444444444444444444444.qsync";
  const std::string socket_name = "device-55555555555555555555555555555555.qsync";
  const std::string dangling = "device-66666666666666666666666666666666.qsync";
  fs::create_symlink(outside, path / link);
  fs::create_directory_symlink(root.path(), path / folder_link);
  ASSERT_EQ(::mkfifo((path / fifo).c_str(), 0600), 0);
  fs::create_directory(path / sub_folder);
  fs::create_symlink(root.path() / "nothing-here", path / dangling);
  const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socket_path = (path / socket_name).string();
  // The address starts zeroed and the path is copied without its terminator, so it must be
  // strictly shorter than sun_path for a NUL to remain after it.
  ASSERT_LT(socket_path.size(), sizeof address.sun_path);
  socket_path.copy(address.sun_path, socket_path.size());
  ASSERT_EQ(::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  // Other names: a sync program's own files, temporaries, notes.
  put_file(path / ".stfolder", "");
  put_file(path / ("." + kDevice + ".tmp-abc123"), "half written");
  put_file(path / "notes.txt", "a note");

  EXPECT_EQ(listed_names(folder), std::vector<std::string>{kManifest});
  const struct {
    const std::string& name;
    const char* read;
    const char* write;
  } cases[] = {
      {link, "not-regular", "not-regular"},
      {folder_link, "not-regular", "not-regular"},
      // A FIFO without a writer: opening it for reading would wait for ever.
      {fifo, "not-regular", "not-regular"},
      {sub_folder, "not-regular", "not-regular"},
      {socket_name, "not-regular", "not-regular"},
      {dangling, "not-regular", "not-regular"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(outcome([&] { folder.read(c.name); }), c.read);
    EXPECT_EQ(outcome([&] { folder.write(c.name, "replaced"); }), c.write);
  }
  ::close(socket);
  EXPECT_EQ(file_text(outside), "someone else's file");
  // A write that replaced the link by renaming over it would leave the target untouched as well,
  // so the link itself is checked. The dangling link's target must not have been created through
  // it.
  EXPECT_TRUE(fs::is_symlink(path / link));
  EXPECT_FALSE(fs::exists(root.path() / "nothing-here"));
  EXPECT_EQ(file_text(path / ("." + kDevice + ".tmp-abc123")), "half written");
}

TEST_F(SyncFolderTest, AFileOverTheLimitIsNeitherReadNorWritten) {
  const std::string big = "device-77777777777777777777777777777777.qsync";
  { std::ofstream(path / big).put('x'); }
  fs::resize_file(path / big, SyncFolder::kMaxBytes + 1);  // sparse: costs no disk
  EXPECT_EQ(outcome([&] { folder.read(big); }), "too-large");
  // The limit applies to content, not to listing: the oversized file is still listed, with its
  // true size of one byte over.
  ASSERT_EQ(folder.list().size(), 1u);
  EXPECT_EQ(folder.list()[0].size, SyncFolder::kMaxBytes + 1);
  const std::string too_much(SyncFolder::kMaxBytes + 1, 'x');
  EXPECT_EQ(outcome([&] { folder.write(kDevice, too_much); }), "too-large");
  EXPECT_FALSE(fs::exists(path / kDevice));
}

TEST_F(SyncFolderTest, AFolderThatIsGoneOrALinkIsMissing) {
  const fs::path elsewhere = root.path() / "elsewhere";
  fs::create_directory(elsewhere);
  put_file(elsewhere / kDevice, "not in the space");
  fs::remove(path);
  // The SyncFolder was built while the folder existed, so its absence has to be noticed at the
  // time of each call.
  EXPECT_EQ(outcome([&] { folder.list(); }), "folder-missing");
  EXPECT_EQ(outcome([&] { folder.write(kDevice, "x"); }), "folder-missing");
  // A link put where the folder was is not followed either.
  fs::create_directory_symlink(elsewhere, path);
  // The link leads to a folder that does hold a device file; following it would list and read that
  // file, and the write would replace it.
  EXPECT_EQ(outcome([&] { folder.list(); }), "folder-missing");
  EXPECT_EQ(outcome([&] { folder.read(kDevice); }), "folder-missing");
  EXPECT_EQ(outcome([&] { folder.write(kDevice, "x"); }), "folder-missing");
  EXPECT_EQ(file_text(elsewhere / kDevice), "not in the space");
  // A file where the folder was.
  fs::remove(path);
  put_file(path, "");
  EXPECT_EQ(outcome([&] { folder.list(); }), "folder-missing");
}

TEST_F(SyncFolderTest, AFolderWithoutWriteAccessIsNotWritable) {
  if (::geteuid() == 0)
    GTEST_SKIP() << "permissions do not hold back root; see FullAndReadOnlyDisk";
  folder.write(kDevice, "kept");
  // Read and search rights stay, write goes: the folder can be opened and its files read, but no
  // temporary can be created in it.
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_EQ(outcome([&] { folder.write(kDevice, "lost"); }), "not-writable");
  EXPECT_EQ(folder.read(kDevice), "kept");
}

TEST_F(SyncFolderTest, WritesATemporaryFileOfItsOwnThenRenamesIt) {
  folder.write(kDevice, "old");
  bool checked = false;
  // Called with the temporary's name after its content is complete and before it takes the real
  // name, which is the moment to look at both files.
  folder.before_rename = [&](int, const std::string& temporary) {
    // Whole under a hidden name of its own; the old file is still there under the real one.
    EXPECT_TRUE(temporary.starts_with("." + kDevice + ".tmp-")) << temporary;
    EXPECT_EQ(file_text(path / temporary), "new");
    EXPECT_EQ(folder.read(kDevice), "old");
    EXPECT_EQ(listed_names(folder), std::vector<std::string>{kDevice});
    checked = true;
  };
  folder.write(kDevice, "new");
  // Without this flag the checks inside the hook would be skipped unnoticed if the hook were never
  // called.
  EXPECT_TRUE(checked);
  EXPECT_EQ(names_in(path), std::set<std::string>{kDevice});

  // A write that fails before the rename leaves the old file and no temporary.
  folder.before_rename = [](int, const std::string&) {
    throw SyncError(SyncErrorCode::io, "disk");
  };
  // The hook's exception reaches the caller as the write's own error, and the temporary is removed
  // on the way out.
  EXPECT_EQ(outcome([&] { folder.write(kDevice, "lost"); }), "io");
  EXPECT_EQ(folder.read(kDevice), "new");
  EXPECT_EQ(names_in(path), std::set<std::string>{kDevice});
}

TEST_F(SyncFolderTest, OnlyThisNamesStaleTemporariesAreRemoved) {
  const fs::path stale = path / ("." + kDevice + ".tmp-aaaaaa");
  const fs::path fresh = path / ("." + kDevice + ".tmp-bbbbbb");
  const fs::path others = path / ("." + kOtherDevice + ".tmp-cccccc");
  for (const fs::path& file : {stale, fresh, others}) put_file(file, "half");
  // Age decides: one hour old counts as abandoned, while a file made a moment ago does not. The
  // sweep happens as part of writing kDevice, and removes just the temporaries carrying that name.
  const auto long_ago = fs::file_time_type::clock::now() - std::chrono::hours(1);
  fs::last_write_time(stale, long_ago);
  fs::last_write_time(others, long_ago);
  folder.write(kDevice, "whole");
  EXPECT_FALSE(fs::exists(stale));
  EXPECT_TRUE(fs::exists(fresh));   // another copy of the app may still be writing it
  EXPECT_TRUE(fs::exists(others));  // another device's, carried here by a sync program
}

TEST_F(SyncFolderTest, FullAndReadOnlyDisk) {
  // The child reports what it saw in a file beside the small disk; the checks run here.
  const fs::path disk = root.path() / "disk";
  const fs::path report = root.path() / "report.json";
  fs::create_directory(disk);
  // The lambda runs in a forked child, and the mount is visible just there. Failed expectations in
  // the child would be lost to this process, so it gathers outcomes as JSON instead.
  const bool ran = testing_support::run_on_small_disk(disk, [&] {
    nlohmann::json seen;
    const SyncFolder small(disk);
    seen["small"] = outcome([&] { small.write(kDevice, "the whole state"); });
    // 512 KiB against a tmpfs of 256 KiB, so the content cannot fit, and the earlier small file is
    // already in place when the write fails.
    seen["large"] = outcome([&] { small.write(kDevice, std::string(512 * 1024, 'x')); });
    seen["after_full"] = names_in(disk);
    seen["kept"] = small.read(kDevice);
    ::mount(nullptr, disk.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, "size=256k");
    // A read-only mount refuses root as well, so this covers the case the permission test has to
    // skip for root.
    seen["read_only"] = outcome([&] { small.write(kDevice, "lost"); });
    seen["still_readable"] = small.read(kDevice);
    // The report lies outside the small disk, which is read-only by now and vanishes with the
    // child's namespace. The stream is a temporary, flushed and closed at the end of this
    // statement; the child then leaves through _exit, which would flush nothing.
    std::ofstream(report) << seen.dump();
  });
  if (!ran) GTEST_SKIP() << "no tmpfs can be mounted here";
  const nlohmann::json seen = nlohmann::json::parse(file_text(report));
  EXPECT_EQ(seen["small"], "ok");
  EXPECT_EQ(seen["large"], "disk-full");
  // Neither the temporary file nor a part of the large content is left on the full disk.
  EXPECT_EQ(seen["after_full"], nlohmann::json::array({kDevice}));
  EXPECT_EQ(seen["kept"], "the whole state");
  EXPECT_EQ(seen["read_only"], "not-writable");
  EXPECT_EQ(seen["still_readable"], "the whole state");
}

}  // namespace
}  // namespace qingribu
