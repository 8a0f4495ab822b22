// The comparison of candidate motifs with a motif database (--known) alone:
// QUERIES query motifs of WIDTH columns, half of them windows of database
// motifs mixed with noise (queries that match), half random columns, all
// compared on THREADS threads. Prints the wall seconds of the comparison.
//   known_speed DB QUERIES WIDTH SEED THREADS
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "fatal.h"
#include "motifcompare.h"
#include "motiffile.h"

// The library's fatal path: the message on standard error, exit 1.
void errorExit(const char *fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  vfprintf(stderr, fmt, ap);
  va_end(ap);
  fputc('\n', stderr);
  exit(1);
}
void outOfMemory() { errorExit("Out of memory."); }

static double unit(std::mt19937_64 &g) { return (double)(g() >> 11) * 0x1p-53; }

static ProbColumn randomColumn(std::mt19937_64 &g) {
  ProbColumn c;
  double sum = 0;
  for (double &x : c) sum += x = unit(g) * unit(g) + 0.02;
  for (double &x : c) x /= sum;
  return c;
}

int main(int argc, char **argv) {
  if (argc != 6) {
    fprintf(stderr, "usage: known_speed DB QUERIES WIDTH SEED THREADS\n");
    return 1;
  }
  std::vector<MotifMatrix> db;
  std::string error;
  if (!readMotifFile(argv[1], &db, &error)) {
    fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  int n = atoi(argv[2]), w = atoi(argv[3]), threads = atoi(argv[5]);
  std::mt19937_64 g(strtoull(argv[4], nullptr, 10));
  std::vector<std::vector<ProbColumn>> queries;
  for (int k = 0; k < n; k++) {
    std::vector<ProbColumn> q;
    const MotifMatrix &m = db[g() % db.size()];
    int at = (int)(g() % m.cols.size());
    for (int i = 0; i < w; i++) {
      ProbColumn c = randomColumn(g);
      if (k % 2 == 0 && at + i < (int)m.cols.size())
        for (size_t b = 0; b < 4; b++) c[b] = 0.8 * m.cols[(size_t)(at + i)][b] + 0.2 * c[b];
      q.push_back(c);
    }
    queries.push_back(q);
  }
  auto t0 = std::chrono::steady_clock::now();
  std::vector<std::vector<MotifMatch>> got = matchMotifs(queries, db, kMostMatches, threads);
  auto t1 = std::chrono::steady_clock::now();
  int named = 0;
  for (const std::vector<MotifMatch> &m : got) named += !m.empty() && m[0].evalue < 0.05;
  printf("%.4f %d\n", std::chrono::duration<double>(t1 - t0).count(), named);
  return 0;
}
