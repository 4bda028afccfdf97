// Download names suggested by the page: the name saved is a plain, valid UTF-8 file name that
// the file system can hold, keeps a short extension, and is never one already taken.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

#include "core/download_name.h"
#include "fuzz_check.h"

// Input: a byte giving how many numbered names are taken already (0–12), then the suggested name.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const unsigned taken = data[0] % 13;
  const std::string suggested(reinterpret_cast<const char*>(data + 1), size - 1);

  const std::string plain = qingribu::plain_file_name(suggested);
  FUZZ_CHECK(!plain.empty());
  FUZZ_CHECK(qingribu::fuzz::is_valid_utf8(plain));
  FUZZ_CHECK(plain.find_first_of("/\\") == std::string::npos);
  FUZZ_CHECK(plain.front() != '.' && plain.front() != ' ');
  for (const char c : plain) {
    const auto byte = static_cast<unsigned char>(c);
    FUZZ_CHECK(byte >= 0x20 && byte != 0x7f);
  }

  // The first `taken` names are held by other files; the claim must find one that is not.
  std::set<std::string> files;
  for (unsigned n = 0; n < taken; ++n) {
    const std::string name = qingribu::numbered_name(plain, n);
    FUZZ_CHECK(!name.empty() && name.size() <= qingribu::kFileNameMaxBytes);
    FUZZ_CHECK(qingribu::fuzz::is_valid_utf8(name));
    FUZZ_CHECK(name.front() != '.');
    files.insert(name);
  }
  const std::set<std::string> before = files;
  const auto claimed = qingribu::claim_free_name(plain, [&files](const std::string& name) {
    return files.insert(name).second ? qingribu::Claim::kReserved : qingribu::Claim::kTaken;
  });
  FUZZ_CHECK(claimed.has_value() && !before.contains(*claimed));
  FUZZ_CHECK(claimed->size() <= qingribu::kFileNameMaxBytes);

  // A short extension survives shortening.
  const auto dot = plain.find_last_of('.');
  if (dot != std::string::npos && dot > 0 && plain.size() - dot <= 16) {
    FUZZ_CHECK(claimed->ends_with(plain.substr(dot)));
  }
  return 0;
}
