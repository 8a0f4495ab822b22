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
