#!/bin/sh
# statfile's writes into a host's tree, as runs meet them: the tree's lock,
# leftovers of runs cut short, names in another case, files that are not
# regular, modes, time stamps, signals and closed pipes mid-batch, folders
# made at once, full and read-only disks, and installs racing from two pid namespaces and from both
# builds. tree_write_test.sh GROUP WORKDIR COMMAND...; COMMAND runs statfile
# (through Wine in the Windows build). The cross group races it against the
# native statfile in $NATIVE_STATFILE.
set -u
group=$1
work=$2
shift 2
. "$(dirname "$0")/cli_lib.sh"
use_statfile "$@"
tool=run_statfile
sep=/
case $* in *.exe) sep='\' ;; esac
# The disks group's own file system, where a run of it was cut short.
umount "$work/disk" 2>/dev/null
rm -rf "$work" && mkdir -p "$work" && cd "$work" || exit 1

# stat_file N VALUE OUT: a statistics file of N days from 2024-01-02 on, each
# with orderValue1 VALUE, made by the native or Windows tool under test.
stat_file() {
  awk -v n="$1" -v v="$2" 'BEGIN { print "day,orderValue1"; for (d = 0; d < n; d++) print 19724 + d "," v }' >days.csv
  mkdir -p "$(dirname "$3")"
  rm -f "$3"
  $tool make days.csv "$3" >/dev/null 2>&1 || fail "cannot make $3"
}
# A host's tree with a file of 10 days in place, dated a minute ago, so that
# the next install need not wait for a new second.
fresh_tree() {
  rm -rf host && mkdir -p host/data/sh/DAYSTAT
  cp d10/600000.DAT host/data/sh/DAYSTAT/600000.DAT
  touch -d '-1 minute' host/data/sh/DAYSTAT/600000.DAT
}
target=host/data/sh/DAYSTAT/600000.DAT
shown="data${sep}sh${sep}DAYSTAT${sep}600000.DAT"
lock="host${sep}statfile.lock"
stat_file 10 1 d10/600000.DAT
stat_file 11 1 d11/600000.DAT
stat_file 12 1 d12/600000.DAT
stat_file 10 2 r10/600000.DAT  # the days of d10 with other values: a rewrite
# A batch that holds the tree's lock for seconds: the same file again and
# again, each time with other values, so that each waits for a new second
# (the plug-in needs the last-write second to change).
slow_batch=
for k in 1 2 3 4 5; do slow_batch="$slow_batch d10/600000.DAT r10/600000.DAT"; done
batch_files=10
# wait_for PATH: until PATH exists, at most 20 s.
wait_for() {
  n=0
  while [ ! -e "$1" ] && [ $n -lt 400 ]; do sleep 0.05; n=$((n + 1)); done
  [ -e "$1" ] || fail "$1 never appeared"
}
# No leftover of a run below the current directory.
expect_no_leftover() {
  found=$(find . -name '*.tmp' -o -name '*.aside' -o -name statfile.lock)
  [ -z "$found" ] || fail "$1: left behind: $found"
}

