#!/usr/bin/env bash
# Runs the README's Quick start the way a new user meets it: on a minimal
# Debian 12 (bookworm) or Debian 13 (trixie) made with debootstrap, in an
# empty environment (PATH only, no locale, no HOME, no terminal, standard input
# closed), on two cores. The
# working tree, less its build directories and .git, is copied to /root/DATA in
# the new tree, and scripts/demo.sh then scripts/test.sh run there, pinned to
# CPUs 0 and 1. Each command's time and the tests' summaries are printed at
# the end; the full output stays in build/fresh-check/RELEASE/logs. As root,
# with the Debian mirror this machine's apt uses, whichever release the machine
# itself runs. Usage: scripts/fresh-check.sh bookworm|trixie
set -euo pipefail
cd "$(dirname "$0")/.."
src=$PWD

die() {
  echo "fresh-check: $*" >&2
  exit 2
}
case ${1:-} in
  bookworm | trixie) release=$1 ;;
  -h | --help)
    echo "usage: scripts/fresh-check.sh bookworm|trixie"
    exit 0
    ;;
  *) die "usage: scripts/fresh-check.sh bookworm|trixie" ;;
esac
[ $# = 1 ] || die "usage: scripts/fresh-check.sh bookworm|trixie"

work=$src/build/fresh-check/$release
tree=$work/debian
logs=$work/logs
commands=(scripts/demo.sh scripts/test.sh)
[ "$(id -u)" = 0 ] || die "run it as root: it uses debootstrap, mount and chroot"
# /proc/mounts writes white space in a path as an escape, which the checks
# below would not match.
case $tree in *[[:space:]]*) die "the tree's path $tree holds white space" ;; esac

mkdir -p "$work" "$logs"
exec 9>"$work/lock"
flock -n 9 || die "another run holds $work/lock"

# The mount points at or below the tree, deepest first.
mounts_below() {
  awk -v t="$tree" '$2 == t || index($2, t "/") == 1 { print $2 }' /proc/mounts | sort -r
}
# The processes running inside the tree: only this script starts any there.
pids_inside() {
  local p
  for p in /proc/[0-9]*; do
    [ "$(readlink "$p/root" 2>/dev/null)" = "$tree" ] && echo "${p#/proc/}"
  done
  return 0
}
# The tree has the machine's /dev and /sys bound into it: it goes only once
# nothing is mounted below it, and never across a file-system boundary.
remove_tree() (
  set +e
  for i in 1 2 3 4 5 6 7 8 9 10; do
    pids=$(pids_inside)
    [ -n "$pids" ] || break
    sig=TERM
    [ "$i" -lt 10 ] || sig=KILL
    # shellcheck disable=SC2086
    kill -$sig $pids 2>/dev/null
    sleep 1
  done
  for m in $(mounts_below); do
    umount "$m" 2>/dev/null || umount -l "$m"
  done
  if [ -n "$(mounts_below)" ]; then
    echo "fresh-check: still mounted below $tree, so it stays:" >&2
    mounts_below >&2
    exit 1
  fi
  rm -rf --one-file-system "$tree"
)
trap remove_tree EXIT
trap 'exit 130' INT TERM HUP

# minutes SECONDS: the time as "2 min 05 s".
minutes() { printf '%d min %02d s' $(($1 / 60)) $(($1 % 60)); }

