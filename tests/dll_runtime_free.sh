#!/bin/sh
# DATA.dll shares the host's process with other plug-ins, many of which bring
# their own copy of the MinGW runtime DLL. The module therefore links nothing
# of the C++ runtime's exception support: no frame registration of its own,
# no throw, no emulated thread-local storage, none of the archives that carry
# them. Reads the link map and the DLL's symbol table.
set -eu
map=$1 dll=$2
nm=${NM:-i686-w64-mingw32-nm}
status=0

members=$(sed -n '1,/^Discarded input sections/p' "$map" | grep -o -E '[^ /]*lib(stdc\+\+|supc\+\+|gcc_eh)\.a\([^)]*\)' |
  sort -u || true)
if [ -n "$members" ]; then
  echo "runtime archive members linked into $dll:"
  echo "$members"
  status=1
fi

for symbol in ___register_frame_info ___cxa_throw ___emutls_get_address ___cxa_begin_catch ___gxx_personality_v0; do
  if "$nm" "$dll" | grep -q -E "^[0-9a-f]+ [TtDdBbRr] $symbol\$"; then
    echo "$dll defines $symbol"
    status=1
  fi
  if grep -q -E "^ +0x[0-9a-f]+ +$symbol\$" "$map"; then
    echo "the link map places $symbol"
    status=1
  fi
done
[ $status = 0 ] && echo "nothing of the C++ runtime's exception support in $dll"
exit $status
