# shellcheck shell=sh
# Sourced, with $root naming the repository's root, by everything here that
# runs Wine. It takes nothing from the caller's environment but WINEPREFIX:
# a fresh machine may set no locale, no HOME, no TERM, and give no terminal.
#
# Wine runs in a prefix of the project's own, inside the build tree, unless
# WINEPREFIX names another (scripts/test.sh and scripts/demo.sh always set
# the project's). Wine maps file names and command lines between Windows and
# the locale's character set: without a UTF-8 one it cannot hold a byte above
# 0x7F, so C.UTF-8, which every Debian has, stands in for any other.
: "${WINEPREFIX:=$root/build/wine-prefix}"
export WINEPREFIX
export WINEDEBUG=-all
# Wine 10's needs; no DLL overrides of the caller's.
unset WINEDLLOVERRIDES
. "$root/scripts/wine-quirks.sh"
case $(locale charmap 2>/dev/null) in
  UTF-8) ;;
  *) export LC_ALL=C.UTF-8 ;;
esac

# wine_prefix_ready: makes the prefix if it is missing, before any program
# runs in it. Two Wine processes that both found no prefix would both make it
# and trip over each other's half-made server directory (a parallel build's
# first steps run several at once), so it is made by one, under an exclusive
# lock, while every other waits on a shared one and then finds it whole.
wine_prefix_ready() {
  mkdir -p "$WINEPREFIX" || return 1
  if ! (flock -s 9 && [ -f "$WINEPREFIX/system.reg" ]) 9>"$WINEPREFIX/.prefix-lock"; then
    (
      flock 9 || exit 1
      if [ ! -f "$WINEPREFIX/system.reg" ]; then
        echo "== creating the Wine prefix $WINEPREFIX" >&2
        wineboot -i </dev/null >/dev/null 2>&1 || true
        wineserver -w || true
      fi
    ) 9>"$WINEPREFIX/.prefix-lock"
  fi
}
