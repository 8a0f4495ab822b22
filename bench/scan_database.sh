#!/usr/bin/env bash
# Scan mode on large motif databases: time and peak memory grow with the
# work, not with the database at once. Databases of 1000, 10000 and 100000
# random count matrices (widths 8 to 20) scan one short sequence and a
# 2-million-base input; each time is given as a ratio to the 1000-motif run
# on the same input, per motif (1.00: linear in the motifs). Medians of
# three runs taking turns.
#   bench/scan_database.sh          (from the project root)
set -euo pipefail
export LC_ALL=C
cd "$(dirname "$0")/.."
. bench/timing.sh
make build >/dev/null
mkdir -p bench/data
for n in 1000 10000 100000; do
  db=bench/data/db_$n.jaspar
  [ -f "$db" ] || python3 - "$n" > "$db" <<'PY'
import sys
x = 11
def below(k):
    global x
    x = (x * 6364136223846793005 + 1442695040888963407) % 2 ** 64
    return (x >> 33) % k
for m in range(int(sys.argv[1])):
    w = 8 + below(13)
    print(">BD%06d.1 F%d" % (m, m))
    for b in "ACGT":
        print("%s [ %s ]" % (b, " ".join(str(1 + below(25)) for _ in range(w))))
PY
done
short=bench/data/scan_short.fa
long=bench/data/scan_2M.fa
[ -f "$short" ] || ./build/bench/gen_tolvex_fasta 1 300 5 | fold -w 60 > "$short"
[ -f "$long" ] || ./build/bench/gen_tolvex_fasta 20 100000 7 | fold -w 60 > "$long"
model=bench/data/scan_even.bg
even_model "$model"
echo "cpus (nproc): $(nproc); load average at start: $(cut -d' ' -f1-3 /proc/loadavg)"


printf "%-12s %8s %9s %14s %8s\n" input motifs wall_s per_motif_ratio peak_MB
for fa in "$short" "$long"; do
  declare -A walls=() mems=()
  for rep in 1 2 3; do
    for n in 1000 10000 100000; do
      timed ./build/Tolvex -i "$fa" -f "$model" --scan bench/data/db_$n.jaspar -o /dev/null
      walls[$n]="${walls[$n]:-} $wall"; mems[$n]=$mem
    done
  done
  base=$(median ${walls[1000]})
  for n in 1000 10000 100000; do
    w=$(median ${walls[$n]})
    printf "%-12s %8d %9s %14.2f %8.1f\n" "$(basename "$fa")" "$n" "$w" \
      "$(awk -v a="$w" -v b="$base" -v n="$n" 'BEGIN { print (a / b) / (n / 1000) }')" \
      "$(awk -v k="${mems[$n]}" 'BEGIN { print k / 1024 }')"
  done
  unset walls mems
done
echo "load average at end: $(cut -d' ' -f1-3 /proc/loadavg)"
