#!/bin/sh
# The statfile command line: statfile_test.sh GROUP WORKDIR COMMAND...
# COMMAND runs statfile (through Wine in the Windows build). The samples group
# checks the sample files the build made, in $SAMPLE_TREE.
set -u
group=$1
work=$2
shift 2
. "$(dirname "$0")/cli_lib.sh"
use_statfile "$@"
tool=run_statfile
# Paths statfile makes itself are the system's own: backslashes on Windows.
sep=/
# The system's own words for a missing file and a missing folder.
no_file="No such file or directory"
no_path=$no_file
case $* in *.exe) sep='\' no_file="File not found" no_path="Path not found" ;; esac
# Today as the tools see it (UTC), which the far-day messages name.
today=$(date -u +%F)
rm -rf "$work" && mkdir -p "$work" && cd "$work" || exit 1
# make_anew ARGS... OUT: statfile make into an OUT made before, which make
# replaces only with --force.
# tree_sums DIR: a checksum line for each file below DIR, in name order.
tree_sums() { (cd "$1" && find . -type f | sort | xargs cksum); }
make_anew() {
  eval "rm -f \"\${$#}\""
  $tool make "$@"
}

# Two records: 2024-01-02 and 2024-01-03.
cat >two.csv <<'CSV'
# two days
date,orderValue1,orderValue2,bigOrder11,bigOrder12,bigOrder13,bigOrder21,bigOrder22,bigOrder23
2024-01-02,197121,16777215,1,1500,65535,4,5,6
2024-01-03,0,1,2,3,4,5,6,7
CSV
two_hex="00 00 00 00 00 00 0c 4d 01 02 03 ff ff ff 01 00 dc 05 ff ff 04 00 05 00 06 00 00 00 00 00 00 00 00 00 \
0d 4d 00 00 00 01 00 00 02 00 03 00 04 00 05 00 06 00 07 00 00 00 00 00 00 00 00 00"

case $group in
make)
  t make two.csv two.DAT
  expect_status 0
  [ ! -s out ] || fail "make printed something"
  [ "$(hex two.DAT)" = "$two_hex" ] || fail "make two.csv: bytes $(hex two.DAT)"

  # The header as given; the last 22 bytes dropped leave 6 of record 1.
  t make --header 0102030405fF --cut 22 two.csv cut.DAT
  expect_status 0
  [ "$(hex cut.DAT)" = "01 02 03 04 05 ff 0c 4d 01 02 03 ff ff ff 01 00 dc 05 ff ff 04 00 05 00 06 00 00 00 00 00 00 00 00 00 0d 4d 00 00 00 01" ] ||
    fail "make --header --cut: bytes $(hex cut.DAT)"
  t make --cut 62 two.csv empty.DAT
  expect_status 0
  [ -f empty.DAT ] && [ ! -s empty.DAT ] || fail "make --cut 62: not an empty file"

  # An existing file with other bytes is replaced only by --force, whole, and
  # kept beside itself first; one with the same bytes is left as it is.
  cp two.DAT over.DAT
  t make --cut 28 two.csv over.DAT
  expect_error "statfile: over.DAT exists, 62 bytes (2 records, 2024-01-02 to 2024-01-03): make replaces it only with --force, which keeps a copy; nothing written"
  cmp -s two.DAT over.DAT || fail "$last: changed over.DAT"
  t make --force --cut 28 two.csv over.DAT
  expect_status 0
  [ "$(hex over.DAT)" = "$(hex two.DAT | cut -c1-101)" ] || fail "$last: bytes $(hex over.DAT)"
  kept=$(sed -n 's/^statfile: replaced over.DAT; the file it was, 62 bytes (2 records, 2024-01-02 to 2024-01-03), is kept as //p' err)
  case $kept in over.DAT.replaced-*) ;; *) fail "$last: the copy is named \"$kept\": $(cat err)" ;; esac
  cmp -s two.DAT "$kept" || fail "$last: $kept does not hold the old bytes"
  t make two.csv two.DAT
  expect_status 0
  [ ! -s err ] && [ "$(hex two.DAT)" = "$two_hex" ] || fail "$last: over the same bytes: $(cat err)"

  # Names no ANSI code page spells whole: Chinese, and beyond GBK (Hangul, and
  # a character outside the BMP), in folders and files, given on the command line.
  mkdir "我的 数据"
  cp two.csv "我的 数据/日线.csv"
  for name in "我的 数据/日线 600519.DAT" "한국.DAT" "📈.DAT"; do
    t make "我的 数据/日线.csv" "$name"
    expect_status 0
    [ "$(hex "$name")" = "$two_hex" ] || fail "$last: not the file two.csv makes"
    t check "$name"
    expect_status 0
    expect_out_has "$name: 62 bytes"
  done
  # A folder's files named CODE.DAT, as the plug-in names them.
  cp two.DAT "我的 数据/600519.DAT"
  t check --all "我的 数据"
  expect_status 0
  expect_out "我的 数据${sep}600519.DAT: 62 bytes: a 6-byte header and 2 whole records
  days 2024-01-02 (19724) to 2024-01-03 (19725)
ok: days rise from record to record
1 file checked: 1 sound, 0 with problems (0 problems)"
  # Into a host whose folder has a Chinese name, and a copy kept there.
  mkdir -p "主程序 1/data"
  t install "我的 数据/600519.DAT" --root "主程序 1"
  expect_out "data${sep}sh${sep}DAYSTAT${sep}600519.DAT: new, 62 bytes (2 records, 2024-01-02 to 2024-01-03)"
  make_anew --cut 28 two.csv "我的 数据/600519.DAT"
  t install --force "我的 数据/600519.DAT" --root "主程序 1"
  expect_status 0
  cmp -s two.DAT "$(find "主程序 1/statfile-replaced" -type f)" || fail "$last: the replaced file is not kept"
  # two.csv as a Chinese spreadsheet saves it: a GBK header (日期, 名称), CRLF,
  # its own date forms, quoted cells, names in another case, a column more.
  printf '\310\325\306\332,"\303\373\263\306",ORDERVALUE1,orderValue2,bigOrder11,bigOrder12,bigOrder13,bigOrder21,bigOrder22,bigOrder23\r\n2024/1/2,"\306\326, ""A""",197121,16777215,1,"1500",65535,4,5,6\r\n"20240103 0:00",,0,1,2,3,4,5,6,7\r\n' >excel.csv
  t make --column 日期=date excel.csv excel.DAT
  expect_status 0
  expect_err "statfile: note: excel.csv: column 名称 left out, which no field of a record takes (--column NAME=FIELD reads column NAME as FIELD)"
  [ "$(hex excel.DAT)" = "$two_hex" ] || fail "$last: not the file two.csv makes"
  t make excel.csv excel2.DAT
  expect_status 2
  expect_err "statfile: note: excel.csv: columns 日期, 名称 left out, which no field of a record takes (--column NAME=FIELD reads column NAME as FIELD)
statfile: excel.csv:1: name exactly one of the columns \"date\" (YYYY-MM-DD) and \"day\" (days since 1970-01-01)"
  t make --column Datum=date two.csv none.DAT
  expect_error "statfile: two.csv:2: no column \"Datum\" for --column Datum=date (the columns are date, orderValue1, orderValue2, bigOrder11, bigOrder12, bigOrder13, bigOrder21, bigOrder22, bigOrder23)"
  t make --column Datum two.csv none.DAT
  expect_error_prefix "statfile: --column takes NAME=FIELD, a name of the CSV's header and the column it stands for"
  expect_no_file none.DAT
  t dump "缺少.DAT"
  expect_error "statfile: cannot open 缺少.DAT: $no_file"
  expect_no_partial
  ;;

