#!/usr/bin/env bash
# Vardel's read speed as ratios to baselines measured in the same run, on a
# generated ~1 GB restricted FASTA file, the same records wrapped at 60 bases
# (ordinary FASTA, --fasta) and the restricted file bgzip-compressed, all
# page-cached. Each command runs RUNS times, interleaved with the others; the
# medians are compared:
#   restricted and ordinary FASTA on all cores: at most 2 times `cat FILE`
#   ordinary FASTA on one thread: at least 0.8 times the restricted reading's
#     speed (on the same records)
#   bgzip on all cores: at least 3 times its one-thread speed
#   --four-letter (its N runs drawn) on all cores and on one thread: at most
#     1.2 times the default reading of the same file on as many threads
#   bench/vardel_throughput.sh [BYTES [RUNS]]      (from the project root)
set -euo pipefail
cd "$(dirname "$0")/.."
bytes=${1:-1000000000}
runs=${2:-5}
make build >/dev/null
mkdir -p bench/data
data=bench/data/restricted_${bytes}.fa
wrapped=bench/data/wrapped_${bytes}.fa
[ -f "$data" ] || ./build/bench/gen_restricted_fasta "$bytes" 20261218 > "$data"
# Written in 1 MB pieces: a file written by fold's small writes reads more
# slowly, for cat too.
[ -f "$wrapped" ] || fold -w 60 "$data" | dd of="$wrapped" bs=1M iflag=fullblock status=none
[ -f "$data.gz" ] || bgzip -@ "$(nproc)" -c "$data" > "$data.gz"
cat "$data" "$wrapped" "$data.gz" > /dev/null   # bring them into the page cache

V=./build/Vardel
declare -A cmd=(
  [cat_restricted]="cat $data"
  [cat_wrapped]="cat $wrapped"
  [restricted_all]="$V -i $data -o /dev/null"
  [wrapped_all]="$V --fasta -i $wrapped -o /dev/null"
  [restricted_one]="$V --threads 1 -i $data -o /dev/null"
  [wrapped_one]="$V --threads 1 --fasta -i $wrapped -o /dev/null"
  [bgzip_all]="$V -i $data.gz -o /dev/null"
  [bgzip_one]="$V --threads 1 -i $data.gz -o /dev/null"
  [four_all]="$V --four-letter --seed 1 -i $data -o /dev/null"
  [four_one]="$V --four-letter --seed 1 --threads 1 -i $data -o /dev/null"
)
order=(cat_restricted restricted_all cat_wrapped wrapped_all restricted_one wrapped_one bgzip_all bgzip_one
       four_all four_one)
declare -A times
for ((r = 0; r < runs; r++)); do
  for k in "${order[@]}"; do
    s=$(date +%s.%N); ${cmd[$k]} > /dev/null 2>&1; e=$(date +%s.%N)
    times[$k]+="$(awk "BEGIN{print $e - $s}") "
  done
done
median() { tr ' ' '\n' <<< "$1" | grep . | sort -g | awk '{a[NR]=$1} END{print a[int((NR+1)/2)]}'; }
declare -A m
for k in "${order[@]}"; do m[$k]=$(median "${times[$k]}"); done

echo "capacity: nproc $(nproc), load average $(cut -d' ' -f1-3 /proc/loadavg); medians of $runs interleaved runs"
printf "file: %.1f MB restricted, %.1f MB wrapped, %.1f MB bgzip\n" \
  "$(awk "BEGIN{print $(stat -c %s "$data")/1e6}")" "$(awk "BEGIN{print $(stat -c %s "$wrapped")/1e6}")" \
  "$(awk "BEGIN{print $(stat -c %s "$data.gz")/1e6}")"
for k in "${order[@]}"; do printf "%-16s %8.3f s   %s\n" "$k" "${m[$k]}" "${cmd[$k]}"; done
awk -v cr="${m[cat_restricted]}" -v ra="${m[restricted_all]}" -v cw="${m[cat_wrapped]}" \
    -v wa="${m[wrapped_all]}" -v r1="${m[restricted_one]}" -v w1="${m[wrapped_one]}" \
    -v ba="${m[bgzip_all]}" -v b1="${m[bgzip_one]}" -v fa="${m[four_all]}" -v f1="${m[four_one]}" 'BEGIN{
  f = 0
  t = ra / cr; printf "restricted, all cores / cat:       %.2f  (target at most 2)   %s\n", t, (t <= 2 ? "ok" : "MISSED"); if (t > 2) f++
  t = wa / cw; printf "ordinary, all cores / cat:         %.2f  (target at most 2)   %s\n", t, (t <= 2 ? "ok" : "MISSED"); if (t > 2) f++
  t = r1 / w1; printf "ordinary / restricted, one thread: %.2f  (target at least 0.8) %s\n", t, (t >= 0.8 ? "ok" : "MISSED"); if (t < 0.8) f++
  t = b1 / ba; printf "bgzip, all cores / one thread:     %.2f  (target at least 3)   %s\n", t, (t >= 3 ? "ok" : "MISSED"); if (t < 3) f++
  t = fa / ra; printf "four-letter / default, all cores: %.2f  (target at most 1.2) %s\n", t, (t <= 1.2 ? "ok" : "MISSED"); if (t > 1.2) f++
  t = f1 / r1; printf "four-letter / default, one thread: %.2f (target at most 1.2) %s\n", t, (t <= 1.2 ? "ok" : "MISSED"); if (t > 1.2) f++
  exit f > 0 }'
