#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <new>
#include <pthread.h>
#include <set>
#include <system_error>
#include <thread>
#include <vector>

#include "fatal.h"
#include "fatal_throw.h"
#include "threads.h"

TEST(Threads, EveryTaskRunsOnce) {
  for (int threads : {1, 3, 8}) {
    std::vector<int> hits(100);
    parallelFor(100, threads, [&](int i) { hits[i]++; });
    EXPECT_EQ(hits, std::vector<int>(100, 1)) << threads;
  }
  EXPECT_GE(cpuCount(), 1);
}

// A fatal error on a worker ends the run once, on the thread that started
// the work, after every worker has stopped; no task starts after it.
TEST(Threads, FatalErrorOfAWorkerEndsTheRunOnTheCaller) {
  for (int threads : {2, 8}) {
    std::atomic<int> started{0}, running{0};
    std::thread::id caller = std::this_thread::get_id();
    std::string message;
    try {
      parallelFor(1000, threads, [&](int i) {
        started++;
        running++;
        EXPECT_TRUE(inParallelTask());
        if (i == 10) {
          running--;
          throw WorkerFatal{"Out of memory."};
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        running--;
      });
    } catch (const FatalError &e) {
      // The test build's errorExit throws: it was called here, on the caller.
      EXPECT_EQ(std::this_thread::get_id(), caller);
      EXPECT_EQ(running.load(), 0);  // every worker had stopped
      message = e.what();
    }
    EXPECT_EQ(message, "Out of memory.") << threads;
    EXPECT_FALSE(inParallelTask());
    // Tasks already handed out may finish, but the rest never start.
    EXPECT_LT(started.load(), 1000);
  }
}

// Any other exception reaches the caller as it was thrown.
TEST(Threads, OtherExceptionsReachTheCaller) {
  EXPECT_THROW(parallelFor(50, 4, [](int i) {
                 if (i == 49) throw FatalError("from a task");
               }),
               FatalError);
}

// A thread that cannot be started (here: the default stack is made too large
// to map, as a memory cap makes it) is done without: every task still runs
// once, all of them on the calling thread when no thread starts at all.
TEST(Threads, ThreadsThatCannotStartAreDoneWithout) {
  pthread_attr_t saved;
  ASSERT_EQ(pthread_getattr_default_np(&saved), 0);
  size_t savedSize = 0;
  ASSERT_EQ(pthread_attr_getstacksize(&saved, &savedSize), 0);
  pthread_attr_t huge;
  ASSERT_EQ(pthread_attr_init(&huge), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&huge, (size_t)1 << 46), 0);  // 64 TiB a thread
  ASSERT_EQ(pthread_setattr_default_np(&huge), 0);
  bool cannotStart = false;
  try {
    std::thread t([] {});
    t.join();
  } catch (const std::system_error &) {
    cannotStart = true;
  }
  std::vector<int> hits(200);
  std::set<std::thread::id> ran;
  std::mutex ranLock;
  parallelFor(200, 16, [&](int i) {
    hits[i]++;
    std::lock_guard<std::mutex> lock(ranLock);
    ran.insert(std::this_thread::get_id());
  });
  ASSERT_EQ(pthread_setattr_default_np(&saved), 0);
  pthread_attr_destroy(&huge);
  pthread_attr_destroy(&saved);
  EXPECT_TRUE(cannotStart);  // the sanitizers' builds too
  EXPECT_EQ(hits, std::vector<int>(200, 1));
  ASSERT_EQ(ran.size(), 1u);
  EXPECT_EQ(*ran.begin(), std::this_thread::get_id());
  EXPECT_FALSE(inParallelTask());
  // Threads start again once they can.
  std::vector<int> again(100);
  parallelFor(100, 4, [&](int i) { again[i]++; });
  EXPECT_EQ(again, std::vector<int>(100, 1));
}

// A failed allocation outside operator new goes where operator new's goes:
// the new handler, else std::bad_alloc.
TEST(Threads, OutOfMemoryTakesTheNewHandlersWay) {
  ASSERT_EQ(std::get_new_handler(), nullptr);
  EXPECT_THROW(outOfMemory(), std::bad_alloc);
  std::set_new_handler([] { throw FatalError("Out of memory."); });
  EXPECT_THROW(outOfMemory(), FatalError);
  std::set_new_handler(nullptr);
}