dump)
  t make --header 0a0b0c0d0e0f --cut 22 two.csv cut.DAT
  t dump cut.DAT
  expect_status 0
  expect_out "cut.DAT: 40 bytes: a 6-byte header and 1 whole record, then 6 bytes of record 1 (header 0a0b0c0d0e0f)
record  date        day    orderValue1  orderValue2  bigOrder11  bigOrder12  bigOrder13  bigOrder21  bigOrder22  bigOrder23
     0  2024-01-02  19724       197121     16777215           1        1500       65535           4           5           6
     1  2024-01-03  19725            0            1           0           0           0           0           0           0  (cut short: 6 of 28 bytes, the missing ones read as 0)"

  # dump --csv gives what make takes: the same file again, header included.
  # Only the header line and the rows go to standard output.
  t make --header 0a0b0c0d0e0f two.csv two.DAT
  t dump --csv two.DAT
  expect_status 0
  expect_out "date,orderValue1,orderValue2,bigOrder11,bigOrder12,bigOrder13,bigOrder21,bigOrder22,bigOrder23,header
2024-01-02,197121,16777215,1,1500,65535,4,5,6,0a0b0c0d0e0f
2024-01-03,0,1,2,3,4,5,6,7,0a0b0c0d0e0f"
  grep -qxF "statfile: two.DAT: 62 bytes: a 6-byte header and 2 whole records (header 0a0b0c0d0e0f)" err ||
    fail "$last: what the file holds is not on standard error"
  cp out again.csv
  [ -n "$pandas_python" ] && {
    "$pandas_python" -c "
import pandas
t = pandas.read_csv('again.csv')
assert list(t.columns[:3]) == ['date', 'orderValue1', 'orderValue2'] and len(t) == 2, t.columns
assert str(t['orderValue2'].dtype) == 'int64' and t['orderValue2'][0] == 16777215, t.dtypes
" || fail "pandas does not read the dump as it is"
  }
  t make again.csv again.DAT
  cmp -s two.DAT again.DAT || fail "dump --csv, then make: not the same file"

  # A record cut short, through standard output and input.
  t dump --csv cut.DAT
  expect_out_has "2024-01-03,0,1,0,0,0,0,0,0,6,0a0b0c0d0e0f"
  grep -qF "statfile: record 1 is cut short: 6 of its 28 bytes; the plug-in reads the missing ones as 0" err ||
    fail "$last: the cut record is not named on standard error"
  $tool dump --csv - <cut.DAT 2>/dev/null | $tool make - - >piped.DAT || fail "dump --csv - | make - -"
  cmp -s cut.DAT piped.DAT || fail "dump --csv, then make, through pipes: not the same file"
  for size in 34 35 40; do
    head -c "$size" cut.DAT >part.DAT
    $tool dump --csv part.DAT 2>/dev/null >part.csv && make_anew part.csv back.DAT && cmp -s part.DAT back.DAT ||
      fail "dump --csv, then make, of the first $size bytes: not the same file"
  done
  # A file without a record dumps, but make gives no such file back: nothing
  # written, whatever was there before.
  for size in 0 3 6; do
    head -c "$size" cut.DAT >part.DAT
    $tool dump --csv part.DAT 2>/dev/null >part.csv
    cp two.DAT back.DAT
    t make part.csv back.DAT
    expect_error "statfile: part.csv gives no record, and a file without one is of no use to the plug-in: nothing written"
    cmp -s two.DAT back.DAT || fail "$last: changed back.DAT"
  done

  # Text is no statistics file: no records made up from its bytes.
  for flag in "" --csv; do
    t dump $flag two.csv
    expect_error "statfile: two.csv is not a statistics file: it is text, as a CSV is; statfile make turns a CSV of records into one"
  done
  printf 'abc' >tiny.DAT
  t dump tiny.DAT
  expect_status 0
  expect_out "tiny.DAT: 3 bytes, shorter than the 6-byte header (header 616263)
record  date        day    orderValue1  orderValue2  bigOrder11  bigOrder12  bigOrder13  bigOrder21  bigOrder22  bigOrder23"
  ;;

check)
  t make two.csv two.DAT
  t check two.DAT
  expect_status 0
  expect_out "two.DAT: 62 bytes: a 6-byte header and 2 whole records
  days 2024-01-02 (19724) to 2024-01-03 (19725)
ok: days rise from record to record"

  cat >disorder.csv <<'CSV'
day
10
12
12
11
13
CSV
  t make disorder.csv disorder.DAT
  t check disorder.DAT
  expect_status 1
  expect_out "disorder.DAT: 146 bytes: a 6-byte header and 5 whole records
  days 1970-01-11 (10) to 1970-01-14 (13)
  record 2 repeats the day of record 1, 1970-01-13 (12)
  record 3 falls back to 1970-01-12 (11) from 1970-01-13 (12) in record 2
  where days repeat or fall, the walk that pairs bars with records can run out of steps: bars of later days may get nothing
2 problems"

  # One byte short of a record, exactly one record, and one record and a bit.
  t make --cut 29 two.csv short.DAT
  t check short.DAT
  expect_status 1
  expect_out_has "  too short to use: BIGORDER and ORDER refuse a file of fewer than 34 bytes (the header and one record) and return -1"
  expect_out_has "  record 0 is cut short: 27 of its 28 bytes; the plug-in reads the missing ones as 0"
  t make --cut 28 two.csv one.DAT
  t check one.DAT
  expect_status 0
  t make --cut 27 two.csv cut.DAT
  t check cut.DAT
  expect_status 1
  expect_out "cut.DAT: 35 bytes: a 6-byte header and 1 whole record, then 1 bytes of record 1
  days 2024-01-02 (19724) to 1970-01-14 (13)
  record 1 is cut short: 1 of its 28 bytes; the plug-in reads the missing ones as 0
  record 1 falls back to 1970-01-14 (13) from 2024-01-02 (19724) in record 0
  where days repeat or fall, the walk that pairs bars with records can run out of steps: bars of later days may get nothing
2 problems"
  : >empty.DAT
  t check empty.DAT
  expect_status 1
  expect_out "empty.DAT: 0 bytes, shorter than the 6-byte header
  too short to use: BIGORDER and ORDER refuse a file of fewer than 34 bytes (the header and one record) and return -1
1 problem"

  # Many files and folders: those with findings (--all: every one), then a summary.
  mkdir -p tree/sh/DAYSTAT tree/sz/DAYSTAT
  cp two.DAT tree/sh/DAYSTAT/600000.DAT
  cp one.DAT tree/sz/DAYSTAT/000002.dat
  cp two.csv tree/sz/DAYSTAT/notes.csv
  t check tree
  expect_status 0
  expect_out "2 files checked: 2 sound, 0 with problems (0 problems)"
  t check --all tree
  expect_status 0
  expect_out "tree${sep}sh${sep}DAYSTAT${sep}600000.DAT: 62 bytes: a 6-byte header and 2 whole records
  days 2024-01-02 (19724) to 2024-01-03 (19725)
