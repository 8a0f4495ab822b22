#!/usr/bin/env bash
# The default analysis (no -w, --summary --meme: the statistics search
# widths 8, 10, 12, 16 and 20 with word seeds, each width's training
# search and counts, one E over all) against the single-width report's search
# (no extra output) in the same run, on generated inputs of 500 and 100000
# sequences of 200 bases (gen_tolvex_fasta: a planted 12-base motif) and on
# any FASTA files given. Wall seconds on every core and on one thread,
# medians of five runs, the two commands taking turns; the ratio is
# analysis run / report run (the analysis run makes the report too). The
# targets: a few seconds for 500 peaks on every core, at most 10 times the
# report's search for 100000 x 200.
#   bench/default_analysis.sh [FILE.fa ...]     (from the project root)
set -euo pipefail
export LC_ALL=C  # a decimal point in $EPOCHREALTIME
cd "$(dirname "$0")/.."
. bench/timing.sh
make build >/dev/null
mkdir -p bench/data bench/data/out
[ -f bench/data/s500.fa ] || ./build/bench/gen_tolvex_fasta 500 200 106 > bench/data/s500.fa
[ -f bench/data/s.fa ] || ./build/bench/gen_tolvex_fasta 100000 200 105 > bench/data/s.fa
reps=5
o=bench/data/out
printf "%-28s %8s %10s %12s %8s\n" input threads report_s analysis_s ratio
for f in bench/data/s500.fa bench/data/s.fa "$@"; do
  for t in 0 1; do
    reports=() analyses=()
    threads=()
    [ "$t" = 1 ] && threads=(--threads 1)
    for ((r = 0; r < reps; r++)); do
      timed ./build/Tolvex -i "$f" -g 1 "${threads[@]}" -o "$o/report.txt"; reports+=("$wall")
      timed ./build/Tolvex -i "$f" -g 1 "${threads[@]}" -o "$o/analysis.txt" --summary "$o/analysis.tsv" \
        --meme "$o/analysis.meme"; analyses+=("$wall")
    done
    a=$(median "${reports[@]}") b=$(median "${analyses[@]}")
    awk -v f="$(basename "$f")" -v t="$([ "$t" = 1 ] && echo 1 || nproc)" -v a="$a" -v b="$b" \
      'BEGIN { printf "%-28s %8s %10.3f %12.3f %8.1f\n", f, t, a, b, b / (a > 0.001 ? a : 0.001) }'
  done
done
