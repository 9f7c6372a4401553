#!/usr/bin/env bash
# Installs what building and testing DATA.dll needs and this machine lacks
# (Debian 12, as root), and readies the project's Wine prefix, in which the
# Windows programs run: once, before any test runs in it.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
exec </dev/null
# dpkg runs programs from the sbin directories, which a PATH set up by su lacks.
case ":${PATH-}:" in *:/usr/sbin:*) ;; *) PATH=${PATH:+$PATH:}/usr/sbin:/usr/bin:/sbin:/bin ;; esac
export PATH

need=()
have() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
for pkg in cmake make clang lld-16 zip unzip libclang-rt-14-dev g++-mingw-w64-i686 googletest libbenchmark-dev valgrind wine locales; do
  have "$pkg" || need+=("$pkg")
done
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  echo "== adding the i386 architecture for Wine's 32-bit part"
  dpkg --add-architecture i386
  need+=(wine32:i386)
elif ! have wine32:i386; then
  need+=(wine32:i386)
fi
if [ ${#need[@]} -gt 0 ]; then
  echo "== installing: ${need[*]}"
  apt-get update -q
  # A fresh machine may be upgrading itself at first: wait for its lock.
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q -o DPkg::Lock::Timeout=1800 "${need[@]}"
fi

export WINEPREFIX=$root/build/wine-prefix
. scripts/wine-env.sh
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "== creating the Wine prefix $WINEPREFIX"
  mkdir -p "$(dirname "$WINEPREFIX")"
  wineboot -i >/dev/null 2>&1 || true
  wineserver -w || true
fi