ok: days rise from record to record
tree${sep}sz${sep}DAYSTAT${sep}000002.dat: 34 bytes: a 6-byte header and 1 whole record
  days 2024-01-02 (19724) to 2024-01-02 (19724)
ok: days rise from record to record
2 files checked: 2 sound, 0 with problems (0 problems)"
  # Files the plug-in never reads: in another market's folder, named with
  # the market's letters; text in a statistics file's name; the kept copies'
  # folder left out, with a note. Outside a DAYSTAT folder no place is judged.
  mkdir -p host/data/sh/DAYSTAT host/data/sz/DAYSTAT host/statfile-replaced/20240101-000000/sh/DAYSTAT
  for f in sh/DAYSTAT/600000.DAT sh/DAYSTAT/000001.DAT sz/DAYSTAT/000001.DAT sz/DAYSTAT/600006.DAT \
    sh/DAYSTAT/000007.DAT sh/DAYSTAT/SH600003.DAT; do
    cp two.DAT "host/data/$f"
  done
  cp two.csv host/data/sh/DAYSTAT/600004.DAT
  cp disorder.DAT host/statfile-replaced/20240101-000000/sh/DAYSTAT/600000.DAT
  d="host${sep}data${sep}"
  t check host
  expect_status 1
  expect_out "${d}sh${sep}DAYSTAT${sep}000007.DAT: 62 bytes: a 6-byte header and 2 whole records
  days 2024-01-02 (19724) to 2024-01-03 (19725)
  misplaced: the plug-in never reads it here: the code 000007 is read from sz${sep}DAYSTAT${sep}000007.DAT
1 problem
${d}sh${sep}DAYSTAT${sep}600004.DAT: 179 bytes
  not a statistics file: it is text, as a CSV is; statfile make turns a CSV of records into one
1 problem
${d}sh${sep}DAYSTAT${sep}SH600003.DAT: 62 bytes: a 6-byte header and 2 whole records
  days 2024-01-02 (19724) to 2024-01-03 (19725)
  misnamed: the plug-in never reads it: SH600003.DAT names no code: the file of 600003 is sh${sep}DAYSTAT${sep}600003.DAT
1 problem
${d}sz${sep}DAYSTAT${sep}600006.DAT: 62 bytes: a 6-byte header and 2 whole records
  days 2024-01-02 (19724) to 2024-01-03 (19725)
  misplaced: the plug-in never reads it here: the code 600006 is read from sh${sep}DAYSTAT${sep}600006.DAT
1 problem
7 files checked: 3 sound, 4 with problems (4 problems; 3 files the plug-in never reads)"
  expect_err "statfile: note: host${sep}statfile-replaced not checked: it keeps copies of files replaced, which the plug-in never reads (statfile replaced list --root names them)"
  t check host/data/sz/DAYSTAT/600006.DAT
  expect_status 1
  expect_out_has "  misplaced: the plug-in never reads it here: the code 600006 is read from sh${sep}DAYSTAT${sep}600006.DAT"
  mkdir loose && cp two.DAT loose/SH600003.DAT
  t check loose/SH600003.DAT
  expect_status 0
  t check two.csv
  expect_status 1
  expect_out "two.csv: 179 bytes
  not a statistics file: it is text, as a CSV is; statfile make turns a CSV of records into one
1 problem"
  t check tree disorder.DAT empty.DAT
  expect_status 1
  expect_out_has "4 files checked: 2 sound, 2 with problems (3 problems)"
  t check two.DAT nosuch.DAT
  expect_status 2
  expect_out_has "2 files checked: 1 sound, 0 with problems (0 problems), 1 not readable"
  grep -qxF "statfile: cannot open nosuch.DAT: $no_file" err || fail "$last: the unreadable file is not named"
  ;;

samples)
  # Each sample is what its CSV says: clean, with a gap, cut short, repeating, too short.
  # The tree by a path from here: under Wine an absolute Unix path longer than
  # a Windows path is read on the current drive.
  SAMPLE_TREE=$(realpath --relative-to=. "$SAMPLE_TREE")
  for f in sh/DAYSTAT/600000.DAT sh/DAYSTAT/000001.DAT sz/DAYSTAT/000002.DAT; do
    t check "$SAMPLE_TREE/$f"
    expect_status 0
  done
  t check "$SAMPLE_TREE/sz/DAYSTAT/300001.DAT"
  expect_status 1
  expect_out_has "record 6 is cut short: 6 of its 28 bytes"
  t check "$SAMPLE_TREE/B\$/DAYSTAT/990001.DAT"
  expect_status 1
  expect_out_has "record 4 repeats the day of record 3, 2024-01-04 (19726)"
  t check "$SAMPLE_TREE/sh/DAYSTAT/601988.DAT"
  expect_status 1
  expect_out_has "too short to use"
  ;;

install)
  # Into a host's tree: new files, a bigger one over a smaller, one already
  # in place; the market from the code, as the plug-in takes it.
  mkdir -p host/Data/sh new
  target="Data${sep}sh${sep}DAYSTAT${sep}600000.DAT"
  t make two.csv new/600000.DAT
  t make --cut 28 two.csv new/000002.DAT
  t install new/000002.DAT new/600000.DAT --root host
  expect_status 0
  expect_out "Data${sep}sz${sep}DAYSTAT${sep}000002.DAT: new, 34 bytes (1 record, 2024-01-02 to 2024-01-02)
$target: new, 62 bytes (2 records, 2024-01-02 to 2024-01-03)
2 files: 0 replaced, 2 new, 0 unchanged, 0 refused"
  cmp -s new/600000.DAT host/Data/sh/DAYSTAT/600000.DAT || fail "$last: not the bytes given"
  t install new/600000.DAT --root=host
  expect_out "$target: holds these bytes already; left as it was"
  cp new/600000.DAT new/000002.DAT
  t install new/000002.DAT --root host
  expect_out "Data${sep}sz${sep}DAYSTAT${sep}000002.DAT: replaced 34 bytes (1 record, 2024-01-02 to 2024-01-02) with 62 bytes (2 records, 2024-01-02 to 2024-01-03)"
  cmp -s new/000002.DAT host/Data/sz/DAYSTAT/000002.DAT || fail "$last: not the bytes given"
  # The index 000001 is filed under sh, the stock 000001 under sz.
  cp new/600000.DAT new/000001.DAT
  t install --index new/000001.DAT --root host
  expect_out "Data${sep}sh${sep}DAYSTAT${sep}000001.DAT: new, 62 bytes (2 records, 2024-01-02 to 2024-01-03)"
  expect_no_file host/statfile-replaced

  # Nothing of the file in place is lost without --force: each of these is
  # refused with what it would cost, and the tree stays as it was.
  printf 'day,orderValue1\n19724,1\n19725,1\n19726,1\n' >base.csv
  make_anew base.csv host/Data/sh/DAYSTAT/600000.DAT
  cp host/Data/sh/DAYSTAT/600000.DAT base.DAT
  before=$(tree_sums host)
  keep="$target is left as it was (--force installs it all the same and keeps a copy of the file it replaces)"
  while IFS='|' read -r days cut why; do
    printf 'day,orderValue1\n' >case.csv
    for d in $days; do echo "$d,1" >>case.csv; done
    make_anew --force --cut "$cut" case.csv new/600000.DAT 2>/dev/null
    t install new/600000.DAT --root host
    expect_error "statfile: new/600000.DAT: not installed: $why; $keep"
    [ "$(tree_sums host)" = "$before" ] || fail "$last: the tree changed"
  done <<CASES
