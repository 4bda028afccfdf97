/*
 * Drives CommandRouter as the page does, with a command name and JSON text, and checks both the
 * reply and what reached the platform. The platform interfaces are implemented in memory by the
 * structs below, which record calls and can be told to fail; the backup store and the sync
 * folder's files are real. A reply carries either JSON or an error text, and for sync commands
 * that text names the command and an error code. Work given to a SerialWorker is answered through
 * the GLib main loop, so tests of such commands have to iterate it before they look for a reply.
 */
#include "core/command_router.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "core/app_metadata.h"
#include "core/base64.h"
#include "core/serial_worker.h"
#include "temp_folder.h"

namespace qingribu {
namespace {

using namespace std::string_view_literals;

// Observation seams: what the router handed to the platform.
struct RecordingNotifier : Notifier {
  std::vector<std::pair<std::string, std::string>> shown;
  bool fail = false;
  void notify(const std::string& title, const std::string& body) override {
    // Throws before recording, so `shown` holds just the notifications that were accepted.
    if (fail) throw std::runtime_error("no notification server");
    shown.emplace_back(title, body);
  }
};

// Keeps each launch pending until the test ends it, as the desktop's launcher does.
struct RecordingOpener : LinkOpener {
  std::vector<std::string> opened;
  std::vector<Done> pending;
  // When true, the launch ends inside the call and the router can reply before dispatch returns.
  // When false, the callback waits in `pending`, where a test can call it later, with an error, or
  // twice.
  bool finish_at_once = true;
  void open(const OpenableAddress& address, Done done) override {
    launched(address.text(), std::move(done));
  }
  void open_folder(const std::string& path, Done done) override { launched(path, std::move(done)); }
  // Links and folders share this path, so `opened` lists both in the order the router asked for
  // them.
  void launched(const std::string& what, Done done) {
    opened.push_back(what);
    if (finish_at_once) {
      done(std::nullopt);
    } else {
      pending.push_back(std::move(done));
    }
  }
};

// The switches in memory; storing can be made to fail as a read-only config folder does.
struct MemoryDesktop : DesktopControl {
  DesktopSwitches state;
  bool fail = false;
  int quits = 0;
  DesktopSwitches switches() const override { return state; }
  DesktopSwitches set_keep_running_after_close(bool on) override {
    // The failure comes before the change, as in set_start_at_login, so a failed call leaves the
    // state as it was. On success both switches are returned, not just the one that was set.
    if (fail) throw std::runtime_error("cannot write desktop.ini: Read-only file system");
    state.keep_running_after_close = on;
    return state;
  }
  DesktopSwitches set_start_at_login(bool on) override {
    if (fail) throw std::runtime_error("cannot write the autostart entry");
    state.start_at_login = on;
    return state;
  }
  void quit() override { ++quits; }
};

// The folder's choice in memory; the files' work on a real worker thread, as in the app.
struct MemorySync : SyncPlatform {
  std::optional<std::string> folder;
  // One entry for each choice that was stored, with nullopt for forgetting the folder. A failed
  // set_sync_folder adds none, because it throws first.
  std::vector<std::optional<std::string>> watched;
  // What the chooser will answer; nullopt is a chooser closed without a choice.
  std::optional<std::string> chosen;
  bool fail = false;
  SerialWorker worker;
  std::optional<std::string> sync_folder() const override { return folder; }
  void set_sync_folder(const std::optional<std::string>& to) override {
    if (fail) throw std::runtime_error("cannot write desktop.ini: Read-only file system");
    folder = to;
    watched.push_back(to);
  }
  void choose_folder(Chosen done) override { done(chosen); }
  // `work` runs on the worker's thread and `then` follows from the main loop, so commands using
  // this are not answered within dispatch.
  void in_background(std::function<void()> work, std::function<void()> then) override {
    worker.run(std::move(work), std::move(then));
  }
};

// A keyring in memory that can refuse, as a locked or missing Secret Service does.
struct MemoryKeyRing : KeyRing {
  std::map<std::string, std::string> keys;
  // While set, this text is the error of every operation below and nothing stored changes.
  std::optional<std::string> refuse;
  void store(const std::string& id, const std::string& key, Done done) override {
    if (!refuse) keys[id] = key;
    done(refuse);
  }
  void load(const std::string& id, Loaded done) override {
    if (refuse) return done(std::nullopt, refuse);
    const auto it = keys.find(id);
    // A key that is not there is answered with neither key nor error. That differs from a refusal,
    // which carries an error, and the router has to keep the two apart.
    done(it == keys.end() ? std::nullopt : std::optional(it->second), std::nullopt);
  }
  void forget(const std::string& id, Done done) override {
    if (!refuse) keys.erase(id);
    done(refuse);
  }
  // Keyed by address and user together, so a password is found only under the exact address it was
  // stored with.
  std::map<std::pair<std::string, std::string>, std::string> passwords;
  void store_password(const Server& server, const std::string& password, Done done) override {
    if (!refuse) passwords[{server.url, server.user}] = password;
    done(refuse);
  }
  void load_password(const Server& server, Loaded done) override {
    if (refuse) return done(std::nullopt, refuse);
    const auto it = passwords.find({server.url, server.user});
    done(it == passwords.end() ? std::nullopt : std::optional(it->second), std::nullopt);
  }
  // Without a server, all stored passwords are dropped; with one, just the entry for that address
  // and user.
  void forget_password(const std::optional<Server>& server, Done done) override {
    if (refuse) return done(refuse);
    if (server) {
      passwords.erase({server->url, server->user});
    } else {
      passwords.clear();
    }
    done(std::nullopt);
  }
};

// The server kept in memory; each request recorded and answered with `outcome`.
struct MemoryDav : DavPlatform {
  std::optional<KeyRing::Server> server;
  bool fail = false;
  struct Sent {
    DavOutgoing request;
    std::string authorization;
  };
  std::vector<Sent> sent;
  // An outcome is an optional answer, an error code and a message. The code counts only when there
  // is no answer: this default pairs 207 with `io` and is still a success.
  Outcome outcome{Answer{207, "\"e1\"", "<multistatus/>"}, SyncErrorCode::io, {}};
  std::optional<KeyRing::Server> dav_server() const override { return server; }
  void set_dav_server(const std::optional<KeyRing::Server>& to) override {
    if (fail) throw std::runtime_error("cannot write desktop.ini: Read-only file system");
    server = to;
  }
  void send(DavOutgoing request, std::string authorization, Answered done) override {
    sent.push_back({std::move(request), std::move(authorization)});
    // Answers before returning, so tests of WebDAV requests need no main loop.
    done(outcome);
  }
};

void put_file_for_test(const std::filesystem::path& path, const std::string& text) {
  // The stream is a temporary and closes at the end of the statement, so the text is in the file
  // when the function returns.
  std::ofstream(path, std::ios::binary) << text;
}

class CommandRouterTest : public ::testing::Test {
 protected:
  RecordingNotifier notifier;
  RecordingOpener opener;
  MemoryDesktop desktop;
  testing_support::TempFolder data;
  BackupStore backups{data.path() / "backups"};
  MemoryKeyRing keys;
  MemorySync sync;
  MemoryDav dav;
  // Declared last, so what it works with is built before it and destroyed after it. Tests change
  // those members between commands and the router sees the change. It is given no worker, so
  // backup commands are answered at once, and no disk watch.
  CommandRouter router{notifier, opener, desktop, backups, sync, keys, dav};