case $group in
lock)
  # A run that holds the lock: another waits, says so once, and after its
  # wait names the holder; with a longer wait it goes on once the first is
  # done, judged against what the first left.
  fresh_tree
  $tool install $slow_batch --root host >batch.out 2>batch.err &
  batch=$!
  wait_for host/statfile.lock
  t install --wait 1 d12/600000.DAT --root host
  expect_status 2
  [ "$(wc -l <err)" -eq 2 ] || fail "$last: not two lines on standard error"
  grep -q "^statfile: note: waiting for $(printf '%s' "$lock" | sed 's/\\/\\\\/g'), held by statfile (pid [0-9]* on .*, since 20[0-9-]* [0-9:]* UTC)$" err ||
    fail "$last: no note of the wait naming the holder"
  grep -q "^statfile: host is locked by statfile (pid [0-9]* on .*); waited 1 s: try again when it has finished$" err ||
    fail "$last: the refusal does not name the holder"
  t install --wait 60 d11/600000.DAT --root host
  expect_status 0
  [ "$(grep -c 'waiting for' err)" -eq 1 ] || fail "$last: the wait is not told once"
  # Judged against the batch's last file, which has other values for the
  # same days, not against the file in place when it began to wait.
  expect_out_has "$shown: replaced 286 bytes (10 records, 2024-01-02 to 2024-01-11) with 314 bytes (11 records, 2024-01-02 to 2024-01-12); a rewrite of history: other values for 10 days (the first 2024-01-02)"
  wait $batch || fail "the batch that held the lock: exit status $?"
  [ "$(grep -cF "$shown: " batch.out)" -eq $batch_files ] || fail "the batch did not install all its files"
  cmp -s "$target" d11/600000.DAT || fail "the file that waited was not installed after the batch"
  expect_no_leftover "after the batch"

  # The lock of a run of this machine that died is taken over, with a note.
  printf 'statfile lock\nhost: %s\npid: 999999\nstarted: 2024-12-25 09:30:00 UTC\n' "$(hostname)" >host/statfile.lock
  t install d12/600000.DAT --root host
  expect_status 0
  expect_err "statfile: note: took over $lock, the lock of statfile (pid 999999 on $(hostname), since 2024-12-25 09:30:00 UTC), which no longer runs"
  cmp -s "$target" d12/600000.DAT || fail "$last: not installed"
  # One of another machine is left alone and named, with how to remove it.
  printf 'statfile lock\nhost: elsewhere\npid: 7\nstarted: 2024-12-25 09:30:00 UTC\n' >host/statfile.lock
  t install --wait 1 d10/600000.DAT --root host
  expect_status 2
  grep -qxF "statfile: host is locked by statfile (pid 7 on elsewhere, since 2024-12-25 09:30:00 UTC); waited 1 s: if no statfile runs there any more, remove $lock" err ||
    fail "$last: the other machine's lock is not named with its remedy"
  [ -e host/statfile.lock ] || fail "$last: removed another machine's lock"
  t check host
  expect_out_has "host${sep}statfile.lock: the lock of statfile (pid 7 on elsewhere, since 2024-12-25 09:30:00 UTC)"
  rm host/statfile.lock
  t install --wait x d10/600000.DAT --root host
  expect_error "statfile: --wait takes a number of seconds up to 86400, not \"x\" (see statfile --help)"
  ;;

recovery)
  # What runs cut short leave: check names it, the next install into that
  # folder puts it right (the old file moved aside goes back where no file
  # took its place), and says so.
  fresh_tree
  mkdir -p host/data/sz/DAYSTAT && cp d10/600000.DAT host/data/sz/DAYSTAT/000001.DAT
  mv "$target" host/data/sh/DAYSTAT/600000.DAT.00112233445566ff.aside
  cp d12/600000.DAT host/data/sh/DAYSTAT/600001.DAT.0123456789abcdef.tmp
  cp d12/600000.DAT host/data/sh/DAYSTAT/600002.DAT.4711.new
  t check host
  expect_status 1
  expect_out_has "host${sep}data${sep}sh${sep}DAYSTAT${sep}600000.DAT.00112233445566ff.aside: an old 600000.DAT that a run cut short moved aside"
  expect_out_has "host${sep}data${sep}sh${sep}DAYSTAT${sep}600001.DAT.0123456789abcdef.tmp: new bytes for 600001.DAT that a run cut short left"
  expect_out_has "host${sep}data${sep}sh${sep}DAYSTAT${sep}600002.DAT.4711.new: new bytes for 600002.DAT"
  expect_out_has "1 file checked: 1 sound, 0 with problems (0 problems); 3 problems in the folders"
  cp d11/600000.DAT 600003.DAT
  t install 600003.DAT --root host
  expect_status 0
  d="host${sep}data${sep}sh${sep}DAYSTAT${sep}"
  printf '%s\n' "statfile: note: deleted ${d}600001.DAT.0123456789abcdef.tmp, new bytes of a run that did not finish" \
    "statfile: note: deleted ${d}600002.DAT.4711.new, new bytes of a run that did not finish" \
    "statfile: note: put back ${d}600000.DAT, which a run cut short had moved aside as ${d}600000.DAT.00112233445566ff.aside" >expected
  cmp -s err expected || { fail "$last: not the notes of the recovery"; diff expected err; }
  cmp -s "$target" d10/600000.DAT || fail "$last: the old file did not go back"
  # Now judged against the file put back: 11 days over its 10.
  t install d11/600000.DAT --root host
  expect_out "$shown: replaced 286 bytes (10 records, 2024-01-02 to 2024-01-11) with 314 bytes (11 records, 2024-01-02 to 2024-01-12)"
  t check host
  expect_status 0
  ;;

