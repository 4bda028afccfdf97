#include "core/serial_worker.h"

#include <utility>

namespace qingribu {
namespace {

struct Job {
  std::function<void()> work;
  std::function<void()> then;
  GMainContext* context;
};

gboolean follow_up(gpointer data) {
  static_cast<Job*>(data)->then();
  return G_SOURCE_REMOVE;
}

void run_job(gpointer data, gpointer) {
  auto* job = static_cast<Job*>(data);
  job->work();
  // A source of its own, never g_main_context_invoke: that would run the follow-up right here
  // whenever no thread holds the context at that moment.
  GSource* source = g_idle_source_new();
  g_source_set_priority(source, G_PRIORITY_DEFAULT);
  g_source_set_callback(source, follow_up, job,
                        [](gpointer done) { delete static_cast<Job*>(done); });
  g_source_attach(source, job->context);
  g_source_unref(source);
}

}  // namespace

SerialWorker::SerialWorker()
    : pool_(g_thread_pool_new(run_job, nullptr, 1, FALSE, nullptr)),
      context_(g_main_context_ref_thread_default()) {}

SerialWorker::~SerialWorker() {
  g_thread_pool_free(pool_, FALSE, TRUE);
  g_main_context_unref(context_);
}

void SerialWorker::run(std::function<void()> work, std::function<void()> then) {
  g_thread_pool_push(pool_, new Job{std::move(work), std::move(then), context_}, nullptr);
}

}  // namespace qingribu
