#!/usr/bin/env bash
# The parts of discovery against the search they serve, in the same run, on
# 100000 generated sequences of 200 bases (with a planted motif; see
# gen_tolvex_fasta) and on any FASTA files given: the masking of
# low-complexity stretches of positives and controls, and the count of the
# words of 6 to 8 bases (discovery_parts, one thread), against one search of
# width 10 on one thread. Medians of five runs, the two taking turns; the
# ratios are parts / search.
#   bench/discovery_parts.sh [FILE.fa ...]     (from the project root)
set -euo pipefail
export LC_ALL=C
cd "$(dirname "$0")/.."
. bench/timing.sh
make build >/dev/null
mkdir -p bench/data bench/data/out
[ -f bench/data/s.fa ] || ./build/bench/gen_tolvex_fasta 100000 200 105 > bench/data/s.fa
reps=5
printf "%-28s %9s %9s %9s %9s %9s  %s\n" input search_s mask_s words_s mask/srch words/srch masked
for f in bench/data/s.fa "$@"; do
  searches=() masks=() words=() line=""
  for ((r = 0; r < reps; r++)); do
    t0=$EPOCHREALTIME
    ./build/Tolvex -i "$f" -w 10 --threads 1 -g 1 -o bench/data/out/parts.txt
    t1=$EPOCHREALTIME
    searches+=("$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.3f", b - a }')")
    line=$(./build/bench/discovery_parts "$f" | head -1)
    masks+=("$(echo "$line" | awk '{ print $2 }')")
    words+=("$(echo "$line" | awk '{ print $4 }')")
  done
  s=$(median "${searches[@]}") m=$(median "${masks[@]}") w=$(median "${words[@]}")
  share=$(echo "$line" | awk '{ printf "%.3f%%", 100 * $6 / $8 }')
  awk -v f="$(basename "$f")" -v s="$s" -v m="$m" -v w="$w" -v share="$share" \
    'BEGIN { printf "%-28s %9s %9s %9s %9.3f %9.3f  %s\n", f, s, m, w, m / s, w / s, share }'
done