  // The one reply to a command that may answer later, from the main loop.
  CommandReply settled(std::string_view command, std::string_view args) {
    // Shared with the callback, which can outlive this function if the wait below gives up before
    // the reply comes.
    auto replies = std::make_shared<std::vector<CommandReply>>();
    router.dispatch(command, args, [replies](const CommandReply& r) { replies->push_back(r); });
    // A lost reply should fail the test after 20 seconds, not hang it. The iterations do not
    // block, so the deadline is looked at again each time round.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (replies->empty() && std::chrono::steady_clock::now() < end) {
      g_main_context_iteration(nullptr, FALSE);
    }
    // Anything still due would show up here as a second reply.
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    // EXPECT and an empty reply, because ASSERT cannot be used in a function that returns a value.
    EXPECT_EQ(replies->size(), 1u) << "exactly one reply to " << command;
    return replies->empty() ? CommandReply{} : replies->front();
  }

  // Every reply the router gave for one command; most come at once.
  std::vector<CommandReply> replies_to(std::string_view command, std::string_view args) {
    auto replies = std::make_shared<std::vector<CommandReply>>();
    router.dispatch(command, args, [replies](const CommandReply& r) { replies->push_back(r); });
    // Keeps the live list while the caller gets a copy of what had arrived when dispatch returned.
    // A later reply shows up only in the live list.
    last_replies_ = replies;
    return *replies;
  }
  CommandReply dispatch(std::string_view command, std::string_view args) {
    const std::vector<CommandReply> replies = replies_to(command, args);
    // For commands that must be answered before dispatch returns; a late answer counts as missing
    // here. Use settled() for the others.
    EXPECT_EQ(replies.size(), 1u) << "exactly one reply at once to " << command;
    return replies.empty() ? CommandReply{} : replies.front();
  }
  // Belongs to the latest replies_to() or dispatch() call. A test that waits for several replies
  // must copy it before sending the next command.
  std::shared_ptr<std::vector<CommandReply>> last_replies_;
};

TEST_F(CommandRouterTest, AnswersEachGrantedCommand) {
  struct Case {
    const char* command;
    const char* args;
    std::string result;
  };
  // Puts quotes round the version, since the reply is JSON text and a string in it is quoted.
  const std::string version = std::string(1, '"').append(kVersion).append(1, '"');
  const Case cases[] = {
      {"plugin:notification|request_permission", "{}", "\"granted\""},
      {"plugin:notification|is_permission_granted", "{}", "true"},
      {"plugin:app|version", "{}", version},
      {"plugin:notification|notify",
       R"({"options":{"title":"⏰ 起床","body":"提醒时间 07:00","tag":"x"}})", "null"},
      {"plugin:shell|open", R"({"path":"https://example.com/download"})", "null"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    const CommandReply reply = dispatch(c.command, c.args);
    EXPECT_TRUE(reply.ok) << reply.error;
    EXPECT_EQ(reply.json, c.result);
    EXPECT_EQ(reply.error, "");
  }
  // Of the options only title and body reach the notifier; `tag` is accepted and dropped.
  EXPECT_EQ(notifier.shown,
            (std::vector<std::pair<std::string, std::string>>{{"⏰ 起床", "提醒时间 07:00"}}));
  EXPECT_EQ(opener.opened, std::vector<std::string>{"https://example.com/download"});
}

// A missing body and a null one both reach the notifier as an empty string. A body of another type
// is refused, as MalformedArgumentsAreRefusedClearly shows.
TEST_F(CommandRouterTest, NotificationWithoutBodyHasAnEmptyOne) {
  EXPECT_TRUE(dispatch("plugin:notification|notify", R"({"options":{"title":"t"}})").ok);
  EXPECT_TRUE(
      dispatch("plugin:notification|notify", R"({"options":{"title":"u","body":null}})").ok);
  EXPECT_EQ(notifier.shown,
            (std::vector<std::pair<std::string, std::string>>{{"t", ""}, {"u", ""}}));
}

TEST_F(CommandRouterTest, RefusesCommandsOutsideTheGrantList) {
  // A granted name followed by more bytes, even after a NUL, is another command.
  for (const std::string_view command :
       {"plugin:fs|read_file"sv, "plugin:app|Version"sv, "plugin:shell|execute"sv, ""sv,
        "plugin:notification|notify "sv, "plugin:app|version\0evil"sv, "plugin:shell|open\0"sv}) {
    // The names are views with their own length. Compared as C strings, `plugin:app|version\0evil`
    // would stop at the NUL and pass for the granted `plugin:app|version`.
    SCOPED_TRACE(command);
    const CommandReply reply = dispatch(command, "{}");
    EXPECT_FALSE(reply.ok);
    // The refused name is repeated whole in the error, bytes after a NUL included.
    EXPECT_EQ(reply.error, "Command " + std::string(command) + " not allowed by ACL");
  }
}

TEST_F(CommandRouterTest, MalformedArgumentsAreRefusedClearly) {
  struct Case {
    const char* command;
    const char* args;
    const char* mentions;  // part of the error text that names the problem
  };
  // Arguments have to be a JSON object even for `plugin:app|version`, which uses none of them. The
  // `javascript:` case needs the raw string delimiter `j`, because its text contains `)"`, which
  // would end a plain raw string.
  const Case cases[] = {
      {"plugin:notification|notify", "not json", "JSON object"},
      {"plugin:notification|notify", "", "JSON object"},
      {"plugin:notification|notify", "[1,2]", "JSON object"},
      {"plugin:notification|notify", "{}", "options"},
      {"plugin:notification|notify", R"({"options":"hello"})", "options"},
      {"plugin:notification|notify", R"({"options":{"body":"b"}})", "options.title"},
      {"plugin:notification|notify", R"({"options":{"title":5,"body":"b"}})", "options.title"},
      {"plugin:notification|notify", R"({"options":{"title":"t","body":[]}})", "options.body"},
      {"plugin:shell|open", "{}", "path"},
      {"plugin:shell|open", R"({"path":42})", "path"},
      {"plugin:shell|open", R"j({"path":"javascript:alert(1)"})j", "javascript:alert(1)"},
      {"plugin:app|version", "{\"unterminated", "JSON object"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + c.args);
    const CommandReply reply = dispatch(c.command, c.args);
    EXPECT_FALSE(reply.ok);
    EXPECT_NE(reply.error.find(c.mentions), std::string::npos) << reply.error;
  }
  // Each case must be refused before the platform is called, not after.
  EXPECT_TRUE(notifier.shown.empty());
  EXPECT_TRUE(opener.opened.empty());
}

TEST_F(CommandRouterTest, FailingServiceBecomesAnErrorReply) {
  // The notifier throws; the router has to catch that and put its text in the reply instead of
  // letting it escape from dispatch.
  notifier.fail = true;
  const CommandReply reply =
      dispatch("plugin:notification|notify", R"({"options":{"title":"t","body":"b"}})");
  EXPECT_FALSE(reply.ok);
  EXPECT_NE(reply.error.find("no notification server"), std::string::npos) << reply.error;
}

TEST_F(CommandRouterTest, OpeningALinkAnswersOnlyWhenTheLaunchHasEnded) {
  opener.finish_at_once = false;
  const char* args = R"({"path":"https://example.com/long"})";
  EXPECT_TRUE(replies_to("plugin:shell|open", args).empty());
  // Copied now, because the second replies_to() replaces `last_replies_`.
  const auto succeeded = last_replies_;
  EXPECT_TRUE(replies_to("plugin:shell|open", args).empty());
  const auto failed = last_replies_;
  // ASSERT, since the lines below index both entries.
  ASSERT_EQ(opener.pending.size(), 2u);

  opener.pending[0](std::nullopt);
  // The launcher's text alone would not say what failed, so the reply puts the command and the
  // quoted address before it.
  opener.pending[1](std::string("Argument list too long"));
  opener.pending[1](std::nullopt);  // a late second answer is dropped

  ASSERT_EQ(succeeded->size(), 1u);
  EXPECT_TRUE(succeeded->front().ok);
  EXPECT_EQ(succeeded->front().json, "null");
  ASSERT_EQ(failed->size(), 1u);
  EXPECT_FALSE(failed->front().ok);
  EXPECT_EQ(failed->front().error,
            "plugin:shell|open: could not open \"https://example.com/long\": Argument list too "
            "long");
}

TEST_F(CommandRouterTest, TheOpenerGetsExactlyTheCheckedText) {
  // The address arrives as JSON text; an escaped NUL or a control character in it is refused
  // whole, never cut short before the check or after it.
  for (const char* args : {R"({"path":"https://a\u0000b"})", R"({"path":"https://ab\u202e"})",
                           R"({"path":"https://a\nb"})", R"({"path":"https://a%zz"})"}) {
    SCOPED_TRACE(args);
    EXPECT_FALSE(dispatch("plugin:shell|open", args).ok);
  }
  EXPECT_TRUE(dispatch("plugin:shell|open", R"({"path":"mailto:张三@example.com"})").ok);
  // One entry: the four refused addresses never reached the opener, and the good one arrived
  // unchanged, non-ASCII characters included.
  EXPECT_EQ(opener.opened, std::vector<std::string>{"mailto:张三@example.com"});
}

TEST_F(CommandRouterTest, DesktopSwitchesAreReadAndSetOneAtATime) {
  struct Case {
    const char* args;
    const char* result;  // both switches afterwards
  };
  // The cases build on one another. The second expects the first switch to be still on and the
  // third turns it off while `startAtLogin` stays on, so their order matters.
  const Case cases[] = {
      {R"({"name":"keepRunningAfterClose","on":true})",
       R"({"keepRunningAfterClose":true,"startAtLogin":false})"},
      {R"({"name":"startAtLogin","on":true})",
       R"({"keepRunningAfterClose":true,"startAtLogin":true})"},
      {R"({"name":"keepRunningAfterClose","on":false})",
       R"({"keepRunningAfterClose":false,"startAtLogin":true})"},
  };
  EXPECT_EQ(dispatch("plugin:desktop|switches", "{}").json,
            R"({"keepRunningAfterClose":false,"startAtLogin":false})");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const CommandReply reply = dispatch("plugin:desktop|set_switch", c.args);
    EXPECT_TRUE(reply.ok) << reply.error;
    EXPECT_EQ(reply.json, c.result);
    // Asks again with a separate command, to show that the change was kept and not just echoed in
    // the reply.
    EXPECT_EQ(dispatch("plugin:desktop|switches", "{}").json, c.result);
  }
}

TEST_F(CommandRouterTest, ABadOrUnstorableSwitchChangesNothing) {
  struct Case {
    const char* args;
    bool fail;
    const char* mentions;
  };
  // `on` has to be a JSON boolean, so neither "yes" nor 1 is converted, and an unknown name is
  // refused like a missing one. The last two cases are well formed and fail only in storing.
  const Case cases[] = {
      {R"({"name":"keepRunningAfterClose"})", false, "`on`"},
      {R"({"name":"startAtLogin","on":"yes"})", false, "`on`"},
      {R"({"name":"startAtLogin","on":1})", false, "`on`"},
      {R"({"on":true})", false, "`name`"},
      {R"({"name":"exportFile","on":true})", false, "`name`"},
      {R"({"name":"keepRunningAfterClose","on":true})", true, "Read-only file system"},
      {R"({"name":"startAtLogin","on":true})", true, "autostart entry"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    // Set for each case, so a failure to store cannot hide that the router let bad arguments
    // through.
    desktop.fail = c.fail;
    const CommandReply reply = dispatch("plugin:desktop|set_switch", c.args);
    EXPECT_FALSE(reply.ok);
    EXPECT_NE(reply.error.find(c.mentions), std::string::npos) << reply.error;
    EXPECT_FALSE(desktop.state.keep_running_after_close);
    EXPECT_FALSE(desktop.state.start_at_login);
  }
}

TEST_F(CommandRouterTest, QuitAnswersBeforeTheAppEnds) {
  // -1 means the callback never ran, which 0 could not tell apart from a reply given before
  // quitting.
  int quits_at_reply = -1;
  router.dispatch("plugin:desktop|quit", "{}", [&](const CommandReply& reply) {
    EXPECT_TRUE(reply.ok);
    quits_at_reply = desktop.quits;
  });
  // Still 0 during the reply: the page gets its answer first and quit() is called afterwards,
  // once.
  EXPECT_EQ(quits_at_reply, 0);
  EXPECT_EQ(desktop.quits, 1);
}

TEST_F(CommandRouterTest, BackupsRoundTripThroughTheirCommands) {
  const std::string text = R"({"_type":"qingribu_settings_export","_v":1,"tasks":["读书"]})";
  // The export travels as a string inside the arguments, so dump() escapes its quotes. The size
  // checked below is that of the plain text, not of the escaped form.
  const nlohmann::json write_args = {{"reason", "before-import"}, {"content", text}};
  const CommandReply written = dispatch("plugin:backups|write", write_args.dump());
  ASSERT_TRUE(written.ok) << written.error;
  const auto entry = nlohmann::json::parse(written.json);
  EXPECT_EQ(entry["reason"], "before-import");
  EXPECT_EQ(entry["size"], text.size());
  EXPECT_EQ(entry["readable"], true);

  const CommandReply listed = dispatch("plugin:backups|list", "{}");
  ASSERT_TRUE(listed.ok) << listed.error;
  // write and list describe a backup in the same form, so the page can use either entry alike.
  EXPECT_EQ(nlohmann::json::parse(listed.json), nlohmann::json::array({entry}));

  const CommandReply read =
      dispatch("plugin:backups|read", nlohmann::json{{"id", entry["id"]}}.dump());
  ASSERT_TRUE(read.ok) << read.error;
  // The reply is a JSON string holding the file's text, not the export as an object; the page gets
  // back exactly what it sent.
  EXPECT_EQ(nlohmann::json::parse(read.json), text);
}

TEST_F(CommandRouterTest, BackupCommandsRefuseWhatThePageCannotChoose) {
  struct Case {
    const char* command;
    const char* args;
    const char* mentions;
  };
  // The last read has a well-formed id and fails just because there is no such file. The ids
  // before it are refused for their form, so they never lead to a path.
  const Case cases[] = {
      {"plugin:backups|write", R"({"content":"{}"})", "reason"},
      {"plugin:backups|write", R"({"reason":"daily"})", "content"},
      {"plugin:backups|write",
       R"({"reason":"../daily","content":"{\"_type\":\"qingribu_settings_export\"}"})",
       "备份原因无效"},
      {"plugin:backups|write", R"({"reason":"daily","content":"[1]"})", "不是一份设置导出"},
      {"plugin:backups|read", "{}", "id"},
      {"plugin:backups|read", R"({"id":"../../.bashrc"})", "备份编号无效"},
      {"plugin:backups|read", R"({"id":"/etc/passwd"})", "备份编号无效"},
      {"plugin:backups|read", R"({"id":"20261215-183001-123Z_daily.json"})", "备份编号无效"},
      {"plugin:backups|read", R"({"id":"20261215-183001-123Z_daily"})", "找不到这份备份"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + c.args);
    const CommandReply reply = dispatch(c.command, c.args);
    EXPECT_FALSE(reply.ok);
    EXPECT_NE(reply.error.find(c.mentions), std::string::npos) << reply.error;
  }
  // None of the refused writes may have left a file.
  EXPECT_TRUE(backups.list().empty());
}

TEST_F(CommandRouterTest, TheBackupsFolderOpenedIsTheHostsOwn) {
  // Whatever the page adds, the folder opened is the store's, made if it was missing.
  opener.finish_at_once = false;
  // The `path` argument is ignored, not refused: the page cannot pick another folder, and the
  // store's own is opened.
  EXPECT_TRUE(replies_to("plugin:backups|open_folder", R"({"path":"/etc"})").empty());
  const auto answered = last_replies_;
  ASSERT_EQ(opener.opened, std::vector<std::string>{backups.folder().string()});
  // No backup was written in this test, so the command itself made the folder.
  EXPECT_TRUE(std::filesystem::is_directory(backups.folder()));
  opener.pending[0](std::string("no file manager"));
  ASSERT_EQ(answered->size(), 1u);
  EXPECT_NE(answered->front().error.find("no file manager"), std::string::npos);
}

// A file name the sync commands accept: `device-`, 32 hex digits and `.qsync`.
const std::string kDevice = "device-0123456789abcdef0123456789abcdef.qsync";
// A space id is 32 lower-case hex digits; KeyCommandsRefuseBadIdsAndKeysWithoutShowingThem shows
// that upper case and a 33rd digit are refused.
const std::string kSpace = "0123456789abcdef0123456789abcdef";

nlohmann::json parsed(const CommandReply& reply) {
  EXPECT_TRUE(reply.ok) << reply.error;
  // A failed reply gives a JSON null instead of a parse exception, so the test reports the
  // router's error and goes on.
  return reply.ok ? nlohmann::json::parse(reply.json) : nlohmann::json();
}

TEST_F(CommandRouterTest, TheSyncFolderIsCanonicalisedKeptAndForgotten) {
  const std::filesystem::path real = data.path() / "同步";
  std::filesystem::create_directories(real / "sub");
  std::filesystem::create_directory_symlink(real, data.path() / "link");
  EXPECT_EQ(parsed(dispatch("plugin:sync|folder", "{}")), (nlohmann::json{{"path", nullptr}}));

  // Goes through the link, into `sub` and back out. The same folder can be typed in many ways, and
  // the router is to keep the one resolved path, here that of `real`.
  const std::string typed = (data.path() / "link" / "sub" / "..").string();
  const nlohmann::json kept =
      parsed(settled("plugin:sync|set_folder", nlohmann::json{{"path", typed}}.dump()));
  EXPECT_EQ(kept, (nlohmann::json{{"path", std::filesystem::canonical(real).string()}}));
  EXPECT_EQ(parsed(dispatch("plugin:sync|folder", "{}")), kept);
  // The platform gets the resolved path, the same one the page is told.
  EXPECT_EQ(sync.watched.back(), kept["path"]);

  struct Case {
    nlohmann::json path;
    const char* error;
  };
  put_file_for_test(data.path() / "a-file", "");
  // Text that is not an absolute path, or not text at all, is `bad-name`. A proper path that leads
  // to no folder, a plain file included, is `folder-missing`.
  const Case refused[] = {
      {"relative/folder", "plugin:sync|set_folder: bad-name: "},
      {42, "plugin:sync|set_folder: bad-name: "},
      {(data.path() / "missing").string(), "plugin:sync|set_folder: folder-missing: "},
      {(data.path() / "a-file").string(), "plugin:sync|set_folder: folder-missing: "},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.path.dump());
    const CommandReply reply =
        settled("plugin:sync|set_folder", nlohmann::json{{"path", c.path}}.dump());
    EXPECT_FALSE(reply.ok);
    EXPECT_TRUE(reply.error.starts_with(c.error)) << reply.error;
  }
  EXPECT_EQ(parsed(dispatch("plugin:sync|folder", "{}")), kept)
      << "a refused folder changes nothing";

  // The folder itself is good here; what fails is keeping the choice, and that has its own code,
  // `not-writable`.
  sync.fail = true;
  const CommandReply unstored =
      settled("plugin:sync|set_folder", nlohmann::json{{"path", real.string()}}.dump());
  EXPECT_TRUE(unstored.error.starts_with("plugin:sync|set_folder: not-writable: "))
      << unstored.error;
  sync.fail = false;

  EXPECT_EQ(parsed(dispatch("plugin:sync|set_folder", R"({"path":null})")),
            (nlohmann::json{{"path", nullptr}}));
  EXPECT_FALSE(sync.folder);
  // The platform is told of the forgetting as well, as an empty choice.
  EXPECT_EQ(sync.watched.back(), std::nullopt);
}

TEST_F(CommandRouterTest, TheChooserOnlyAnswersWhatWasChosen) {
  // Closing the chooser without a choice is a success with a null path, not an error.
  EXPECT_EQ(parsed(dispatch("plugin:sync|choose_folder", "{}")),
            (nlohmann::json{{"path", nullptr}}));
  sync.chosen = "/home/小明/同步";
  EXPECT_EQ(parsed(dispatch("plugin:sync|choose_folder", "{}")),
            (nlohmann::json{{"path", "/home/小明/同步"}}));
  // The page has to send the path back with `set_folder` before it counts.
  EXPECT_FALSE(sync.folder) << "choosing does not keep it";
}

TEST_F(CommandRouterTest, SpaceFilesRoundTripAsBase64OffTheMainLoop) {
  sync.folder = data.path().string();
  // All byte values, NUL and invalid UTF-8 among them. JSON text cannot carry these as they are,
  // which is why file contents travel as base64.
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
  const nlohmann::json write = {{"name", kDevice}, {"content", base64_encode(bytes)}};
  // Nothing is answered before the worker has done it.
  EXPECT_TRUE(replies_to("plugin:sync|write", write.dump()).empty());
  const auto written = last_replies_;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (written->empty() && std::chrono::steady_clock::now() < end)
    g_main_context_iteration(nullptr, FALSE);
  ASSERT_EQ(written->size(), 1u);
  // The size counts the decoded bytes in the file: 256, not the 344 characters of their base64
  // form.
  EXPECT_EQ(parsed(written->front()), (nlohmann::json{{"size", 256}}));

  const nlohmann::json listed = parsed(settled("plugin:sync|list", "{}"));
  ASSERT_EQ(listed["entries"].size(), 1u);
  EXPECT_EQ(listed["entries"][0]["name"], kDevice);
  EXPECT_EQ(listed["entries"][0]["size"], 256);
  // The bound is a moment in late 2023 in milliseconds. A time given in seconds would be about a
  // thousand times smaller and fail here.
  EXPECT_GT(listed["entries"][0]["mtimeMs"].get<std::int64_t>(), 1700000000000);
  const nlohmann::json read =
      parsed(settled("plugin:sync|read", nlohmann::json{{"name", kDevice}}.dump()));
  EXPECT_EQ(base64_decode(read["content"].get<std::string>()), bytes);

  // Writes of one file in a row land in the order asked: the last one is what stays.
  std::vector<std::shared_ptr<std::vector<CommandReply>>> pending;
  // All 30 are sent before the main loop runs again, so they queue up on the worker. Run side by
  // side or out of order, an older state could be the one that stays.
  for (int i = 0; i < 30; ++i) {
    const nlohmann::json again = {{"name", kDevice},
                                  {"content", base64_encode("state " + std::to_string(i))}};
    replies_to("plugin:sync|write", again.dump());
    pending.push_back(last_replies_);
  }
  const auto later = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // Waiting for the last reply is enough because replies come in the order sent; the loop below
  // then checks that each command got exactly one.
  while (pending.back()->empty() && std::chrono::steady_clock::now() < later)
    g_main_context_iteration(nullptr, FALSE);
  for (const auto& replies : pending) ASSERT_EQ(replies->size(), 1u);
  const nlohmann::json last =
      parsed(settled("plugin:sync|read", nlohmann::json{{"name", kDevice}}.dump()));
  EXPECT_EQ(base64_decode(last["content"].get<std::string>()), "state 29");
}

TEST_F(CommandRouterTest, SpaceFileCommandsNameWhatIsWrong) {
  // Lies just outside the space folder, where `../secret.txt` would lead if a name were joined to
  // the folder unchecked.
  put_file_for_test(data.path() / "secret.txt", "outside");
  std::filesystem::create_directory(data.path() / "space");
  const std::string space = (data.path() / "space").string();
  struct Case {
    std::optional<std::string> folder;
    const char* command;
    nlohmann::json args;
    const char* error;  // the start of the error text
  };
  // The 90 MiB of `A` is valid base64 for 67.5 MiB, so that case can fail for its size alone.
  // Missing or broken content is `io`, while a bad name is reported as such even when the content
  // is fine.
  const Case cases[] = {
      {std::nullopt, "plugin:sync|list", nlohmann::json::object(),
       "plugin:sync|list: folder-missing: "},
      {std::nullopt, "plugin:sync|read", {{"name", kDevice}}, "plugin:sync|read: folder-missing: "},
      {(data.path() / "gone").string(), "plugin:sync|list", nlohmann::json::object(),
       "plugin:sync|list: folder-missing: "},
      {space, "plugin:sync|read", {{"name", "../secret.txt"}}, "plugin:sync|read: bad-name: "},
      {space, "plugin:sync|read", {{"name", 7}}, "plugin:sync|read: bad-name: "},
      {space, "plugin:sync|read", nlohmann::json::object(), "plugin:sync|read: bad-name: "},
      {space, "plugin:sync|read", {{"name", kDevice}}, "plugin:sync|read: not-found: "},
      {space,
       "plugin:sync|write",
       {{"name", "../secret.txt"}, {"content", "AAAA"}},
       "plugin:sync|write: bad-name: "},
      {space,
       "plugin:sync|write",
       {{"name", kDevice + "/../../secret.txt"}, {"content", "AAAA"}},
       "plugin:sync|write: bad-name: "},
      {space, "plugin:sync|write", {{"name", kDevice}}, "plugin:sync|write: io: "},
      {space,
       "plugin:sync|write",
       {{"name", kDevice}, {"content", "not base64!"}},
       "plugin:sync|write: io: "},
      {space,
       "plugin:sync|write",
       {{"name", kDevice}, {"content", std::string(90u << 20, 'A')}},
       "plugin:sync|write: too-large: "},
  };
  for (const Case& c : cases) {
    // Cut short so that the very large case does not flood the output.
    SCOPED_TRACE(std::string(c.command) + " " + c.args.dump().substr(0, 200));
    sync.folder = c.folder;
    const CommandReply reply = settled(c.command, c.args.dump());
    EXPECT_FALSE(reply.ok);
    EXPECT_TRUE(reply.error.starts_with(c.error)) << reply.error.substr(0, 300);
  }
  // No refused write may leave anything in the space, a temporary file included.
  EXPECT_TRUE(std::filesystem::is_empty(data.path() / "space"));
  std::ifstream outside(data.path() / "secret.txt");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(outside), {}), "outside");
}

