#include "core/brotli_stream.h"

#include <brotli/decode.h>

#include <algorithm>
#include <memory>

namespace qingribu {

namespace {

constexpr std::size_t kChunk = 4096;

struct DecoderDeleter {
  void operator()(BrotliDecoderState* state) const { BrotliDecoderDestroyInstance(state); }
};

}  // namespace

std::optional<std::string> brotli_decompress(std::span<const std::uint8_t> stream) {
  return brotli_decompress(stream, stream.size());
}

std::optional<std::string> brotli_decompress(std::span<const std::uint8_t> stream,
                                             std::size_t expected_size) {
  std::unique_ptr<BrotliDecoderState, DecoderDeleter> decoder(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
  if (!decoder) return std::nullopt;

  std::string out;
  out.reserve(expected_size);

  std::size_t consumed = 0;
  const std::uint8_t* next_in = nullptr;
  std::size_t avail_in = 0;
  for (;;) {
    if (avail_in == 0 && consumed < stream.size()) {
      // Feed the stream in fixed slices, as a reader of a file would.
      avail_in = std::min(kChunk, stream.size() - consumed);
      next_in = stream.data() + consumed;
      consumed += avail_in;
    }
    // No output buffer of our own: the decoded bytes are taken from the decoder's window in
    // slices of the same size, saving one copy of every byte.
    std::size_t avail_out = 0;
    const BrotliDecoderResult result = BrotliDecoderDecompressStream(
        decoder.get(), &avail_in, &next_in, &avail_out, nullptr, nullptr);
    while (BrotliDecoderHasMoreOutput(decoder.get())) {
      std::size_t size = kChunk;
      const std::uint8_t* bytes = BrotliDecoderTakeOutput(decoder.get(), &size);
      out.append(reinterpret_cast<const char*>(bytes), size);
    }
    switch (result) {
      case BROTLI_DECODER_RESULT_SUCCESS:
        // Bytes after the end of the stream mean the stored data is not one clean stream.
        if (avail_in != 0 || consumed != stream.size()) return std::nullopt;
        return out;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:
        break;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:
        if (consumed == stream.size()) return std::nullopt;  // truncated
        break;
      case BROTLI_DECODER_RESULT_ERROR:
      default:
        return std::nullopt;
    }
  }
}

}  // namespace qingribu
