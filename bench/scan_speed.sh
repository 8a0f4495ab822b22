#!/usr/bin/env bash
# Scan mode against cat, in the same run: a generated FASTA file of 100
# million bases (1000 sequences of 100000 bases in 60-base lines) scanned
# with 10 motifs of width 15 on every core, against `cat FILE > /dev/null`.
# Medians of five runs taking turns (cat, the scan with a -f model, the scan
# counting the input's bases first), with the peak memory of the scans.
#   bench/scan_speed.sh [BASES_MILLIONS]     (from the project root; default 100)
# BASELINE=PATH runs another build of Tolvex (say main's) in the same turns
# and prints this build's time over its; THREADS=N scans on N threads
# (default every core); REPS=N takes N turns (default 5).
set -euo pipefail
export LC_ALL=C
cd "$(dirname "$0")/.."
. bench/timing.sh
millions=${1:-100}
make build >/dev/null
mkdir -p bench/data
fa=bench/data/scan_${millions}M.fa
if [ ! -f "$fa" ]; then
  ./build/bench/gen_tolvex_fasta $((millions * 10)) 100000 201 | fold -w 60 > "$fa"
fi
# Ten motifs of width 15: counts of 20 sites, one strong base a position,
# drawn from a fixed linear congruential generator.
python3 - > bench/data/scan10.jaspar <<'PY'
x = 7
def below(n):
    global x
    x = (x * 6364136223846793005 + 1442695040888963407) % 2 ** 64
    return (x >> 33) % n
for k in range(10):
    rows = [[0] * 15 for _ in range(4)]
    for i in range(15):
        top = below(4)
        for b in range(4):
            rows[b][i] = 14 + below(4) if b == top else below(3)
    print(">BM%02d bench%d" % (k + 1, k + 1))
    for b in range(4):
        print("%s [ %s ]" % ("ACGT"[b], " ".join(str(n) for n in rows[b])))
PY
model=bench/data/scan_even.bg
even_model "$model"
echo "cpus (nproc): $(nproc); load average at start: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "input: $fa, $(stat -c %s "$fa") bytes"
cat "$fa" > /dev/null  # into the page cache


threads=(); [ -n "${THREADS:-}" ] && threads=(--threads "$THREADS")
cats=(); models=(); counted=(); bmodels=(); bcounted=(); mm=0; cm=0
for rep in $(seq "${REPS:-5}"); do
  timed cat "$fa"; cats+=("$wall")
  timed ./build/Tolvex -i "$fa" -f "$model" --scan bench/data/scan10.jaspar -o /dev/null "${threads[@]}"
  models+=("$wall"); mm=$mem
  timed ./build/Tolvex -i "$fa" --scan bench/data/scan10.jaspar -o /dev/null "${threads[@]}"
  counted+=("$wall"); cm=$mem
  if [ -n "${BASELINE:-}" ]; then
    timed "$BASELINE" -i "$fa" -f "$model" --scan bench/data/scan10.jaspar -o /dev/null "${threads[@]}"
    bmodels+=("$wall")
    timed "$BASELINE" -i "$fa" --scan bench/data/scan10.jaspar -o /dev/null "${threads[@]}"
    bcounted+=("$wall")
  fi
done
c=$(median "${cats[@]}"); m=$(median "${models[@]}"); n=$(median "${counted[@]}")
printf "%-40s %9s %9s %8s\n" command wall_s ratio peak_MB
printf "%-40s %9s %9s %8s\n" "cat FILE > /dev/null" "$c" 1.00 -
printf "%-40s %9s %9.2f %8.1f\n" "Tolvex --scan (-f model)" "$m" "$(awk -v a="$m" -v b="$c" 'BEGIN{print a/b}')" \
  "$(awk -v k="$mm" 'BEGIN{print k/1024}')"
printf "%-40s %9s %9.2f %8.1f\n" "Tolvex --scan (input's counts, 2 passes)" "$n" \
  "$(awk -v a="$n" -v b="$c" 'BEGIN{print a/b}')" "$(awk -v k="$cm" 'BEGIN{print k/1024}')"
if [ -n "${BASELINE:-}" ]; then
  bm=$(median "${bmodels[@]}"); bn=$(median "${bcounted[@]}")
  printf "%-40s %9s %9.2f %8s\n" "baseline --scan (-f model)" "$bm" "$(awk -v a="$bm" -v b="$c" 'BEGIN{print a/b}')" -
  printf "%-40s %9s %9.2f %8s\n" "baseline --scan (input's counts)" "$bn" "$(awk -v a="$bn" -v b="$c" 'BEGIN{print a/b}')" -
  echo "this build over the baseline: -f model $(awk -v a="$m" -v b="$bm" 'BEGIN{printf "%.3f", a/b}')," \
    "input's counts $(awk -v a="$n" -v b="$bn" 'BEGIN{printf "%.3f", a/b}')"
fi
echo "load average at end: $(cut -d' ' -f1-3 /proc/loadavg)"
