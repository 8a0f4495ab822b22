// Worker threads for the search stages whose pieces are independent: each
// piece writes only its own results, and the caller merges them in a fixed
// order, so the output never depends on the number of threads.
#pragma once
#include <functional>
#include <string>

struct Progress;

// Number of CPUs this process may run on (its affinity mask); at least 1.
int cpuCount();

// --threads of both programs: 1 to kMaxThreads, or 0 when not given, which
// is one thread per CPU this process may use (cpuCount).
constexpr int kMaxThreads = 1024;
int threadCount(int asked);

// Runs task(0) .. task(n - 1) on up to `threads` threads (the calling thread
// among them), each task exactly once, in no particular order. Returns when
// all are done. With a progress indicator, it counts the tasks finished.
// Threads that cannot be started are done without: the tasks then run on the
// threads that did start (at worst the calling thread alone).
//
// A task that throws stops the handing out of tasks; once every thread has
// finished the task it was on, the first exception thrown is thrown again on
// the calling thread, and a WorkerFatal becomes errorExit there. So a fatal
// error met on any thread ends the run once, from the thread that started it.
void parallelFor(int n, int threads, const std::function<void(int)> &task,
                 Progress *progress = nullptr);

// A fatal error met inside a task of parallelFor: the program's errorExit
// throws it there (see inParallelTask) instead of ending the process under
// the other threads' feet.
struct WorkerFatal {
  std::string message;
};

// Whether this thread is running a task of a parallelFor of several threads.
bool inParallelTask();
