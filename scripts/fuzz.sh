#!/usr/bin/env bash
# Runs every fuzzer for the given number of seconds (default 60), all at once,
# from the seed corpora in fuzz/corpus and what earlier runs found. New inputs
# go to <build>/fuzz/corpus-work, crashes to <build>/fuzz/artifacts, logs to
# <build>/fuzz/logs. Usage: scripts/fuzz.sh [seconds] [build directory]
set -uo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
build=${2:-build/native}
fuzzers=(fuzz_text_between fuzz_stat_pipeline fuzz_stat_path fuzz_csv_reader fuzz_stat_round_trip fuzz_install_judgement)

CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null || exit 1
cmake --build "$build" -j "$(nproc)" --target "${fuzzers[@]}" || exit 1

mkdir -p "$build/fuzz/logs" "$build/fuzz/artifacts"
pids=()
for f in "${fuzzers[@]}"; do
  mkdir -p "$build/fuzz/corpus-work/$f"
  "$build/fuzz/$f" -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="$build/fuzz/artifacts/$f-" \
    "$build/fuzz/corpus-work/$f" "fuzz/corpus/$f" >"$build/fuzz/logs/$f.log" 2>&1 &
  pids+=($!)
done

status=0
for i in "${!fuzzers[@]}"; do
  f=${fuzzers[$i]}
  if wait "${pids[$i]}"; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$build/fuzz/logs/$f.log")
    echo "$f: clean, $runs executions in ${seconds} s"
  else
    echo "$f: FAILED, see $build/fuzz/logs/$f.log and $build/fuzz/artifacts/"
    status=1
  fi
done
exit $status
