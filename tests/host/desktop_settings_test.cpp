// This computer's desktop switches: the key file, the autostart entry's text and the store that
// keeps both in a real temporary config folder.
#include "core/desktop_settings.h"

#include <glib.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/autostart_entry.h"

namespace qingribu {
namespace {

// Any read failure comes back as "<missing>", so a test compares one string whether or not the
// file exists.
std::string read_text(const std::string& path) {
  char* contents = nullptr;
  gsize length = 0;
  if (!g_file_get_contents(path.c_str(), &contents, &length, nullptr)) return "<missing>";
  std::string text(contents, length);
  g_free(contents);
  return text;
}

// The Exec line's words as a desktop reads them back: the value unescaped, then split.
std::vector<std::string> exec_words(const std::string& entry) {
  GKeyFile* file = g_key_file_new();
  EXPECT_TRUE(
      g_key_file_load_from_data(file, entry.data(), entry.size(), G_KEY_FILE_NONE, nullptr));
  // Undoes the key file's own escaping first. The returned copy belongs to the caller, so it
  // outlives the key file freed next. A missing key gives null, read below as an empty line.
  char* exec = g_key_file_get_string(file, "Desktop Entry", "Exec", nullptr);
  g_key_file_free(file);
  std::vector<std::string> words;
  int argc = 0;
  char** argv = nullptr;
  // Only %% is left of field codes here; a desktop turns it into %.
  std::string line;
  for (const char* c = exec ? exec : ""; *c; ++c) {
    line += *c;
    // Steps over the second % of a pair, so e%%f in the entry becomes e%f; a lone % passes through
    // unchanged.
    if (c[0] == '%' && c[1] == '%') ++c;
  }
  g_free(exec);
  // Splits with shell quoting rules, which take off the quotes and backslashes put round the path.
  // On failure, which includes an empty line, words stays empty and the caller's comparison fails.
  if (g_shell_parse_argv(line.c_str(), &argc, &argv, nullptr)) {
    words.assign(argv, argv + argc);
    g_strfreev(argv);
  }
  return words;
}

TEST(AutostartEntry, StartsThisProgramInTheBackgroundWhateverItsPath) {
  for (const char* path : {"/usr/bin/qingribu", "/home/小明/my apps/qingribu",
                           "/opt/a\"b`c$d\\e%f/qingribu", "/tmp/it's (new)/qingribu"}) {
    SCOPED_TRACE(path);
    const std::optional<std::string> entry = autostart_entry_text(path);
    ASSERT_TRUE(entry);
    EXPECT_EQ(exec_words(*entry), (std::vector<std::string>{path, "--background"}));
    EXPECT_NE(entry->find("\nType=Application\n"), std::string::npos);
    EXPECT_NE(entry->find("\nName=晴日簿\n"), std::string::npos);
  }
}

TEST(AutostartEntry, APathNoExecLineCanHoldIsRefused) {
  // In order: a newline, which would start a second Exec line of the path's choosing; a control
  // character; bytes that are not UTF-8; and an empty path.
  for (const std::string& path :
       {std::string("/tmp/a\nExec=rm -rf ~/qingribu"), std::string("/tmp/\x01/qingribu"),
        std::string("/tmp/\xff\xfe/qingribu"), std::string()}) {
    EXPECT_FALSE(autostart_entry_text(path)) << path;
  }
}

DesktopSettings settings_of(bool keep_running, bool notice_shown, std::optional<std::string> folder,
                            std::optional<std::string> server_url = {},
                            std::optional<std::string> server_user = {},
                            std::optional<std::string> ca_file = {}) {
  DesktopSettings settings;
  settings.keep_running_after_close = keep_running;
  settings.background_notice_shown = notice_shown;
  settings.sync_folder = std::move(folder);
  settings.sync_server_url = std::move(server_url);
  settings.sync_server_user = std::move(server_user);
  settings.sync_server_ca_file = std::move(ca_file);
  return settings;
}

TEST(DesktopSettingsText, ReadsBackWhatItWritesAndDefaultsToOff) {
  // The third and fifth cases hold a newline followed by a group header and a key. Written
  // unescaped, the folder would switch KeepRunningAfterClose to true, though the case sets it
  // false, and the user name would supply its own ServerUrl.
  for (const DesktopSettings& settings :
       {settings_of(true, false, {}), settings_of(true, true, "/home/小明/同步 盘"),
        settings_of(false, true, "/mnt/a=b;c\\d\n[Desktop]\nKeepRunningAfterClose=true"),
        settings_of(false, false, {}, "https://dav.example.org/家/", "妈妈 m", "/etc/nas-ca.pem"),
        settings_of(false, false, "/srv/s", "http://127.0.0.1:8080/a/",
                    "x\n[Sync]\nServerUrl=https://evil.example/", {})}) {
    const DesktopSettings back = parse_desktop_settings(desktop_settings_text(settings));
    EXPECT_EQ(back.keep_running_after_close, settings.keep_running_after_close);
    EXPECT_EQ(back.background_notice_shown, settings.background_notice_shown);
    EXPECT_EQ(back.sync_folder, settings.sync_folder);
    EXPECT_EQ(back.sync_server_url, settings.sync_server_url);
    EXPECT_EQ(back.sync_server_user, settings.sync_server_user);
    EXPECT_EQ(back.sync_server_ca_file, settings.sync_server_ca_file);
  }
  // Nothing, unparsable text, a value that is no boolean, and the right key in the wrong group:
  // each is read as defaults, with no exception for the caller to handle.
  for (const char* text : {"", "not a key file [", "[Desktop]\nKeepRunningAfterClose=maybe\n",
                           "[Other]\nKeepRunningAfterClose=true\n"}) {
    SCOPED_TRACE(text);
    const DesktopSettings read = parse_desktop_settings(text);
    EXPECT_FALSE(read.keep_running_after_close);
    EXPECT_FALSE(read.background_notice_shown);
    EXPECT_FALSE(read.sync_folder);
    EXPECT_FALSE(read.sync_server_url);
  }
  // Only an absolute path names a folder the host chose, or a file of trusted authorities; a
  // server is its address with its user.
  EXPECT_FALSE(parse_desktop_settings("[Sync]\nFolder=relative/folder\n").sync_folder);
  // A relative path is dropped like the folder's above, so the result cannot depend on the
  // directory the program was started in.
  EXPECT_FALSE(parse_desktop_settings("[Sync]\nsyncServerCaFile=ca.pem\n").sync_server_ca_file);
  // Half a server counts as none: the address without a user is dropped, and so is a user without
  // an address.
  EXPECT_FALSE(parse_desktop_settings("[Sync]\nServerUrl=https://h/\n").sync_server_url);
  EXPECT_FALSE(parse_desktop_settings("[Sync]\nServerUser=mama\n").sync_server_user);
}

class DesktopPreferencesTest : public ::testing::Test {
 protected:
  // Makes just the temporary root. The config folders under it do not exist yet, so a test's first
  // store has to create them unless the test does.
  void SetUp() override {
    char* dir = g_dir_make_tmp("qingribu-desktop-XXXXXX", nullptr);
    ASSERT_NE(dir, nullptr);
    root_ = dir;
    g_free(dir);
    paths_ = {root_ + "/config/com.qingribu.app/desktop.ini",
              root_ + "/config/autostart/com.qingribu.app.desktop", "/usr/bin/qingribu"};
  }
  // Runs even when SetUp failed; root_ is then empty and the command removes nothing.
  void TearDown() override {
    const std::string command = "rm -rf '" + root_ + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
  }
  std::string root_;
  DesktopPaths paths_;
};

TEST_F(DesktopPreferencesTest, SwitchesStartOffAndSurviveARestart) {
  {
    DesktopPreferences fresh(paths_);
    EXPECT_FALSE(fresh.switches().keep_running_after_close);
    EXPECT_FALSE(fresh.switches().start_at_login);
    fresh.set_keep_running_after_close(true);
    fresh.set_start_at_login(true);
  }
  DesktopPreferences again(paths_);
  EXPECT_TRUE(again.switches().keep_running_after_close);
  EXPECT_TRUE(again.switches().start_at_login);
  EXPECT_EQ(read_text(paths_.autostart_file), *autostart_entry_text("/usr/bin/qingribu"));
}

TEST_F(DesktopPreferencesTest, TheAutostartEntryIsRemovedWithItsSwitchAndItsRemovalIsSeen) {
  DesktopPreferences preferences(paths_);
  preferences.set_start_at_login(true);
  preferences.set_start_at_login(false);
  EXPECT_EQ(read_text(paths_.autostart_file), "<missing>");
  preferences.set_start_at_login(false);  // already off: nothing to remove, no error

  // Removed by the desktop's own autostart settings: the switch shows it off.
  preferences.set_start_at_login(true);
  ASSERT_EQ(g_remove(paths_.autostart_file.c_str()), 0);
  // The same object sees the file gone, so this switch is answered from the file's presence at the
  // time of asking, not from a remembered value.
  EXPECT_FALSE(preferences.switches().start_at_login);
}

TEST_F(DesktopPreferencesTest, AStoreThatFailsSaysWhyAndChangesNothing) {
  // Building a store must not create the config folder: the next step puts a plain file under that
  // name, which would fail if a folder stood there.
  DesktopPreferences preferences(paths_);
  // The config folder is a file: neither the key file nor the entry can be written.
  ASSERT_TRUE(g_file_set_contents((root_ + "/config").c_str(), "x", 1, nullptr));
  EXPECT_THROW(preferences.set_keep_running_after_close(true), std::runtime_error);
  EXPECT_THROW(preferences.set_start_at_login(true), std::runtime_error);
  EXPECT_FALSE(preferences.switches().keep_running_after_close);
  EXPECT_FALSE(preferences.switches().start_at_login);

  paths_.executable = "/tmp/a\nb";
  // With the blocking file gone the folders can be made, so the newline in the executable's path
  // is the one cause of failure left.
  ASSERT_EQ(g_remove((root_ + "/config").c_str()), 0);
  DesktopPreferences odd_path(paths_);
  try {
    odd_path.set_start_at_login(true);
    ADD_FAILURE() << "an unwritable path was accepted";
  } catch (const std::runtime_error& error) {
    // The message has to name what failed, which EXPECT_THROW alone could not check; hence the try
    // block.
    EXPECT_NE(std::string(error.what()).find("autostart entry"), std::string::npos);
  }
  EXPECT_FALSE(odd_path.switches().start_at_login);
}

TEST_F(DesktopPreferencesTest, TheSyncFolderIsKeptBesideTheSwitchesAndCanBeForgotten) {
  {
    DesktopPreferences first(paths_);
    EXPECT_FALSE(first.sync_folder());
    first.set_keep_running_after_close(true);
    first.set_sync_folder("/home/小明/同步");
  }
  DesktopPreferences again(paths_);
  EXPECT_EQ(again.sync_folder(), "/home/小明/同步");
  EXPECT_TRUE(again.switches().keep_running_after_close);
  again.set_sync_folder(std::nullopt);
  // Each check builds a new store, which reads the file again: the folder is gone from disk, and
  // forgetting it left the switch alone.
  EXPECT_FALSE(DesktopPreferences(paths_).sync_folder());
  EXPECT_TRUE(DesktopPreferences(paths_).switches().keep_running_after_close);

  // A folder that cannot be stored is not kept in memory either.
  ASSERT_EQ(std::system(("rm -rf '" + root_ + "/config'").c_str()), 0);
  ASSERT_TRUE(g_file_set_contents((root_ + "/config").c_str(), "x", 1, nullptr));
  EXPECT_THROW(again.set_sync_folder("/srv/sync"), std::runtime_error);
  EXPECT_FALSE(again.sync_folder());
}

TEST_F(DesktopPreferencesTest, TheServerIsKeptWithoutPasswordAndTheCaFileSurvivesRewrites) {
  ASSERT_EQ(g_mkdir_with_parents((root_ + "/config/com.qingribu.app").c_str(), 0700), 0);
  ASSERT_TRUE(g_file_set_contents(paths_.settings_file.c_str(),
                                  "[Sync]\nsyncServerCaFile=/etc/family-ca.pem\n", -1, nullptr));
  {
    DesktopPreferences first(paths_);
    EXPECT_EQ(first.sync_server_ca_file(), "/etc/family-ca.pem");
    // The pair is address and user, with no place for a password. This call and the next each
    // rewrite the file, and both must carry the CA file entry over.
    first.set_sync_server(std::pair("https://nas.home/dav/", "mama"));
    first.set_keep_running_after_close(true);
  }
  DesktopPreferences again(paths_);
  EXPECT_EQ(again.sync_server_url(), "https://nas.home/dav/");
  EXPECT_EQ(again.sync_server_user(), "mama");
  EXPECT_EQ(again.sync_server_ca_file(), "/etc/family-ca.pem") << "written by hand, kept";
  again.set_sync_server(std::nullopt);
  const DesktopPreferences forgotten(paths_);
  EXPECT_FALSE(forgotten.sync_server_url());
  EXPECT_FALSE(forgotten.sync_server_user());
  EXPECT_EQ(forgotten.sync_server_ca_file(), "/etc/family-ca.pem");
  // Searches the raw text because the getters cannot tell: an address or user left alone in the
  // file reads as no server, so a leftover user name would go unnoticed.
  EXPECT_EQ(read_text(paths_.settings_file).find("mama"), std::string::npos);
}

TEST_F(DesktopPreferencesTest, TheBackgroundNoticeIsGivenOnceOnThisComputer) {
  {
    DesktopPreferences first(paths_);
    // Taking the notice also records it: the first call answers true, the second false, and a
    // store built later reads the record from disk.
    EXPECT_TRUE(first.take_background_notice());
    EXPECT_FALSE(first.take_background_notice());
  }
  DesktopPreferences later(paths_);
  EXPECT_FALSE(later.take_background_notice());
  EXPECT_FALSE(later.switches().keep_running_after_close) << "the notice is no switch";
}

}  // namespace
}  // namespace qingribu
