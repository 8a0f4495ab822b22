#!/usr/bin/env bash
# Vardel's read speed on a ~1 GB restricted FASTA file, against the read
# floor (cat to /dev/null) measured in the same run on the page-cached file;
# then on the same file gzip-compressed (gzip -6), where MB/s counts the
# plain bytes, next to zcat's inflate speed.
#   bench/vardel_throughput.sh [BYTES]      (from the project root)
set -euo pipefail
cd "$(dirname "$0")/.."
bytes=${1:-1000000000}
make build >/dev/null
mkdir -p bench/data
data=bench/data/restricted_${bytes}.fa
[ -f "$data" ] || ./build/bench/gen_restricted_fasta "$bytes" 20261218 > "$data"
size=$(stat -c %s "$data")
[ -f "$data.gz" ] || gzip -6 -c "$data" > "$data.gz"
cat "$data" "$data.gz" > /dev/null   # bring both into the page cache

timed() {  # wall seconds of one command, via bash's clock
  local s e
  s=$(date +%s.%N); "$@" > /dev/null 2>&1; e=$(date +%s.%N)
  awk "BEGIN{print $e - $s}"
}
run3() { local b="" t; for _ in 1 2 3; do t=$(timed "$@"); if [ -z "$b" ] || awk "BEGIN{exit !($t < $b)}"; then b=$t; fi; done; echo "$b"; }

tcat=$(run3 sh -c "cat '$data' > /dev/null")
tvar=$(run3 ./build/Vardel -i "$data" -o /dev/null)
tzcat=$(run3 sh -c "zcat '$data.gz' > /dev/null")
tgz=$(run3 ./build/Vardel -i "$data.gz" -o /dev/null)
gzsize=$(stat -c %s "$data.gz")
awk -v s="$size" -v g="$gzsize" -v c="$tcat" -v v="$tvar" -v z="$tzcat" -v w="$tgz" 'BEGIN{
  printf "file: %.1f MB, gzip -6: %.1f MB\n", s/1e6, g/1e6
  printf "%-26s %8.3f s %9.1f MB/s\n", "cat > /dev/null", c, s/1e6/c
  printf "%-26s %8.3f s %9.1f MB/s\n", "Vardel -o /dev/null", v, s/1e6/v
  printf "ratio Vardel/cat speed: %.3f\n", c/v
  printf "%-26s %8.3f s %9.1f MB/s (plain bytes)\n", "zcat > /dev/null", z, s/1e6/z
  printf "%-26s %8.3f s %9.1f MB/s (plain bytes)\n", "Vardel .gz -o /dev/null", w, s/1e6/w }'
/usr/bin/env time -f "Vardel peak memory: %M kB" ./build/Vardel -i "$data" -o /dev/null > /dev/null
