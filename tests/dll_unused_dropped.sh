#!/bin/sh
# The host record's accessors that no indicator calls stay in host/, as the
# record's operations, but DATA.dll carries none of them: the link drops every
# section nothing reaches. Reads the link map, which ld and lld both write
# (ld lists the discarded sections first, under their mangled names, and what
# it kept after "Linker script and memory map"; lld lists only what it kept),
# with the symbols' names demangled.
#   dll_unused_dropped.sh DATA.map
set -eu
map=$1
if grep -q '^Linker script and memory map' "$map"; then
  kept=$(sed -n '/^Linker script and memory map/,$p' "$map")
else
  kept=$(cat "$map")
fi
status=0
# Those the indicators call, so that a map without names cannot pass.
for used in instrumentCode paramValue; do
  if ! printf '%s\n' "$kept" | grep -q "data::HostRecordView::$used("; then
    echo "the map of $map names no HostRecordView::$used, which the indicators call"
    status=1
  fi
done
for unused in headWord1 headWord2 headWord3 copyExtBar param1Start param1IsSeries param1Length param1BarIndex \
              auxValue auxWord1 entryStart entryIsSeries entryLength entryValue auxText auxWord2 copyAuxRecord; do
  if printf '%s\n' "$kept" | grep -q "data::HostRecordView::$unused("; then
    echo "DATA.dll keeps HostRecordView::$unused, which no indicator calls"
    status=1
  fi
done
# The walk once per field width, BIGORDER's 16-bit and ORDER's 24-bit: the
# requests that choose no field walk the same instance.
walks=$(printf '%s\n' "$kept" | grep -o 'void data::walkBars<.*' | sort -u)
if [ "$(printf '%s\n' "$walks" | grep -c .)" != 2 ]; then
  echo "DATA.dll keeps other than two instances of the walk:"
  printf '%s\n' "$walks"
  status=1
fi
[ $status = 0 ] && echo "DATA.dll keeps none of the accessors no indicator calls, and one walk per field width"
exit $status
