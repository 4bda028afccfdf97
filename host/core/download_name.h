// Where a download is saved: a plain file name in the download folder that never replaces a file
// and that the file system can hold.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace qingribu {

// The longest file name, in bytes, that Linux file systems hold.
inline constexpr std::size_t kFileNameMaxBytes = 255;

// The suggested name reduced to a plain file name: valid UTF-8, no folder parts (either slash),
// no leading dots or spaces, no control characters (line feeds, C1 controls, line and paragraph
// separators); "download" when nothing is left. Not yet shortened.
std::string plain_file_name(std::string_view suggested);

// The n-th name to try for a plain `name`: n = 0 the name itself, else "stem (n).ext". Either is
// cut to at most `max_bytes` bytes (at least 16) on a character boundary, keeping the extension
// and the number; a name whose extension leaves no room for its stem is cut as a whole.
std::string numbered_name(std::string_view name, unsigned n,
                          std::size_t max_bytes = kFileNameMaxBytes);

// What became of an attempt to claim a name (to create the file exclusively).
enum class Claim {
  kReserved,  // the file was created: the name is ours
  kTaken,     // a file of that name exists: try the next
  kFailed,    // any other failure: no name will do
};

// Tries numbered_name(name, 0), (1), (2) … in turn with `claim`, which must create the file only
// when it does not exist, so two downloads at the same moment never end with the same name.
// The name reserved, or nullopt when a claim failed or no name was free after many tries.
std::optional<std::string> claim_free_name(
    std::string_view name, const std::function<Claim(const std::string& name)>& claim,
    std::size_t max_bytes = kFileNameMaxBytes);

}  // namespace qingribu
