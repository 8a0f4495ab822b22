#!/usr/bin/env bash
# Tolvex's fast build against its reference build (Tolvex-ref, the
# straightforward one-thread stages), measured in the same run, on
# deterministic generated inputs:
#   (a) 20 sequences of 3000 bases, -t 20     (b) 10000 of 500, -t 50
#   (c) widths 6, 10, 16, 25 on (a)           (d) -t 5..100 on 100 of 1000
#   (m) peak memory of the fast build on 100000 sequences of 500 bases
# For each: wall time and peak memory of the reference, of the fast build on
# one thread and on every core, the ratios, and whether the reports agree.
# The fast build's times are medians of five runs (one thread and every core
# taking turns), the reference's one run.
#   scaling: (a) and (b) on 1, 2, 4, 8 and every core
#   (k) the machine's all-core capacity: one one-thread run of (a) on each
#       CPU at once, against one alone
#   (s) the motif statistics (--summary) on 100000 and on 500 sequences of
#       200 bases (their own search of four fifths, its controls and counts):
#       the search alone and with them, on one thread and on every core; the
#       target is that they add at most 4 times the search's own time
#   (n) the same on 60 sequences, calibrated by 20 null searches: at most 25
#       searches' worth (ratio <= 25)
#   bench/tolvex_speed.sh [--quick] [REF_LIMIT_SECONDS]     (from the project root)
# --quick runs only (a) and (b), the cases with targets, their scaling, (s)
# and (k).
# A reference run over the limit (default 900 s) is stopped and shown as such.
set -euo pipefail
export LC_ALL=C  # a decimal point in $EPOCHREALTIME
cd "$(dirname "$0")/.."
. bench/timing.sh
quick=no
if [ "${1:-}" = "--quick" ]; then quick=yes; shift; fi
limit=${1:-900}
make build >/dev/null
mkdir -p bench/data bench/data/out
gen() {  # gen NAME N L SEED
  [ -f "bench/data/$1.fa" ] || ./build/bench/gen_tolvex_fasta "$2" "$3" "$4" > "bench/data/$1.fa"
}
gen a 20 3000 101
gen b 10000 500 102
gen d 100 1000 103
gen m 100000 500 104
gen s 100000 200 105
gen s500 500 200 106
gen n60 60 200 107
cores=$(nproc)
reps=5
echo "cores (affinity): $cores; load average at start: $(cut -d' ' -f1-3 /proc/loadavg)"

# once OUT CMD...: one run's wall seconds (timed to the microsecond;
# /usr/bin/time's own figure has 10 ms steps, a seventh of an all-core run)
# and peak kB into $wall, $mem; "-" for both on a timeout or a failure.
once() {
  local out=$1; shift
  local tf t0 t1; tf=$(mktemp)
  t0=$EPOCHREALTIME
  if timeout "$limit" /usr/bin/time -f "%M" -o "$tf" "$@" -o "$out" -g 1 > /dev/null 2>&1; then
    t1=$EPOCHREALTIME
    wall=$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.3f", b - a }')
    read -r mem < "$tf"
  else
    wall="-"; mem="-"
  fi
  rm -f "$tf"
}
maxOf() { printf "%s\n" "$@" | sort -n | tail -1; }
report() { grep -v '^Total time' "$1" 2>/dev/null || true; }

printf "%-14s %9s %8s | %9s %8s | %9s %8s | %8s %8s  %s\n" case ref_s ref_MB fast1_s fast1_MB \
  fastN_s fastN_MB ref/f1 f1/fN same
