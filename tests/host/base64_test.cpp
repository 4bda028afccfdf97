/*
 * Checks that base64 encoding and decoding undo each other, on known pairs and on all 256 byte
 * values, and that the decoder refuses any second spelling of the same bytes.
 */
#include "core/base64.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace qingribu {
namespace {

using namespace std::string_view_literals;

TEST(Base64, EncodesAndDecodesTheStandardVectorsAndAnyBytes) {
  const struct {
    std::string_view bytes;
    std::string_view text;
  } cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {"\x00\xff\xfe\x00"sv, "AP/+AA=="},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(base64_encode(c.bytes), c.text);
    EXPECT_EQ(base64_decode(c.text), std::string(c.bytes)) << c.text;
  }
  std::string all;
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  EXPECT_EQ(base64_decode(base64_encode(all)), all);
}

TEST(Base64, OnlyTheCanonicalSpellingIsTaken) {
  // `Zh==` would give `f` just as `Zg==` does, were its leftover bits not required to be zero;
  // `Zg==Zg==` has padding before the end.
  for (const std::string_view text :
       {"Zg"sv, "Zg="sv, "Zg==="sv, "Z==="sv, "Zh=="sv, "Zm9="sv, "Zm 9v"sv, "Zm9v\n"sv, "Zm-_"sv,
        "Z=g="sv, "=Zm9"sv, "Zm9v\0AAA"sv, "Zg==Zg=="sv}) {
    EXPECT_FALSE(base64_decode(text)) << text;
  }
}

}  // namespace
}  // namespace qingribu