names)
  # A file in place whose name differs only in case is the file in place.
  fresh_tree
  mv "$target" host/data/sh/DAYSTAT/600000.dat
  cp d12/600000.DAT host/data/sh/DAYSTAT/600000.dat
  t install d10/600000.DAT --root host
  expect_status 2
  grep -qF "data${sep}sh${sep}DAYSTAT${sep}600000.dat would lose data: 2 records fewer than the 12 in place" err ||
    fail "$last: not judged against 600000.dat"
  stat_file 13 1 d13/600000.DAT
  t install d13/600000.DAT --root host
  expect_out "data${sep}sh${sep}DAYSTAT${sep}600000.dat: replaced 342 bytes (12 records, 2024-01-02 to 2024-01-13) with 370 bytes (13 records, 2024-01-02 to 2024-01-14)"
  [ "$(ls host/data/sh/DAYSTAT)" = 600000.dat ] || fail "$last: a second file beside 600000.dat: $(ls host/data/sh/DAYSTAT)"
  cmp -s host/data/sh/DAYSTAT/600000.dat d13/600000.DAT || fail "$last: not the bytes given"
  # Two names in one folder that Windows takes for one: check says so.
  cp d10/600000.DAT host/data/sh/DAYSTAT/600000.DAT
  t check host
  expect_status 1
  expect_out_has "host${sep}data${sep}sh${sep}DAYSTAT${sep}600000.DAT and 600000.dat differ only in case: Windows and the plug-in see one of them alone"
  ;;

replaced)
  # The trail of what installs replaced. One run's copies go into one
  # folder, though the run crosses seconds (600001 is written three times,
  # each waiting for a new second).
  fresh_tree
  mkdir -p host/data/sz/DAYSTAT && cp d10/600000.DAT host/data/sz/DAYSTAT/000002.DAT
  touch -d '-1 minute' host/data/sz/DAYSTAT/000002.DAT
  mkdir -p x a b c
  cp r10/600000.DAT x/600000.DAT && cp r10/600000.DAT x/000002.DAT
  cp d10/600000.DAT a/600001.DAT && cp d11/600000.DAT b/600001.DAT && cp d12/600000.DAT c/600001.DAT
  t install x/600000.DAT a/600001.DAT b/600001.DAT c/600001.DAT x/000002.DAT --root host
  expect_status 0
  tags=$(ls host/statfile-replaced)
  [ "$(echo "$tags" | wc -l)" -eq 1 ] || fail "$last: the run's copies are in more than one folder: $tags"
  tag=$tags
  when=$(echo "$tag" | sed 's/^\(....\)\(..\)\(..\)-\(..\)\(..\)\(..\)$/\1-\2-\3 \4:\5:\6/')
  k="statfile-replaced${sep}$tag${sep}"
  t replaced list --root host
  expect_status 0
  expect_out "copy,kept,file,bytes,records,first,last
