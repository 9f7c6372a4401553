#!/bin/sh
# What DATA.dll's code must not hold, from one disassembly of it.
#
# Every DLL: its header says NO_SEH, nothing in it registers a structured
# exception handler. A handler is registered by linking a frame into the list
# at fs:[0] (ExceptionList, the first word of the thread's TEB); the module's
# code, its entry point included, never touches that word. Counted in
# instructions, not functions: clang's DLL keeps its symbols in the PDB alone.
#
# With --guarded (a DLL with symbols): the host may run with floating-point
# exceptions unmasked and any rounding, so the DLL holds no x87 instruction at
# all, and SSE instructions that compute on floats, convert, compare or touch
# MXCSR only in the guarded functions named below: each saves the host's MXCSR
# first, then sets its own, and puts the host's back last. Moves and bit logic
# of SSE registers (the compiler copies memory with them) neither raise an
# exception nor read the state, and may appear anywhere.
#   dll_code_check.sh [--guarded] DATA.dll
set -eu
floats=0
if [ "$1" = --guarded ]; then
  floats=1
  shift
fi
dll=$1
objdump=${OBJDUMP:-i686-w64-mingw32-objdump}
guarded='data::storeQuotients('
"$objdump" -d --no-show-raw-insn -C "$dll" | awk -v guarded="$guarded" -v floats="$floats" -v dll="$dll" '
  # In a guarded function: one save, then the set, then one restore from
  # where the save stored, with no float instruction between the restore and
  # the return that follows it, and no return before the restore.
  function flush() {
    if (fn == "" || !isGuarded) return
    if (saves != 1 || sets != 1 || restores != 1 || !restored || early) {
      print "guarded function without one save, set and restore in that order: " fn
      floatBad = 1
    }
  }
  /%fs:(0x0)?([^0-9a-fx]|$)/ {
    if (!frames) print "fs:[0] touched in " dll ":"
    print
    frames++
  }
  !floats { if (/^ *[0-9a-f]+:\t/) instructions++; next }
  /^[0-9a-f]+ <.*>:$/ {
    flush()
    fn = $0; computes = 0; saves = sets = restores = restored = early = 0; saved = ""; afterRestore = 0
    isGuarded = index(fn, "<" guarded) > 0
    if (isGuarded) found = 1
    next
  }
  /^ *[0-9a-f]+:\t/ {
    instructions++
    op = $2
    if (op ~ /^f[a-z0-9]*$/) { print "x87 instruction in " fn ": " $0; floatBad = 1; next }
    if (isGuarded && op == "ret") {
      if (!restores) early = 1
      if (afterRestore) restored = 1
      afterRestore = 0
    }
    float = op ~ /^(cvt|u?comis|ldmxcsr|stmxcsr)/ ||
            op ~ /^(add|sub|mul|div|sqrt|min|max|rcp|rsqrt|cmp[a-z]*|round|dp|hadd|hsub|addsub)(ps|ss|pd|sd)$/
    if (!float) next
    if (!isGuarded) { print "float instruction outside the guarded functions, in " fn ": " $0; floatBad = 1; next }
    if (op == "stmxcsr") {
      if (sets || restores || computes) saves = 99
      saves++; saved = $3
    } else if (op == "ldmxcsr" && !sets) {
      if (!saves || computes) sets = 99
      sets++
    } else if (op == "ldmxcsr") {
      restores++; afterRestore = 1
      if ($3 != saved) restores = 99
    } else {
      if (!sets) sets = 99
      if (afterRestore) afterRestore = 0
      computes++
    }
  }
  END {
    bad = 0
    if (instructions < 1000) { print "no disassembly of " dll; exit 1 }
    if (frames) bad = 1
    else print "no fs:[0] frame in " instructions " instructions of " dll
    if (floats) {
      flush()
      if (!found) { print "no guarded function " guarded " found"; floatBad = 1 }
      if (floatBad) print "float instructions misplaced in " dll
      else print "no x87 instruction in " dll "; float work only inside " guarded
      if (floatBad) bad = 1
    }
    exit bad
  }'
