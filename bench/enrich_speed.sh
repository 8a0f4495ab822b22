#!/usr/bin/env bash
# The known motifs' costs against the search of the same input, measured in
# the same run (medians of five runs taking turns), on every core:
#   (e) --enrich with a database of 838 motifs on 500 and on 10000
#       generated sequences of 200 bases: the run with it against the run
#       without (the search and its motif statistics, --summary); the
#       enrichment's cost is the difference. Targets: a few seconds for 500,
#       at most 10 times the search for 10000.
#   (k) --known at scale: 300 candidates (bench/known_speed, half of them
#       like database motifs) compared with the 838 motifs, against the
#       search of the 500 sequences alone. Target: ratio at most 1. Also
#       on one thread, both of them (--threads 1); then the comparison
#       alone on 1, 2, 4, 8 and every core.
#   bench/enrich_speed.sh [--known] [DB]     (from the project root)
# --known runs only (k).
# DB is any motif file (838 generated JASPAR-like motifs by default; a
# JASPAR vertebrate file is the real case).
set -euo pipefail
export LC_ALL=C
cd "$(dirname "$0")/.."
. bench/timing.sh
only_known=no
if [ "${1:-}" = "--known" ]; then only_known=yes; shift; fi
make build >/dev/null
mkdir -p bench/data bench/data/out
db=${1:-bench/data/db838.jaspar}
if [ "$db" = bench/data/db838.jaspar ] && [ ! -f "$db" ]; then
  # 838 motifs of 6 to 21 columns, counts of 20 sites, one or two strong
  # bases a position, from a fixed linear congruential generator.
  python3 - > "$db" <<'PY'
x = 11
def below(n):
    global x
    x = (x * 6364136223846793005 + 1442695040888963407) % 2 ** 64
    return (x >> 33) % n
for k in range(838):
    w = 6 + below(16)
    rows = [[0] * w for _ in range(4)]
    for i in range(w):
        top, second = below(4), below(4)
        for b in range(4):
            rows[b][i] = 12 + below(6) if b == top else (4 + below(4) if b == second else below(3))
    print(">BD%04d bench%d" % (k + 1, k + 1))
    for b in range(4):
        print("%s [ %s ]" % ("ACGT"[b], " ".join(str(n) for n in rows[b])))
PY
fi
for n in 500 10000; do
  [ -f "bench/data/enrich_$n.fa" ] || ./build/bench/gen_tolvex_fasta "$n" 200 $((300 + n % 97)) > "bench/data/enrich_$n.fa"
done
echo "cpus (nproc): $(nproc); load average at start: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "database: $db, $(grep -c '^>' "$db") motifs"

# once CMD...: wall seconds of one run into $wall.
once() {
  local t0 t1
  t0=$EPOCHREALTIME
  "$@" > /dev/null 2>&1
  t1=$EPOCHREALTIME
  wall=$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.4f", b - a }')
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

out=bench/data/out
printf "%-44s %9s %9s %9s\n" case search_s with_s ratio
for n in 500 10000; do
  [ "$only_known" = no ] || break
  fa=bench/data/enrich_$n.fa
  plain=(); with=()
  for rep in 1 2 3 4 5; do
    once ./build/Tolvex -i "$fa" --summary "$out/s.tsv" -g 1 -o "$out/r.txt"; plain+=("$wall")
    once ./build/Tolvex -i "$fa" --summary "$out/s.tsv" --enrich "$db" --enrich-tsv "$out/e.tsv" -g 1 -o "$out/r.txt"
    with+=("$wall")
  done
  p=$(median "${plain[@]}"); w=$(median "${with[@]}")
  cost=$(awk -v a="$w" -v b="$p" 'BEGIN { printf "%.4f", a - b }')
  printf "%-44s %9s %9s %9s\n" "(e) --enrich, $n x 200 (cost/search)" "$p" "$w" "$(ratio "$cost" "$p")"
done
fa=bench/data/enrich_500.fa
for threads in 1 "$(nproc)"; do
  search=(); known=()
  for rep in 1 2 3 4 5; do
    if [ "$threads" = 1 ]; then
      once ./build/Tolvex --threads 1 -i "$fa" -g 1 -o "$out/r.txt"
    else
      once ./build/Tolvex -i "$fa" -g 1 -o "$out/r.txt"
    fi
    search+=("$wall")
    read -r k _ < <(./build/bench/known_speed "$db" 300 10 7 "$threads")
    known+=("$k")
  done
  s=$(median "${search[@]}"); k=$(median "${known[@]}")
  label="(k) --known, 300 candidates x DB"
  [ "$threads" = 1 ] && label="$label, 1 thread"
  printf "%-44s %9s %9s %9s\n" "$label" "$s" "$k" "$(ratio "$k" "$s")"
done
# The comparison alone on 1, 2, 4, 8 and every core (medians of five runs
# taking turns): how far the threads scale it on this machine now.
declare -A on
counts=(1 2 4 8 "$(nproc)")
for rep in 1 2 3 4 5; do
  for t in "${counts[@]}"; do
    read -r k _ < <(./build/bench/known_speed "$db" 300 10 7 "$t")
    on[$t]="${on[$t]:-} $k"
  done
done
line="(k) --known alone, threads: seconds, speed-up:"
base=$(median ${on[1]})
for t in "${counts[@]}"; do
  m=$(median ${on[$t]})
  line="$line  $t: $m, $(ratio "$base" "$m")x"
done
echo "$line"
echo "load average at end: $(cut -d' ' -f1-3 /proc/loadavg)"
