#!/bin/sh
# The host may run with floating-point exceptions unmasked, so no code the
# exports can reach may touch the FPU: DATA.dll holds no float instruction at
# all. Any function with one fails here.
set -eu
dll=$1
objdump=${OBJDUMP:-i686-w64-mingw32-objdump}
found=$("$objdump" -d --no-show-raw-insn -C "$dll" | awk '
  /^[0-9a-f]+ <.*>:$/ { fn = $0; next }
  /\t(f[a-z0-9]+|cvt[a-z0-9]+|[a-z]+ss|[a-z]+sd|u?comis[sd]) / { print fn }' | sort -u)
if [ -n "$found" ]; then
  echo "float instructions in functions of $dll:"
  echo "$found"
  exit 1
fi
echo "no float instructions in $dll"
