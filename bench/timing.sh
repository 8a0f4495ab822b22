# What the benchmarks share; sourced (from the project root), it defines
# functions only.

# median X...: the middle of the values (the lower one of an even count).
median() { printf "%s\n" "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# timed CMD...: wall seconds and peak kB of one run into $wall, $mem.
timed() {
  local tf t0 t1; tf=$(mktemp)
  t0=$EPOCHREALTIME
  /usr/bin/time -f "%M" -o "$tf" "$@" > /dev/null
  t1=$EPOCHREALTIME
  wall=$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.4f", b - a }')
  read -r mem < "$tf"
  rm -f "$tf"
}

# even_model FILE: a background model of four equal bases at every order.
even_model() { awk 'BEGIN { for (i = 0; i < 85; i++) print "-1.386294 -1.386294 -1.386294 -1.386294 " }' > "$1"; }

# capacity TOLVEX: $(nproc) one-thread runs of (a) (20 sequences of 3000
# bases, -t 20) at once, against one alone. Each at its own pace, the sum
# of alone/each is the work the CPUs do together in one-CPU units (the
# later ones run with fewer neighbours, so it errs high); at the pace of the
# slowest, as a fixed split of the work would go, it is cores * alone /
# slowest. No all-core ratio on this machine passes the first.
capacity() {
  local bin=$1 alones=() r i n; n=$(nproc)
  [ -f bench/data/a.fa ] || ./build/bench/gen_tolvex_fasta 20 3000 101 > bench/data/a.fa
  for ((r = 0; r < ${reps:-5}; r++)); do
    timed "$bin" --threads 1 -i bench/data/a.fa -t 20 -o bench/data/out/k.alone -g 1
    alones+=("$wall")
  done
  local alone; alone=$(median "${alones[@]}")
  local tk; tk=$(mktemp -d)
  for ((i = 0; i < n; i++)); do
    ( t0=$EPOCHREALTIME
      "$bin" --threads 1 -i bench/data/a.fa -t 20 -o "$tk/$i.out" -g 1 > /dev/null 2>&1
      t1=$EPOCHREALTIME
      awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.3f\n", b - a }' > "$tk/$i.s" ) &
  done
  wait
  cat "$tk"/*.s | sort -n | awk -v alone="$alone" -v n="$n" '
    { v[NR] = $1; sum += alone / $1 }
    END { printf "(k) %d one-thread runs of (a) at once: %.2f to %.2f s each, %.2f s alone: the CPUs together do %.1f runs%s worth each at its own pace, %.1f at the slowest%ss\n",
          n, v[1], v[NR], alone, sum, "\047", n * alone / v[NR], "\047" }'
  rm -rf "$tk"
}