19724 19725|0|$target would lose data: 1 record fewer than the 3 in place, 1 day of the file in place missing (2024-01-04), its last day, 2024-01-03, older than the 2024-01-04 in place
19724 19726 19727|0|$target would lose data: 1 day of the file in place missing (2024-01-03)
19724 19725 19726 19727|22|statfile check finds faults in it: record 3 cut short (6 of its 28 bytes)
19724 19725 19726 19728 19727|0|statfile check finds faults in it: days that repeat or fall, from record 4 (2024-01-05 after 2024-01-06)
19724 19725 19726 19726 19727 19727|0|statfile check finds faults in it: days that repeat or fall, from record 3 (2024-01-04 after 2024-01-04), 2 records in all
19724 19725 19726 48945|0|record 3 holds the day 2104-01-04, more than a year past today ($today): a mistyped year? In place, it would make every correct update after it look like a loss of days
19724 19725 19726 19727|86|$target would lose data: 2 records fewer than the 3 in place, 2 days of the file in place missing (the first 2024-01-03), its last day, 2024-01-02, older than the 2024-01-04 in place; statfile check finds faults in it: 32 bytes, fewer than the 34 that BIGORDER and ORDER need, record 0 cut short (26 of its 28 bytes)
CASES
  expect_no_file host/statfile-replaced

  # A rewrite of history (the same days, other values) goes in, and says so;
  # the old values are kept.
  printf 'day,orderValue1\n19724,1\n19725,7\n19726,8\n' >rewrite.csv
  make_anew rewrite.csv new/600000.DAT
  t install new/600000.DAT --root host
  expect_status 0
  expect_out_has "$target: replaced 90 bytes (3 records, 2024-01-02 to 2024-01-04) with 90 bytes (3 records, 2024-01-02 to 2024-01-04); a rewrite of history: other values for 2 days (the first 2024-01-03)"
  kept=$(sed -n 's/^  the file it replaced is kept as //p' out)
  case $kept in "host${sep}statfile-replaced${sep}"*"${sep}sh${sep}DAYSTAT${sep}600000.DAT") ;; *) fail "$last: kept as \"$kept\"" ;; esac
  kept_here=$(find host/statfile-replaced -type f)
  cmp -s "$kept_here" base.DAT || fail "$last: $kept_here does not hold the replaced bytes"

  # --force takes a file that loses data, keeps what it replaced outside the
  # data tree, and that copy goes back the same way.
  cp host/Data/sh/DAYSTAT/600000.DAT rewritten.DAT
  make_anew --cut 28 two.csv new/600000.DAT
  t install --force new/600000.DAT --root host
  expect_status 0
  expect_out_has "$target: replaced 90 bytes (3 records, 2024-01-02 to 2024-01-04) with 34 bytes (1 record, 2024-01-02 to 2024-01-02); a rewrite of history: other values for 1 day (2024-01-02); installed by --force over: 2 records fewer than the 3 in place, 2 days of the file in place missing (the first 2024-01-03), its last day, 2024-01-02, older than the 2024-01-04 in place"
  cmp -s new/600000.DAT host/Data/sh/DAYSTAT/600000.DAT || fail "$last: not the bytes given"
  [ "$(find host/statfile-replaced -type f | wc -l)" -eq 2 ] || fail "$last: not a second copy kept"
  kept_here=$(find host/statfile-replaced -type f ! -path "$kept_here")
  cmp -s "$kept_here" rewritten.DAT || fail "$last: $kept_here does not hold the replaced bytes"
  t install --force "$kept_here" --root host
  expect_status 0
  cmp -s rewritten.DAT host/Data/sh/DAYSTAT/600000.DAT || fail "$last: the kept copy did not go back"
  [ -z "$(find host/Data -path '*statfile-replaced*')" ] || fail "a copy kept inside the data tree"

  # A name that is no CODE.DAT of a market goes nowhere, --force or not; the
  # rest still goes in.
  before=$(tree_sums host)
  cp new/000002.DAT new/399001.DAT
  cp new/000002.DAT "new/600000 (1).DAT"
  cp new/000002.DAT new/600000.DAT.bak
  cp new/000002.DAT new/notes.csv
  t install --force new/399001.DAT "new/600000 (1).DAT" new/600000.DAT.bak new/notes.csv --root host
  expect_status 2
  expect_out "4 files: 0 replaced, 0 new, 0 unchanged, 4 refused"
  name_it="not installed: name it CODE.DAT, as the plug-in names the file of a code (600000.DAT)"
  printf '%s\n' "statfile: new/399001.DAT: the code \"399001\" belongs to no market (the index 399001 is read from sz${sep}DAYSTAT${sep}399001.DAT: add --index): the plug-in would never read it" \
    "statfile: new/600000 (1).DAT: $name_it" "statfile: new/600000.DAT.bak: $name_it" "statfile: new/notes.csv: $name_it" >expected
  cmp -s err expected || { fail "$last: not the four refusals"; diff expected err; }
  [ "$(tree_sums host)" = "$before" ] || fail "$last: the tree changed"
  # A folder: its CODE.DAT files in name order, the rest skipped with one note.
  mkdir batch batch/sub empty
  $tool make --cut 28 two.csv batch/000004.DAT
  cp batch/000004.DAT batch/000003.DAT
  echo "not a file to install" >batch/notes.txt
  t install batch --root host
  expect_status 0
  expect_out "Data${sep}sz${sep}DAYSTAT${sep}000003.DAT: new, 34 bytes (1 record, 2024-01-02 to 2024-01-02)
Data${sep}sz${sep}DAYSTAT${sep}000004.DAT: new, 34 bytes (1 record, 2024-01-02 to 2024-01-02)
2 files: 0 replaced, 2 new, 0 unchanged, 0 refused"
  expect_err "statfile: note: batch: 2 entries skipped, not named CODE.DAT: notes.txt, sub"
  # What every file of a batch meets is told once, and nothing is written.
  mkdir fresh
  expect_errors <<EOF
install new/600000.DAT new/000002.DAT --root host/Data | statfile: host/Data is the data tree itself: give the folder above it, the host's own, as --root
install new/600000.DAT new/000002.DAT --root fresh | statfile: fresh holds no data folder: where fresh is the host's own folder, make fresh${sep}data (the plug-in reads fresh${sep}data${sep}sh${sep}DAYSTAT${sep}600000.DAT and the like); else give the host's folder as --root
install new/600000.DAT | statfile: install needs --root DIR, the folder of the host whose data tree takes the files (see statfile --help)
install --root nosuch new/600000.DAT | statfile: --root nosuch: no such folder (see statfile --help)
install empty --root host | statfile: empty holds no CODE.DAT file: give the folder of the files to install
install nosuch --root host | statfile: nosuch: not installed: no such file or folder
EOF
  [ -z "$(ls -A fresh)" ] || fail "install --root fresh: wrote into fresh"
  t install --help
  expect_out_has "usage: statfile install --root DIR [--index] [--force] [--wait S] FILE|DIR..."
  expect_no_partial
  [ -z "$(find host -name '*.new' -o -name '*.old')" ] || fail "files left beside the targets"
  ;;

