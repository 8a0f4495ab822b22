#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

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