${k}sh${sep}DAYSTAT${sep}600000.DAT,$when,data${sep}sh${sep}DAYSTAT${sep}600000.DAT,286,10,2024-01-02,2024-01-11
${k}sz${sep}DAYSTAT${sep}000002.DAT,$when,data${sep}sz${sep}DAYSTAT${sep}000002.DAT,286,10,2024-01-02,2024-01-11"
  expect_err "statfile: note: 2 copies kept, 572 bytes: statfile replaced restore COPY --root host puts one back"
  # In Chinese the note; the CSV, which scripts read, as it is.
  cp out list.csv
  t replaced list --lang zh --root host
  expect_status 0
  cmp -s out list.csv || fail "$last: the CSV is not the English run's"
  grep -qF "保存了 2 个副本，共 572 字节：statfile replaced restore COPY --root host 可以把其中一个装回去" err ||
    fail "$last: no Chinese note"

  # Restore is an install: a rewrite goes in, the file it replaces kept.
  t replaced restore "${k}sh${sep}DAYSTAT${sep}600000.DAT" --root host
  expect_status 0
  expect_out_has "$shown: replaced 286 bytes (10 records, 2024-01-02 to 2024-01-11) with 286 bytes (10 records, 2024-01-02 to 2024-01-11); a rewrite of history: other values for 10 days (the first 2024-01-02)"
  cmp -s "$target" d10/600000.DAT || fail "$last: not the kept bytes in place"
  [ "$(find host/statfile-replaced -type f | wc -l)" -eq 3 ] || fail "$last: the file replaced was not kept"
  # Never worse: a copy of fewer days than the file in place only by --force,
  # which keeps what it replaces.
  t install d12/600000.DAT --root host
  t replaced restore "host/${k}sh${sep}DAYSTAT${sep}600000.DAT" --root host
  expect_status 2
  grep -qF "would lose data: 2 records fewer than the 12 in place" err || fail "$last: not refused as an install: $(cat err)"
  # The refusal in the locale's Chinese, as a user's shell has it (LC_MESSAGES unset).
  (
    unset LC_ALL LC_MESSAGES
    export LANG=zh_CN.UTF-8
    t replaced restore "host/${k}sh${sep}DAYSTAT${sep}600000.DAT" --root host
    exit $status
  )
  status=$?
  last="LANG=zh_CN.UTF-8 replaced restore"
  expect_status 2
  grep -qF "未安装：$shown 会丢失数据：比原有的 12 条记录少 2 条" err &&
    grep -qF "；$shown 保持原样（加 --force 则照样安装，并保存被替换文件的副本）" err ||
    fail "$last: not refused in Chinese"
  cmp -s "$target" d12/600000.DAT || fail "$last: changed the file in place"
  t replaced restore --force "${k}sh${sep}DAYSTAT${sep}600000.DAT" --root host
  expect_status 0
  cmp -s "$target" d10/600000.DAT || fail "$last: not restored by --force"
  kept=$(sed -n 's/^  the file it replaced is kept as //p' out | tr '\\' /)
  cmp -s "$kept" d12/600000.DAT || fail "$last: --force did not keep what it replaced: \"$kept\""
  # What is no kept copy is refused, with the fix.
  for copy in d10/600000.DAT "statfile-replaced${sep}nosuch${sep}sh${sep}DAYSTAT${sep}600000.DAT"; do
    t replaced restore "$copy" --root host
    expect_error "statfile: $copy is no copy kept below host: give one that statfile replaced list --root host names"
  done

  # Prune by age, under the tree's lock; folders of other names left alone.
  mkdir -p host/statfile-replaced/20200101-000000/sh/DAYSTAT host/statfile-replaced/mine
  cp d10/600000.DAT host/statfile-replaced/20200101-000000/sh/DAYSTAT/600000.DAT
  left=$(find host/statfile-replaced -name '*.DAT' | wc -l)
  printf 'statfile lock\nhost: elsewhere\npid: 7\nstarted: 2024-12-25 09:30:00 UTC\n' >host/statfile.lock
  t replaced prune --older-than 30 --wait 1 --root host
  expect_status 2
  [ -d host/statfile-replaced/20200101-000000 ] || fail "$last: pruned without the tree's lock"
  rm host/statfile.lock
  t replaced prune --older-than 30 --root host
  expect_status 0
  cutoff=$(sed -n 's/^removed 1 copy in 1 folder kept before \(.*\) (286 bytes); .* left$/\1/p' out)
  [ -n "$cutoff" ] && [ "$(grep -c "left$" out)" -eq 1 ] && grep -qF "; $((left - 1)) copies left" out ||
    fail "$last: not one old copy removed: $(cat out)"
  [ ! -e host/statfile-replaced/20200101-000000 ] || fail "$last: the old folder is still there"
  [ "$(find host/statfile-replaced -name '*.DAT' | wc -l)" -eq $((left - 1)) ] || fail "$last: removed newer copies"
  t replaced prune --older-than 0 --lang zh --root host
  expect_status 0
  grep -q '^删除了 [0-9]* 个副本，分属 .* 之前保存的 [0-9]* 个文件夹（[0-9]* 字节）；还剩 0 个副本$' out ||
    fail "$last: not told in Chinese"
  [ -z "$(find host/statfile-replaced -type f)" ] && [ "$(ls host/statfile-replaced)" = mine ] ||
    fail "$last: not every copy removed, or another folder with them: $(ls host/statfile-replaced)"
  expect_no_leftover "$last"
  for args in "list --force" "list --older-than 3" "prune" "restore" "frob" ""; do
    t replaced $args --root host
    expect_status 2
  done
  t replaced prune --root host
  expect_error "statfile: replaced prune needs --older-than DAYS, the age of the copies it removes (see statfile --help)"

  # Once the kept copies pass 100 MB, a run that keeps one says so, once.
  mkdir -p host/statfile-replaced/20200101-000000/sh/DAYSTAT
  truncate -s 101M host/statfile-replaced/20200101-000000/sh/DAYSTAT/600009.DAT
  mkdir -p y && cp r10/600000.DAT y/600000.DAT && cp d10/600000.DAT y/000002.DAT
  t install y/600000.DAT y/000002.DAT --root host
  expect_status 0
  [ "$(grep -c "the file it replaced is kept" out)" -eq 2 ] || fail "$last: not two copies kept"
  [ "$(grep -cF "statfile: note: the copies kept in host${sep}statfile-replaced hold 105 MB in" err)" -eq 1 ] ||
    fail "$last: the size of the kept copies is not told once: $(cat err)"
  t install y/600000.DAT --root host
  expect_out "$shown: holds these bytes already; left as it was"
  [ ! -s err ] || fail "$last: a run that keeps nothing tells the size: $(cat err)"
  # A copy that cannot be read (this one larger than any statistics file) keeps
  # its line, without records or days; the others are listed all the same,
  # why is told, and the exit status says a copy went unread, as check's does.
  t replaced list --root host
  expect_status 2
  big="statfile-replaced${sep}20200101-000000${sep}sh${sep}DAYSTAT${sep}600009.DAT"
  [ "$(sed -n 2p out)" = "$big,2020-01-01 00:00:00,data${sep}sh${sep}DAYSTAT${sep}600009.DAT,105906176,,," ] ||
    fail "$last: not the unread copy's line: $(sed -n 2p out)"
  [ "$(wc -l <out)" -eq 4 ] && [ "$(grep -c ',286,10,2024-01-02,2024-01-11$' out)" -eq 2 ] ||
    fail "$last: not every other copy listed"
  [ "$(wc -l <err)" -eq 2 ] && grep -qF "statfile: host${sep}$big holds more than 1835014 bytes" err &&
    grep -qF "statfile: note: 3 copies kept, 105906748 bytes" err || fail "$last: not told which copy went unread"
  ;;

