#include "core/serial_worker.h"

#include <utility>

namespace qingribu {

SerialWorker::SerialWorker(std::function<void(Task)> deliver)
    : deliver_(std::move(deliver)), thread_([this] { run(); }) {}

SerialWorker::~SerialWorker() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

void SerialWorker::post(std::function<Task()> work) {
  {
    const std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(work));
  }
  wake_.notify_one();
}

void SerialWorker::run() {
  for (;;) {
    std::function<Task()> job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      if (jobs_.empty()) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    Task follow_up;
    try {
      follow_up = job();
    } catch (...) {
      continue;  // the job's own answer is its business; the thread goes on
    }
    if (follow_up) deliver_(std::move(follow_up));
  }
}

}  // namespace qingribu
