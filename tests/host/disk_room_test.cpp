#include "core/disk_room.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "temp_folder.h"

namespace qingribu {
namespace {

constexpr std::uint64_t kMiB = 1u << 20;

TEST(DiskRoomRuleTest, ShortBelowTheFloorAndBackOnlyPastTheMargin) {
  struct Step {
    std::uint64_t free;
    std::uint64_t writing;
    bool enough;
  };
  // One disk filling up and being cleared again, in order: the rule remembers being short.
  const std::vector<Step> steps = {
      {100 * kMiB, 0, true},
      {DiskRoomRule::kFloor, 0, true},
      {DiskRoomRule::kFloor + kMiB, kMiB, false},  // the write and its journal do not fit
      {DiskRoomRule::kFloor + kMiB, 0, false},     // short now: the floor alone is not enough
      {DiskRoomRule::kFloor + DiskRoomRule::kMargin - 1, 0, false},
      {DiskRoomRule::kFloor + DiskRoomRule::kMargin, 0, true},
      {DiskRoomRule::kFloor - 1, 0, false},
      {0, 0, false},
      {UINT64_MAX - 1, UINT64_MAX / 2 + 1, false},  // twice the write wraps to 0 unsaturated
      {UINT64_MAX, 0, true},
  };
  DiskRoomRule rule;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE(i);
    const DiskRoom room = rule.update(steps[i].free, steps[i].writing);
    EXPECT_EQ(room.enough, steps[i].enough);
    EXPECT_EQ(room.free_bytes, steps[i].free);
  }
}

TEST(DiskRoomRuleTest, FreeSpaceOfAFolderNotYetMadeIsItsDisks) {
  testing_support::TempFolder data;
  const auto here = free_bytes_at(data.path());
  ASSERT_TRUE(here.has_value());
  const auto below = free_bytes_at(data.path() / "com.qingribu.app" / "not" / "made");
  ASSERT_TRUE(below.has_value());
  // The same disk, read a moment apart.
  EXPECT_NEAR(static_cast<double>(*below), static_cast<double>(*here), 64.0 * kMiB);
}

TEST(DiskRoomRuleTest, AChangeIsToldAgainstTheLastAnswerToAnyone) {
  // The page's own question and the host's watch share one watch: what the page was told last
  // decides whether the watch's next look is news for it.
  testing_support::TempFolder data;
  DiskRoomWatch watch{data.path()};
  bool changed = true;
  if (!watch.room(0, &changed).enough) GTEST_SKIP() << "the temporary folder's disk is nearly full";
  EXPECT_FALSE(changed);
  // The page, before a write that cannot fit: told "no room".
  EXPECT_FALSE(watch.room(UINT64_MAX / 4).enough);
  // The watch finds room for no write at all: news, since the page was told otherwise.
  EXPECT_TRUE(watch.room(0, &changed).enough);
  EXPECT_TRUE(changed);
  watch.room(0, &changed);
  EXPECT_FALSE(changed);
}

}  // namespace
}  // namespace qingribu
