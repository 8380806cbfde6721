/*
 * Runs jobs on worker threads that share one queue, one running count and one error slot, all
 * under a single mutex. submit and finish wait on room_, workers wait on wake_. A job's exception
 * is kept by its worker and rethrown to whoever next calls submit or finish.
 */
#include "draw/work_queue.h"

#include <algorithm>

namespace panelsim {

WorkQueue::WorkQueue(int threads, int capacity) : capacity_(static_cast<std::size_t>(std::max(1, capacity))) {
  for (int i = 0; i < std::max(1, threads); ++i) threads_.emplace_back([this, i] { work(i); });
}

WorkQueue::~WorkQueue() {
  {
    std::unique_lock lock(mutex_);
    // Draining comes before stopping_ is set, so the workers are idle when told to leave and the
    // joins cannot wait on a job.
    drain(lock);
    stopping_ = true;
  }
  wake_.notify_all();
  for (std::thread& t : threads_) t.join();
}

int WorkQueue::threads_for(long jobs, int limit) {
  const long cores = std::max(1u, std::thread::hardware_concurrency());
  return static_cast<int>(std::clamp(std::min(jobs, cores), 1L, static_cast<long>(std::max(1, limit))));
}

void WorkQueue::submit(Job job) {
  std::unique_lock lock(mutex_);
  // An error also ends the wait, so a full queue cannot hold back its report.
  room_.wait(lock, [&] { return jobs_.size() < capacity_ || error_; });
  if (error_) {
    drain(lock);
    // The exchange empties the slot, so the queue can be used again; the job passed in is not
    // queued.
    std::rethrow_exception(std::exchange(error_, nullptr));
  }
  jobs_.push_back(std::move(job));
  lock.unlock();
  wake_.notify_one();
}

void WorkQueue::finish() {
  std::unique_lock lock(mutex_);
  drain(lock);
  if (error_) std::rethrow_exception(std::exchange(error_, nullptr));
}

// Waits until no job is queued or running (queued jobs are dropped after an error).
void WorkQueue::drain(std::unique_lock<std::mutex>& lock) {
  room_.wait(lock, [&] {
    if (error_) jobs_.clear();
    return jobs_.empty() && running_ == 0;
  });
}

void WorkQueue::work(int worker) {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
    if (jobs_.empty()) return;  // stopping, nothing left
    Job job = std::move(jobs_.front());
    jobs_.pop_front();
    ++running_;
    lock.unlock();
    std::exception_ptr failed;
    try {
      job(worker);
    } catch (...) {
      failed = std::current_exception();
    }
    // Done while unlocked, so destructors of captured objects do not run under the mutex.
    job = nullptr;  // free what the job held before taking the next
    lock.lock();
    --running_;
    if (failed && !error_) error_ = failed;
    // Wakes all, since submitters and drainers wait here on different conditions.
    room_.notify_all();
  }
}

void for_each_at_once(std::size_t count, int limit, const std::function<void(std::size_t)>& each) {
  if (count == 0) return;
  const int threads = WorkQueue::threads_for(static_cast<long>(count), limit);
  WorkQueue queue(threads, static_cast<int>(std::min<std::size_t>(count, 1024)));
  for (std::size_t i = 0; i < count; ++i) queue.submit([&each, i](int) { each(i); });
  queue.finish();
}

}  // namespace panelsim
