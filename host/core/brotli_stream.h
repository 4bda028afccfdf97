// Streaming Brotli decoding with small fixed buffers.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace qingribu {

// The whole decompressed stream, or nullopt when the stream is corrupt or truncated.
std::optional<std::string> brotli_decompress(std::span<const std::uint8_t> stream);

// Same, with the output first sized for `expected_size` bytes (it still grows when that is too
// small): growing a body step by step costs more than decoding it.
std::optional<std::string> brotli_decompress(std::span<const std::uint8_t> stream,
                                             std::size_t expected_size);

}  // namespace qingribu