update)
  # A tree of two files, then the day's file of the market: a day for each,
  # a new code, an index; the files as make makes them from all their rows.
  mkdir -p host/data/sh/DAYSTAT host/data/sz/DAYSTAT
  sh_dir="data${sep}sh${sep}DAYSTAT"
  sz_dir="data${sep}sz${sep}DAYSTAT"
  $tool make two.csv host/data/sh/DAYSTAT/600000.DAT
  $tool make --cut 28 two.csv host/data/sz/DAYSTAT/000002.DAT
  cat >day.csv <<'CSV'
code,index,date,orderValue1,bigOrder12
600000,0,2024-01-04,5,6
000002,0,2024-01-03,1,2
600001,0,2024-01-04,7,8
000001,1,2024-01-04,9,9
CSV
  t update day.csv --root host
  expect_status 0
  expect_out "update of 4 files: 2 updated, 2 new, 0 unchanged, 0 refused; 4 days added, 0 rewritten"
  { cat two.csv; echo "2024-01-04,5,0,0,6,0,0,0,0"; } >want.csv
  $tool make want.csv want.DAT
  cmp -s want.DAT host/data/sh/DAYSTAT/600000.DAT || fail "$last: 600000.DAT is not the file of its rows"
  { sed -n 1,3p two.csv; echo "2024-01-03,1,0,0,2,0,0,0,0"; } >want.csv
  make_anew want.csv want.DAT
  cmp -s want.DAT host/data/sz/DAYSTAT/000002.DAT || fail "$last: 000002.DAT is not the file of its rows"
  printf 'date,orderValue1,bigOrder12\n2024-01-04,9,9\n' >want.csv
  make_anew want.csv want.DAT
  cmp -s want.DAT host/data/sh/DAYSTAT/000001.DAT || fail "$last: the index 000001 is not in sh"
  expect_no_file host/statfile-replaced

  # The same update again changes nothing, and says so; --list names every file.
  before=$(tree_sums host)
  t update --list day.csv --root host
  expect_status 0
  expect_out "$sh_dir${sep}000001.DAT: holds these days already; left as it was
$sh_dir${sep}600000.DAT: holds these days already; left as it was
$sh_dir${sep}600001.DAT: holds these days already; left as it was
$sz_dir${sep}000002.DAT: holds these days already; left as it was
update of 4 files: 0 updated, 0 new, 4 unchanged, 0 refused; 0 days added, 0 rewritten; the tree holds every day of the update already, nothing written"
  [ "$(tree_sums host)" = "$before" ] || fail "$last: the tree changed"

  # A day held with other values, from a folder of CODE.csv files: a rewrite,
  # reported, the old file kept; a day added beside it too.
  mkdir fix
  printf 'date,orderValue1,bigOrder12\n2024-01-04,6,6\n2024-01-05,1,1\n' >fix/600000.csv
  echo "not a source" >fix/README.txt
  cp host/data/sh/DAYSTAT/600000.DAT before.DAT
  t update fix --root host
  expect_status 0
  expect_out_has "$sh_dir${sep}600000.DAT: 1 day added; a rewrite of history: other values for 1 day (2024-01-04); now 118 bytes (4 records, 2024-01-02 to 2024-01-05)"
  expect_out_has "update of 1 file: 1 updated, 0 new, 0 unchanged, 0 refused; 1 day added, 1 rewritten"
  expect_err "statfile: note: fix: 1 entry skipped, neither a CSV file nor CODE.DAT: README.txt"
  kept=$(sed -n 's/^  the file it replaced is kept as //p' out)
  case $kept in "host${sep}statfile-replaced${sep}"*"${sep}sh${sep}DAYSTAT${sep}600000.DAT") ;; *) fail "$last: kept as \"$kept\"" ;; esac
  cmp -s before.DAT "$(find host/statfile-replaced -type f)" || fail "$last: the copy kept is not the file replaced"

  # Refused whatever --force says: a code of no market, and two sources that
  # disagree on a day; the rest goes in, and the exit status tells.
  mkdir bad
  printf 'code,date,orderValue1\n399001,2024-01-05,1\n600001,2024-01-05,1\n000002,2024-01-05,1\n' >bad/day.csv
  printf 'date,orderValue1\n2024-01-05,2\n' >bad/600001.csv
  t update --force bad --root host
  expect_status 2
  expect_err "statfile: $sh_dir${sep}600001.DAT: not updated: the sources give other values for 1 day, 2024-01-05 (bad${sep}600001.csv:2 and bad${sep}day.csv:3): keep one of them
statfile: 399001: not updated: the code \"399001\" belongs to no market (the index 399001 is read from sz${sep}DAYSTAT${sep}399001.DAT: add --index): the plug-in would never read it"
  expect_out "update of 3 files: 1 updated, 0 new, 0 unchanged, 2 refused; 1 day added, 0 rewritten"

  # What the update refuses unless --force: the refusal, the tree as it was;
  # then --force merges it and says what it went over.
  refused_then_forced() {
    before=$(tree_sums host)
    t update "$1" --root host
    expect_status 2
    expect_err "$2"
    [ "$(tree_sums host)" = "$before" ] || fail "$last: the tree changed"
    t update --force "$1" --root host
    expect_status 0
    expect_out_has "$3"
  }
  # A file in place with faults, merged in day order by --force, a copy kept.
  printf 'day,orderValue1\n19726,1\n19725,1\n' >disorder.csv
  $tool make disorder.csv host/data/sz/DAYSTAT/000003.DAT 2>/dev/null
  printf 'code,date,orderValue1\n000003,2024-01-05,1\n' >three.csv
  refused_then_forced three.csv \
    "statfile: $sz_dir${sep}000003.DAT: not updated: faults: the file in place has days that repeat or fall, from record 1 (2024-01-03 after 2024-01-04); $sz_dir${sep}000003.DAT is left as it was (--force updates it all the same and keeps a copy of the file it replaces)" \
    "$sz_dir${sep}000003.DAT: 1 day added; now 90 bytes (3 records, 2024-01-03 to 2024-01-05); updated by --force over: the file in place has days that repeat or fall, from record 1 (2024-01-03 after 2024-01-04)"
  expect_out_has "  the file it replaced is kept as host${sep}statfile-replaced${sep}"
  # A day more than a year past today, from a source: named by the source's
  # line, as make names it.
  printf 'code,date,orderValue1\n600000,2024-01-06,1\n600000,2104-01-04,1\n' >far.csv
  refused_then_forced far.csv \
    "statfile: $sh_dir${sep}600000.DAT: not updated: far.csv:3 gives the day 2104-01-04, more than a year past today ($today): a mistyped year? In place, it would make every correct update after it look like a loss of days; $sh_dir${sep}600000.DAT is left as it was (--force updates it all the same and keeps a copy of the file it replaces)" \
    "$sh_dir${sep}600000.DAT: 2 days added; now 174 bytes (6 records, 2024-01-02 to 2104-01-04); updated by --force over: far.csv:3 gives the day 2104-01-04, more than a year past today ($today)"

  # A statistics file as the source of an index; the index column or --index tells.
  mkdir src
  $tool make --cut 28 two.csv src/399001.DAT
  t update src/399001.DAT --root host
  expect_status 2
  t update --index src/399001.DAT --root host
  expect_status 0
  expect_out "update of 1 file: 0 updated, 1 new, 0 unchanged, 0 refused; 1 day added, 0 rewritten"
  cmp -s src/399001.DAT host/data/sz/DAYSTAT/399001.DAT || fail "$last: not the file given"

  # A file in place whose name differs only in case is the file in place.
  $tool make --cut 28 two.csv host/data/sh/DAYSTAT/600002.dat
  printf 'code,date,orderValue1\n600002,2024-01-03,1\n' >case.csv
  t update --list case.csv --root host
  expect_status 0
  expect_out "$sh_dir${sep}600002.dat: 1 day added; now 62 bytes (2 records, 2024-01-02 to 2024-01-03)
