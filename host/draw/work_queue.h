// A few worker threads and a bounded queue of jobs: `submit` waits while the queue is full, so
// the jobs waiting never hold more than `capacity` jobs' worth of memory.
#pragma once

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace panelsim {

class WorkQueue {
 public:
  WorkQueue(int threads, int capacity);
  ~WorkQueue();  // finishes the jobs queued; an error not yet collected is dropped
  WorkQueue(const WorkQueue&) = delete;
  WorkQueue& operator=(const WorkQueue&) = delete;

  // Rethrows the first error of a job, once the running jobs are done, and runs no more.
  void submit(std::function<void()> job);
  // Waits for every job; rethrows the first error of any.
  void finish();

  // Threads worth starting on this machine for `jobs` jobs, at most `limit`.
  static int threads_for(long jobs, int limit);

 private:
  void work();
  void drain(std::unique_lock<std::mutex>& lock);

  std::size_t capacity_;
  std::mutex mutex_;
  std::condition_variable wake_, room_;
  std::deque<std::function<void()>> jobs_;
  int running_ = 0;
  bool stopping_ = false;
  std::exception_ptr error_;
  std::vector<std::thread> threads_;
};

}  // namespace panelsim