special)
  # Only regular files: FIFOs, devices and links to them refused at once
  # (a FIFO never waited on), a link as target never replaced.
  fresh_tree
  mkdir -p fifo && mkfifo fifo/600000.DAT
  ln -s /dev/zero zero.DAT
  mkdir -p dev && ln -s /dev/zero dev/600000.DAT
  t install fifo/600000.DAT --root host
  expect_error "statfile: fifo/600000.DAT: fifo/600000.DAT is a FIFO, not a regular file: not read"
  t install dev/600000.DAT --root host
  expect_error "statfile: dev/600000.DAT: dev/600000.DAT is a device, not a regular file: not read"
  t check zero.DAT
  expect_error "statfile: zero.DAT is a device, not a regular file: not read"
  before=$(cksum <"$target")
  mv "$target" real.DAT && ln -s "$PWD/real.DAT" "$target"
  t install d12/600000.DAT --root host
  expect_error "statfile: d12/600000.DAT: $shown is a symbolic link, which install does not replace: nothing installed (put the file itself in its place, or install into the tree the link leads to)"
  [ -L "$target" ] && [ "$(cksum <real.DAT)" = "$before" ] || fail "$last: changed the link or its file"
  rm "$target" && mkfifo "$target"
  t install d12/600000.DAT --root host
  expect_error "statfile: d12/600000.DAT: $shown is a FIFO, not a regular file: nothing installed"
  mkfifo out.DAT
  t make --force days.csv out.DAT
  expect_error "statfile: out.DAT is a FIFO, which make does not replace: nothing written"
  ln -s real.DAT link.DAT
  t make --force days.csv link.DAT
  expect_error "statfile: link.DAT is a symbolic link, which make does not replace: nothing written"
  [ -L link.DAT ] && [ "$(cksum <real.DAT)" = "$before" ] || fail "$last: changed the link or its file"
  ;;

modes)
  # A replaced file keeps its mode, owner and group (CI runs as root).
  for mode in 600 444 640; do
    fresh_tree
    chmod $mode "$target"
    chown 4242:users "$target"
    t install d12/600000.DAT --root host
    expect_status 0
    [ "$(stat -c '%a %u %G' "$target")" = "$mode 4242 users" ] || fail "$last over mode $mode: $(stat -c '%a %u %G' "$target")"
  done
  ;;

