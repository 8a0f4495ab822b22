// Worker threads for the search stages whose pieces are independent: each
// piece writes only its own results, and the caller merges them in a fixed
// order, so the output never depends on the number of threads.
#pragma once
#include <functional>

struct Progress;

// Number of CPUs this process may run on (its affinity mask); at least 1.
int cpuCount();

// Runs task(0) .. task(n - 1) on up to `threads` threads (the calling thread
// among them), each task exactly once, in no particular order. Returns when
// all are done. With a progress indicator, it counts the tasks finished.
void parallelFor(int n, int threads, const std::function<void(int)> &task,
                 Progress *progress = nullptr);
