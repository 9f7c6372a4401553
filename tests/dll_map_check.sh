#!/bin/sh
# What DATA.dll's link map, which ld and lld both write, says the link kept.
# ld lists the archive members it pulled in first, then the discarded sections
# under their mangled names, and what it kept after "Linker script and memory
# map"; lld lists only what it kept. Symbols' names are demangled.
#
# Every map: the host record's accessors that no indicator calls stay in
# host/, as the record's operations, but DATA.dll carries none of them: the
# link drops every section nothing reaches; and the walk is there once per
# field width. The accessors are read from the view's header, and those the
# module calls from its sources; none of those reads through another, so
# what the link keeps does not hang on what the compiler inlines.
#
# Given the DLL too (ld's map, and the DLL's symbol table): DATA.dll shares the
# host's process with other plug-ins, many of which bring their own copy of
# the MinGW runtime DLL. The module therefore links nothing of the C++
# runtime's exception support: no frame registration of its own, no throw, no
# emulated thread-local storage, none of the archives that carry them.
#   dll_map_check.sh SOURCE_DIR DATA.map [DATA.dll]
set -eu
src=$1 map=$2 dll=${3:-}
nm=${NM:-i686-w64-mingw32-nm}
if grep -q '^Linker script and memory map' "$map"; then
  kept=$(sed -n '/^Linker script and memory map/,$p' "$map")
else
  kept=$(cat "$map")
fi
status=0

# The accessors defined apart from the header: each declaration of the view's
# public part that ends in ";".
accessors=$(sed -n '/^class HostRecordView {/,/^private:/p' "$src/host/host_record_view.h" |
  sed -n -E 's/^    [A-Za-z_][A-Za-z0-9_:<>,*& ]*[ *&]([a-z][A-Za-z0-9]*)\(.*;$/\1/p' | sort -u)
dropped=0
calls=0 unused=0
for name in $accessors; do
  if grep -r -q -E "[.>]$name\(" "$src/indicators" "$src/plugin"; then
    # Called: the map must name it, so that a map without names cannot pass.
    calls=$((calls + 1))
    if ! printf '%s\n' "$kept" | grep -q "data::HostRecordView::$name("; then
      echo "the map of $map names no HostRecordView::$name, which the module calls"
      dropped=1
    fi
  else
    unused=$((unused + 1))
    if printf '%s\n' "$kept" | grep -q "data::HostRecordView::$name("; then
      echo "DATA.dll keeps HostRecordView::$name, which no indicator calls"
      dropped=1
    fi
  fi
done
if [ $calls = 0 ] || [ $unused = 0 ]; then
  echo "$src/host/host_record_view.h gives no accessor the module calls, or none it leaves alone"
  dropped=1
fi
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
