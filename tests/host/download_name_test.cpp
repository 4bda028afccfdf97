// Where the app saves a download: a plain name in the download folder that the file system can
// hold, never over another file, even when downloads start at the same moment.
#include "core/download_name.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace qingribu {
namespace {

bool is_valid_utf8(const std::string& text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    if ((lead >= 0x80 && lead < 0xC2) || i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    }
    i += length;
  }
  return true;
}

std::string repeat(const std::string& piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

TEST(PlainFileName, KeepsOnlyAPlainNameInsideTheFolder) {
  const struct {
    std::string suggested;
    std::string expected;
  } cases[] = {
      {"晴日簿设置_我_2025-07-01.json", "晴日簿设置_我_2025-07-01.json"},
      {"../../.bashrc", "bashrc"},
      {"/etc/passwd", "passwd"},
      {"..\\..\\evil.json", "evil.json"},
      {"...hidden.csv", "hidden.csv"},
      {"a\nb\tc.csv", "abc.csv"},
      {"a\r\nb.txt", "ab.txt"},
      {"a\xC2\x85"
       "b\xE2\x80\xA8"
       "c\xE2\x80\xA9.txt",
       "abc.txt"},  // NEL, line and paragraph separators
      {"a\x7f\x1b[31mb.txt", "a[31mb.txt"},
      {"bad\xff"
       "byte.txt",
       "bad\xEF\xBF\xBD"
       "byte.txt"},  // replaced, not passed on raw
      {"", "download"},
      {"..", "download"},
      {"\n\n", "download"},
      {"folder/", "download"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(plain_file_name(c.suggested), c.expected) << "suggested: " << c.suggested;
  }
}

TEST(NumberedName, FitsTheFileSystemKeepingExtensionAndNumber) {
  const std::string chinese100 = repeat("汉", 100);  // 300 bytes
  const std::string long_profile = "晴日簿设置_" + repeat("很长的名字", 20) + "_2025-07-01.json";
  const struct {
    std::string name;
    unsigned n;
    std::string expected;
  } cases[] = {
      {"x.json", 0, "x.json"},
      {"x.json", 3, "x (3).json"},
      {"notes", 1, "notes (1)"},
      {"archive.tar.gz", 1, "archive.tar (1).gz"},
      {chinese100 + ".txt", 0, repeat("汉", 83) + ".txt"},        // 249 + 4 bytes
      {chinese100 + ".txt", 12, repeat("汉", 82) + " (12).txt"},  // 246 + 9 bytes
      {chinese100, 0, repeat("汉", 85)},
      {repeat("a", 300) + ".json", 0, repeat("a", 250) + ".json"},
      {long_profile, 0, long_profile.substr(0, 250) + ".json"},
      // An extension too long to keep is cut with the rest of the name.
      {"a." + repeat("e", 300), 0, "a." + repeat("e", 253)},
      {"汉." + repeat("e", 252), 1, "汉." + repeat("e", 247) + " (1)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name + " #" + std::to_string(c.n));
    const std::string name = numbered_name(c.name, c.n);
    EXPECT_EQ(name, c.expected);
    EXPECT_LE(name.size(), kFileNameMaxBytes);
    EXPECT_TRUE(is_valid_utf8(name));
  }
}

TEST(ClaimFreeName, TakesTheFirstNameNoOtherDownloadHolds) {
  std::set<std::string> files = {"x.json", "x (1).json"};
  std::vector<std::string> tried;
  const auto create = [&](const std::string& name) {
    tried.push_back(name);
    return files.insert(name).second ? Claim::kReserved : Claim::kTaken;
  };
  // Three downloads of the same name at the same moment: each claim creates the file, so the
  // next one finds it taken and moves on.
  EXPECT_EQ(claim_free_name("x.json", create), "x (2).json");
  EXPECT_EQ(claim_free_name("x.json", create), "x (3).json");
  EXPECT_EQ(claim_free_name("x.json", create), "x (4).json");
  EXPECT_EQ(tried.front(), "x.json");
  EXPECT_EQ(claim_free_name("阅读记录_2025-07-01.csv", create), "阅读记录_2025-07-01.csv");
}

TEST(ClaimFreeName, StopsAtAFailureOtherThanATakenName) {
  int claims = 0;
  EXPECT_EQ(claim_free_name("x.json",
                            [&](const std::string&) {
                              ++claims;
                              return claims < 3 ? Claim::kTaken : Claim::kFailed;
                            }),
            std::nullopt);
  EXPECT_EQ(claims, 3);
  // A folder where every name is taken ends too, rather than trying forever.
  EXPECT_EQ(claim_free_name("x.json", [](const std::string&) { return Claim::kTaken; }),
            std::nullopt);
}

}  // namespace
}  // namespace qingribu
