#!/bin/sh
# The screen's fast path against its reference: screen_diff_test.sh WORKDIR BIN.
# BIN holds datahost.exe, DATA.dll, the wrapper datahost and its native pass
# datahost-days. Over trees with clean files and faulty ones, every screen
# form runs three ways through the wrapper's --root: DATAHOST_SCREEN=plain
# (one process, every file read by datahost.exe, the whole chart passed),
# spread over three processes, and as the machine chooses; standard output,
# standard error and the exit status must be the same byte for byte.
set -u
work=$1
bin=$2
tool=$bin/datahost
. "$(dirname "$0")/cli_lib.sh"
rm -rf "$work" && mkdir -p "$work" && cd "$work" || exit 1
export TMPDIR="$work/tmp"
mkdir "$TMPDIR"
[ -x "$bin/datahost-days" ] || { echo "FAIL: no native pass $bin/datahost-days to test"; exit 1; }

# dat PATH DAY...: a statistics file with one record a day, in the order
# given (days are DayNumbers, 19900 is 2024-06-26); a record's fields are
# drawn from its day and place, those of a day ending in 7 all 0.
dat() {
  path=$1
  shift
  mkdir -p "$(dirname "$path")"
  LC_ALL=C awk -v days="$*" 'BEGIN {
    n = split(days, d, " ")
    printf "%c%c%c%c%c%c", 1, 0, 0, 0, 0, 0
    for (i = 1; i <= n; i++) {
      printf "%c%c", d[i] % 256, int(d[i] / 256)
      for (k = 0; k < 26; k++) printf "%c", (d[i] % 10 == 7) ? 0 : (d[i] * 7 + i * 13 + k * 31) % 251
    }
  }' >"$path"
}
days() { seq "$1" "$2" | tr '\n' ' '; }

# A clean tree of three markets, and one with every fault the screen meets.
clean=clean/data
dat $clean/sh/DAYSTAT/600000.DAT $(days 19880 19910)
dat $clean/sh/DAYSTAT/600001.DAT $(days 19890 19905)
dat $clean/sh/DAYSTAT/000001.DAT $(days 19895 19910)
dat $clean/sz/DAYSTAT/000002.DAT $(days 19900 19910)
dat $clean/sz/DAYSTAT/300750.DAT 19908
dat "$clean/B\$/DAYSTAT/990001.DAT" $(days 19901 19909)
faulty=faulty/data
dat $faulty/sh/DAYSTAT/600000.DAT $(days 19880 19910)
dat $faulty/sh/DAYSTAT/600002.DAT 19900 19901 19901 19902 19903
dat $faulty/sh/DAYSTAT/600003.DAT 19905 19904 19906 19907 19910
dat $faulty/sh/DAYSTAT/600004.DAT $(days 19890 19910)
head -c $((6 + 28 * 20 + 11)) $faulty/sh/DAYSTAT/600004.DAT >cut && mv cut $faulty/sh/DAYSTAT/600004.DAT
dat $faulty/sh/DAYSTAT/600005.DAT 19900
head -c 20 $faulty/sh/DAYSTAT/600005.DAT >short && mv short $faulty/sh/DAYSTAT/600005.DAT
: >$faulty/sh/DAYSTAT/600006.DAT
dat $faulty/sh/DAYSTAT/600007.DAT 0 1 19907 24855 24856 30000
dat $faulty/sh/DAYSTAT/600008.dat $(days 19900 19908)
dat $faulty/sh/DAYSTAT/000002.DAT $(days 19900 19905)
dat "$faulty/sh/DAYSTAT/60 009.DAT" $(days 19900 19905)
dat "$faulty/sh/DAYSTAT/60001é.DAT" $(days 19900 19905)
mkdir -p $faulty/sh/DAYSTAT/600010.DAT
ln -s 600000.DAT $faulty/sh/DAYSTAT/600011.DAT
ln -s missing.DAT $faulty/sh/DAYSTAT/600012.DAT
dat $faulty/SZ/Daystat/000003.DAT $(days 19895 19906)
dat $faulty/SZ/Daystat/399005.DAT $(days 19895 19906)
dat $faulty/SZ/Daystat/300001.DAT 19910 19909 19908
dat $faulty/SZ/Daystat/300002.DAT 19902 19904 19906 19908 19910

printf 'date\n2024-07-03\n2024-07-04\n2024-07-06\n' >calendar.csv

# same ROOT ARGS...: the screen's three ways give the same.
same() {
  root=$1
  shift
  DATAHOST_SCREEN=plain "$tool" --root "$root" screen "$@" >plain.out 2>plain.err
  plain_status=$?
  for way in 3 ""; do
    DATAHOST_SCREEN=$way "$tool" --root "$root" screen "$@" >fast.out 2>fast.err
    fast_status=$?
    cmp -s plain.out fast.out && cmp -s plain.err fast.err && [ "$plain_status" = "$fast_status" ] || {
      echo "FAIL: --root $root screen $* (DATAHOST_SCREEN=${way:-unset}): differs from the plain screen"
      diff plain.out fast.out | sed 's/^/    out: /'
      diff plain.err fast.err | sed 's/^/    err: /'
      echo "    exit status $plain_status, fast $fast_status"
      failures=$((failures + 1))
    }
  done
  [ -s plain.out ] || [ "$plain_status" -ne 0 ] || fail "--root $root screen $*: no output at all"
}

for root in clean faulty; do
  same $root BIGORDER --param1 1 --param2 2
  same $root BIGORDER --param1 1 --param2 2 --date 2024-07-04
  same $root BIGORDER --param1 2 --param2 3 --date 2024-07-04 --top 5
  same $root ORDER --param1 1 --date 2024-07-04 --bottom 3
  same $root ORDER --param1 2 --last 20
  same $root ORDER --param1 1 --last 3 --top 4
  same $root ORDER --param1 1 --date 2030-01-01
  same $root ORDER --param1 1 --date 2024-01-01
  same $root ORDER --date 2024-07-05
  same $root BIGORDER --param1 1 --param2 2 --market sz --last 2
  same $root ORDER --param1 1 --bars calendar.csv --last 3
done

# The rows hold values, reasons and warnings, so the comparison means something.
DATAHOST_SCREEN=3 "$tool" --root faulty screen ORDER --param1 1 --last 3 >out 2>err
for line in '600000,SH,2024-07-06,' '600007,SH,2038-01-19,' 'too short' 'never reads this file' 'record cut short'; do
  grep -qF -- "$line" out || fail "the faulty tree's screen has no \"$line\""
done
grep -q "files' days repeat or fall" err || fail "the faulty tree's screen warns of no days that repeat or fall"

finish