update of 1 file: 1 updated, 0 new, 0 unchanged, 0 refused; 1 day added, 0 rewritten"
  expect_no_file host/data/sh/DAYSTAT/600002.DAT

  # A run cut short, by a kill at whatever step it has reached or by a signal
  # it answers, is completed by the same update run again: every file then
  # holds the day, and nothing is left beside the files. Natively: killing
  # the Windows build kills Wine's process, not the run's own steps.
  case $* in *.exe) ;; *)
    awk 'BEGIN { print "day,orderValue1"; for (d = 10000; d < 12000; d++) print d "," d % 97 }' >long.csv
    $tool make long.csv long.DAT
    awk 'BEGIN { print "code,day,orderValue1"; for (i = 0; i < 300; i++) print 600000 + i ",12000,1" }' >long-day.csv
    for signal in KILL INT TERM; do
      rm -rf big && mkdir -p big/data/sh/DAYSTAT
      i=0
      while [ $i -lt 300 ]; do cp long.DAT big/data/sh/DAYSTAT/$((600000 + i)).DAT; i=$((i + 1)); done
      "$@" update long-day.csv --root big >/dev/null 2>&1 &
      pid=$!
      sleep 0.1
      kill -$signal $pid 2>/dev/null
      wait $pid
      t update long-day.csv --root big
      expect_status 0
      expect_out_has " unchanged, 0 refused; "
      sizes=$(find big/data -name '*.DAT' -size -56034c | wc -l)
      [ "$(find big/data -name '*.DAT' | wc -l)" -eq 300 ] && [ "$sizes" -eq 0 ] ||
        fail "after a $signal and a second run: $sizes files without the day"
      [ -z "$(find big -name '*.tmp' -o -name '*.aside')" ] || fail "after a $signal and a second run: files left beside"
      t update long-day.csv --root big
      expect_out "update of 300 files: 0 updated, 0 new, 300 unchanged, 0 refused; 0 days added, 0 rewritten; the tree holds every day of the update already, nothing written"
    done
    ;;
  esac

  # The day's file as a Chinese spreadsheet saves it: a GBK header (代码, 日期,
  # 名称), CRLF, quoted cells, its own date form, names in another case.
  mkdir -p gbk/data
  printf '\264\372\302\353,\310\325\306\332,"\303\373\263\306",orderValue1,BIGORDER12\r\n"600000",2024/1/4,"\306\326, A",5,6\r\n' >gbk-day.csv
  t update --column 代码=code --column 日期=date gbk-day.csv --root gbk
  expect_status 0
  expect_out_has "1 new"
  expect_err "statfile: note: column 名称 left out in the CSV, which no field of a record takes (--column NAME=FIELD reads column NAME as FIELD)"
  printf 'date,orderValue1,bigOrder12\n2024-01-04,5,6\n' >want.csv
  make_anew want.csv want.DAT
  cmp -s want.DAT gbk/data/sh/DAYSTAT/600000.DAT || fail "$last: 600000.DAT is not the file of its row"

  # Errors name the fix, and nothing is written.
  before=$(tree_sums host)
  printf 'date,orderValue1\n2024-01-06,1\n' >market.csv
  mkdir empty
  expect_errors <<EOF
update market.csv --root host | statfile: market.csv:1: no code column, and the name is not CODE.csv: add a code column, or name a file of one instrument's records after its code (600000.csv)
update day.csv | statfile: update needs --root DIR, the folder of the host whose data tree takes the files (see statfile --help)
update --root host | statfile: update needs the day's files: a CSV, CODE.csv, CODE.DAT or a folder of them (see statfile --help)
update day.csv --root host/data | statfile: host/data is the data tree itself: give the folder above it, the host's own, as --root
update day.csv --root empty | statfile: empty holds no data folder: where empty is the host's own folder, make empty${sep}data (the plug-in reads empty${sep}data${sep}sh${sep}DAYSTAT${sep}600000.DAT and the like); else give the host's folder as --root
update empty --root host | statfile: empty holds no CSV file and no CODE.DAT: give the folder of the day's files
update --column 代码=code day.csv --root host | statfile: --column 代码=code: no CSV given has a column "代码" in its header
EOF
  [ "$(tree_sums host)" = "$before" ] || fail "the tree changed on an error"
  t update --help
  expect_out_has "usage: statfile update --root DIR [--index] [--force] [--wait S] [--list] [--column NAME=FIELD]"

  # In Chinese, asked by --lang, then by the locale as a user's shell has it
  # (LC_MESSAGES and LC_ALL unset; the Windows build reads LANG through Wine):
  # a file's line, the summary and a refusal, the paths as they are.
  mkdir -p zh/data/sh/DAYSTAT zh/data/sz/DAYSTAT
  $tool make two.csv zh/data/sh/DAYSTAT/600000.DAT
  $tool make disorder.csv zh/data/sz/DAYSTAT/000003.DAT 2>/dev/null
  printf 'code,date,orderValue1\n600000,2024-01-03,7\n600000,2024-01-04,1\n000003,2024-01-05,1\n' >zh-day.csv
  zh_refusal="statfile: $sz_dir${sep}000003.DAT: 未更新：有问题：原有文件中日期重复或倒退，从第 1 条记录起（2024-01-04 之后是 2024-01-03）；$sz_dir${sep}000003.DAT 保持原样（加 --force 则照样更新，并保存被替换文件的副本）"
  t update --lang zh zh-day.csv --root zh
  expect_status 2
  expect_out_has "$sh_dir${sep}600000.DAT: 加入 1 天；改写历史：1 天的数值不同（2024-01-03）；现在为 "
  expect_out_has "  被替换的文件保存为 zh${sep}statfile-replaced${sep}"
  expect_out_has "本次更新共 2 个文件：更新 1 个，新建 0 个，未变 0 个，拒绝 1 个；加入 1 天，改写 1 天"
  expect_err "$zh_refusal"
  (
    unset LC_ALL LC_MESSAGES
    export LANG=zh_CN.UTF-8
    t update --list zh-day.csv --root zh
    exit $status
  )
  status=$?
  last="LANG=zh_CN.UTF-8 update --list zh-day.csv --root zh"
  expect_status 2
  expect_out "$sh_dir${sep}600000.DAT: 已有这些日期；保持原样
本次更新共 2 个文件：更新 0 个，新建 0 个，未变 1 个，拒绝 1 个；加入 0 天，改写 0 天"
  expect_err "$zh_refusal"
  ;;
errors)
  expect_errors <<EOF
| statfile: name a command: dump, check, make, install, update or replaced (see statfile --help)
frobnicate x | statfile: unknown command "frobnicate" (the commands are dump, check, make, install, update and replaced) (see statfile --help)
EOF
  # Commands in any case; a name near one is told which.
  $tool make two.csv cased.DAT
  t Dump cased.DAT
  expect_status 0
  expect_out_has "cased.DAT: 62 bytes"
  expect_errors <<EOF
