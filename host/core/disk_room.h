// Whether the disk holding the records can take them. The web view keeps the page's local storage
// in memory and writes it to disk later, so a write the page made never fails where the page
// could see it; the host watches the free space of that disk instead and says when it runs out.
#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>

namespace qingribu {

// What the records' disk can take, as the page is told it.
struct DiskRoom {
  bool enough = true;
  std::uint64_t free_bytes = 0;
};

// Free space and the floor below which the records count as not taken: the web view's database
// needs room for its journal beside what it writes. Once short, room counts as back only past a
// margin above the floor, so a disk near the edge does not flip with every write.
class DiskRoomRule {
 public:
  static constexpr std::uint64_t kFloor = 4u << 20;
  static constexpr std::uint64_t kMargin = 4u << 20;

  // The room with `free_bytes` free, before a write of `writing` bytes; remembers whether the
  // disk was short.
  DiskRoom update(std::uint64_t free_bytes, std::uint64_t writing = 0);
  bool short_of_room() const { return short_; }

 private:
  bool short_ = false;
};

// The room of one folder's disk, asked from any thread: the page's questions and the host's own
// watch share one rule, so both say the same. Free space that cannot be told counts as enough:
// nothing known, nothing refused.
class DiskRoomWatch {
 public:
  explicit DiskRoomWatch(std::filesystem::path folder);
  // With `changed`: whether `enough` differs from the answer given before (to any caller; the
  // first is compared with enough room).
  DiskRoom room(std::uint64_t writing = 0, bool* changed = nullptr);
  const std::filesystem::path& folder() const { return folder_; }

 private:
  std::filesystem::path folder_;
  std::mutex mutex_;
  DiskRoomRule rule_;
  bool last_enough_ = true;
};

// Bytes an unprivileged writer may still put on the file system holding `folder` (the nearest
// existing folder above it when it does not exist yet); nullopt when that cannot be told.
std::optional<std::uint64_t> free_bytes_at(const std::filesystem::path& folder);

}  // namespace qingribu
