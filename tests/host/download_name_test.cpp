// Where the app saves a download: a plain name in the download folder, never over another file.
#include "core/download_name.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace qingribu {
namespace {

TEST(PlainFileName, KeepsOnlyAPlainNameInsideTheFolder) {
  const struct {
    const char* suggested;
    const char* expected;
  } cases[] = {
      {"晴日簿设置_我_2025-07-01.json", "晴日簿设置_我_2025-07-01.json"},
      {"../../.bashrc", "bashrc"},
      {"/etc/passwd", "passwd"},
      {"..\\..\\evil.json", "evil.json"},
      {"...hidden.csv", "hidden.csv"},
      {"a\nb\tc.csv", "abc.csv"},
      {"", "download"},
      {"..", "download"},
      {"folder/", "download"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(plain_file_name(c.suggested), c.expected) << "suggested: " << c.suggested;
  }
}

TEST(FirstFreeName, NumbersBeforeTheExtensionUntilANameIsFree) {
  std::set<std::string> taken;
  const auto is_taken = [&](const std::string& name) { return taken.count(name) > 0; };
  EXPECT_EQ(first_free_name("x.json", is_taken), "x.json");
  taken = {"x.json", "x (1).json", "x (2).json"};
  EXPECT_EQ(first_free_name("x.json", is_taken), "x (3).json");
  taken = {"阅读记录_2025-07-01.csv"};
  EXPECT_EQ(first_free_name("阅读记录_2025-07-01.csv", is_taken), "阅读记录_2025-07-01 (1).csv");
  taken = {"notes", "archive.tar.gz"};
  EXPECT_EQ(first_free_name("notes", is_taken), "notes (1)");
  EXPECT_EQ(first_free_name("archive.tar.gz", is_taken), "archive.tar (1).gz");
}

}  // namespace
}  // namespace qingribu
