#include "shuffle.h"

#include <cstddef>
#include <vector>

static uint64_t splitmix(uint64_t *s) {
  uint64_t z = (*s += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

RandomStream controlStream(uint64_t seed, uint64_t index, uint64_t copy) {
  // Each part passes through the mixer before the next is added, so that
  // nearby seeds, indices and copies give unrelated streams.
  uint64_t s = seed;
  uint64_t h = splitmix(&s);
  s = h ^ index;
  h = splitmix(&s);
  s = h ^ copy;
  return RandomStream{splitmix(&s)};
}

uint64_t uniformBelow(RandomStream *r, uint64_t n) {
  // Multiply-shift with rejection of the few values that would favour the
  // low results.
  unsigned __int128 m = (unsigned __int128)nextBits(r) * n;
  uint64_t low = (uint64_t)m;
  if (low < n) {
    uint64_t floor = (0 - n) % n;
    while (low < floor) {
      m = (unsigned __int128)nextBits(r) * n;
      low = (uint64_t)m;
    }
  }
  return (uint64_t)(m >> 64);
}

void kletShuffle(const uint8_t *in, int64_t n, int k, RandomStream *r, uint8_t *out) {
  for (int64_t i = 0; i < n; i++) out[i] = in[i];
  if (n < k + 1) return;
  if (k == 1) {  // no vertices to keep: an ordinary permutation
    for (int64_t i = n - 1; i > 0; i--) {
      int64_t j = (int64_t)uniformBelow(r, (uint64_t)i + 1);
      uint8_t t = out[i];
      out[i] = out[j];
      out[j] = t;
    }
    return;
  }
  // Vertices are the words of k - 1 letters; the edge leaving position i
  // (0 <= i < n - k + 1) goes from the word at i to the word at i + 1 and
  // carries the letter in[i + k - 1].
  int vertices = 1;
  for (int i = 0; i < k - 1; i++) vertices *= kShuffleLetters;
  std::vector<int> vertexAt((size_t)(n - k + 2));
  int v = 0;
  for (int i = 0; i < k - 1; i++) v = v * kShuffleLetters + in[i];
  vertexAt[0] = v;
  for (int64_t i = 1; i < n - k + 2; i++) {
    v = (v % (vertices / kShuffleLetters)) * kShuffleLetters + in[i + k - 2];
    vertexAt[(size_t)i] = v;
  }
  int64_t edges = n - k + 1;
  int first = vertexAt[0], last = vertexAt[(size_t)edges];
  // Each vertex's exits (edge positions), grouped by vertex.
  std::vector<int64_t> start((size_t)vertices + 1, 0);
  for (int64_t e = 0; e < edges; e++) start[(size_t)vertexAt[(size_t)e] + 1]++;
  for (int u = 0; u < vertices; u++) start[(size_t)u + 1] += start[(size_t)u];
  std::vector<int64_t> exits((size_t)edges), fill(start.begin(), start.end() - 1);
  for (int64_t e = 0; e < edges; e++) exits[(size_t)fill[(size_t)vertexAt[(size_t)e]]++] = e;
  // The last exits: a random tree towards `last`, drawn by loop-erased
  // random walks (each step a uniform exit), which gives each tree the
  // weight a uniform choice of exits would.
  std::vector<int64_t> lastExit((size_t)vertices, -1);
  std::vector<char> inTree((size_t)vertices, 0);
  inTree[(size_t)last] = 1;
  for (int s = 0; s < vertices; s++) {
    if (start[(size_t)s] == start[(size_t)s + 1]) continue;  // no exit: not in the walk
    for (int u = s; !inTree[(size_t)u];) {
      int64_t d = start[(size_t)u + 1] - start[(size_t)u];
      int64_t e = exits[(size_t)(start[(size_t)u] + (int64_t)uniformBelow(r, (uint64_t)d))];
      lastExit[(size_t)u] = e;
      u = vertexAt[(size_t)e + 1];
    }
    for (int u = s; !inTree[(size_t)u]; u = vertexAt[(size_t)lastExit[(size_t)u] + 1])
      inTree[(size_t)u] = 1;
  }
  // The other exits of each vertex in random order, its last exit at the end.
  for (int u = 0; u < vertices; u++) {
    int64_t b = start[(size_t)u], e = start[(size_t)u + 1];
    if (b == e) continue;
    if (lastExit[(size_t)u] >= 0) {
      for (int64_t j = b; j < e; j++)
        if (exits[(size_t)j] == lastExit[(size_t)u]) {
          exits[(size_t)j] = exits[(size_t)e - 1];
          exits[(size_t)e - 1] = lastExit[(size_t)u];
          break;
        }
      e--;
    }
    for (int64_t j = e - 1; j > b; j--) {
      int64_t t = b + (int64_t)uniformBelow(r, (uint64_t)(j - b + 1));
      int64_t x = exits[(size_t)j];
      exits[(size_t)j] = exits[(size_t)t];
      exits[(size_t)t] = x;
    }
  }
  // The walk from the first vertex, each time through the next unused exit.
  std::vector<int64_t> next(start.begin(), start.end() - 1);
  int u = first;
  for (int64_t i = k - 1; i < n; i++) {
    int64_t e = exits[(size_t)next[(size_t)u]++];
    out[i] = in[e + k - 1];
    u = vertexAt[(size_t)e + 1];
  }
}