# The URI of the first enabled "deb" source in apt's one-line or deb822 lists
# whose suite is SUITE, or any suite matched by the extended regular
# expression SUITE: a Debian mirror serves every release, so the machine's own
# source names the mirror for the tree's release too.
apt_source() {
  {
    sed -e 's/#.*//' -e 's/\[[^]]*\]//' /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null |
      awk -v s="^($1)$" '$1 == "deb" && $3 ~ s { print $2 }'
    cat /etc/apt/sources.list.d/*.sources 2>/dev/null | awk -v s="^($1)$" '
      function stanza_end(   n, i, w) {
        n = split(suites, w, /[ \t]+/)
        for (i = 2; i <= n; i++)
          if (types ~ /[ \t]deb([ \t]|$)/ && w[i] ~ s && enabled != "no" && uri != "") { print uri; break }
        types = suites = enabled = uri = ""
      }
      /^[ \t]*#/ { next }
      /^[ \t]*$/ { stanza_end(); next }
      tolower($1) == "types:" { types = $0 }
      tolower($1) == "suites:" { suites = $0 }
      tolower($1) == "enabled:" { enabled = tolower($2) }
      tolower($1) == "uris:" { uri = $2 }
      END { stanza_end() }'
  } | head -n 1
}

remove_tree || die "cannot remove what an earlier run left in $tree"
if ! command -v debootstrap >/dev/null 2>&1; then
  echo "== installing debootstrap"
  apt-get update -q
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q -o DPkg::Lock::Timeout=1800 debootstrap </dev/null
fi
mirror=$(apt_source "$release|bookworm|trixie")
[ -n "$mirror" ] || die "no Debian source in /etc/apt/sources.list or /etc/apt/sources.list.d"
security=$(apt_source "(bookworm|trixie)-security")

echo "== debootstrap --variant=minbase $release from $mirror (log: $logs/debootstrap.log)"
start=$SECONDS
debootstrap --variant=minbase "$release" "$tree" "$mirror" >"$logs/debootstrap.log" 2>&1 ||
  { tail -n 20 "$logs/debootstrap.log"; die "debootstrap failed"; }
made=$((SECONDS - start))
# The sources a new install of the release has: its updates and, where this
# machine has a security mirror, its security updates.
{
  echo "deb $mirror $release main"
  echo "deb $mirror $release-updates main"
  [ -z "$security" ] || echo "deb $security $release-security main"
} >"$tree/etc/apt/sources.list"
# Packages installed in the tree start no services: nothing there would stop them.
printf '#!/bin/sh\nexit 101\n' >"$tree/usr/sbin/policy-rc.d"
chmod +x "$tree/usr/sbin/policy-rc.d"

mkdir "$tree/root/DATA"
tar -C "$src" --exclude='./build*' --exclude=./out --exclude=./.git -cf - . | tar -C "$tree/root/DATA" -xf -

mount -t proc proc "$tree/proc"
# Bound as slaves: nothing mounted or unmounted below them reaches the machine's.
for d in sys dev; do
  mount --rbind "/$d" "$tree/$d"
  mount --make-rslave "$tree/$d"
done

path=/usr/sbin:/usr/bin:/sbin:/bin
inside=(taskset -c "0,1" chroot "$tree" env -i "PATH=$path")
seen=$("${inside[@]}" nproc)
times=()
status=0
for cmd in "${commands[@]}"; do
  log=$logs/$(basename "$cmd" .sh).log
  echo "== $cmd (log: $log)"
  rm -f "$log.status"
  start=$SECONDS
  # In the background, so that a signal ends this script, and with it the
  # tree's processes, at once rather than when the command is done.
  {
    rc=0
    "${inside[@]}" /bin/sh -c "cd /root/DATA && exec $cmd" 0<&- 2>&1 || rc=$?
    echo "$rc" >"$log.status"
  } | tee "$log" &
  wait $! || true
  rc=$(cat "$log.status")
  times+=("$cmd: $(minutes $((SECONDS - start))), exit status $rc")
  [ "$rc" = 0 ] || status=1
done

echo
echo "== fresh-check: Debian $(cat "$tree/etc/debian_version"), debootstrap --variant=minbase from $mirror;" \
  "taskset -c 0,1 (nproc: $seen); env -i PATH=$path; standard input closed"
echo "debootstrap: $(minutes "$made")"
printf '%s\n' "${times[@]}"
awk '/^== .*tests/ || /tests passed, .* out of/ { print; next }
     /^The following tests (FAILED|did not run):/ { f = 1; print; next }
     f && /^[ \t]+[0-9]+ - / { print; next }
     { f = 0 }' "$logs/test.log"
exit $status
