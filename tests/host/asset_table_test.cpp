/*
 * Checks the lookup of embedded assets from both sides: a path from the table must find its own
 * entry, whose stored stream decompresses to the size the entry gives, and near misses of a path
 * must find nothing. The paths come from the table itself, so an asset added later is tested
 * without a change here.
 */
#include "core/asset_table.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/brotli_stream.h"

namespace qingribu {
namespace {

std::set<std::string> all_keys() {
  std::set<std::string> keys;
  for (const StoredAsset& asset : embedded_assets()) keys.emplace(asset.path);
  return keys;
}

TEST(EmbeddedAssetTable, FindsEveryKeyAsItself) {
  ASSERT_FALSE(embedded_assets().empty());
  EXPECT_EQ(all_keys().size(), embedded_assets().size()) << "a key is listed twice";
  for (const StoredAsset& asset : embedded_assets()) {
    // A copy, so a match cannot come from comparing the table's own pointer.
    const std::string key(asset.path);
    const StoredAsset* found = find_embedded_asset(key);
    ASSERT_NE(found, nullptr) << key;
    // Compares addresses, so an entry with equal contents elsewhere would not do.
    EXPECT_EQ(found, &asset) << key;
    const std::optional<std::string> served = brotli_decompress(found->brotli);
    ASSERT_TRUE(served.has_value()) << key;
    EXPECT_EQ(found->served_size, served->size()) << key;
  }
}

TEST(EmbeddedAssetTable, FindsNothingElse) {
  const std::set<std::string> keys = all_keys();
  // The last one gives its length, 12, to keep the NUL after the 11 characters; without it the
  // string would be a plain /index.html.
  std::vector<std::string> misses{"",
                                  "/",
                                  "index.html",
                                  "/INDEX.HTML",
                                  "/index.htm",
                                  "/index.html/",
                                  "/index.html\n",
                                  std::string("/index.html\0", 12)};
  for (const std::string& key : keys) {
    for (std::size_t length = 0; length < key.size(); ++length)
      misses.push_back(key.substr(0, length));
    misses.push_back(key + "x");
    misses.push_back(key.substr(1));
    misses.push_back("/" + key);
    for (std::size_t i = 0; i < key.size(); ++i) {
      // For example 'a' becomes 'A', '.' (0x2E) becomes 0x0E and '/' (0x2F) becomes 0x0F.
      std::string changed = key;
      changed[i] = static_cast<char>(changed[i] ^ 0x20);  // case flip or a neighbour character
      misses.push_back(changed);
    }
  }
  for (const std::string& miss : misses) {
    if (keys.contains(miss)) continue;  // one key can be another's prefix
    EXPECT_EQ(find_embedded_asset(miss), nullptr) << '"' << miss << '"';
  }
}

}  // namespace
}  // namespace qingribu
