#!/bin/sh
# What DATA.dll takes from other modules, read from its import table, against
# plugin/DATA.imports, where every import is listed with the build that makes
# it (both, gcc or clang) and the reason the module calls it. An import that
# is not listed for this build fails, and so does a listed one that is no
# longer imported, so that the list stays the whole truth.
#
# And nothing in the DLL for a C runtime's start-up code to act on: no unwind
# tables to register (.eh_frame, which lld names .eh_fram), no thread-local
# storage (.tls), no start-up tables (.CRT).
#   dll_import_check.sh gcc|clang DATA.dll DATA.imports
set -eu
build=$1 dll=$2 list=$3
objdump=${OBJDUMP:-i686-w64-mingw32-objdump}
status=0

# Under "DLL Name:", a line for each import: its slot's address, then the
# hint (and, in newer binutils, an ordinal column before it), then the
# name, or "<none>" for an import by ordinal. DLL names are compared without
# case, as the loader does.
imported=$("$objdump" -p "$dll" | awk '
  /^\tDLL Name: / { dll = tolower($3); next }
  dll != "" && /^\t[0-9a-f]+[\t ]/ && NF >= 3 { print dll, ($NF == "<none>" ? "#" $2 : $NF) }' | sort -u)
if [ -z "$imported" ]; then
  echo "no import table read from $dll"
  exit 1
fi

listed=$(awk -v build="$build" '
  /^(#|$)/ { next }
  NF < 4 || ($3 != "both" && $3 != "gcc" && $3 != "clang") {
    print "bad line " FNR " of " FILENAME " (DLL, function, both|gcc|clang, reason): " $0 > "/dev/stderr"
    bad = 1
    next
  }
  $3 == "both" || $3 == build { print tolower($1), $2 }
  END { exit bad }' "$list" | sort) || status=1
doubled=$(printf '%s\n' "$listed" | uniq -d)
if [ -n "$doubled" ]; then
  echo "listed twice in $list:"
  printf '%s\n' "$doubled" | sed 's/^/  /'
  status=1
fi
listed=$(printf '%s\n' "$listed" | sort -u)

# The lines of $1 that $2 lacks.
missing() {
  HAVE=$1 FROM=$2 awk 'BEGIN {
    n = split(ENVIRON["FROM"], from, "\n"); for (i = 1; i <= n; i++) seen[from[i]] = 1
    n = split(ENVIRON["HAVE"], have, "\n"); for (i = 1; i <= n; i++) if (have[i] != "" && !seen[have[i]]) print have[i]
  }'
}
unlisted=$(missing "$imported" "$listed")
gone=$(missing "$listed" "$imported")
if [ -n "$unlisted" ]; then
  echo "$dll imports what $list does not list for the $build build (add each, with its reason):"
  printf '%s\n' "$unlisted" | sed 's/^/  /'
  status=1
fi
if [ -n "$gone" ]; then
  echo "$list lists for the $build build what $dll does not import:"
  printf '%s\n' "$gone" | sed 's/^/  /'
  status=1
fi
[ $status = 0 ] && echo "$dll imports the $(printf '%s\n' "$imported" | grep -c .) functions $list lists for the $build build, and nothing else"

startup=$("$objdump" -h "$dll" | awk '$1 ~ /^[0-9]+$/ && $2 ~ /^\.(eh_fram|tls|CRT)/ { print $2 }')
if [ -n "$startup" ]; then
  echo "$dll holds sections for a runtime's start-up code:" $startup
  status=1
else
  echo "$dll holds no unwind tables, thread-local storage or start-up tables"
fi
exit $status
