/*
 * Measures a folder's free space and turns it into an answer that does not flicker near the limit.
 * Each question reads the file system first, then updates the shared rule under the watch's lock.
 */
#include "core/disk_room.h"

#include <sys/statvfs.h>

#include <limits>
#include <system_error>
#include <utility>

namespace qingribu {

namespace {

// Stops at the maximum, so a huge `writing` cannot wrap round to a small need.
std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  return a > std::numeric_limits<std::uint64_t>::max() - b
             ? std::numeric_limits<std::uint64_t>::max()
             : a + b;
}

}  // namespace

DiskRoom DiskRoomRule::update(std::uint64_t free_bytes, std::uint64_t writing) {
  // A write goes through the database's journal too: twice its size on the way.
  const std::uint64_t needed = saturating_add(kFloor, saturating_add(writing, writing));
  // With nothing to write, 3 MiB free is below the 4 MiB floor and counts as short; 6 MiB is then
  // still short, and 8 MiB ends it.
  const std::uint64_t back_at = saturating_add(needed, short_ ? kMargin : 0);
  short_ = free_bytes < back_at;
  return {!short_, free_bytes};
}

DiskRoomWatch::DiskRoomWatch(std::filesystem::path folder) : folder_(std::move(folder)) {}

DiskRoom DiskRoomWatch::room(std::uint64_t writing, bool* changed) {
  const std::optional<std::uint64_t> free = free_bytes_at(folder_);
  const std::lock_guard lock(mutex_);
  const DiskRoom room = free ? rule_.update(*free, writing) : DiskRoom{!rule_.short_of_room(), 0};
  if (changed) *changed = room.enough != last_enough_;
  last_enough_ = room.enough;
  return room;
}

std::optional<std::uint64_t> free_bytes_at(const std::filesystem::path& folder) {
  std::filesystem::path at = folder;
  std::error_code error;
  while (!at.empty() && !std::filesystem::exists(at, error)) {
    // The root is its own parent, so climbing further would never end.
    if (at == at.parent_path()) break;
    at = at.parent_path();
  }
  struct statvfs info {};
  if (at.empty() || ::statvfs(at.c_str(), &info) != 0) return std::nullopt;
  return static_cast<std::uint64_t>(info.f_bavail) * info.f_frsize;
}

}  // namespace qingribu
