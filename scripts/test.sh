#!/usr/bin/env bash
# Builds and runs every test: the portable code natively (ASan and UBSan), then
# DATA.dll and its Windows test programs under Wine.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
root=$PWD
# Nothing here reads standard input; the caller may have closed it.
exec </dev/null
export WINEPREFIX=$root/build/wine-prefix
. scripts/wine-env.sh
# Installs only what is missing: with everything in place it asks dpkg alone.
scripts/install-deps.sh || exit 1
jobs=$(nproc)
# The tests hold the tools' English texts: a Chinese locale of the caller's
# would make them speak Chinese. The other categories stay as they are.
if [ -n "${LC_ALL:-}" ]; then
  export LANG=$LC_ALL
  unset LC_ALL
fi
export LC_MESSAGES=C

echo "== native build (clang, AddressSanitizer and UndefinedBehaviorSanitizer)"
env -u CMAKE_TOOLCHAIN_FILE CC=clang CXX=clang++ cmake -S . -B build/native -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null ||
  exit 1
cmake --build build/native -j "$jobs" || exit 1

# The Windows build runs programs under Wine too (the sample data tree).
scripts/wine-up
# Stops the server of the project's prefix only.
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT

echo "== Windows build (i686-w64-mingw32)"
# The toolchain through the environment, which CMake reads on the first configure only, as it reads the file.
CMAKE_TOOLCHAIN_FILE=$root/cmake/mingw-i686.cmake cmake -S . -B build/win -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null ||
  exit 1
cmake --build build/win -j "$jobs" || exit 1

status=0
echo "== native tests"
ctest --test-dir build/native --output-on-failure -j "$jobs" || status=1
echo "== Windows tests under Wine"
ctest --test-dir build/win --output-on-failure -j "$jobs" || status=1
exit $status
