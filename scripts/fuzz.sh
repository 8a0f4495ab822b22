#!/usr/bin/env bash
# Runs every fuzz target side by side for SECONDS seconds and prints, per
# target, the executions and whether it found a crash. New corpus entries go
# to BUILD/corpus/TARGET (the committed seeds under fuzz/corpus stay as they
# are); a crashing input is kept as BUILD/crashes/TARGET/crash-* (or leak-*,
# timeout-*, oom-*).
#   scripts/fuzz.sh BUILD SECONDS TARGET...
# FUZZ_FORK=N runs N fuzzing processes per target (libFuzzer -fork).
set -uo pipefail
build=$(cd "$1" && pwd)
seconds=$2
shift 2
src=$(cd "$(dirname "$0")/.." && pwd)
fork=${FUZZ_FORK:-1}
start="$build/logs/.start"
mkdir -p "$build/logs"
touch "$start"
pids=()
for t in "$@"; do
  mkdir -p "$build/corpus/$t" "$build/crashes/$t" "$build/logs"
  opts=(-max_total_time="$seconds" -print_final_stats=1 -close_fd_mask=3
        -artifact_prefix="$build/crashes/$t/")
  [ "$fork" -gt 1 ] && opts+=(-fork="$fork")
  "$build/$t" "${opts[@]}" "$build/corpus/$t" "$src/fuzz/corpus/$t" >"$build/logs/$t.log" 2>&1 &
  pids+=($!)
done
status=0
i=0
for t in "$@"; do
  wait "${pids[$i]}"
  rc=$?
  i=$((i + 1))
  log="$build/logs/$t.log"
  runs=$(grep -Eo 'stat::number_of_executed_units: *[0-9]+' "$log" | grep -Eo '[0-9]+$' | awk '{s += $1} END {print s + 0}')
  [ "$fork" -gt 1 ] && runs=$(grep -Eo '^#[0-9]+' "$log" | tail -1 | tr -d '#')
  crashes=$(find "$build/crashes/$t" -type f -newer "$start" | wc -l)
  if [ "$rc" -ne 0 ] || [ "$crashes" -gt 0 ]; then
    status=1
    echo "$t: $runs runs in ${seconds}s, FAILED (exit $rc, $crashes crash file(s) in $build/crashes/$t, log $log)"
  else
    echo "$t: $runs runs in ${seconds}s, no crash"
  fi
done
exit $status
