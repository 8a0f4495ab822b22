// The candidate list's one rule of order. The list is an ascending array of
// n entries, index 0 the worst. An entry is offered with its score: it enters
// only above the worst (an equal score never wins), takes slot 0 and moves up
// past every entry of strictly lower score, so that among equal scores the
// earlier entry ranks higher. The seed stages keep their candidates by it and
// the report picks its motifs by it.
#pragma once
#include <utility>

// Puts x into slot 0 of arr[0..n) and moves it up by the rule; what slot 0
// held is overwritten.
template <class T, class ScoreOf>
void placeAscending(T *arr, int n, T x, ScoreOf scoreOf) {
  double s = scoreOf(x);
  arr[0] = x;
  for (int i = 1; i < n && scoreOf(arr[i]) < s; i++) std::swap(arr[i], arr[i - 1]);
}

// Places x when its score is above the worst entry's; returns whether it did.
template <class T, class ScoreOf>
bool offerAscending(T *arr, int n, T x, ScoreOf scoreOf) {
  if (!(scoreOf(x) > scoreOf(arr[0]))) return false;
  placeAscending(arr, n, x, scoreOf);
  return true;
}
