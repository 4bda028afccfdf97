// Brotli streams made on the spot, for tests that need valid and damaged stored bytes.
#pragma once

#include <brotli/encode.h>

#include <cstdint>
#include <string_view>
#include <vector>

namespace qingribu::testing {

inline std::vector<std::uint8_t> brotli_compress(std::string_view text) {
  std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(text.size()) + 16);
  std::size_t size = out.size();
  BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC,
                        text.size(), reinterpret_cast<const std::uint8_t*>(text.data()), &size,
                        out.data());
  out.resize(size);
  return out;
}

}  // namespace qingribu::testing
