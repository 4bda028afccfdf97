/*
 * Checks decompression against streams that the test compresses itself: whole streams must give
 * back the same bytes, and damaged ones must give no value instead of partial output. The two
 * helpers make input that hardly compresses and input that shrinks a lot, which moves the large
 * side from the stored bytes to the served ones.
 */
#include "core/brotli_stream.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "brotli_test_streams.h"

namespace qingribu {
namespace {

using testing::brotli_compress;

// The fixed seed gives the same bytes on every run, so a failure can be repeated.
std::string random_bytes(std::size_t size) {
  std::mt19937 generator(42);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(generator() & 0xFF);
  return bytes;
}

std::string repeated_text(std::size_t size) {
  // Whole phrases are added until the size is reached, so the result may be a little longer than
  // asked.
  std::string text;
  while (text.size() < size) text += "晴日簿 作息打卡 番茄钟 阅读计划 ";
  return text;
}

TEST(BrotliStream, RoundTripsAcrossTheFixedBuffers) {
  // Sizes chosen around the 4 KiB slices: stored bigger than one slice (random bytes do not
  // compress), and served many times bigger than stored (text repeats).
  const std::string cases[] = {"",
                               "a",
                               std::string(4096, 'x'),
                               random_bytes(4095),
                               random_bytes(4097),
                               random_bytes(200'000),
                               repeated_text(1'000'000)};
  for (const std::string& content : cases) {
    SCOPED_TRACE(content.size());
    const auto stream = brotli_compress(content);
    const std::optional<std::string> decoded = brotli_decompress(stream);
    ASSERT_TRUE(decoded.has_value());
    // EXPECT_EQ would print both strings on a failure, up to a megabyte of text.
    EXPECT_TRUE(*decoded == content);
    // The expected size only sizes the first allocation; a wrong one changes nothing.
    for (std::size_t expected : {std::size_t{0}, content.size() / 3, content.size() * 2}) {
      EXPECT_EQ(brotli_decompress(stream, expected), decoded) << "expected size " << expected;
    }
  }
}

TEST(BrotliStream, DamagedStreamsGiveNothing) {
  const auto whole = brotli_compress(random_bytes(50'000));
  const auto text = brotli_compress(repeated_text(100'000));
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
  };
  // The stream itself stays whole here; the byte after it alone must lead to refusal.
  auto trailing = whole;
  trailing.push_back(0);
  const Case cases[] = {
      {"empty", {}},
      {"last byte missing", {whole.begin(), whole.end() - 1}},
      {"cut in the middle", {whole.begin(), whole.begin() + whole.size() / 2}},
      {"compressed text cut short", {text.begin(), text.end() - 3}},
      {"not Brotli at all", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
      {"bytes after the end of the stream", trailing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(brotli_decompress(c.bytes), std::nullopt);
  }
}

}  // namespace
}  // namespace qingribu
