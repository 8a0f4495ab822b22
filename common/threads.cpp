#include "threads.h"

#include <atomic>
#include <exception>
#include <mutex>
#include <new>
#include <sched.h>
#include <system_error>
#include <thread>
#include <vector>

#include "fatal.h"
#include "progress.h"

int threadCount(int asked) { return asked > 0 ? asked : cpuCount(); }

int cpuCount() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  int n = CPU_COUNT(&set);
  return n > 0 ? n : 1;
}

static thread_local bool inTask = false;

bool inParallelTask() { return inTask; }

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
  std::exception_ptr failure;
  std::mutex failing;
  auto worker = [&]() {
    inTask = true;
    for (int i; (i = next.fetch_add(1)) < n;) {
      try {
        task(i);
      } catch (...) {
        std::lock_guard<std::mutex> lock(failing);
        if (!failure) failure = std::current_exception();
        next.store(n);  // no more tasks for anyone
        break;
      }
      if (progress && progress->on) {
        std::lock_guard<std::mutex> lock(shown);
        updateProgress(*progress, ++finished);
      }
    }
  };
  // A thread that cannot be started (its stack cannot be mapped under a
  // memory cap, a limit on processes) is not an error: the work runs on the
  // threads that did start, the calling thread alone at worst, and its result
  // is the same. The calling thread counts as in a task from the first start
  // on, while the others may be running: an allocation that fails here
  // throws (see outOfMemory) instead of ending the process under their feet.
  inTask = true;
  std::vector<std::thread> pool;
  try {
    pool.reserve((size_t)threads - 1);
    for (int t = 1; t < threads; t++) pool.emplace_back(worker);
  } catch (const std::system_error &) {
  } catch (const std::bad_alloc &) {
  }
  worker();
  for (std::thread &t : pool) t.join();
  inTask = false;
  if (!failure) return;
  try {
    std::rethrow_exception(failure);
  } catch (const WorkerFatal &f) {
    errorExit("%s", f.message.c_str());
  }
}
