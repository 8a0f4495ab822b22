#!/usr/bin/env bash
# Runs every fuzz target for SECONDS seconds, at most JOBS of them at once
# (JOBS from the environment, default the number of processors; each target
# is one process, or FUZZ_FORK of them), and prints, per target, the
# executions and whether it found a crash. New corpus entries go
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
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
[ "$jobs" -ge 1 ] 2>/dev/null || jobs=1
# A target's share of the processors is FUZZ_FORK of them.
slots=$(( jobs / fork ))
[ "$slots" -ge 1 ] || slots=1
declare -A rcs=()
declare -A running=()  # pid -> target
finish_one() {
  local pid
  wait -n -p pid "${!running[@]}"
  local rc=$?
  rcs[${running[$pid]}]=$rc
  unset "running[$pid]"
}
for t in "$@"; do
  while [ "${#running[@]}" -ge "$slots" ]; do finish_one; done
  mkdir -p "$build/corpus/$t" "$build/crashes/$t"
  opts=(-max_total_time="$seconds" -print_final_stats=1 -close_fd_mask=3
        -artifact_prefix="$build/crashes/$t/")
  [ "$fork" -gt 1 ] && opts+=(-fork="$fork")
  "$build/$t" "${opts[@]}" "$build/corpus/$t" "$src/fuzz/corpus/$t" >"$build/logs/$t.log" 2>&1 &
  running[$!]=$t
done
while [ "${#running[@]}" -gt 0 ]; do finish_one; done
status=0
for t in "$@"; do
  rc=${rcs[$t]}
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