TEST_F(CommandRouterTest, SpaceKeysAreStoredLoadedAndForgottenInTheKeyRing) {
  // A space key is 32 bytes in base64; keys that decode to another length are refused below.
  const std::string key = base64_encode(std::string(32, '\x5a'));
  const nlohmann::json id = {{"spaceId", kSpace}};
  // No key stored yet is a normal answer with null, so the page can tell it from a keyring that
  // refuses.
  EXPECT_EQ(parsed(dispatch("plugin:sync|load_key", id.dump())),
            (nlohmann::json{{"key", nullptr}}));
  EXPECT_EQ(
      dispatch("plugin:sync|store_key", nlohmann::json{{"spaceId", kSpace}, {"key", key}}.dump())
          .json,
      "null");
  EXPECT_EQ(keys.keys.at(kSpace), key);
  EXPECT_EQ(parsed(dispatch("plugin:sync|load_key", id.dump())), (nlohmann::json{{"key", key}}));
  EXPECT_EQ(dispatch("plugin:sync|forget_key", id.dump()).json, "null");
  EXPECT_TRUE(keys.keys.empty());
  EXPECT_EQ(dispatch("plugin:sync|forget_key", id.dump()).json, "null")
      << "forgetting twice is no error";

  // Something else under the space's attributes is not handed out as its key.
  keys.keys[kSpace] = "hunter2";
  // What is read from the keyring is checked like a key from the page. A value that is no key
  // becomes a `keyring` error, and the error must not quote it, since it may be someone's
  // password.
  const CommandReply odd = dispatch("plugin:sync|load_key", id.dump());
  EXPECT_TRUE(odd.error.starts_with("plugin:sync|load_key: keyring: ")) << odd.error;
  EXPECT_EQ(odd.error.find("hunter2"), std::string::npos);
}

