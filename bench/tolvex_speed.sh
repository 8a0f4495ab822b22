#!/usr/bin/env bash
# Tolvex's fast build against its reference build (Tolvex-ref, the
# straightforward one-thread stages), measured in the same run, on
# deterministic generated inputs:
#   (a) 20 sequences of 3000 bases, -t 20     (b) 10000 of 500, -t 50
#   (c) widths 6, 10, 16, 25 on (a)           (d) -t 5..100 on 100 of 1000
#   (m) peak memory of the fast build on 100000 sequences of 500 bases
# For each: wall time and peak memory of the reference, of the fast build on
# one thread and on every core, the ratios, and whether the reports agree.
#   bench/tolvex_speed.sh [--quick] [REF_LIMIT_SECONDS]     (from the project root)
# --quick runs only (a) and (b), the cases with targets.
# A reference run over the limit (default 900 s) is stopped and shown as such.
set -euo pipefail
cd "$(dirname "$0")/.."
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
cores=$(nproc)
echo "cores (affinity): $cores; load average at start: $(cut -d' ' -f1-3 /proc/loadavg)"

# measure OUT CMD...: wall seconds and peak kB into $wall, $mem; "-" on timeout.
measure() {
  local out=$1; shift
  local tf; tf=$(mktemp)
  if timeout "$limit" /usr/bin/time -f "%e %M" -o "$tf" "$@" -o "$out" -g 1 > /dev/null 2>&1; then
    read -r wall mem < "$tf"
  else
    wall="-"; mem="-"
  fi
  rm -f "$tf"
}
report() { grep -v '^Total time' "$1" 2>/dev/null || true; }

printf "%-14s %9s %8s | %9s %8s | %9s %8s | %8s %8s  %s\n" case ref_s ref_MB fast1_s fast1_MB \
  fastN_s fastN_MB ref/f1 f1/fN same
row() {  # row LABEL ARGS...
  local label=$1; shift
  local o=bench/data/out/$label
  measure "$o.ref" ./build/Tolvex-ref "$@"; local rw=$wall rm=$mem
  measure "$o.f1" ./build/Tolvex --threads 1 "$@"; local w1=$wall m1=$mem
  measure "$o.fn" ./build/Tolvex --threads "$cores" "$@"; local wn=$wall mn=$mem
  local same=yes
  [ "$(report "$o.f1")" = "$(report "$o.fn")" ] || same=NO
  if [ "$rw" = "-" ]; then same="$same (1 vs $cores threads only; reference over ${limit}s)"
  elif [ "$(report "$o.ref")" != "$(report "$o.f1")" ]; then same=NO; fi
  awk -v l="$label" -v rw="$rw" -v rm="$rm" -v w1="$w1" -v m1="$m1" -v wn="$wn" -v mn="$mn" \
      -v s="$same" 'function mb(k) { return k == "-" ? "-" : sprintf("%.1f", k / 1024) }
    function ratio(a, b) { return (a == "-" || b == "-") ? "-" : sprintf("%.1f", a / (b > 0.005 ? b : 0.005)) }
    BEGIN { printf "%-14s %9s %8s | %9s %8s | %9s %8s | %8s %8s  %s\n", l, rw, mb(rm), w1, mb(m1),
            wn, mb(mn), ratio(rw, w1), ratio(w1, wn), s }'
}
row a -i bench/data/a.fa -t 20
row b -i bench/data/b.fa -t 50
if [ "$quick" = yes ]; then
  echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
  exit 0
fi
for w in 6 10 16 25; do row "c_w$w" -i bench/data/a.fa -t 20 -w "$w"; done
for t in 5 10 20 50 100; do row "d_t$t" -i bench/data/d.fa -t "$t"; done

# Memory: the fast build alone (peak resident set against the input's bases).
measure bench/data/out/m.fn ./build/Tolvex -i bench/data/m.fa
awk -v w="$wall" -v m="$mem" 'BEGIN { printf "(m) 100000 x 500 bases, %d threads: %s s, peak %.1f MB = %.2f bytes a base\n",
  '"$cores"', w, m / 1024, m * 1024 / 5e7 }'
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
