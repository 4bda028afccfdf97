// Request addresses from the web view, served from the compiled-in asset table: whatever the
// address, the answer is a well-formed response and serving never reads out of bounds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/asset_server.h"
#include "core/request_path.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view url(reinterpret_cast<const char*>(data), size);

  // Any bytes in, valid text out ("//" names the empty key, which then falls back).
  const std::string name = qingribu::requested_asset_name(url);
  FUZZ_CHECK(qingribu::fuzz::is_valid_utf8(name));

  const qingribu::AssetResponse response = qingribu::serve_asset(url);
  FUZZ_CHECK(response.status == 200 || response.status == 500);
  FUZZ_CHECK(!response.content_type.empty());
  FUZZ_CHECK(!response.headers.empty() && response.headers.front().first == "Content-Type");
  // Every address under the app origin gets a document: at worst the fallback to index.html.
  FUZZ_CHECK(response.status != 200 || !response.body.empty());
  return 0;
}