TEST_F(CommandRouterTest, KeyCommandsRefuseBadIdsAndKeysWithoutShowingThem) {
  const std::string key = base64_encode(std::string(32, '\x01'));
  struct Case {
    const char* command;
    nlohmann::json args;
    const char* error;
  };
  // Valid base64 for 31 bytes, so only the length can be the reason for refusing it.
  const std::string short_key = base64_encode(std::string(31, '\x01'));
  const Case cases[] = {
      {"plugin:sync|store_key",
       {{"spaceId", "../../x"}, {"key", key}},
       "plugin:sync|store_key: bad-name: "},
      {"plugin:sync|store_key",
       {{"spaceId", "0123456789ABCDEF0123456789abcdef"}, {"key", key}},
       "plugin:sync|store_key: bad-name: "},
      {"plugin:sync|store_key", {{"key", key}}, "plugin:sync|store_key: bad-name: "},
      {"plugin:sync|store_key",
       {{"spaceId", kSpace}, {"key", short_key}},
       "plugin:sync|store_key: io: "},
      {"plugin:sync|store_key",
       {{"spaceId", kSpace}, {"key", key + "\n"}},
       "plugin:sync|store_key: io: "},
      {"plugin:sync|store_key", {{"spaceId", kSpace}, {"key", 32}}, "plugin:sync|store_key: io: "},
      {"plugin:sync|load_key", {{"spaceId", kSpace + "0"}}, "plugin:sync|load_key: bad-name: "},
      {"plugin:sync|forget_key", {{"spaceId", nullptr}}, "plugin:sync|forget_key: bad-name: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.dump());
    const CommandReply reply = dispatch(c.command, c.args.dump());
    EXPECT_FALSE(reply.ok);
    EXPECT_TRUE(reply.error.starts_with(c.error)) << reply.error;
    // Errors may be shown or logged, so neither the good nor the refused key may appear in one,
    // even when the key is what is wrong.
    EXPECT_EQ(reply.error.find(short_key), std::string::npos);
    EXPECT_EQ(reply.error.find(key), std::string::npos);
  }
  EXPECT_TRUE(keys.keys.empty());

  // From here the arguments are good and the keyring itself fails. Its text is passed on after the
  // command and the code `keyring`.
  keys.refuse = "The name org.freedesktop.secrets was not provided by any .service files";
  for (const char* command :
       {"plugin:sync|store_key", "plugin:sync|load_key", "plugin:sync|forget_key"}) {
    SCOPED_TRACE(command);
    // All three commands get the same arguments; loading and forgetting do not mind the extra
    // `key`.
    const CommandReply reply =
        dispatch(command, nlohmann::json{{"spaceId", kSpace}, {"key", key}}.dump());
    EXPECT_EQ(reply.error, std::string(command) + ": keyring: " + *keys.refuse);
  }
}

const std::string kDavDevice = "device-" + std::string(32, 'c') + ".qsync";
// The hidden name a device's file is uploaded under: a dot, the final name, `.up-` and eight hex
// digits. A MOVE then puts the complete file in place of the old one.
const std::string kDavUpload = "." + kDavDevice + ".up-89abcdef";

TEST_F(CommandRouterTest, AServerIsKeptWithItsPasswordOnlyInTheKeyRingAndForgotten) {
  EXPECT_EQ(parsed(dispatch("plugin:sync|server", "{}")),
            (nlohmann::json{{"url", nullptr}, {"user", nullptr}}));
  const nlohmann::json first = {
      {"url", "HTTPS://NAS.home:443/dav"}, {"user", "mama"}, {"password", "s3cret 密码"}};
  const nlohmann::json kept = {{"url", "https://nas.home/dav/"}, {"user", "mama"}};
  EXPECT_EQ(parsed(dispatch("plugin:sync|set_server", first.dump())), kept);
  EXPECT_EQ(parsed(dispatch("plugin:sync|server", "{}")), kept);
  // Stored under the tidied address, not the typed one; otherwise a later lookup by the kept
  // server would miss it.
  EXPECT_EQ(keys.passwords.at({"https://nas.home/dav/", "mama"}), "s3cret 密码");

  // Another server (or user) replaces the first; its password goes from the keyring.
  const nlohmann::json second = {{"url", "https://cloud.example.org/remote.php/dav/files/baba/"},
                                 {"user", "baba"},
                                 {"password", "other"}};
  EXPECT_EQ(parsed(dispatch("plugin:sync|set_server", second.dump()))["user"], "baba");
  // One password left, so the first server's entry was removed and not just left unused.
  EXPECT_EQ(keys.passwords.size(), 1u);
  EXPECT_EQ(dav.server->url, "https://cloud.example.org/remote.php/dav/files/baba/");

  EXPECT_EQ(parsed(dispatch("plugin:sync|set_server", R"({"url":null})")),
            (nlohmann::json{{"url", nullptr}, {"user", nullptr}}));
  EXPECT_FALSE(dav.server);
  // Forgetting the server takes its password along; nothing is left in the keyring.
  EXPECT_TRUE(keys.passwords.empty());
}

TEST_F(CommandRouterTest, ABadOrUnstorableServerChangesNothingAndShowsNoPassword) {
  const std::string password = "hunter2-secret";
  // Starts from arguments that would be accepted and replaces just the given fields, so each case
  // fails for the one thing it changes.
  const auto with = [&](nlohmann::json changes) {
    nlohmann::json args = {
        {"url", "https://nas.home/dav/"}, {"user", "mama"}, {"password", password}};
    args.update(changes);
    return args;
  };
  struct Case {
    nlohmann::json args;
    const char* error;
  };
  // HTTP Basic joins user and password with a colon and splits at the first one, so a user name
  // may not contain any; a password may, as `pa:ss` in the next test. A password written into the
  // address is refused too, which keeps it out of the stored server.
  const Case cases[] = {
      {nlohmann::json::object(), "plugin:sync|set_server: bad-address: "},
      {with({{"url", 7}}), "plugin:sync|set_server: bad-address: "},
      {with({{"url", "http://nas.home/dav/"}}), "plugin:sync|set_server: bad-address: plain http"},
      {with({{"url", "https://mama:" + password + "@nas.home/"}}),
       "plugin:sync|set_server: bad-address: "},
      {with({{"user", ""}}), "plugin:sync|set_server: bad-name: "},
      {with({{"user", "ma:ma"}}), "plugin:sync|set_server: bad-name: "},
      {with({{"user", nullptr}}), "plugin:sync|set_server: bad-name: "},
      {with({{"password", nullptr}}), "plugin:sync|set_server: io: "},
      {with({{"password", password + "\n"}}), "plugin:sync|set_server: io: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.dump());
    const CommandReply reply = dispatch("plugin:sync|set_server", c.args.dump());
    EXPECT_TRUE(reply.error.starts_with(c.error)) << reply.error;
    EXPECT_EQ(reply.error.find(password), std::string::npos);
  }
  EXPECT_TRUE(keys.passwords.empty());
  EXPECT_FALSE(dav.server);

  keys.refuse = "Cannot create an item in a locked collection";
  // The password is stored first and the server only after the keyring has accepted it. The other
  // way round, a refusal would leave a server that cannot be signed in to.
  EXPECT_EQ(dispatch("plugin:sync|set_server", with(nlohmann::json::object()).dump()).error,
            "plugin:sync|set_server: keyring: Cannot create an item in a locked collection");
  EXPECT_FALSE(dav.server) << "a password the keyring refused keeps no server";
  keys.refuse.reset();
  // Now the keyring accepts and keeping the server fails, which is reported as `io`.
  dav.fail = true;
  EXPECT_TRUE(dispatch("plugin:sync|set_server", with(nlohmann::json::object()).dump())
                  .error.starts_with("plugin:sync|set_server: io: cannot write desktop.ini"));
  EXPECT_FALSE(dav.server);
}

TEST_F(CommandRouterTest, DavRequestsAreBuiltUnderTheServerWithItsPasswordAndAnswered) {
  EXPECT_EQ(dispatch("plugin:sync|dav", R"({"method":"PROPFIND","name":null})").error,
            "plugin:sync|dav: no-server: no sync server is set");
  dispatch("plugin:sync|set_server",
           R"({"url":"https://nas.home/家/","user":"妈妈","password":"pa:ss"})");
  // The path's 家 is sent as its three UTF-8 bytes, percent-encoded. Request addresses are this
  // base with a file name added, or the base alone when there is no name.
  const std::string base = "https://nas.home/%E5%AE%B6/";

  const nlohmann::json listed = parsed(dispatch("plugin:sync|dav", R"({"method":"PROPFIND"})"));
  EXPECT_EQ(listed,
            (nlohmann::json{
                {"status", 207}, {"etag", "\"e1\""}, {"body", base64_encode("<multistatus/>")}}));
  ASSERT_EQ(dav.sent.size(), 1u);
  EXPECT_EQ(dav.sent[0].request.method, "PROPFIND");
  EXPECT_EQ(dav.sent[0].request.url, base);
  // The base64 of `妈妈:pa:ss` in UTF-8: the two characters give `5aaI5aaI`, `:pa` gives `OnBh` and
  // `:ss` gives `OnNz`.
  EXPECT_EQ(dav.sent[0].authorization, "Basic 5aaI5aaIOnBhOnNz");

  // The length is given because the bytes start with a NUL, where a C string would end. At 10 it
  // also takes in the literal's closing NUL, so there is one at each end.
  const std::string sealed("\0\x01sealed\xff", 10);
  dispatch("plugin:sync|dav",
           nlohmann::json{{"method", "PUT"}, {"name", kDavUpload}, {"body", base64_encode(sealed)}}
               .dump());
  dispatch(
      "plugin:sync|dav",
      nlohmann::json{{"method", "MOVE"}, {"name", kDavUpload}, {"destination", kDavDevice}}.dump());
  ASSERT_EQ(dav.sent.size(), 3u);
  EXPECT_EQ(dav.sent[1].request.url, base + kDavUpload);
  // The page sends base64, but the server must get the plain bytes.
  EXPECT_EQ(dav.sent[1].request.body, sealed);
  // The page names just the target file. The router makes the full address, so a MOVE cannot point
  // to another server, and `T` lets the upload replace the existing file.
  EXPECT_EQ(dav.sent[2].request.headers,
            (std::vector<std::pair<std::string, std::string>>{{"Destination", base + kDavDevice},
                                                              {"Overwrite", "T"}}));

  // Every HTTP status is an answer, a redirect's too; no answer at all is the platform's code.
  dav.outcome = {DavPlatform::Answer{302, std::nullopt, ""}, SyncErrorCode::io, {}};
  // The 302 goes back to the page as it is and is not treated as an error.
  EXPECT_EQ(parsed(dispatch("plugin:sync|dav",
                            nlohmann::json{{"method", "GET"}, {"name", kDavDevice}}.dump())),
            (nlohmann::json{{"status", 302}, {"etag", nullptr}, {"body", ""}}));
  dav.outcome = {std::nullopt, SyncErrorCode::tls, "the server's certificate is not trusted"};
  EXPECT_EQ(dispatch("plugin:sync|dav", R"({"method":"MKCOL"})").error,
            "plugin:sync|dav: tls: the server's certificate is not trusted");

  // Without its password in the keyring nothing is sent.
  keys.passwords.clear();
  // Remembered so that the end of the test can tell that neither refused request went out.
  const std::size_t sent = dav.sent.size();
  EXPECT_TRUE(dispatch("plugin:sync|dav", R"({"method":"PROPFIND"})")
                  .error.starts_with("plugin:sync|dav: keyring: the keyring holds no password"));
  keys.refuse = "locked";
  EXPECT_EQ(dispatch("plugin:sync|dav", R"({"method":"PROPFIND"})").error,
            "plugin:sync|dav: keyring: locked");
  EXPECT_EQ(dav.sent.size(), sent);
}

TEST_F(CommandRouterTest, DavRequestsOutsideTheRulesAreRefusedBeforeAnythingIsSent) {
  dispatch("plugin:sync|set_server", R"({"url":"https://nas.home/","user":"m","password":"p"})");
  struct Case {
    nlohmann::json args;
    const char* error;
  };
  // Three bytes over the limit once decoded, so it is the size of the file that counts, not that
  // of the base64 text.
  const std::string big(kMaxDavFileBytes + 3, 'x');
  // A PUT straight to a device's final name is refused: a broken upload would leave half a file
  // there, so writing has to go through the upload name and a MOVE. DELETE needs a name, while
  // PROPFIND and MKCOL may go without one.
  const Case cases[] = {
      {{{"method", "GET"}, {"name", "../../etc/passwd"}}, "plugin:sync|dav: bad-name: "},
      {{{"method", "GET"}, {"name", "notes.txt"}}, "plugin:sync|dav: bad-name: "},
      {{{"method", "GET"}, {"name", 5}}, "plugin:sync|dav: bad-name: "},
      {{{"method", "TRACE"}}, "plugin:sync|dav: bad-name: "},
      {nlohmann::json::object(), "plugin:sync|dav: bad-name: "},
      {{{"method", "PUT"}, {"name", kDavDevice}, {"body", "AAAA"}}, "plugin:sync|dav: bad-name: "},
      {{{"method", "MOVE"}, {"name", kDavUpload}, {"destination", "qingribu-space.json"}},
       "plugin:sync|dav: bad-name: "},
      {{{"method", "DELETE"}}, "plugin:sync|dav: bad-name: "},
      {{{"method", "PUT"}, {"name", kDavUpload}, {"body", "not base64"}}, "plugin:sync|dav: io: "},
      {{{"method", "PUT"}, {"name", kDavUpload}, {"body", 12}}, "plugin:sync|dav: io: "},
      {{{"method", "PUT"}, {"name", kDavUpload}, {"body", base64_encode(big)}},
       "plugin:sync|dav: too-large: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.dump().substr(0, 200));
    const CommandReply reply = dispatch("plugin:sync|dav", c.args.dump());
    EXPECT_TRUE(reply.error.starts_with(c.error)) << reply.error;
  }
  EXPECT_TRUE(dav.sent.empty());

  // A server address edited by hand into something refused is not asked.
  dav.server = KeyRing::Server{"http://nas.home/", "m"};
  EXPECT_TRUE(dispatch("plugin:sync|dav", R"({"method":"PROPFIND"})")
                  .error.starts_with("plugin:sync|dav: bad-address: plain http"));
  EXPECT_TRUE(dav.sent.empty());
}

TEST_F(CommandRouterTest, BackupWorkRunsOnTheWorkerAndAnswersFromTheMainLoop) {
  // Declared before the router that is given its address, so it is destroyed after it.
  SerialWorker worker;
  // The same members as the fixture's router, but with a worker, so backup commands now leave the
  // calling thread.
  const CommandRouter threaded{notifier, opener, desktop, backups, sync, keys, dav, &worker};
  backups.ensure_folder();
  // A named pipe under a backup's name: reading it must neither hold the caller nor the worker.
  const std::string pipe_id = "20261215-080000-000Z_daily";
  ASSERT_EQ(::mkfifo((backups.folder() / (pipe_id + ".json")).c_str(), 0600), 0);

  const std::string text = R"({"_type":"qingribu_settings_export","_v":1})";
  std::vector<std::pair<std::string, CommandReply>> replies;
  // Captures `replies` by reference, so the loop below has to collect the answers before this
  // test's variables go away.
  const auto send = [&](const char* command, const nlohmann::json& args) {
    threaded.dispatch(command, args.dump(), [&replies, command](const CommandReply& reply) {
      replies.emplace_back(command, reply);
    });
  };
  const std::thread::id test_thread = std::this_thread::get_id();
  std::thread::id answered_on;
  // Sent first on purpose: if reading the pipe waited for a writer, the write and the list behind
  // it would never be answered.
  threaded.dispatch("plugin:backups|read", nlohmann::json{{"id", pipe_id}}.dump(),
                    [&](const CommandReply& reply) {
                      answered_on = std::this_thread::get_id();
                      replies.emplace_back("pipe", reply);
                    });
  send("plugin:backups|write", {{"reason", "daily"}, {"content", text}});
  send("plugin:backups|list", nlohmann::json::object());
  // This cannot race with the worker: answers come through the main loop, which only this thread
  // runs, and it has not yet done so.
  EXPECT_TRUE(replies.empty()) << "nothing is answered before the main loop runs";

  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (replies.size() < 3 && std::chrono::steady_clock::now() < end) {
    g_main_context_iteration(nullptr, FALSE);
  }
  // The work is done on the worker, but the reply comes on the thread that runs the main loop, so
  // callbacks need no locking.
  EXPECT_EQ(answered_on, test_thread);
  ASSERT_EQ(replies.size(), 3u);
  // In the order sent: the store sees one command at a time.
  EXPECT_EQ(replies[0].first, "pipe");
  EXPECT_FALSE(replies[0].second.ok);
  EXPECT_NE(replies[0].second.error.find("这不是一份备份文件"), std::string::npos)
      << replies[0].second.error;
  EXPECT_TRUE(replies[1].second.ok) << replies[1].second.error;
  ASSERT_TRUE(replies[2].second.ok) << replies[2].second.error;
  const auto listed = nlohmann::json::parse(replies[2].second.json);
  // The pipe and the backup just written. Two entries also show that the list ran after the write.
  ASSERT_EQ(listed.size(), 2u);
  for (const auto& entry : listed) {
    EXPECT_EQ(entry["readable"], entry["name"] != pipe_id + ".json") << entry;
  }
}

TEST_F(CommandRouterTest, TheRecordsDiskRoomIsAskedWithTheSizeOfTheWrite) {
  DiskRoomWatch room{data.path()};
  // The null pointer is the worker, which this command does not need; the last argument is the
  // watch on the disk that holds the test's folder.
  const CommandRouter with_room{notifier, opener, desktop, backups, sync,
                                keys,     dav,    nullptr, &room};
  const auto ask = [&](std::string_view args) {
    CommandReply answer;
    // Captures a local by reference, which works because this command is answered before dispatch
    // returns.
    with_room.dispatch("plugin:storage|room", args, [&](const CommandReply& r) { answer = r; });
    return answer;
  };
  const CommandReply plain = ask("{}");
  ASSERT_TRUE(plain.ok) << plain.error;
  const auto free = nlohmann::json::parse(plain.json)["free"].get<std::uint64_t>();
  // Without `bytes` the question is whether the free space is at least kFloor; exactly kFloor is
  // still enough.
  EXPECT_EQ(nlohmann::json::parse(plain.json)["enough"], free >= DiskRoomRule::kFloor);
  // A write larger than the whole disk cannot fit, whatever is free.
  const CommandReply huge = ask(nlohmann::json{{"bytes", free}}.dump());
  ASSERT_TRUE(huge.ok) << huge.error;
  EXPECT_EQ(nlohmann::json::parse(huge.json)["enough"], false);
  // `bytes` has to be a whole number, not negative and not text. A wrong one is an error that
  // names the field, rather than being taken as no size given.
  for (const char* bad : {R"({"bytes":-1})", R"({"bytes":"12"})", R"({"bytes":1.5})"}) {
    SCOPED_TRACE(bad);
    const CommandReply refused = ask(bad);
    EXPECT_FALSE(refused.ok);
    EXPECT_NE(refused.error.find("bytes"), std::string::npos) << refused.error;
  }
  // Without a watch (a host that cannot tell), the disk counts as having room.
  EXPECT_EQ(nlohmann::json::parse(dispatch("plugin:storage|room", "{}").json)["enough"], true);
}

}  // namespace
}  // namespace qingribu
