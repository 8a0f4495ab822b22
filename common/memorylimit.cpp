/*
 * Works out how much memory the run may use from the physical pages, the control group files and
 * the process limits, and compares a planned need with it. A limit that cannot be read or is not
 * set counts as UINT64_MAX, so taking the minimum drops it. machineMemory joins the first two
 * sources; memoryLimit adds the process limits, while checkMemoryNeed leaves them out and
 * subtracts the resident set instead.
 */
#include "memorylimit.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/resource.h>
#include <unistd.h>

#include "fatal.h"

// A cgroup v2 memory.max: a number of bytes, or "max".
static uint64_t cgroupMax(const std::string &path) {
  FILE *f = fopen(path.c_str(), "r");
  if (!f) return UINT64_MAX;
  char buf[64] = {};
  bool got = fgets(buf, sizeof buf, f) != nullptr;
  fclose(f);
  if (!got || strncmp(buf, "max", 3) == 0) return UINT64_MAX;
  char *end;
  unsigned long long v = strtoull(buf, &end, 10);
  // Text without a leading number counts as no limit, not as a limit of zero.
  return end == buf ? UINT64_MAX : (uint64_t)v;
}

// The least memory.max on this process's cgroup path ("0::/a/b" in
// /proc/self/cgroup), from its own group up to the root.
static uint64_t cgroupLimit() {
  FILE *f = fopen("/proc/self/cgroup", "r");
  if (!f) return UINT64_MAX;
  char line[4096];
  std::string path;
  while (fgets(line, sizeof line, f))
    if (strncmp(line, "0::", 3) == 0) {
      path = line + 3;
      while (!path.empty() && path.back() == '\n') path.pop_back();
    }
  fclose(f);
  uint64_t least = UINT64_MAX;
  while (!path.empty() && path != "/") {
    least = std::min(least, cgroupMax("/sys/fs/cgroup" + path + "/memory.max"));
    // Cuts to the parent group: "/a/b" becomes "/a", then the empty string, which ends the loop.
    path.resize(path.rfind('/'));
  }
  return least;
}

uint64_t machineMemory() {
  uint64_t least = UINT64_MAX;
  long pages = sysconf(_SC_PHYS_PAGES), page = sysconf(_SC_PAGESIZE);
  if (pages > 0 && page > 0) least = (uint64_t)pages * (uint64_t)page;
  return std::min(least, cgroupLimit());
}

uint64_t residentBytes() {
  FILE *f = fopen("/proc/self/statm", "r");
  if (!f) return 0;
  unsigned long long size = 0, resident = 0;
  int got = fscanf(f, "%llu %llu", &size, &resident);
  fclose(f);
  long page = sysconf(_SC_PAGESIZE);
  return got == 2 && page > 0 ? (uint64_t)resident * (uint64_t)page : 0;
}

void checkMemoryNeed(uint64_t need, const char *what, const char *advice) {
  uint64_t all = machineMemory(), held = residentBytes();
  if (all == UINT64_MAX) return;
  // Both are unsigned, so a resident set larger than the total must give 0 here rather than wrap
  // to a huge remainder.
  uint64_t left = all > held ? all - held : 0;
  if (need > left)
    errorExit("%s need about %s of memory, more than the %s this machine has left for the run (%s in all): %s.",
              what, memoryText(need).c_str(), memoryText(left).c_str(), memoryText(all).c_str(), advice);
}

uint64_t memoryLimit() {
  uint64_t least = machineMemory();
  for (int which : {RLIMIT_AS, RLIMIT_DATA}) {
    struct rlimit r;
    if (getrlimit(which, &r) == 0 && r.rlim_cur != RLIM_INFINITY) least = std::min(least, (uint64_t)r.rlim_cur);
  }
  return least;
}

std::string memoryText(uint64_t bytes) {
  char buf[32];
  // 1536 MiB prints as "1.5 GB", while one byte under 1 GiB still prints as "1024.0 MB".
  if (bytes >= (uint64_t)1 << 30)
    snprintf(buf, sizeof buf, "%.1f GB", (double)bytes / (double)((uint64_t)1 << 30));
  else
    snprintf(buf, sizeof buf, "%.1f MB", (double)bytes / (double)(1 << 20));
  return buf;
}
