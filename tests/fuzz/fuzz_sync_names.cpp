// Names of the sync space's files, space ids and the base64 content, from the page: any bytes.
// A name the folder accepts has exactly the space's form, so no byte of it leads outside the
// folder; any other name is refused before a path is formed and writes nothing; an accepted
// name round trips its content; base64 has one spelling per content.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/base64.h"
#include "core/sync_folder.h"
#include "fuzz_check.h"

namespace {

namespace fs = std::filesystem;

const fs::path& space_folder() {
  static const fs::path folder = [] {
    const fs::path made = qingribu::fuzz::scratch_folder("fuzz-sync-names") / "space";
    fs::create_directories(made);
    return made;
  }();
  return folder;
}

bool is_lower_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

qingribu::SyncErrorCode code_of(const auto& call) {
  try {
    call();
  } catch (const qingribu::SyncError& error) {
    return error.code();
  }
  FUZZ_CHECK(false);
  return qingribu::SyncErrorCode::io;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const qingribu::SyncFolder folder(space_folder());

  if (qingribu::SyncFolder::is_space_id(input)) {
    FUZZ_CHECK(input.size() == 32);
    for (const char c : input) FUZZ_CHECK(is_lower_hex(c));
  }

  if (qingribu::SyncFolder::is_space_file_name(input)) {
    FUZZ_CHECK(input == "qingribu-space.json" ||
               (input.starts_with("device-") && input.ends_with(".qsync") && input.size() == 45 &&
                qingribu::SyncFolder::is_space_id(input.substr(7, 32))));
    const fs::path path = space_folder() / std::string(input);
    FUZZ_CHECK(path.parent_path() == space_folder());
    FUZZ_CHECK(folder.write(input, input) == input.size());
    FUZZ_CHECK(folder.read(input) == input);
    fs::remove(path);
  } else {
    using qingribu::SyncErrorCode;
    FUZZ_CHECK(code_of([&] { (void)folder.read(input); }) == SyncErrorCode::bad_name);
    FUZZ_CHECK(code_of([&] { (void)folder.write(input, "x"); }) == SyncErrorCode::bad_name);
  }
  FUZZ_CHECK(fs::is_empty(space_folder()));

  // base64: whatever decodes is the one spelling of what it decodes to.
  if (const auto bytes = qingribu::base64_decode(input)) {
    FUZZ_CHECK(qingribu::base64_encode(*bytes) == input);
  }
  const std::string text = qingribu::base64_encode(input);
  FUZZ_CHECK(qingribu::base64_decode(text) == std::string(input));
  return 0;
}
