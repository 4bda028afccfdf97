/*
 * Queues twenty pieces of work, each with a follow-up, and checks that the work runs in order off
 * the calling thread and the follow-ups in order on it. The first piece spins until released,
 * which shows that queueing returned without waiting. Follow-ups arrive through the default main
 * context, so the test has to iterate that itself.
 */
#include "core/serial_worker.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace qingribu {
namespace {

TEST(SerialWorker, RunsWorkAwayFromTheMainLoopInOrderAndFollowsUpOnIt) {
  const std::thread::id main = std::this_thread::get_id();
  SerialWorker worker;
  std::mutex lock;
  std::vector<int> worked;
  std::vector<int> followed;
  std::atomic<bool> release{false};
  for (int i = 0; i < 20; ++i) {
    worker.run(
        [&, i] {
          EXPECT_NE(std::this_thread::get_id(), main);
          // The first piece is slow: none of the later ones may overtake it.
          while (i == 0 && !release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
          std::lock_guard<std::mutex> held(lock);
          worked.push_back(i);
        },
        [&, i] {
          EXPECT_EQ(std::this_thread::get_id(), main);
          followed.push_back(i);
        });
  }
  // Handing work over never waits for it.
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
  EXPECT_TRUE(followed.empty());
  release = true;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // Ten seconds bound the wait, so a lost follow-up fails the comparisons below instead of
  // hanging.
  while (followed.size() < 20 && std::chrono::steady_clock::now() < end) {
    g_main_context_iteration(nullptr, FALSE);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  std::vector<int> in_order;
  for (int i = 0; i < 20; ++i) in_order.push_back(i);
  EXPECT_EQ(worked, in_order);
  EXPECT_EQ(followed, in_order);
}

}  // namespace
}  // namespace qingribu
