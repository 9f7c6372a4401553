#!/usr/bin/env bash
# What DATA.dll computes, in a minute: installs what this machine lacks, builds
# DATA.dll and the tools, then runs the stand-in host over the sample data for
# each export and the statistics-file inspector over the sample files.
# Every command it runs is printed first, as it can be typed from the
# repository's root; a step that fails ends it with a message naming the
# step, and exit status 1.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
exec </dev/null
export WINEPREFIX=$root/build/wine-prefix
. scripts/wine-env.sh
jobs=$(nproc)

if [ -t 1 ]; then bold=$'\e[1m' plain=$'\e[0m'; else bold= plain=; fi
step() { printf '\n%s== %s%s\n' "$bold" "$*" "$plain"; }
note() { printf '%s\n' "$@"; }
# fail TEXT: ends the demo with TEXT and a failing status.
fail() {
  printf '\ndemo.sh: %s\n' "$*" >&2
  exit 1
}
# show [-f] [-r] COMMAND...: prints the command as it can be typed and runs it; a
# failure ends the demo. With -f the command is a check, whose exit status 1
# tells that it found something, as it should in the faulty samples; with -r
# the command is a call that DATA.dll refuses, as the step shows.
show() {
  local found=0 refused=0 arg line='$' rc=0
  if [ "$1" = -f ]; then found=1; shift; fi
  if [ "$1" = -r ]; then refused=1; shift; fi
  for arg in "$@"; do
    case $arg in
      *[!A-Za-z0-9_./:=,+@%-]*) line+=" '$arg'" ;;
      *) line+=" $arg" ;;
    esac
  done
  printf '\n%s\n' "$line"
  "$@" || rc=$?
  if [ "$rc" = 1 ] && [ "$found" = 1 ]; then
    printf '(exit status 1: it found something)\n'
  elif [ "$rc" = 1 ] && [ "$refused" = 1 ]; then
    printf '(exit status 1: DATA.dll refused the call)\n'
  elif [ "$rc" != 0 ]; then
    fail "this step failed with exit status $rc:${line#\$}"
  fi
}
. scripts/quietly.sh

scripts/install-deps.sh

step "Building DATA.dll and the tools"
note "build/win:   DATA.dll, datahost.exe (the stand-in host), statfile.exe, and the sample data tree" \
     "build/linux: statfile for Linux, optimized"
# The toolchain through the environment, which CMake reads on the first configure only, as it reads the file.
quietly env CMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" cmake -S . -B build/win -DCMAKE_BUILD_TYPE=RelWithDebInfo
quietly cmake --build build/win -j "$jobs" --target DATA datahost statfile samples
quietly env -u CMAKE_TOOLCHAIN_FILE CC=clang CXX=clang++ cmake -S . -B build/linux -DCMAKE_BUILD_TYPE=Release \
  -DDATA_SANITIZE=OFF -DBUILD_TESTING=OFF
quietly cmake --build build/linux -j "$jobs" --target statfile
# One Wine server for all the runs below, gone a few seconds after the last.
scripts/wine-up 5 || fail "Wine does not start: run scripts/install-deps.sh"

statfile=build/linux/bin/statfile
datahost=scripts/datahost
tree=build/win/bin/data

step "The sample statistics files, made from samples/daystat/<market>/<code>.csv"
note "Each is a 6-byte header and 28-byte records, one a day. statfile dump lists the records, every" \
     "field by name; check tells what in a file makes BIGORDER and ORDER skip data or refuse it, and" \
     "exits with status 1 when it finds anything."
show "$statfile" dump "$tree/sh/DAYSTAT/600000.DAT"
for f in sh/DAYSTAT/000001.DAT sz/DAYSTAT/000002.DAT sz/DAYSTAT/300001.DAT 'B$/DAYSTAT/990001.DAT' sh/DAYSTAT/601988.DAT; do
  show -f "$statfile" check "$tree/$f"
done

step "BIGORDER: for each daily bar, one 16-bit statistic of that day's record, divided by 1000"
note "Parameters 1 and 2 pick bigOrder12. The bar before the first record gets 0; the bar after the" \
     "last record is left as the host passed it, shown as \"-\"."
show "$datahost" BIGORDER --code 600000 --param1 1 --param2 2 --bars samples/bars/600000.csv
note "" "Parameters 2 and 3 pick bigOrder23; the index 1A0001 shares the file of 000001. With a chart:"
mkdir -p build/demo
show "$datahost" BIGORDER --code 1A0001 --index --param1 2 --param2 3 --bars samples/bars/000001.csv \
  --svg build/demo/bigorder-1A0001.svg

step "ORDER: one 24-bit statistic of the day's record, unscaled (parameter 1: orderValue1)"
note "No records for 2024-01-05 and 2024-01-08 in this file: the bars of the gap get 0."
show "$datahost" ORDER --code 000002 --param1 1 --bars samples/bars/000002.csv
note "" "Here 2024-01-04 has three records: the walk runs out of steps and 2024-01-05 gets nothing," \
     "although the file holds its record. As CSV, with parameter 2 (orderValue2):"
show "$datahost" ORDER --code 990001 --param1 2 --bars samples/bars/990001.csv --csv
note "" "A file too short to hold one record is refused with -1, the result buffer left as it was:"
show -r "$datahost" ORDER --code 601988 --param1 1 --bars samples/bars/601988.csv

step "FIRST: on period type 2, the first bar value (word 7) above 1e-7, into the last bar's slot"
show "$datahost" FIRST --bars samples/bars/600000.csv

step "TEXT (the export _取文本内段@16): the text between a begin and an end marker"
note "Markers match without regard to ASCII case, never from the second byte of a Chinese character."
show "$datahost" TEXT 'a=1;B=22;' 'b=' ';'
show "$datahost" TEXT '价格=12.5;名称=万科;' '名称=' ';'

step "Against a data tree of your own"
own=$(mktemp -d)
trap 'rm -rf "$own"' EXIT
mkdir -p "$own/data/sh/DAYSTAT"
printf 'date,orderValue1\n2024-03-01,500\n2024-03-04,700\n' >"$own/600519.csv"
printf 'date\n2024-03-01\n2024-03-04\n' >"$own/bars.csv"
note "A host's directory holds data/sh/DAYSTAT/<code>.DAT and the like; --root runs the plug-in against" \
     "it and writes nothing into it. Here a tree made with statfile make:"
show "$statfile" make "$own/600519.csv" "$own/data/sh/DAYSTAT/600519.DAT"
show "$datahost" --root "$own" ORDER --code 600519 --param1 1 --bars "$own/bars.csv"
rm -rf "$own"

step "The release package: a Release build in build/release, zipped with its checksums (README: Release)"
show scripts/package.sh

step "Done"
note "The tools: $datahost --help and $statfile --help. The chart: build/demo/bigorder-1A0001.svg." \
     "Every test: scripts/test.sh."
