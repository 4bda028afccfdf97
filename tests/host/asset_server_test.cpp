/*
 * Checks how serve_asset turns an address into a response, from two sources. The one-argument
 * calls read the compiled-in table, and the expected body is decompressed from that same table
 * under the key that should answer. The other tests pass the lookup of a FixtureTable, filled
 * beforehand with streams compressed on the spot, some then cut short. That lookup also records
 * the names asked for, so the order of the fallbacks can be compared as well as the final answer.
 */
#include "core/asset_server.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "brotli_test_streams.h"
#include "core/app_metadata.h"
#include "core/brotli_stream.h"

namespace qingribu {
namespace {

using testing::brotli_compress;

// Gives the first value stored under the exact name; a missing header yields a marker that fails
// the comparison and shows up in its message.
std::string header(const AssetResponse& response, std::string_view name) {
  for (const auto& [key, value] : response.headers) {
    if (key == name) return value;
  }
  return "<absent>";
}

// The two markers keep a wrong key in a case apart from a stream that does not decompress; neither
// can equal a real body.
std::string embedded_content(std::string_view path) {
  const StoredAsset* asset = find_embedded_asset(path);
  if (asset == nullptr) return "<no such key>";
  return brotli_decompress(asset->brotli).value_or("<damaged>");
}

// Served from the compiled-in table: which stored file answers each address, and as what.
TEST(ServeAsset, EmbeddedTableAnswersEveryAddress) {
  struct Case {
    const char* url;
    const char* served;  // the key whose content is the body
    const char* type;
  };
  // Hits come at different steps: "/index" misses, then matches as "/index.html", while "/assets/"
  // runs through its own names before the root document answers. Keys are case-sensitive, so
  // "Index.html" also ends at that last fallback.
  const Case cases[] = {
      {"app://qingribu", "/index.html", "text/html"},
      {"app://qingribu/", "/index.html", "text/html"},
      {"app://qingribu/index.html", "/index.html", "text/html"},
      {"app://qingribu/index", "/index.html", "text/html"},
      {"app://qingribu/assets/", "/index.html", "text/html"},
      {"app://qingribu/assets/missing-module.js", "/index.html", "text/html"},
      {"app://qingribu/index.html?tab=today#top", "/index.html", "text/html"},
      {"app://qingribu/#settings", "/index.html", "text/html"},
      {"app://qingribu/Index.html", "/index.html", "text/html"},
      {"app://qingribu/assets/index-DTTNLItR.js?v=1", "/assets/index-DTTNLItR.js",
       "text/javascript"},
      {"app://qingribu/assets/index-RNG5HH_t.css", "/assets/index-RNG5HH_t.css", "text/css"},
      {"app://qingribu/manifest.json", "/manifest.json", "application/json"},
      // The desktop edition carries no service worker: the address falls back to the document.
      {"app://qingribu/sw.js", "/index.html", "text/html"},
      {"app://qingribu/favicon.ico", "/favicon.ico", "image/vnd.microsoft.icon"},
      {"app://qingribu/assets/icons/logo%2Epng", "/assets/icons/logo.png", "image/png"},
      // Shared streams: each path of a pair serves the other's bytes.
      {"app://qingribu/assets/icons/icon.png", "/assets/icons/logo.png", "image/png"},
      {"app://qingribu/assets/icon-192-Dg68OXUo.png", "/assets/icons/icon-192.png", "image/png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    const AssetResponse response = serve_asset(c.url);
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.content_type, c.type);
    EXPECT_EQ(header(response, "Content-Type"), c.type);
    EXPECT_EQ(header(response, "Access-Control-Allow-Origin"), kAppOrigin);
    EXPECT_EQ(response.headers.size(), 2u);
    // Compared inside EXPECT_TRUE so that a failure names the key instead of printing two whole
    // files, some of them binary.
    EXPECT_TRUE(response.body == embedded_content(c.served)) << "body differs from " << c.served;
  }
}

TEST(ServeAsset, IdenticalFilesAreStoredOnce) {
  for (const auto& [a, b] :
       {std::pair{"/assets/icons/icon.png", "/assets/icons/logo.png"},
        std::pair{"/assets/icon-192-Dg68OXUo.png", "/assets/icons/icon-192.png"}}) {
    const StoredAsset* first = find_embedded_asset(a);
    const StoredAsset* second = find_embedded_asset(b);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Compares addresses, not bytes: two equal copies of the stream would fail here.
    EXPECT_EQ(first->brotli.data(), second->brotli.data()) << a << " and " << b;
  }
}

// A small table of its own, for what the real one cannot show.
class FixtureTable {
 public:
  // The entry is built from the map's own key and bytes because the arguments have been moved from
  // by then. std::map leaves its nodes in place as it grows, so references into them survive later
  // additions.
  void add(std::string path, std::vector<std::uint8_t> stream) {
    const auto [it, added] = streams_.insert_or_assign(std::move(path), std::move(stream));
    assets_[it->first] = StoredAsset{it->first, it->second};
  }
  void add_text(std::string path, std::string_view content) {
    add(std::move(path), brotli_compress(content));
  }
  // The lookup captures this, so the table must outlive it. A name is recorded before the search,
  // which puts misses in asked() too.
  AssetLookup lookup() {
    return [this](std::string_view path) -> const StoredAsset* {
      asked_.emplace_back(path);
      const auto it = assets_.find(std::string(path));
      return it == assets_.end() ? nullptr : &it->second;
    };
  }
  const std::vector<std::string>& asked() const { return asked_; }