# row LABEL ARGS...: the reference once, then the fast build on one thread
# and on every core taking turns, $reps runs each; medians, largest peaks.
row() {
  local label=$1; shift
  local o=bench/data/out/$label
  once "$o.ref" ./build/Tolvex-ref "$@"; local rw=$wall rm=$mem
  local w1s=() m1s=() wns=() mns=() r
  for ((r = 0; r < reps; r++)); do
    once "$o.f1" ./build/Tolvex --threads 1 "$@"; w1s+=("$wall"); m1s+=("$mem")
    once "$o.fn" ./build/Tolvex --threads "$cores" "$@"; wns+=("$wall"); mns+=("$mem")
  done
  local w1 m1 wn mn
  w1=$(median "${w1s[@]}"); m1=$(maxOf "${m1s[@]}"); wn=$(median "${wns[@]}"); mn=$(maxOf "${mns[@]}")
  local same=yes
  [ "$(report "$o.f1")" = "$(report "$o.fn")" ] || same=NO
  if [ "$rw" = "-" ]; then same="$same (1 vs $cores threads only; reference over ${limit}s)"
  elif [ "$(report "$o.ref")" != "$(report "$o.f1")" ]; then same=NO; fi
  awk -v l="$label" -v rw="$rw" -v rm="$rm" -v w1="$w1" -v m1="$m1" -v wn="$wn" -v mn="$mn" \
      -v s="$same" 'function mb(k) { return k == "-" ? "-" : sprintf("%.1f", k / 1024) }
    function ratio(a, b) { return (a == "-" || b == "-") ? "-" : sprintf("%.1f", a / (b > 0.001 ? b : 0.001)) }
    BEGIN { printf "%-14s %9s %8s | %9s %8s | %9s %8s | %8s %8s  %s\n", l, rw, mb(rm), w1, mb(m1),
            wn, mb(mn), ratio(rw, w1), ratio(w1, wn), s }'
}

# scaling LABEL ARGS...: the fast build on 1, 2, 4, 8 and every core, the
# thread counts taking turns; median times and their ratios to one thread.
scaling() {
  local label=$1; shift
  local counts=(1) t r
  for t in 2 4 8; do [ "$t" -lt "$cores" ] && counts+=("$t"); done
  [ "$cores" -gt 1 ] && counts+=("$cores")
  declare -A times=()
  for ((r = 0; r < reps; r++)); do
    for t in "${counts[@]}"; do
      once "bench/data/out/s_$label" ./build/Tolvex --threads "$t" "$@"
      times[$t]="${times[$t]:-} $wall"
    done
  done
  local line="scaling $label (threads: s, ratio):"
  local base; base=$(median ${times[1]})
  for t in "${counts[@]}"; do
    local m; m=$(median ${times[$t]})
    line="$line  $t: $m, $(awk -v a="$base" -v b="$m" 'BEGIN { printf "%.1f", a / b }')x"
  done
  echo "$line"
}

# stats THREADS NAME LABEL TARGET: medians of the search alone and with
# --summary, taking turns; what the statistics add, as a multiple of the
# search's time.
stats() {
  local n=$1 name=$2 label=$3 target=$4 plain=() with=() r
  for ((r = 0; r < reps; r++)); do
    once "bench/data/out/$name.plain" ./build/Tolvex --threads "$n" -i "bench/data/$name.fa" --seed 1; plain+=("$wall")
    once "bench/data/out/$name.with" ./build/Tolvex --threads "$n" -i "bench/data/$name.fa" --seed 1 \
      --summary "bench/data/out/$name.tsv"; with+=("$wall")
  done
  local p w same=yes
  p=$(median "${plain[@]}"); w=$(median "${with[@]}")
  [ "$(report "bench/data/out/$name.plain")" = "$(report "bench/data/out/$name.with")" ] || same=NO
  awk -v n="$n" -v p="$p" -v w="$w" -v s="$same" -v l="$label" -v t="$target" 'BEGIN {
    printf "%s, %4d threads: search %.3f s, with --summary %.3f s: the statistics add %.2f searches (target <= %s); report the same: %s\n",
           l, n, p, w, (w - p) / p, t, s }'
}

row a -i bench/data/a.fa -t 20
row b -i bench/data/b.fa -t 50
scaling a -i bench/data/a.fa -t 20
scaling b -i bench/data/b.fa -t 50
for n in 1 "$cores"; do
  stats "$n" s "(s) 100000 x 200 bases" 4
  stats "$n" s500 "(s) 500 x 200 bases" 4
  stats "$n" n60 "(n) 60 x 200 bases, null runs" 25
done
capacity ./build/Tolvex
if [ "$quick" = yes ]; then
  echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
  exit 0
fi
for w in 6 10 16 25; do row "c_w$w" -i bench/data/a.fa -t 20 -w "$w"; done
for t in 5 10 20 50 100; do row "d_t$t" -i bench/data/d.fa -t "$t"; done

# Memory: the fast build alone (peak resident set against the input's bases).
once bench/data/out/m.fn ./build/Tolvex -i bench/data/m.fa
awk -v w="$wall" -v m="$mem" 'BEGIN { printf "(m) 100000 x 500 bases, %d threads: %s s, peak %.1f MB = %.2f bytes a base\n",
  '"$cores"', w, m / 1024, m * 1024 / 5e7 }'
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