chekc x | statfile: unknown command "chekc": did you mean check? (the commands are dump, check, make, install, update and replaced) (see statfile --help)
dump | statfile: dump needs one file, optionally after --csv (see statfile --help)
check | statfile: check needs a file or a directory (see statfile --help)
dump --csv=yes two.csv | statfile: --csv takes no value, not "yes" (see statfile --help)
dump --fast two.csv | statfile: unknown option --fast (see statfile --help)
dump nosuch.DAT | statfile: cannot open nosuch.DAT: $no_file
check nosuch.DAT | statfile: cannot open nosuch.DAT: $no_file
EOF
  mkdir adir
  expect_errors <<EOF
check adir | statfile: adir holds no .DAT file
make two.csv | statfile: make needs a CSV file and an output file (see statfile --help)
EOF
  # Endless input ends at the first bound it passes: the largest statistics
  # file for dump, the longest line for make; nothing is written.
  $tool dump - </dev/zero >out 2>err
  status=$? last="dump - </dev/zero"
  expect_error "statfile: standard input holds more than 1835014 bytes, the most a statistics file of 65536 rising days holds: not read"
  $tool make - zero.DAT </dev/zero >out 2>err
  status=$? last="make - zero.DAT </dev/zero"
  expect_error "statfile: standard input:1: the line is longer than 65536 bytes, which no row of a table here needs; is this the CSV meant?"
  expect_no_file zero.DAT
  # An OUT larger than any statistics file is no such file: left as it is, even by --force.
  head -c 1835015 /dev/zero >big.DAT
  t make --force two.csv big.DAT
  expect_error "statfile: big.DAT holds more than 1835014 bytes, the most a statistics file of 65536 rising days holds: not read"
  [ "$(wc -c <big.DAT)" -eq 1835015 ] || fail "$last: big.DAT changed"
  t make nosuch.csv out.DAT
  expect_error "statfile: cannot open nosuch.csv: $no_file"
  expect_no_file out.DAT
  expect_errors <<EOF
make --header 0102 two.csv out.DAT | statfile: --header takes the 6 header bytes as 12 hex digits, not "0102" (see statfile --help)
make --cut=x two.csv out.DAT | statfile: --cut takes a number of bytes, not "x" (see statfile --help)
make --cut 99999999999 two.csv out.DAT | statfile: --cut 99999999999 is out of range: no file has that many bytes (see statfile --help)
make --cut 63 two.csv out.DAT | statfile: --cut 63 is more than the 62 bytes that two.csv makes (see statfile --help)
make --cut | statfile: --cut needs a value (see statfile --help)
make --fast two.csv out.DAT | statfile: unknown option --fast (see statfile --help)
make --index two.csv out.DAT | statfile: --index does not apply to make (see statfile --help)
EOF
  expect_no_file out.DAT

  # A bad line late in the file: nothing is written, an old file stays as it was.
  { cat two.csv; echo "2024-01-04,1,2,3,70000,5,6,7,8"; } >bad.csv
  t make bad.csv out.DAT
  expect_error "statfile: bad.csv:5: bigOrder12 must be a whole number from 0 to 65535, not \"70000\""
  expect_no_file out.DAT
  echo keep >old.DAT
  t make bad.csv old.DAT
  expect_status 2
  [ "$(cat old.DAT)" = keep ] || fail "a failed make changed old.DAT"
  printf 'date,bigOrder12\n2024-01-02\n' >short.csv
  t make short.csv out.DAT
  expect_error "statfile: short.csv:2: expected 2 fields, as the header names, but found 1"
  # make never destroys its input, nor writes a file without a record.
  cp two.csv same.csv
  mkdir -p sub
  for out in same.csv ./same.csv sub/../same.csv; do
    t make same.csv "$out"
    expect_error "statfile: $out is the CSV that make reads, same.csv: nothing written"
    cmp -s two.csv same.csv || fail "$last: changed the CSV"
  done
  $tool make - same.csv <same.csv 2>err
  [ $? -eq 2 ] && cmp -s two.csv same.csv || fail "make - same.csv <same.csv: changed the CSV"
  $tool make two.csv victim.DAT
  cp victim.DAT victim.before
  head -n 2 two.csv >header-only.csv
  t make header-only.csv victim.DAT
  expect_error "statfile: header-only.csv gives no record, and a file without one is of no use to the plug-in: nothing written"
  cmp -s victim.DAT victim.before || fail "$last: changed victim.DAT"
  # Days that repeat or fall: written as given, with a warning naming the first such line.
  printf 'day\n10\n12\n11\n11\n13\n' >falls.csv
  t make falls.csv falls.DAT
  expect_status 0
  expect_err "statfile: warning: falls.csv:4: falls back to 1970-01-12 from 1970-01-13 (2 lines in all); BIGORDER and ORDER may give nothing for the bars after it; written all the same"
  [ "$(wc -c <falls.DAT)" -eq 146 ] || fail "$last: not the 5 records"
  printf 'day\n10\n10\n' >repeats.csv
  t make repeats.csv repeats.DAT
  expect_err "statfile: warning: repeats.csv:3: repeats the day of the line before it, 1970-01-11; BIGORDER and ORDER may give nothing for the bars after it; written all the same"
  # A day more than a year past today is a mistyped year: refused naming its
  # line unless --force; a year to the day is taken.
  while IFS='|' read -r day taken; do
    printf 'date,orderValue1\n2024-01-02,1\n%s,2\n' "$day" >far.csv
    rm -f far.DAT
    t make far.csv far.DAT
    if [ "$taken" = yes ]; then
      expect_status 0
      [ -f far.DAT ] || fail "$last: no far.DAT"
      continue
    fi
    expect_error "statfile: far.csv:3: the day $day, more than a year past today ($today): a mistyped year? In a file it would make every correct update after it look like a loss of days; nothing written (--force makes it all the same)"
    expect_no_file far.DAT
    t make --force far.csv far.DAT
    expect_status 0
    expect_err "statfile: warning: far.csv:3: the day $day, more than a year past today ($today); written all the same, by --force"
    [ "$(wc -c <far.DAT)" -eq 62 ] || fail "$last: not the 2 records"
  done <<CASES
$(date -u -d '+1 year' +%F)|yes
$(date -u -d '+1 year +1 day' +%F)|no
2104-01-04|no
CASES
  t make two.csv nodir/out.DAT
  expect_error "statfile: cannot write nodir/out.DAT: $no_path"
  expect_no_file nodir
  expect_no_partial
  t --help
  expect_status 0
  expect_out_has "usage: statfile COMMAND ..."
  expect_out_has "  dump FILE "
  # Every command's own help, never a file named --help.
  for command in dump check make install update replaced; do
    t $command --help
    expect_status 0
    expect_out_has "usage: statfile $command "
  done
  # --version wherever an option may stand.
  for command in "" dump check make install update replaced; do
    t $command --version
    expect_status 0
    expect_out "statfile $DATA_VERSION"
  done
  expect_errors <<EOF