 private:
  std::map<std::string, std::vector<std::uint8_t>> streams_;
  std::map<std::string, StoredAsset> assets_;
  std::vector<std::string> asked_;
};

TEST(ServeAsset, LooksUpTheNamesInOrder) {
  struct Case {
    const char* url;
    const char* name;  // the first name looked up, without its leading "/"
  };
  // The query and fragment are cut before decoding, so "a%2Fb?q=%2F#x" gives "a/b". In "100%25%zz"
  // the valid escape becomes "%" and the malformed one stays as written, giving "100%%zz". The
  // byte FF is not UTF-8 and turns into U+FFFD.
  const Case cases[] = {
      {"app://qingribu/notes/", "notes"},          {"app://qingribu/a%2Fb?q=%2F#x", "a/b"},
      {"app://qingribu/%E6%99%B4.txt", "晴.txt"},  {"app://qingribu/bad%FFbyte", "bad\uFFFDbyte"},
      {"app://qingribu/100%25%zz", "100%%zz"},     {"app://qingribu//", ""},
      {"http://elsewhere.example/page?x", "page"}, {"/bare/path", "bare/path"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    FixtureTable table;  // empty: every name misses, so all four are asked for
    serve_asset(c.url, table.lookup());
    const std::string base = std::string("/").append(c.name);
    const std::vector<std::string> expected{base, base + ".html", base + "/index.html",
                                            "/index.html"};
    EXPECT_EQ(table.asked(), expected);
  }
}

TEST(ServeAsset, DamagedStreamFallsThroughToTheNextName) {
  FixtureTable table;
  auto damaged = brotli_compress("<!DOCTYPE html><p>old</p>");
  // Without its last byte the stream is incomplete: "/guide" is found but cannot be decompressed,
  // so "/guide.html" has to answer, ahead of the root document.
  damaged.pop_back();
  table.add("/guide", damaged);
  table.add_text("/guide.html", "<!DOCTYPE html><p>guide</p>");
  table.add_text("/index.html", "<!DOCTYPE html><p>home</p>");

  const AssetResponse response = serve_asset("app://qingribu/guide", table.lookup());
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(response.body, "<!DOCTYPE html><p>guide</p>");
  EXPECT_EQ(response.content_type, "text/html");
}

TEST(ServeAsset, DocumentWithInvalidBytesIsServedAsText) {
  FixtureTable table;
  // The first three bytes are a whole character and stay. The lone FF becomes one U+FFFD, and the
  // two bytes of a cut-off character together become one more, not two.
  table.add_text("/index.html", "<!DOCTYPE html><p>\xE6\x99\xB4 \xFF \xE6\x99</p>");
  const AssetResponse response = serve_asset("app://qingribu/", table.lookup());
  EXPECT_EQ(response.body, "<!DOCTYPE html><p>\xE6\x99\xB4 \uFFFD \uFFFD</p>");
}

TEST(ServeAsset, NamedFailureWhenNotEvenTheDocumentCanBeProduced) {
  auto damaged = brotli_compress("<!DOCTYPE html>");
  damaged.resize(damaged.size() / 2);
  struct Case {
    const char* name;
    bool with_damaged_document;
  };
  for (const Case& c : {Case{"document missing", false}, Case{"document damaged", true}}) {
    SCOPED_TRACE(c.name);
    FixtureTable table;
    // Shows that a table with some other file in it still fails: only the names derived from the
    // address and "/index.html" are tried.
    table.add_text("/favicon.ico", "not the document");
    if (c.with_damaged_document) table.add("/index.html", damaged);
    const AssetResponse response = serve_asset("app://qingribu/settings", table.lookup());
    EXPECT_EQ(response.status, 500);
    EXPECT_EQ(response.content_type, "text/plain");
    EXPECT_EQ(header(response, "Content-Type"), "text/plain");
    EXPECT_EQ(header(response, "Access-Control-Allow-Origin"), kAppOrigin);
    EXPECT_NE(response.body.find("/index.html"), std::string::npos) << response.body;
  }
}

TEST(ServeAsset, TypeComesFromTheContentBeforeTheName) {
  struct Case {
    const char* path;
    // A std::string because the WebP and icon samples contain NUL bytes; as a plain C string the
    // icon, which starts with one, would be empty. Hence their explicit lengths, 16 and 6.
    std::string content;
    const char* type;
  };
  // The first rows pair image bytes with a misleading or unknown extension, and the bytes win. The
  // HTML row needs leading blanks skipped and letter case ignored. The later rows have no telling
  // content, so the extension decides, and an unknown one gives the generic binary type.
  const Case cases[] = {
      {"/a.js", "\x89PNG\r\n\x1A\n....", "image/png"},
      {"/a.png", "GIF89a....", "image/gif"},
      {"/a.bin", "\xFF\xD8\xFF\xE0....", "image/jpeg"},
      {"/a.bin", std::string("RIFF\x10\x00\x00\x00WEBPVP8 ", 16), "image/webp"},
      {"/a.bin", std::string("\x00\x00\x01\x00\x04\x00", 6), "image/vnd.microsoft.icon"},
      {"/a.txt", "  \n<!doctype HTML>\n<p>x", "text/html"},
      {"/a.css", "body{color:red}", "text/css"},
      {"/a.json", "{\"name\":\"晴日簿\"}", "application/json"},
      {"/a.mjs", "export {};", "text/javascript"},
      {"/a.unknown", "plain words", "application/octet-stream"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    FixtureTable table;
    table.add_text(c.path, c.content);
    table.add_text("/index.html", "<!DOCTYPE html>");
    const AssetResponse response =
        serve_asset(std::string("app://qingribu") + c.path, table.lookup());
    EXPECT_EQ(response.body, c.content);
    EXPECT_EQ(response.content_type, c.type);
  }
}

}  // namespace
}  // namespace qingribu
