#!/usr/bin/env bash
# What the motif statistics (--summary) add to the report's search, in
# searches' worth, for this build and optionally a baseline Tolvex binary,
# measured in the same run: for each input and thread count, the search
# alone and with --summary, each binary's two commands and the binaries
# taking turns, medians of $REPS (default 7) runs. Inputs (gen_tolvex_fasta,
# 200 bases each): 60 sequences (calibrated by 20 null searches: target at
# most 25 searches' worth) and 500 (hold-out counts: target at most 4);
# with --large also 100000 (target at most 4). On every core, the line of
# the machine's all-core capacity follows, since a loaded machine slows the
# all-core figures. Both binaries must give the same summary.
#   bench/stats_cost.sh [--large] [BASELINE_TOLVEX]     (from the project root)
set -euo pipefail
export LC_ALL=C  # a decimal point in $EPOCHREALTIME
cd "$(dirname "$0")/.."
. bench/timing.sh
large=no
if [ "${1:-}" = "--large" ]; then large=yes; shift; fi
base=${1:-}
make build >/dev/null
mkdir -p bench/data bench/data/out
gen() { [ -f "bench/data/$1.fa" ] || ./build/bench/gen_tolvex_fasta "$2" "$3" "$4" > "bench/data/$1.fa"; }
gen n60 60 200 107
gen s500 500 200 106
inputs=(n60 s500)
if [ "$large" = yes ]; then gen s 100000 200 105; inputs+=(s); fi
reps=${REPS:-7}
cores=$(nproc)
o=bench/data/out
bins=(./build/Tolvex)
[ -n "$base" ] && bins+=("$base")
echo "cores (affinity): $cores; load average at start: $(cut -d' ' -f1-3 /proc/loadavg)"
printf "%-6s %7s %-22s %9s %11s %9s %5s\n" input threads binary search_s summary_s added same
for t in 1 "$cores"; do
  for name in "${inputs[@]}"; do
    declare -A plain=() with=()
    for ((r = 0; r < reps; r++)); do
      for b in "${!bins[@]}"; do
        timed "${bins[$b]}" --threads "$t" -i "bench/data/$name.fa" --seed 1 -g 1 -o "$o/cost.$b.txt"
        plain[$b]="${plain[$b]:-} $wall"
        timed "${bins[$b]}" --threads "$t" -i "bench/data/$name.fa" --seed 1 -g 1 -o "$o/cost.$b.txt" \
          --summary "$o/cost.$b.tsv"
        with[$b]="${with[$b]:-} $wall"
      done
    done
    for b in "${!bins[@]}"; do
      same=-
      [ "$b" -gt 0 ] && { diff -q -I '^# command:' "$o/cost.0.tsv" "$o/cost.$b.tsv" > /dev/null && same=yes || same=NO; }
      p=$(median ${plain[$b]}) w=$(median ${with[$b]})
      awk -v n="$name" -v t="$t" -v b="$([ "$b" = 0 ] && echo this-build || echo baseline)" -v p="$p" -v w="$w" \
        -v s="$same" 'BEGIN { printf "%-6s %7d %-22s %9.4f %11.4f %9.1f %5s\n", n, t, b, p, w, (w - p) / p, s }'
    done
    unset plain with
  done
done
capacity ./build/Tolvex
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
