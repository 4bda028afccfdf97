// Work taken off the main loop: one thread runs each piece in the order it was handed over, then
// its follow-up runs on the main loop that created the worker. One thread, so that two writes of
// the same file land in the order the page asked for them.
#pragma once

#include <glib.h>

#include <functional>

namespace qingribu {

class SerialWorker {
 public:
  SerialWorker();
  // Waits for the work already handed over; its follow-ups run if the main loop runs again.
  ~SerialWorker();
  SerialWorker(const SerialWorker&) = delete;
  SerialWorker& operator=(const SerialWorker&) = delete;

  void run(std::function<void()> work, std::function<void()> then);

 private:
  GThreadPool* pool_;
  GMainContext* context_;
};

}  // namespace qingribu
