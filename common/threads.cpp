#include "threads.h"

#include <atomic>
#include <mutex>
#include <sched.h>
#include <thread>
#include <vector>

#include "progress.h"

int cpuCount() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  int n = CPU_COUNT(&set);
  return n > 0 ? n : 1;
}

void parallelFor(int n, int threads, const std::function<void(int)> &task, Progress *progress) {
  if (threads > n) threads = n;
  if (threads <= 1) {
    for (int i = 0; i < n; i++) {
      task(i);
      if (progress) updateProgress(*progress, (uint64_t)i + 1);
    }
    return;
  }
  // Tasks are handed out one at a time, so uneven tasks still spread evenly.
  std::atomic<int> next{0};
  uint64_t finished = 0;
  std::mutex shown;  // one writer of the progress line at a time
  auto worker = [&]() {
    for (int i; (i = next.fetch_add(1)) < n;) {
      task(i);
      if (progress && progress->on) {
        std::lock_guard<std::mutex> lock(shown);
        updateProgress(*progress, ++finished);
      }
    }
  };
  std::vector<std::thread> pool;
  pool.reserve((size_t)threads - 1);
  for (int t = 1; t < threads; t++) pool.emplace_back(worker);
  worker();
  for (std::thread &t : pool) t.join();
}
