// Streaming Brotli decoding with small fixed buffers.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace qingribu {

// The whole decompressed stream, or nullopt when the stream is corrupt or truncated.
std::optional<std::string> brotli_decompress(std::span<const std::uint8_t> stream);

}  // namespace qingribu
