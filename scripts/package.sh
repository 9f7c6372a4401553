#!/usr/bin/env bash
# Builds the release package dist/DATA-<version>-win32.zip: DATA.dll stripped,
# its debug information in DATA.dll.debug (linked to it by .gnu_debuglink),
# datahost.exe, statfile.exe, the Windows user's guides in English and Chinese, the
# licence and SHA256SUMS. The same commit gives the same bytes in any folder at
# any time: the binaries hold no time or folder of the build, and every file in
# the zip carries one time (below) in a fixed order.
#   scripts/package.sh [BUILD-DIR]   (default build/release)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
export TZ=UTC LC_ALL=C
umask 022

. scripts/quietly.sh

# The files' time: the commit's; outside a git checkout, the newest time of
# the sources (what builds and git keep aside), and never before 1980-01-01,
# the earliest time a zip holds.
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2>/dev/null) ||
    SOURCE_DATE_EPOCH=$(find . \( -path ./.git -o -path './build*' -o -path ./dist -o -path ./out \) -prune -o \
                          -type f -printf '%T@\n' | sort -n | tail -n 1 | cut -d. -f1)
  [ "${SOURCE_DATE_EPOCH:-0}" -ge 315532800 ] || SOURCE_DATE_EPOCH=315532800
fi

# Release code with debug information, which goes into DATA.dll.debug. The
# build sees no SOURCE_DATE_EPOCH, so a time stamp that crept in would differ
# from run to run rather than hide behind the commit's time.
# The toolchain goes in through the environment, which CMake reads on the
# first configure alone, as it reads the file: a rerun then warns of nothing.
quietly env -u SOURCE_DATE_EPOCH CMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-i686.cmake" cmake -S . -B "$build" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_FLAGS=-g -DCMAKE_CXX_FLAGS=-g -DBUILD_TESTING=OFF
quietly env -u SOURCE_DATE_EPOCH cmake --build "$build" -j 2 --target DATA datahost statfile
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || { echo "package.sh: no project version in $build/CMakeCache.txt" >&2; exit 2; }

name=DATA-$version-win32
stage=$build/package/$name
rm -rf "$build/package"
mkdir -p "$stage"
# objcopy stamps the PE header with the time of the run, or SOURCE_DATE_EPOCH:
# 0, as the linker left it.
objcopy() { SOURCE_DATE_EPOCH=0 i686-w64-mingw32-objcopy "$@"; }
bin=$(cd "$build/bin" && pwd)
objcopy --only-keep-debug "$bin/DATA.dll" "$stage/DATA.dll.debug"
# The link holds the debug file's name and checksum; a debugger finds it beside the DLL.
(cd "$stage" && objcopy --strip-all --add-gnu-debuglink=DATA.dll.debug "$bin/DATA.dll" DATA.dll)
objcopy --strip-all "$bin/datahost.exe" "$stage/datahost.exe"
objcopy --strip-all "$bin/statfile.exe" "$stage/statfile.exe"
# The user's guides for Windows, under their own names, which their links to each other use.
cp docs/windows-guide.md docs/windows-guide.zh-CN.md LICENSE "$stage/"

files=(DATA.dll DATA.dll.debug datahost.exe statfile.exe windows-guide.md windows-guide.zh-CN.md LICENSE)
(cd "$stage" && sha256sum "${files[@]}" >SHA256SUMS)
files+=(SHA256SUMS)
chmod 644 "$stage"/*
touch -d "@$SOURCE_DATE_EPOCH" "$stage"/*

mkdir -p dist
zip=dist/$name.zip
rm -f "$zip"
# -X: no owner or extended times; -D: no folder entries; names in the order above.
(cd "$build/package" && zip -q -X -D -9 "$name.zip" "${files[@]/#/$name/}")
mv "$build/package/$name.zip" "$zip"
printf '%s: %s bytes\n' "$zip" "$(stat -c %s "$zip")"
