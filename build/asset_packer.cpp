// asset-packer: compresses the page's served files into the host's compiled-in asset table.
//
//   asset-packer <dist-dir> <keywords.gperf> <asset_data.cpp>
//
// Writes a gperf keyword file (path → entry index; gperf turns it into the perfect-hash lookup)
// and a C++ source with one Brotli stream per distinct file content and the table of entries.
// Files with identical contents share one stream.
#include <brotli/encode.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Entry {
  std::string key;     // "/assets/x.js"
  std::size_t stream;  // index into the distinct streams
  std::size_t size;    // bytes after decompression
};

struct Table {
  std::vector<Entry> entries;
  std::vector<std::vector<std::uint8_t>> streams;
  std::size_t served_bytes = 0;
};

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_file(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  if (!out.flush()) throw std::runtime_error("cannot write " + path.string());
}

// The smallest window that holds the whole file: the decoder sizes its ring buffer from the
// window, and every request decodes anew, so a window larger than the file only costs memory.
int window_bits_for(std::size_t size) {
  int bits = BROTLI_MIN_WINDOW_BITS;
  while (bits < BROTLI_MAX_WINDOW_BITS && (std::size_t{1} << bits) - 16 < size) ++bits;
  return bits;
}

std::vector<std::uint8_t> compress(const std::string& content) {
  // Best compression (build time is cheap) and a standard window: plain RFC 7932 streams.
  std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(content.size()) + 16);
  std::size_t size = out.size();
  if (!BrotliEncoderCompress(
          BROTLI_MAX_QUALITY, window_bits_for(content.size()), BROTLI_MODE_GENERIC, content.size(),
          reinterpret_cast<const std::uint8_t*>(content.data()), &size, out.data())) {
    throw std::runtime_error("Brotli compression failed");
  }
  out.resize(size);
  return out;
}

Table pack(const fs::path& dist) {
  if (!fs::is_directory(dist)) {
    throw std::runtime_error(dist.string() +
                             " is not a folder; build the page first (npm run build:page)");
  }
  std::vector<fs::path> files;
  for (const auto& item : fs::recursive_directory_iterator(dist)) {
    if (item.is_regular_file()) files.push_back(item.path());
  }
  std::sort(files.begin(), files.end());  // stable output for unchanged input

  Table table;
  std::map<std::string, std::size_t> stream_of_content;
  for (const fs::path& file : files) {
    const std::string key = std::string("/").append(fs::relative(file, dist).generic_string());
    std::string content = read_file(file);
    const std::size_t size = content.size();
    table.served_bytes += size;
    auto [it, fresh] = stream_of_content.try_emplace(std::move(content), table.streams.size());
    if (fresh) table.streams.push_back(compress(it->first));
    table.entries.push_back({key, it->second, size});
  }
  const bool has_document = std::any_of(table.entries.begin(), table.entries.end(),
                                        [](const Entry& e) { return e.key == "/index.html"; });
  if (!has_document) {
    throw std::runtime_error(dist.string() +
                             " has no index.html; build the page first (npm run build:page)");
  }
  return table;
}

// A C string literal for gperf and C++ alike: printable ASCII as is, everything else octal.
std::string quoted(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      char escape[5];
      std::snprintf(escape, sizeof escape, "\\%03o", c);
      out += escape;
    }
  }
  return out + "\"";
}

std::string gperf_keywords(const Table& table) {
  std::ostringstream out;
  out << "%language=C++\n"
         "%struct-type\n"
         "%readonly-tables\n"
         "%global-table\n"
         "%compare-lengths\n"
         "%enum\n"
         "%define class-name EmbeddedAssetHash\n"
         "%define lookup-function-name find\n"
         "%define word-array-name kAssetKeys\n"
         "%define length-table-name kAssetKeyLengths\n"
         "%define initializer-suffix ,-1\n"
         "struct AssetKey { const char *name; int index; };\n"
         "%%\n";
  for (std::size_t i = 0; i < table.entries.size(); ++i) {
    out << quoted(table.entries[i].key) << ", " << i << "\n";
  }
  out << "%%\n";
  return out.str();
}

std::string asset_data_source(const Table& table) {
  std::ostringstream out;
  out << "// Generated by asset-packer from the page's served files. Do not edit.\n"
         "#include <cstdint>\n"
         "#include <span>\n\n"
         "#include \"core/asset_table.h\"\n\n"
         "namespace qingribu {\n\n"
         "namespace {\n\n";
  char byte[8];
  for (std::size_t s = 0; s < table.streams.size(); ++s) {
    out << "const std::uint8_t kStream" << s << "[] = {";
    const auto& stream = table.streams[s];
    for (std::size_t i = 0; i < stream.size(); ++i) {
      std::snprintf(byte, sizeof byte, "0x%02x,", stream[i]);
      out << (i % 16 == 0 ? "\n    " : "") << byte;
    }
    out << "\n};\n\n";
  }
  out << "}  // namespace\n\n"
         "// Indexed by the perfect hash's entry numbers.\n"
         "extern const StoredAsset kEmbeddedAssets[];\n"
         "extern const std::size_t kEmbeddedAssetCount;\n\n"
         "const StoredAsset kEmbeddedAssets[] = {\n";
  for (const Entry& entry : table.entries) {
    out << "    {" << quoted(entry.key) << ", std::span<const std::uint8_t>(kStream" << entry.stream
        << "), " << entry.size << "},\n";
  }
  out << "};\n"
         "const std::size_t kEmbeddedAssetCount = "
      << table.entries.size()
      << ";\n\n"
         "}  // namespace qingribu\n";
  return out.str();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: asset-packer <dist-dir> <keywords.gperf> <asset_data.cpp>\n";
    return 2;
  }
  try {
    const Table table = pack(argv[1]);
    write_file(argv[2], gperf_keywords(table));
    write_file(argv[3], asset_data_source(table));
    std::size_t stored = 0;
    for (const auto& stream : table.streams) stored += stream.size();
    std::cout << "asset-packer: " << table.entries.size() << " files, " << table.streams.size()
              << " streams, " << table.served_bytes << " bytes served, " << stored
              << " bytes stored\n";
  } catch (const std::exception& error) {
    std::cerr << "asset-packer: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