stamps)
  # Each install within a second of the last waits for the next second: the
  # plug-in sees every change, and no file is dated ahead of the clock.
  fresh_tree
  previous=
  for round in 1 2 3 4; do
    case $round in 1 | 3) from=r10 ;; *) from=d10 ;; esac
    t install $from/600000.DAT --root host
    expect_status 0
    stamp=$(stat -c %Y "$target")
    [ "$stamp" -le "$(date +%s)" ] || fail "$last: dated $stamp, ahead of the clock"
    [ "$stamp" != "$previous" ] || fail "$last: the same last-write second as the file it replaced"
    previous=$stamp
  done
  ;;

signals)
  # SIGHUP and SIGINT mid-batch: the file in hand goes in whole, the batch
  # stops, and says how many went in and which did not. (The tool itself in
  # the background, so that the signal reaches it.)
  for signal in HUP INT; do
    fresh_tree
    rm -f batch.out batch.err
    "$@" install $slow_batch --root host >batch.out 2>batch.err &
    batch=$!
    n=0
    while [ ! -s batch.out ] && [ $n -lt 400 ]; do sleep 0.05; n=$((n + 1)); done
    kill -$signal $batch
    wait $batch
    rc=$?
    case $signal in HUP) want=129 ;; INT) want=130 ;; esac
    [ $rc -eq $want ] || fail "SIG$signal mid-batch: exit status $rc, expected $want"
    installed=$(grep -cF "$shown: " batch.out)
    grep -qx "statfile: stopped by SIG$signal: $installed of $batch_files files installed; not installed: .*r10/600000.DAT" batch.err ||
      { fail "SIG$signal mid-batch: not told what went in"; cat batch.err; }
    [ "$installed" -lt $batch_files ] || fail "SIG$signal mid-batch: the batch did not stop"
    cmp -s "$target" d10/600000.DAT || cmp -s "$target" r10/600000.DAT || fail "SIG$signal mid-batch: the file in place is neither"
    expect_no_leftover "SIG$signal mid-batch"
  done
  ;;

pipe)
  # A reader that stops reading (head): the batch stops after the file in
  # hand and says so on standard error.
  fresh_tree
  { $tool install $slow_batch --root host 2>pipe.err; echo $? >pipe.rc; } | head -n 1 >head.out
  [ "$(wc -l <head.out)" -eq 1 ] || fail "install | head -n 1: $(cat head.out)"
  # Or, where the system drops writes to the closed pipe without a word (as
  # Wine does), the whole batch goes in; never a batch cut short unsaid.
  if [ -s pipe.err ]; then
    grep -q "^statfile: stopped by a closed standard output: [0-9]* of $batch_files files installed; not installed: " pipe.err ||
      fail "install | head -n 1: $(cat pipe.err)"
    # The status of SIGPIPE, as the other programs of the pipe end; 0 on Windows, which has none.
    closed=141
    [ "$sep" = / ] || closed=0
    [ "$(cat pipe.rc)" -eq $closed ] || fail "install | head -n 1: exit status $(cat pipe.rc)"
  else
    [ "$(cat pipe.rc)" -eq 0 ] && cmp -s "$target" r10/600000.DAT || fail "install | head -n 1: cut short without a word"
  fi
  expect_no_leftover "install | head -n 1"
  ;;

folders)
  # Installs of new codes into a fresh tree, all at once: each goes in.
  rm -rf host && mkdir -p host/data
  pids=
  for code in 600001 600002 000001 000002 300001 990001; do
    cp d10/600000.DAT $code.DAT
    $tool install --wait 60 $code.DAT --root host >$code.out 2>&1 &
    pids="$pids $!"
  done
  failed=0
  for pid in $pids; do wait "$pid" || failed=$((failed + 1)); done
  [ $failed -eq 0 ] || fail "installs at once into a fresh tree: $failed failed: $(cat ./*.out)"
  [ "$(find host/data -name '*.DAT' | wc -l)" -eq 6 ] || fail "installs at once into a fresh tree: $(find host/data -type f)"
  ;;

