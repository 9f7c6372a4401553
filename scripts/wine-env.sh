# shellcheck shell=sh
# Sourced, with $root naming the repository's root, by everything here that
# runs Wine. It takes nothing from the caller's environment but WINEPREFIX:
# a fresh machine may set no locale, no HOME, no TERM, and give no terminal.
#
# Wine runs in a prefix of the project's own, inside the build tree, unless
# WINEPREFIX names another (scripts/test.sh and scripts/demo.sh always set
# the project's). Wine maps file names and command lines between Windows and
# the locale's character set: without a UTF-8 one it cannot hold a byte above
# 0x7F, so C.UTF-8, which every Debian has, stands in for the character set
# alone; the language the caller's locale names (LANG=zh_CN.UTF-8 where that
# locale is not installed) still reaches the programs' messages.
: "${WINEPREFIX:=$root/build/wine-prefix}"
export WINEPREFIX
export WINEDEBUG=-all
# Wine 10's needs; no DLL overrides of the caller's.
unset WINEDLLOVERRIDES
. "$root/scripts/wine-quirks.sh"
case $(locale charmap 2>/dev/null) in
  UTF-8) ;;
  *)
    if [ -n "${LC_ALL:-}" ]; then
      export LC_MESSAGES="$LC_ALL"
      unset LC_ALL
    fi
    export LC_CTYPE=C.UTF-8
    ;;
esac

# The project's prefix has the checkout as drive D:, so that Wine names every
# file of the checkout D:\build\... in plain ASCII, wherever the clone lies.
# Under Z:, which is /, a folder name that the ANSI code page cannot spell
# (Chinese in a Western locale, say) would reach the DLL and the programs that
# load it through the ANSI functions, as the host does, as question marks. Wine
# names a file by the deepest drive that holds it.
checkout_drive=$WINEPREFIX/dosdevices/d:
checkout_drive_ready() {
  [ ! "$WINEPREFIX" -ef "$root/build/wine-prefix" ] || [ "$checkout_drive/" -ef "$root/" ]
}

# wine_prefix_ready: makes the prefix if it is missing, before any program
# runs in it, and points the checkout's drive at this checkout. Two Wine
# processes that both found no prefix would both make it and trip over each
# other's half-made server directory (a parallel build's first steps run
# several at once), so it is made by one, under an exclusive lock, while every
# other waits on a shared one and then finds it whole.
wine_prefix_ready() {
  mkdir -p "$WINEPREFIX" || return 1
  if ! (flock -s 9 && [ -f "$WINEPREFIX/system.reg" ] && checkout_drive_ready) 9>"$WINEPREFIX/.prefix-lock"; then
    (
      flock 9 || exit 1
      if [ ! -f "$WINEPREFIX/system.reg" ]; then
        echo "== creating the Wine prefix $WINEPREFIX" >&2
        wineboot -i </dev/null >/dev/null 2>&1 || true
        wineserver -w || true
      fi
      checkout_drive_ready || ln -sfn "$root" "$checkout_drive"
    ) 9>"$WINEPREFIX/.prefix-lock"
  fi
}
