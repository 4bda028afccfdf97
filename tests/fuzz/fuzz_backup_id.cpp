// Backup ids and reasons from the page: any bytes. An id the store accepts has exactly the form
// of the names it gives, so no byte of it can lead outside the backups folder; reading by any
// other id fails before a path is formed; a refused reason writes nothing.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/backup_store.h"
#include "fuzz_check.h"

namespace {

namespace fs = std::filesystem;

const fs::path& scratch_folder() { return qingribu::fuzz::scratch_folder("fuzz-backup-id"); }

bool is_name_byte(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || c == '-' || c == '_' || c == 'Z';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const qingribu::BackupStore store(scratch_folder() / "backups");

  if (qingribu::BackupStore::is_valid_id(input)) {
    for (const char c : input) FUZZ_CHECK(is_name_byte(c));
    const fs::path path = store.folder() / (std::string(input) + ".json");
    FUZZ_CHECK(path.parent_path() == store.folder());
    FUZZ_CHECK(path.filename().string() == std::string(input) + ".json");
  }
  // The folder stays empty, so every read fails: with "no such id" or "no such backup".
  try {
    (void)store.read(input);
    FUZZ_CHECK(false);
  } catch (const qingribu::BackupError&) {
  }

  if (qingribu::BackupStore::is_valid_reason(input)) {
    FUZZ_CHECK(input == "daily" || input.starts_with("before-"));
    for (const char c : input) FUZZ_CHECK((c >= 'a' && c <= 'z') || c == '-');
  } else {
    qingribu::BackupStore writer(scratch_folder() / "backups");
    try {
      writer.write(input, R"({"_type":"qingribu_settings_export"})");
      FUZZ_CHECK(false);
    } catch (const qingribu::BackupError&) {
    }
    FUZZ_CHECK(!fs::exists(scratch_folder() / "backups") ||
               fs::is_empty(scratch_folder() / "backups"));
  }
  return 0;
}
