#include "core/command_router.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/app_metadata.h"

namespace qingribu {
namespace {

using namespace std::string_view_literals;

// Observation seams: what the router handed to the platform.
struct RecordingNotifier : Notifier {
  std::vector<std::pair<std::string, std::string>> shown;
  bool fail = false;
  void notify(const std::string& title, const std::string& body) override {
    if (fail) throw std::runtime_error("no notification server");
    shown.emplace_back(title, body);
  }
};

struct RecordingOpener : LinkOpener {
  std::vector<std::string> opened;
  void open(const std::string& address) override { opened.push_back(address); }
};

class CommandRouterTest : public ::testing::Test {
 protected:
  RecordingNotifier notifier;
  RecordingOpener opener;
  CommandRouter router{notifier, opener};
};

TEST_F(CommandRouterTest, AnswersEachGrantedCommand) {
  struct Case {
    const char* command;
    const char* args;
    std::string result;
  };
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
    const CommandReply reply = router.dispatch(c.command, c.args);
    EXPECT_TRUE(reply.ok) << reply.error;
    EXPECT_EQ(reply.json, c.result);
    EXPECT_EQ(reply.error, "");
  }
  EXPECT_EQ(notifier.shown,
            (std::vector<std::pair<std::string, std::string>>{{"⏰ 起床", "提醒时间 07:00"}}));
  EXPECT_EQ(opener.opened, std::vector<std::string>{"https://example.com/download"});
}

TEST_F(CommandRouterTest, NotificationWithoutBodyHasAnEmptyOne) {
  EXPECT_TRUE(router.dispatch("plugin:notification|notify", R"({"options":{"title":"t"}})").ok);
  EXPECT_TRUE(
      router.dispatch("plugin:notification|notify", R"({"options":{"title":"u","body":null}})").ok);
  EXPECT_EQ(notifier.shown,
            (std::vector<std::pair<std::string, std::string>>{{"t", ""}, {"u", ""}}));
}

TEST_F(CommandRouterTest, RefusesCommandsOutsideTheGrantList) {
  // A granted name followed by more bytes, even after a NUL, is another command.
  for (const std::string_view command :
       {"plugin:fs|read_file"sv, "plugin:app|Version"sv, "plugin:shell|execute"sv, ""sv,
        "plugin:notification|notify "sv, "plugin:app|version\0evil"sv, "plugin:shell|open\0"sv}) {
    SCOPED_TRACE(command);
    const CommandReply reply = router.dispatch(command, "{}");
    EXPECT_FALSE(reply.ok);
    EXPECT_EQ(reply.error, "Command " + std::string(command) + " not allowed by ACL");
  }
}

TEST_F(CommandRouterTest, MalformedArgumentsAreRefusedClearly) {
  struct Case {
    const char* command;
    const char* args;
    const char* mentions;  // part of the error text that names the problem
  };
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
    const CommandReply reply = router.dispatch(c.command, c.args);
    EXPECT_FALSE(reply.ok);
    EXPECT_NE(reply.error.find(c.mentions), std::string::npos) << reply.error;
  }
  EXPECT_TRUE(notifier.shown.empty());
  EXPECT_TRUE(opener.opened.empty());
}

TEST_F(CommandRouterTest, FailingServiceBecomesAnErrorReply) {
  notifier.fail = true;
  const CommandReply reply =
      router.dispatch("plugin:notification|notify", R"({"options":{"title":"t","body":"b"}})");
  EXPECT_FALSE(reply.ok);
  EXPECT_NE(reply.error.find("no notification server"), std::string::npos) << reply.error;
}

}  // namespace
}  // namespace qingribu
