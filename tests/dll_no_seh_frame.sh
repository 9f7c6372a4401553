#!/bin/sh
# DATA.dll's header says NO_SEH: nothing in it registers a structured
# exception handler. A handler is registered by linking a frame into the list
# at fs:[0] (ExceptionList, the first word of the thread's TEB); the module's
# code, the MinGW start-up code included, never touches that word.
#   dll_no_seh_frame.sh DATA.dll
set -eu
dll=$1
objdump=${OBJDUMP:-i686-w64-mingw32-objdump}
listing=$("$objdump" -d --no-show-raw-insn "$dll")
# Instructions, not functions: clang's DLL keeps its symbols in the PDB alone.
instructions=$(printf '%s\n' "$listing" | grep -c -E '^ *[0-9a-f]+:'"$(printf '\t')" || true)
if [ "$instructions" -lt 1000 ]; then
  echo "no disassembly of $dll"
  exit 1
fi
frames=$(printf '%s\n' "$listing" | grep -E '%fs:(0x0)?([^0-9a-fx]|$)' || true)
if [ -n "$frames" ]; then
  echo "fs:[0] touched in $dll:"
  printf '%s\n' "$frames"
  exit 1
fi
echo "no fs:[0] frame in $instructions instructions of $dll"
