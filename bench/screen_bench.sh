#!/bin/sh
# screen_bench.sh [BUILD [ROUNDS]]: datahost's screen end to end, through the
# wrapper's --root as a user runs it, against the floor of the same run.
#
# BUILD is a Windows build (build/bench-win, Release) with datahost, its
# native pass and screen_floor.exe in bin/. For each tree (instruments x
# records, made once in BUILD/screen-trees by make_screen_tree.py), each form
# of the screen runs ROUNDS times (5), each run paired with one of the floor:
# P screen_floor.exe processes at once, each doing the DLL's own file work for
# its share of the files (CreateFileA, GetFileTime and the local-time
# conversion, ReadFile, CloseHandle), P being the screen's own count (the
# processors, at most 4). Prints for each form the medians and
#   ratio TREE FORM = R (screen X s, floor Y s)
# and --last 20 against --date, and the peer's figure: a native program that
# reads every file whole and prints the rows a user's numpy script would
# (numpy itself is not needed; screen_peer.cpp, built here with c++).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build/bench-win}" && pwd)
rounds=${2:-5}
bin=$build/bin
[ -x "$bin/datahost" ] && [ -f "$bin/screen_floor.exe" ] || {
  echo "screen_bench: build $build first (see bench/README.md)" >&2
  exit 2
}
export WINEPREFIX="${WINEPREFIX:-$here/../build/wine-prefix}" WINEDEBUG=-all
"$here/../scripts/wine-up" >/dev/null 2>&1 || true
trees=$build/screen-trees
mkdir -p "$trees"
peer=$trees/screen_peer
[ "$peer" -nt "$here/screen_peer.cpp" ] || c++ -std=c++17 -O2 -I"$here/.." -o "$peer" "$here/screen_peer.cpp"
processes=$(nproc)
[ "$processes" -le 4 ] || processes=4

now() { date +%s%N; }
# median of the numbers on standard input
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
seconds() { awk -v ns="$1" 'BEGIN { printf "%.3f", ns / 1e9 }'; }

floor_once() {
  start=$(now)
  k=0
  while [ "$k" -lt "$processes" ]; do
    wine "$bin/screen_floor.exe" "$list" "$k" "$processes" >/dev/null &
    k=$((k + 1))
  done
  wait
  echo $(($(now) - start))
}

screen_once() {
  start=$(now)
  "$bin/datahost" --root "$tree" screen BIGORDER --param1 1 --param2 2 "$@" >/dev/null
  echo $(($(now) - start))
}

for shape in 1000x2500 5000x2500 20000x2500 5000x250 5000x10000; do
  instruments=${shape%x*}
  records=${shape#*x}
  tree=$trees/$shape
  [ -d "$tree/data" ] || python3 "$here/make_screen_tree.py" "$tree" "$instruments" "$records"
  # The files as Windows names them, for the floor (Wine's drive Z: is /).
  find "$tree/data" -name '*.DAT' | sort | sed 's|/|\\|g; s|^|Z:|' >"$trees/$shape.list"
  list=$(echo "Z:$trees/$shape.list" | sed 's|/|\\|g')
  screen_once --date 2024-10-04 >/dev/null  # the trees' pages in the cache, Wine's server warm
  date_median=
  for form in "--date 2024-10-04" "--top 20" "--bottom 20" "" "--last 20"; do
    : >"$trees/screen.t"
    : >"$trees/floor.t"
    r=0
    while [ "$r" -lt "$rounds" ]; do
      # shellcheck disable=SC2086
      screen_once $form >>"$trees/screen.t"
      floor_once >>"$trees/floor.t"
      r=$((r + 1))
    done
    s=$(median <"$trees/screen.t")
    f=$(median <"$trees/floor.t")
    name=${form:-last-value}
    name=${name%% *}
    awk -v t="$shape" -v n="$name" -v s="$s" -v f="$f" \
      'BEGIN { printf "ratio %s %s = %.2f (screen %.3f s, floor %.3f s)\n", t, n, s / f, s / 1e9, f / 1e9 }'
    [ "$name" = --date ] && date_median=$s
    [ "$name" = --last ] && awk -v t="$shape" -v l="$s" -v d="$date_median" \
      'BEGIN { printf "ratio %s last20-over-date = %.2f\n", t, l / d }'
  done
  : >"$trees/peer.t"
  r=0
  while [ "$r" -lt "$rounds" ]; do
    start=$(now)
    "$peer" "$tree/data" 20000 >/dev/null
    echo $(($(now) - start)) >>"$trees/peer.t"
    r=$((r + 1))
  done
  echo "peer $shape: native read of every file and the rows $(seconds "$(median <"$trees/peer.t")") s"
done
