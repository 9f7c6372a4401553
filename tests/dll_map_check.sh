#!/bin/sh
# What DATA.dll's link map, which ld and lld both write, says the link kept.
# ld lists the archive members it pulled in first, then the discarded sections
# under their mangled names, and what it kept after "Linker script and memory
# map"; lld lists only what it kept. Symbols' names are demangled.
#
# Every map: the host record's accessors that no indicator calls stay in
# host/, as the record's operations, but DATA.dll carries none of them: the
# link drops every section nothing reaches; and the walk is there once per
# field width.
#
# Given the DLL too (ld's map, and the DLL's symbol table): DATA.dll shares the
# host's process with other plug-ins, many of which bring their own copy of
# the MinGW runtime DLL. The module therefore links nothing of the C++
# runtime's exception support: no frame registration of its own, no throw, no
# emulated thread-local storage, none of the archives that carry them.
#   dll_map_check.sh DATA.map [DATA.dll]
set -eu
map=$1 dll=${2:-}
nm=${NM:-i686-w64-mingw32-nm}
if grep -q '^Linker script and memory map' "$map"; then
  kept=$(sed -n '/^Linker script and memory map/,$p' "$map")
else
  kept=$(cat "$map")
fi
status=0

# Those the indicators call, so that a map without names cannot pass.
dropped=0
for used in instrumentCode paramValue; do
  if ! printf '%s\n' "$kept" | grep -q "data::HostRecordView::$used("; then
    echo "the map of $map names no HostRecordView::$used, which the indicators call"
    dropped=1
  fi
done
for unused in headWord1 headWord2 headWord3 copyExtBar param1Start param1IsSeries param1Length param1BarIndex \
              auxValue auxWord1 entryStart entryIsSeries entryLength entryValue auxText auxWord2 copyAuxRecord; do
  if printf '%s\n' "$kept" | grep -q "data::HostRecordView::$unused("; then
    echo "DATA.dll keeps HostRecordView::$unused, which no indicator calls"
    dropped=1
  fi
done
# The walk once per field width, BIGORDER's 16-bit and ORDER's 24-bit: the
# requests that choose no field walk the same instance.
walks=$(printf '%s\n' "$kept" | grep -o 'void data::walkBars<.*' | sort -u)
if [ "$(printf '%s\n' "$walks" | grep -c .)" != 2 ]; then
  echo "DATA.dll keeps other than two instances of the walk:"
  printf '%s\n' "$walks"
  dropped=1
fi
[ $dropped = 0 ] && echo "DATA.dll keeps none of the accessors no indicator calls, and one walk per field width"
status=$dropped

if [ -n "$dll" ]; then
  runtime=0
  members=$(sed -n '1,/^Discarded input sections/p' "$map" |
    grep -o -E '[^ /]*lib(stdc\+\+|supc\+\+|gcc_eh)\.a\([^)]*\)' | sort -u || true)
  if [ -n "$members" ]; then
    echo "runtime archive members linked into $dll:"
    echo "$members"
    runtime=1
  fi
  for symbol in ___register_frame_info ___cxa_throw ___emutls_get_address ___cxa_begin_catch ___gxx_personality_v0; do
    if "$nm" "$dll" | grep -q -E "^[0-9a-f]+ [TtDdBbRr] $symbol\$"; then
      echo "$dll defines $symbol"
      runtime=1
    fi
    if grep -q -E "^ +0x[0-9a-f]+ +$symbol\$" "$map"; then
      echo "the link map places $symbol"
      runtime=1
    fi
  done
  [ $runtime = 0 ] && echo "nothing of the C++ runtime's exception support in $dll"
  [ $runtime = 0 ] || status=1
fi
exit $status
