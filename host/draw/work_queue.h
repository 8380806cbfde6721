// A few worker threads and a bounded queue of jobs: `submit` waits while the queue is full, so
// the jobs waiting never hold more than `capacity` jobs' worth of memory. Jobs are started in
// the order submitted; each is told which worker runs it (0 to threads - 1), so that it can
// use what that worker keeps.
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
  using Job = std::function<void(int worker)>;

  WorkQueue(int threads, int capacity);
  ~WorkQueue();  // finishes the jobs queued; an error not yet collected is dropped
  WorkQueue(const WorkQueue&) = delete;
  WorkQueue& operator=(const WorkQueue&) = delete;

  // Rethrows the first error of a job, once the running jobs are done, and runs no more.
  void submit(Job job);
  // Waits for every job; rethrows the first error of any.
  void finish();

  int threads() const { return static_cast<int>(threads_.size()); }

  // Threads worth starting on this machine for `jobs` jobs, at most `limit`.
  static int threads_for(long jobs, int limit);

 private:
  void work(int worker);
  void drain(std::unique_lock<std::mutex>& lock);

  std::size_t capacity_;
  std::mutex mutex_;
  std::condition_variable wake_, room_;
  std::deque<Job> jobs_;
  int running_ = 0;
  bool stopping_ = false;
  std::exception_ptr error_;
  std::vector<std::thread> threads_;
};

// Calls each(0) to each(count - 1) on up to `limit` threads and returns once all are done: for
// calls that mostly wait on the system (a disc that frees the blocks of each file removed, one
// file after another). `each` reports its own faults.
void for_each_at_once(std::size_t count, int limit, const std::function<void(std::size_t)>& each);

}  // namespace panelsim
