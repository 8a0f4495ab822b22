#!/usr/bin/env bash
# Vardel's read speed on a ~1 GB restricted FASTA file, against the read
# floor (cat to /dev/null) measured in the same run on the page-cached file.
#   bench/vardel_throughput.sh [BYTES]      (from the project root)
set -euo pipefail
cd "$(dirname "$0")/.."
bytes=${1:-1000000000}
make build >/dev/null
mkdir -p bench/data
data=bench/data/restricted_${bytes}.fa
[ -f "$data" ] || ./build/bench/gen_restricted_fasta "$bytes" 20261218 > "$data"
size=$(stat -c %s "$data")
cat "$data" > /dev/null   # bring it into the page cache

timed() {  # wall seconds of one command, via bash's clock
  local s e
  s=$(date +%s.%N); "$@" > /dev/null 2>&1; e=$(date +%s.%N)
  awk "BEGIN{print $e - $s}"
}
run3() { local b="" t; for _ in 1 2 3; do t=$(timed "$@"); if [ -z "$b" ] || awk "BEGIN{exit !($t < $b)}"; then b=$t; fi; done; echo "$b"; }

tcat=$(run3 sh -c "cat '$data' > /dev/null")
tvar=$(run3 ./build/Vardel -i "$data" -o /dev/null)
awk -v s="$size" -v c="$tcat" -v v="$tvar" 'BEGIN{
  printf "file: %.1f MB\n", s/1e6
  printf "%-22s %8.3f s %9.1f MB/s\n", "cat > /dev/null", c, s/1e6/c
  printf "%-22s %8.3f s %9.1f MB/s\n", "Vardel -o /dev/null", v, s/1e6/v
  printf "ratio Vardel/cat speed: %.3f\n", c/v }'
/usr/bin/env time -f "Vardel peak memory: %M kB" ./build/Vardel -i "$data" -o /dev/null > /dev/null