make two.csv adir | statfile: adir is a folder, not a file
dump adir | statfile: adir is a folder, not a file
EOF

  # A reader that goes away early (head) ends the tool quietly: the status
  # of SIGPIPE, as the other programs in a pipe end, or 0 on Windows.
  awk 'BEGIN { print "day"; for (d = 1; d <= 4000; d++) print d }' >many.csv
  $tool make many.csv many.DAT
  # The same where SIGPIPE is ignored, as a Python parent leaves it, and the
  # write fails instead.
  for ignore in no yes; do
    (
      [ $ignore = yes ] && trap '' PIPE
      { $tool dump many.DAT 2>pipe.err; echo $? >pipe.rc; } | head -c 10 >/dev/null
    )
    case $(cat pipe.rc) in 0 | 141) ;; *) fail "dump into a closed pipe (SIGPIPE ignored: $ignore): exit status $(cat pipe.rc)" ;; esac
    [ ! -s pipe.err ] || fail "dump into a closed pipe (SIGPIPE ignored: $ignore): $(cat pipe.err)"
  done
  # Output the system cannot take is an error, never a quiet success.
  if [ -w /dev/full ]; then
    $tool dump many.DAT >/dev/full 2>full.err
    rc=$?
    [ $rc -eq 2 ] && grep -q "^statfile: cannot write standard output: " full.err ||
      fail "dump into a full device: exit status $rc, $(cat full.err)"
  fi
  # Options after --, and - as a file name.
  cp two.csv ./--cut.csv
  t make -- --cut.csv dashed.DAT
  expect_status 0
  $tool make two.csv plain.DAT
  cmp -s dashed.DAT plain.DAT || fail "$last: not the file two.csv makes"

  # The command table's, the CSV reader's and the file calls' words in
  # Chinese, by --lang; the system's own words as they are.
  expect_errors <<EOF
--lang zh frobnicate x | statfile: 不认识的命令“frobnicate”（命令有 dump、check、make、install、update 和 replaced）（见 statfile --help）
--lang zh make --index two.csv out.DAT | statfile: --index 不适用于 make（见 statfile --help）
--lang zh dump --csv=yes two.csv | statfile: --csv 不带值，不能写成“yes”（见 statfile --help）
--lang zh make short.csv out.DAT | statfile: short.csv:2: 按表头应有 2 个字段，实际有 1 个
--lang=zh make two.csv nodir/out.DAT | statfile: 无法写入 nodir/out.DAT：$no_path
EOF
  t --lang zh --help
  expect_status 0
  expect_out_has "用法：statfile "
  expect_out_has "statfile 命令 --help 说明一个命令的详情"
  # Chinese from the locale alone, LANG with nothing before it.
  (
    unset LC_ALL LC_MESSAGES
    LANG=zh_CN.UTF-8 && export LANG
    $tool dump adir >out 2>err
    echo $? >status
  )
  status=$(cat status) last="LANG=zh_CN.UTF-8 dump adir"
  expect_error "statfile: adir 是文件夹，不是文件"
  ;;
chinese)
  # The command table and the read-side commands speak Chinese when asked:
  # by --lang, and by the locale (LANG alone, as a user's shell sets it).
  printf 'date,orderValue1\n2024-01-03,1\n2024-01-02,2\n' >fall.csv
  t --lang zh make --cut 6 fall.csv fall.DAT
  expect_status 0
  expect_err "statfile: 警告：fall.csv:3：日期从 2024-01-03 倒退到 2024-01-02；BIGORDER 和 ORDER 对它之后的 K 线可能什么都不给；照样写出"
  t --lang zh check fall.DAT
  expect_status 1
  expect_out "fall.DAT：56 字节：6 字节的文件头和 1 条完整记录，然后是记录 1 的 22 个字节
  日期从 2024-01-03 (19725) 到 2024-01-02 (19724)
  记录 1 被截断：28 字节中只有 22 个；插件把缺少的字节当作 0
  记录 1 的日期倒退到 2024-01-02 (19724)，而记录 0 是 2024-01-03 (19725)
  日期重复或倒退时，把 K 线与记录配对的单向遍历可能用完步数：后面日子的 K 线可能拿不到值
2 个问题"
  # A tree: the summary line put together from its parts, a file the
  # plug-in never reads, and the leftover of a run cut short.
  $tool make two.csv two.DAT
  mkdir -p tree/data/sh/DAYSTAT
  cp two.DAT tree/data/sh/DAYSTAT/600000.DAT
  cp two.DAT tree/data/sh/DAYSTAT/000002.DAT
  cp two.DAT tree/data/sh/DAYSTAT/600000.DAT.0123456789abcdef.tmp
  t --lang zh check tree
  expect_status 1
  # Why the plug-in never reads it is told by the rules the plug-in shares.
  sed 's/^\(  放错了位置：插件从不在这里读取它：\).*/\1WHY/' out >why && mv why out
  d="tree${sep}data${sep}sh${sep}DAYSTAT${sep}"
  expect_out "${d}000002.DAT：62 字节：6 字节的文件头和 2 条完整记录
  日期从 2024-01-02 (19724) 到 2024-01-03 (19725)
  放错了位置：插件从不在这里读取它：WHY
1 个问题
${d}600000.DAT.0123456789abcdef.tmp：被中断的运行留下的 600000.DAT 的新内容；下一次在这里运行 install 或 make 时会删除它
检查了 2 个文件：1 个正常，1 个有问题（1 个问题；1 个文件插件从不读取）；文件夹中有 1 个问题"
  cp two.DAT over.DAT
  mkdir empty
  printf 'date,orderValue1\n2024-01-02,1\n2104-01-04,2\n' >far.csv
  expect_errors <<EOF
--lang zh dump two.csv | statfile: two.csv 不是统计文件：它是文本，就像 CSV 那样；statfile make 能把记录的 CSV 变成统计文件
--lang zh make two.csv two.csv | statfile: two.csv 就是 make 读取的 CSV（two.csv）：什么都没写
--lang zh make --cut 28 two.csv over.DAT | statfile: over.DAT 已存在，62 字节（2 条记录，2024-01-02 至 2024-01-03）：只有加 --force 时 make 才会替换它，并先保存一个副本；什么都没写
--lang zh check empty | statfile: empty 中没有 .DAT 文件
--lang zh make far.csv far.DAT | statfile: far.csv:3：日期 2104-01-04，比今天（$today）晚一年以上：年份写错了吗？这样的日期进入文件后，之后每一次正确的更新都会像是丢失了日期；什么都没写（--force 照样生成）
EOF
  # The table's help and what an option is needed for.
  t --lang zh make --help
  expect_status 0
  expect_out_has "由记录的 CSV 生成统计文件。CSV 的表头含 date 或 day，"
  expect_out_has "  --cut N              去掉文件最后 N 个字节"
  t --lang zh install two.DAT
  expect_error_prefix "statfile: install 需要 --root DIR，即主程序的文件夹，文件装进它的数据目录"
  # The locale's language, which --lang overrides; last, as it leaves the
  # environment so.
  unset LC_ALL LC_MESSAGES
  LANG=zh_CN.UTF-8
  export LANG
  t dump - <two.csv
  expect_error "statfile: 标准输入 不是统计文件：它是文本，就像 CSV 那样；statfile make 能把记录的 CSV 变成统计文件"
  t --lang en check empty
  expect_error "statfile: empty holds no .DAT file"
  ;;


*)
  echo "unknown group $group"
  exit 2
  ;;
esac
finish
