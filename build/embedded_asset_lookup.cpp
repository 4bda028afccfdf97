// Lookup in the compiled-in asset table through the perfect hash that gperf generated from the
// asset-packer's keyword file.
#include <string.h>  // memcmp and size_t, unqualified, for the generated code

#include <cstddef>
#include <span>

#include "core/asset_table.h"

namespace qingribu {

extern const StoredAsset kEmbeddedAssets[];
extern const std::size_t kEmbeddedAssetCount;

namespace {
#include "embedded_asset_hash.inc"
}  // namespace

const StoredAsset* find_embedded_asset(std::string_view path) {
  // The generated code reads nothing before checking the length, so an empty view is safe.
  const AssetKey* key = EmbeddedAssetHash::find(path.data(), path.size());
  return key == nullptr ? nullptr : &kEmbeddedAssets[key->index];
}

std::span<const StoredAsset> embedded_assets() { return {kEmbeddedAssets, kEmbeddedAssetCount}; }

}  // namespace qingribu
