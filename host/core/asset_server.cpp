/*
 * Turns a request address into a response in three steps: the address becomes an asset name, a few
 * stored names are tried for it, and the bytes found get a content type. When no candidate works,
 * the app's document is served, so an unknown page address still gets a page. The lookup is passed
 * in; the table itself is never touched here.
 */
#include "core/asset_server.h"

#include <array>
#include <optional>

#include "core/app_metadata.h"
#include "core/brotli_stream.h"
#include "core/content_type.h"
#include "core/request_path.h"
#include "core/utf8_lossy.h"

namespace qingribu {

namespace {

constexpr std::string_view kDocument = "index.html";
constexpr std::string_view kFallbackType = "application/octet-stream";

struct Hit {
  std::string key;
  std::string bytes;
};

// The first candidate name that is stored and decompresses; a damaged stream counts as absent.
std::optional<Hit> find_first(std::string_view name, const AssetLookup& lookup) {
  // The exact name goes first. A name "about" tries "/about", "/about.html", "/about/index.html"
  // and last "/index.html".
  constexpr std::array<std::string_view, 3> kSuffixes{"", ".html", "/index.html"};
  std::string key;
  key.reserve(name.size() + 16);
  const auto try_key = [&]() -> std::optional<Hit> {
    const StoredAsset* asset = lookup(key);
    if (asset == nullptr) return std::nullopt;
    std::optional<std::string> bytes = brotli_decompress(
        asset->brotli, asset->served_size != 0 ? asset->served_size : asset->brotli.size());
    if (!bytes) return std::nullopt;
    return Hit{key, std::move(*bytes)};
  };
  for (std::string_view suffix : kSuffixes) {
    key.assign(1, '/').append(name).append(suffix);
    if (auto hit = try_key()) return hit;
  }
  key.assign(1, '/').append(kDocument);
  return try_key();
}

AssetResponse respond(int status, std::string_view content_type, std::string body) {
  AssetResponse response;
  response.status = status;
  response.content_type = std::string(content_type);
  response.headers = {{"Content-Type", response.content_type},
                      {"Access-Control-Allow-Origin", std::string(kAppOrigin)}};
  response.body = std::move(body);
  return response;
}

}  // namespace

AssetResponse serve_asset(std::string_view url, const AssetLookup& lookup) {
  const std::string name = requested_asset_name(url);
  std::optional<Hit> hit = find_first(name, lookup);
  if (!hit) {
    // Reached only when the document cannot be served either, so the message names it and not the
    // requested asset.
    return respond(500, "text/plain", "Asset not found: /" + std::string(kDocument));
  }
  // Goes by the stored key, so "about" answered from "/about.html" is converted too.
  if (hit->key.ends_with(".html")) hit->bytes = utf8_lossy(std::move(hit->bytes));

  // The content decides where its format shows (the document served in place of a missing
  // script is still HTML); the requested name's extension otherwise.
  std::optional<std::string_view> type = sniff_content_type(hit->bytes);
  if (!type) type = content_type_for_extension(name);
  // Helps when the requested name has no known extension but the stored key has one.
  if (!type) type = content_type_for_extension(hit->key);
  return respond(200, type.value_or(kFallbackType), std::move(hit->bytes));
}

AssetResponse serve_asset(std::string_view url) {
  static const AssetLookup embedded = find_embedded_asset;
  return serve_asset(url, embedded);
}

}  // namespace qingribu
