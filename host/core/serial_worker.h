// Runs jobs one at a time, in the order given, on a thread of its own, and hands each job's
// follow-up to `deliver` (in the app: the main loop), so slow file work never holds the window
// while the thread that answers the page only ever sees finished results.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace qingribu {

class SerialWorker {
 public:
  using Task = std::function<void()>;

  // `deliver(task)` must run `task` later on the thread that owns the replies.
  explicit SerialWorker(std::function<void(Task)> deliver);
  // Runs the jobs still queued, then ends the thread.
  ~SerialWorker();
  SerialWorker(const SerialWorker&) = delete;
  SerialWorker& operator=(const SerialWorker&) = delete;

  // `work` runs on the worker's thread; the task it returns goes to `deliver`. A job that
  // throws delivers nothing, so `work` catches what it must answer.
  void post(std::function<Task()> work);

 private:
  void run();

  std::function<void(Task)> deliver_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<Task()>> jobs_;
  bool stopping_ = false;
  std::thread thread_;  // last: started once the rest exists
};

}  // namespace qingribu
