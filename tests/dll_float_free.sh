#!/bin/sh
# The host may run with floating-point exceptions unmasked, so no code the
# exports can reach may touch the FPU. The only float instructions DATA.dll
# may hold are those of the runtime's number formatting and random device,
# which nothing in the plug-in calls. Any other function with one fails here.
set -eu
dll=$1
objdump=${OBJDUMP:-i686-w64-mingw32-objdump}
found=$("$objdump" -d --no-show-raw-insn -C "$dll" | awk '
  /^[0-9a-f]+ <.*>:$/ { fn = $0; next }
  /\t(f[a-z0-9]+|cvt[a-z0-9]+|[a-z]+ss|[a-z]+sd|u?comis[sd]) / { print fn }' | sort -u |
  grep -v -E '<(__gdtoa|__mingw_pformat|__pformat_[a-z]+|__[a-z0-9]+_D2A|std::random_device::_M_getentropy\(\) const|\.gcc_except_table)>:$' || true)
if [ -n "$found" ]; then
  echo "float instructions in functions of $dll:"
  echo "$found"
  exit 1
fi
echo "no float instructions outside the runtime's formatting code"
