#!/usr/bin/env bash
# The release package, made twice from the same sources in two folders of
# different names, one after the other, must be the same to the byte; and what
# it holds must be what a user is told: the files in their order, checksums that
# match, binaries without a link time, DATA.dll stripped and linked to its debug
# file, and no folder of either build in any file.
# The tools in it, run with EMULATOR, tell the package's version.
#   package_test.sh SOURCE-DIR WORK-DIR VERSION EMULATOR
set -euo pipefail
src=$1 work=$2 version=$3 emulator=$4
name=DATA-$version-win32

fail() { echo "package_test: $*" >&2; exit 1; }

rm -rf "$work"
mkdir -p "$work"
# The copies hold no .git: both take the source checkout's commit time, where
# git can tell it, as package.sh would there.
if epoch=$(git -C "$src" log -1 --format=%ct 2>/dev/null); then export SOURCE_DATE_EPOCH=$epoch; fi
dirs=("$work/one/DATA" "$work/second-copy/sources")
for dir in "${dirs[@]}"; do
  mkdir -p "$dir"
  # The working tree, less what builds and git keep there.
  tar -C "$src" --exclude=./.git --exclude='./build*' --exclude=./dist --exclude=./out -cf - . | tar -C "$dir" -xf -
  out=$("$dir/scripts/package.sh")
  [ "$out" = "dist/$name.zip: $(stat -c %s "$dir/dist/$name.zip") bytes" ] || fail "package.sh said: $out"
done
a=${dirs[0]}/dist/$name.zip b=${dirs[1]}/dist/$name.zip

if ! cmp -s "$a" "$b"; then
  mkdir -p "$work/x/a" "$work/x/b"
  (cd "$work/x/a" && unzip -q "$a") && (cd "$work/x/b" && unzip -q "$b")
  diff -r "$work/x/a" "$work/x/b" || true
  zipinfo -v "$a" >"$work/x/a.txt"; zipinfo -v "$b" >"$work/x/b.txt"
  diff "$work/x/a.txt" "$work/x/b.txt" | head -40 || true
  fail "the two packages differ"
fi

expected="$name/DATA.dll $name/DATA.dll.debug $name/datahost.exe $name/statfile.exe $name/windows-guide.md"
expected+=" $name/windows-guide.zh-CN.md $name/LICENSE $name/SHA256SUMS"
listed=$(zipinfo -1 "$a" | tr '\n' ' ')
[ "$listed" = "$expected " ] || fail "the package holds: $listed"

x=$work/unpacked
mkdir -p "$x"
(cd "$x" && unzip -q "$a")
(cd "$x/$name" && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS does not match the files"
for f in LICENSE docs/windows-guide.md docs/windows-guide.zh-CN.md; do
  cmp -s "$src/$f" "$x/$name/${f#docs/}" || fail "${f#docs/} is not the repository's $f"
done

for tool in datahost statfile; do
  said=$("$emulator" "$x/$name/$tool.exe" --version | tr -d '\r')
  [ "$said" = "$tool $version" ] || fail "$tool.exe --version says: $said"
done

u32() { od -An -tu4 -j"$2" -N4 "$1" | tr -d ' '; }
for f in DATA.dll DATA.dll.debug datahost.exe statfile.exe; do
  pe=$(u32 "$x/$name/$f" 60)
  [ "$(u32 "$x/$name/$f" $((pe + 8)))" = 0 ] || fail "$f has a time stamp in its PE header"
done

objdump=i686-w64-mingw32-objdump
stamp=$("$objdump" -p "$x/$name/DATA.dll" | awk '/^There is an export table/ { e = 1 } e && /^Time\/Date stamp/ && !s++ { print $NF }')
[ "$stamp" = 0 ] || fail "DATA.dll's export directory has the time stamp $stamp"
sections=$("$objdump" -h "$x/$name/DATA.dll" | awk '$1 ~ /^[0-9]+$/ { print $2 }')
! grep -q '^\.debug' <<<"$sections" || fail "DATA.dll keeps debug sections"
grep -qx '\.gnu_debuglink' <<<"$sections" || fail "DATA.dll has no .gnu_debuglink"
"$objdump" -s -j .gnu_debuglink "$x/$name/DATA.dll" | grep -q 'DATA.dll.debug' ||
  fail "DATA.dll's debug link names another file"
"$objdump" -h "$x/$name/DATA.dll.debug" | grep -q ' \.debug_info ' || fail "DATA.dll.debug holds no debug information"

# Neither build's folders, nor the folder both lie in.
! grep -r -a -l -F -e "$work" -e "${dirs[0]}" -e "${dirs[1]}" "$x" || fail "files above name a build folder"

size=$(stat -c %s "$a")
rm -rf "$work"
echo "the package $name.zip, built twice in two folders, is the same to the byte: $size bytes"
