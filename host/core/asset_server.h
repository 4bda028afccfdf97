// Answers every request under the app origin from the asset table.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "asset_table.h"

namespace qingribu {

struct AssetResponse {
  int status = 200;
  std::string content_type;
  std::vector<std::pair<std::string, std::string>> headers;  // Content-Type included
  std::string body;
};

// Lookup seam: the compiled-in table in production, a small fixture in tests.
using AssetLookup = std::function<const StoredAsset*(std::string_view path)>;

// url: the full request address ("app://qingribu/assets/x.js?v=1#f").
AssetResponse serve_asset(std::string_view url, const AssetLookup& lookup);
AssetResponse serve_asset(std::string_view url);  // the compiled-in table

}  // namespace qingribu