disks)
  # A disk that is full or mounted read-only fails every file of a batch
  # alike: one line with its fix and what did not go in; an old file is
  # spoken of only where there is one. A small file system of its own,
  # mounted here (as root, which CI is).
  mkdir disk
  mount -t tmpfs -o size=64k tmpfs disk 2>/dev/null || { echo "cannot mount a file system here (not root): skipped"; exit 77; }
  trap 'umount "$work/disk" 2>/dev/null' EXIT
  mkdir -p disk/data/sh/DAYSTAT n
  cp d10/600000.DAT disk/data/sh/DAYSTAT/600000.DAT
  for code in 600000 600001 600002; do cp d12/600000.DAT n/$code.DAT; done
  before=$(cksum <disk/data/sh/DAYSTAT/600000.DAT)
  # Full but for one page, which the tree's lock takes.
  k=0
  while dd if=/dev/zero of=disk/fill$k bs=4096 count=1 2>/dev/null; do k=$((k + 1)); done
  rm -f disk/fill0 disk/fill$k
  full="the disk is full: free some space on it"
  while IFS='|' read -r files says; do
    t install $files --root disk
    expect_status 2
    [ "$(wc -l <err)" -eq 1 ] || fail "$last: not one line"
    grep -qF -- "$says" err || fail "$last: no \"$says\" in $(cat err)"
    [ "$(cksum <disk/data/sh/DAYSTAT/600000.DAT)" = "$before" ] || fail "$last: the file in place changed"
    [ ! -e disk/data/sh/DAYSTAT/600001.DAT ] || fail "$last: a new file in place"
    expect_no_leftover "$last"
  done <<CASES
n/600001.DAT n/600000.DAT n/600002.DAT|; $full; stopped there: 0 of 3 files installed; not installed: n/600001.DAT, n/600000.DAT, n/600002.DAT
n/600000.DAT|; $full; the old file is left as it was
n/600001.DAT|; $full
CASES
  grep -q "old file" err && fail "$last: an old file spoken of where there was none: $(cat err)"
  # An update stops at the first file the disk refuses, and says so once.
  t update n/600001.DAT n/600002.DAT --root disk
  expect_status 2
  grep -qF "; $full" err && grep -qxF "statfile: stopped there, before 1 file of the update that the disk would refuse alike: run the same update again once it takes them" err &&
    [ "$(wc -l <err)" -eq 2 ] || fail "$last: not the disk once and the stop: $(cat err)"
  [ ! -e disk/data/sh/DAYSTAT/600001.DAT ] || fail "$last: a new file in place"
  expect_no_leftover "$last"
  # Read-only: the lock cannot be made, once for the batch.
  mount -o remount,ro disk || fail "cannot remount read-only"
  t install n/600001.DAT n/600002.DAT --root disk
  expect_error_prefix "statfile: cannot make disk${sep}statfile.lock: "
  grep -qF "file system mounted read-only" err || grep -qF "the file system is mounted read-only: mount it for writing" err ||
    fail "$last: $(cat err)"
  ;;

race | cross)
  # Two installs at once, the 12-day file and the 11-day one, over the
  # 10-day file: whatever the order, the 12 days end in place and the run
  # that came second says why it did nothing. race: two pid namespaces, so
  # both runs have the same process id; cross: the native tool and this one.
  if [ "$group" = race ]; then
    first="unshare --pid --fork $statfile_words"
    second=$first
    rounds=12
  else
    [ -x "${NATIVE_STATFILE:-}" ] || { echo "the native statfile is not built: $NATIVE_STATFILE"; exit 1; }
    first=$(quote_words "$NATIVE_STATFILE")
    second=$statfile_words
    rounds=8
  fi
  round=0
  while [ $round -lt $rounds ]; do
    round=$((round + 1))
    fresh_tree
    if [ $((round % 2)) -eq 0 ]; then a=d12 b=d11; else a=d11 b=d12; fi
    eval "$first install --wait 60 $a/600000.DAT --root host" >a.out 2>a.err &
    pa=$!
    eval "$second install --wait 60 $b/600000.DAT --root host" >b.out 2>b.err &
    pb=$!
    wait $pa
    ra=$?
    wait $pb
    rb=$?
    cmp -s "$target" d12/600000.DAT || fail "round $round: the 12 days are not in place"
    for side in a b; do
      eval "rc=\$r$side from=\$$side"
      if [ "$from" = d11 ] && [ "$rc" -ne 0 ]; then
        grep -q "would lose data: 1 record fewer than the 12 in place" $side.err ||
          fail "round $round: the 11-day run failed without the reason: $(cat $side.err)"
      elif [ "$rc" -ne 0 ]; then
        fail "round $round: the 12-day run: exit status $rc: $(cat $side.err)"
      fi
    done
    expect_no_leftover "round $round"
  done
  ;;

*)
  echo "unknown group $group"
  exit 2
  ;;
esac
finish
