#!/usr/bin/env bash
# Installs what building and testing DATA.dll needs and this machine lacks
# (Debian 12 or 13, as root), and readies the project's Wine prefix, in which the
# Windows programs run: once, before any test runs in it. With nothing missing it
# runs no apt-get: one question to dpkg and a look at ld.lld tell it so.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
exec </dev/null
# dpkg runs programs from the sbin directories, which a PATH set up by su lacks.
case ":${PATH-}:" in *:/usr/sbin:*) ;; *) PATH=${PATH:+$PATH:}/usr/sbin:/usr/bin:/sbin:/bin ;; esac
export PATH

# libclang-rt-dev is the sanitizers' runtime of the release's own clang.
packages=(cmake make clang zip unzip libclang-rt-dev g++-mingw-w64-i686 googletest libbenchmark-dev valgrind wine locales gettext)
# The installed ones among them, as " name:arch name:arch ... "; dpkg-query
# fails when it knows some of them not at all, as a fresh machine does.
installed=" $({ dpkg-query -W -f='${db:Status-Abbrev}|${Package}:${Architecture}\n' "${packages[@]}" wine32:i386 \
                2>/dev/null || true; } | sed -n 's/^ii *|//p' | tr '\n' ' ')"
# have PACKAGE[:ARCH]: installed, of any architecture unless one is named.
have() {
  case $1 in
    *:*) [[ $installed == *" $1 "* ]] ;;
    *) [[ $installed == *" $1:"* ]] ;;
  esac
}
need=()
for pkg in "${packages[@]}"; do
  have "$pkg" || need+=("$pkg")
done

if ! dpkg --print-foreign-architectures | grep -qx i386; then
  echo "== adding the i386 architecture for Wine's 32-bit part"
  dpkg --add-architecture i386
  need+=(wine32:i386)
elif ! have wine32:i386; then
  need+=(wine32:i386)
fi

# The clang build of DATA.dll links with lld 16 or newer: lld 14, Debian 12's
# default, gives the export table an ordinal base of 0 and an empty first slot.
# Debian 13's default (19) will do; on Debian 12 the oldest lld-N it offers at
# 16 or above (16) is taken. cmake/clang-i686.cmake finds it by the same rule.
lld_min=16
# major VERSION: the major number of a Debian version such as 1:16.0.6-15.
major() { sed -e 's/^[0-9]*://' -e 's/[^0-9].*//' <<<"$1"; }
lld_ok() {
  local v
  for v in /usr/bin/ld.lld /usr/bin/ld.lld-[0-9]*; do
    [ -x "$v" ] || continue
    [ "$("$v" --version 2>/dev/null | sed -n 's/.*LLD \([0-9]*\).*/\1/p' | head -n 1)" -ge $lld_min ] 2>/dev/null && return 0
  done
  return 1
}
updated=
update() { [ -n "$updated" ] || { apt-get update -q; updated=1; }; }
if ! lld_ok; then
  update
  lld=
  if [ "$(major "$(apt-cache policy lld | sed -n 's/^ *Candidate: //p')")" -ge $lld_min ] 2>/dev/null; then
    lld=lld
  else
    for n in $(apt-cache pkgnames lld- | sed -n 's/^lld-\([0-9][0-9]*\)$/\1/p' | sort -n); do
      [ "$n" -ge $lld_min ] && { lld=lld-$n; break; }
    done
  fi
  [ -n "$lld" ] || { echo "install-deps: this release offers no lld $lld_min or newer" >&2; exit 2; }
  need+=("$lld")
fi
if [ ${#need[@]} -gt 0 ]; then
  echo "== installing: ${need[*]}"
  update
  # A fresh machine may be upgrading itself at first: wait for its lock.
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q -o DPkg::Lock::Timeout=1800 "${need[@]}"
fi
lld_ok || { echo "install-deps: no ld.lld $lld_min or newer in /usr/bin after installing" >&2; exit 2; }

export WINEPREFIX=$root/build/wine-prefix
. scripts/wine-env.sh
wine_prefix_ready
