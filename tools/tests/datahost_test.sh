#!/bin/sh
# The stand-in host: datahost_test.sh GROUP WORKDIR BIN STATFILE...
# BIN holds datahost.exe, DATA.dll, the wrapper datahost and the sample tree
# data/; STATFILE runs statfile (through Wine). DATA_VERSION is the project's
# version, LACKS_EXPORTS a DLL without the plug-in's exports, CRASHES one
# whose indicators crash.
set -u
group=$1
work=$2
bin=$3
shift 3
. "$(dirname "$0")/cli_lib.sh"
use_statfile "$@"
statfile=run_statfile
run_datahost() { "$bin/datahost" "$@"; }
tool=run_datahost
rm -rf "$work" && mkdir -p "$work" && cd "$work" || exit 1
# The sample bars by a path from here: under Wine an absolute Unix path longer
# than a Windows path is read on the current drive.
bars=$(realpath --relative-to=. "$(dirname "$0")/../../samples/bars")
export TMPDIR="$work/tmp"
mkdir "$TMPDIR"

# expect_csv_row N ROW: row N of the CSV output (after its header line).
expect_csv_row() {
  row=$(sed -n "$(($1 + 1))p" out)
  [ "$row" = "$2" ] || fail "$last: row $1 is \"$row\", expected \"$2\""
}

case $group in
indicators)
  # Over the build's sample tree, beside datahost.exe.
  t BIGORDER --code 600000 --param1 1 --param2 2 --bars "$bars/600000.csv" --csv
  expect_status 0
  # Standard output holds the CSV alone; what the call returned goes to standard error.
  expect_out "bar,date,word7,result
1,2024-01-02,0,0
2,2024-01-03,0,2.31
3,2024-01-04,-1.5,2.45
4,2024-01-05,5e-08,2.28
5,2024-01-08,2.25,2.63
6,2024-01-09,3.1,2.39
7,2024-01-10,2.8,2.5
8,2024-01-11,0,2.68
9,2024-01-12,3.4,2.56
10,2024-01-15,3.3,"
  expect_err "datahost: BIGORDER, code 600000 (not an index), period type 8, param1 1, param2 2: returned 0
datahost: field bigOrder12 / 1000
datahost: bar 1 (2024-01-02): given 0: older than the record under the walk's cursor (no record of that day there)
datahost: bar 10 (2024-01-15): left as the host passed it: past the file's last record, of 2024-01-12"
  [ -n "$pandas_python" ] && {
    cp out plain.csv
    "$pandas_python" -c "
import pandas
t = pandas.read_csv('plain.csv')
assert list(t.columns) == ['bar', 'date', 'word7', 'result'], t.columns
assert str(t['result'].dtype) == 'float64' and t['result'][1] == 2.31, t.dtypes
" || fail "pandas does not read the CSV as it is"
  }

  # Parameter 2 outside 1 to 3 falls back on the group's middle field; fractions are cut.
  t BIGORDER --code 600000 --param1 2.5 --param2 9 --bars "$bars/600000.csv" --csv
  expect_csv_row 2 "2,2024-01-03,0,1.93"
  expect_csv_row 9 "9,2024-01-12,3.4,2.1"
  t BIGORDER --code 600000 --param1 3 --param2 1 --bars "$bars/600000.csv" --csv
  expect_csv_row 1 "1,2024-01-02,0,0"
  expect_csv_row 2 "2,2024-01-03,0,"

  # A gap in the records: its bars get 0.0. A repeated day: a bar gets nothing.
  t ORDER --code 000002 --param1 1 --bars "$bars/000002.csv" --csv
  expect_csv_row 3 "3,2024-01-04,10.1,81900"
  expect_csv_row 4 "4,2024-01-05,10.3,0"
  expect_csv_row 5 "5,2024-01-08,10.6,0"
  expect_csv_row 6 "6,2024-01-09,10.5,88700"
  t ORDER --code 990001 --param1 2 --bars "$bars/990001.csv" --csv
  expect_csv_row 3 "3,2024-01-04,5.2,15100"
  expect_csv_row 4 "4,2024-01-05,5.6,"
  expect_csv_row 5 "5,2024-01-08,5.5,16500"

  # The record cut short: orderValue2 keeps its first byte (34100 is 0x8534), the rest read 0.
  t ORDER --code 300001 --param1 2 --bars "$bars/300001.csv" --csv
  expect_csv_row 7 "7,2024-01-10,21.7,52"
  t BIGORDER --code 300001 --param1 1 --param2 1 --bars "$bars/300001.csv" --csv
  expect_csv_row 6 "6,2024-01-09,21,0.45"
  expect_csv_row 7 "7,2024-01-10,21.7,0"

  # The index 1A0001 reads the file of 000001; bar times given in seconds.
  t ORDER --code 1A0001 --index --param1 1 --bars "$bars/000001.csv" --csv
  expect_csv_row 1 "1,2024-01-02,1704153600,2950.5,9812000"

  t FIRST --bars "$bars/600000.csv" --csv
  expect_err "datahost: FIRST, period type 2, param1 not supplied, param2 not supplied: returned 9 (the last bar's slot)
datahost: bars 1-9 (2024-01-02 to 2024-01-12): left as the host passed them: FIRST writes only the last bar's slot
datahost: bar 10 (2024-01-15): word7 of bar 5, the first above 1e-7"
  expect_csv_row 9 "9,2024-01-12,3.4,"
  expect_csv_row 10 "10,2024-01-15,3.3,2.25"

  # The table: the DLL and its version, the file found, untouched slots as "-".
  t BIGORDER --code 600000 --param1 1 --param2 2 --bars "$bars/600000.csv"
  expect_status 0
  expect_out_has "DATA.dll $DATA_VERSION  "
  expect_out_has "call        BIGORDER, code 600000 (not an index), period type 8, param1 1, param2 2"
  expect_out_has "\\bin\\data\\sh\\DAYSTAT\\600000.DAT: 230 bytes, 8 whole records"
  expect_out_has "returned    0"
  expect_out_has "bar  date        word7  result"
  expect_out_has "  2  2024-01-03  0      2.31"
  expect_out_has " 10  2024-01-15  3.3    -"

  # Refusals: the reason the plug-in has, as far as datahost can tell it.
  t BIGORDER --code 601988 --param1 1 --bars "$bars/601988.csv"
  expect_out_has ": 20 bytes, too short to use (34 at least)"
  expect_out_has "returned    -1 (refused: no usable statistics file: "
  expect_out_has "601988.DAT: 20 bytes, too short to use (34 at least))"
  expect_out_has "  1  2024-01-02  3.6    -"
  t ORDER --code 600001 --param1 1 --bars "$bars/600000.csv"
  expect_out_has "\\data\\sh\\DAYSTAT\\600001.DAT: not found"
  t ORDER --code 399005 --param1 1 --bars "$bars/600000.csv"
  expect_out_has "statistics  none: the code \"399005\" belongs to no market"
  expect_out_has "returned    -1 (refused: the code \"399005\" belongs to no market)"
  t BIGORDER --code 600000 --period 2 --param1 1 --bars "$bars/600000.csv"
  expect_out_has "returned    -1 (refused: BIGORDER needs period type 8, not 2)"
  t FIRST --period 8 --bars "$bars/600000.csv"
  expect_out_has "returned    -1 (refused: FIRST needs period type 2, not 8)"
  printf 'date,word7\n' >nobars.csv
  t FIRST --bars nobars.csv
  expect_status 1
  expect_out_has "returned    -1 (refused: no bars)"
  # The reason reaches standard error in CSV mode, beside the empty result column.
  t BIGORDER --code 601988 --param1 1 --bars "$bars/601988.csv" --csv
  expect_status 1
  expect_csv_row 1 "1,2024-01-02,3.6,"
  grep -q "^datahost: BIGORDER, code 601988 .*: returned -1 (refused: no usable statistics file: .*601988.DAT: 20 bytes, too short to use (34 at least))$" err ||
    fail "$last: the reason is not on standard error"
  grep -qxF "datahost: bars 1-2 (2024-01-02 to 2024-01-03): left as the host passed them: the call was refused" err || fail "$last: the slots' reason is not on standard error"
  # The exit status tells a script what the call returned: 0 a result, 1 a
  # refusal (-1), in the text, beside CSV and beside a chart alike.
  while IFS='|' read -r expected args; do
    for form in "" --csv "--svg status.svg"; do
      t $args $form
      expect_status "$expected"
    done
  done <<CASES
0|BIGORDER --code 600000 --param1 1 --param2 2
1|BIGORDER --code 600000 --period 2 --param1 1
0|ORDER --code 600000 --param1 3
1|ORDER --code 600001 --param1 1
0|FIRST --bars $bars/600000.csv
1|FIRST --bars nobars.csv
CASES

  # The likely fix for the codes that are files only as an index.
  t ORDER --code 399001 --param1 1
  expect_out_has "returned    -1 (refused: the code \"399001\" belongs to no market (the index 399001 is read from sz\\DAYSTAT\\399001.DAT: add --index))"
  t ORDER --code 000001 --param1 1
  expect_out_has "000001.DAT: not found (the index 000001 is read from sh\\DAYSTAT\\000001.DAT: add --index)"

  # The field the parameters pick, and what picking none does, in the text and on standard error.
  t BIGORDER --code 600000 --param1 2 --param2 9
  expect_out_has "field       bigOrder22 / 1000 (param2 9 is outside 1 to 3: the group's middle field)"
  for args in "--param1 3" "--param1 0" "--param1 nan" "--param1 0.5" ""; do
    t ORDER --code 600000 $args
    expect_status 0
    expect_out_has "field       none: param1 "
    expect_out_has "picks no field (ORDER takes 1 for orderValue1 or 2 for orderValue2); the call returns 0 and writes no value"
    grep -q "^datahost: warning: param1 .* picks no field (ORDER takes 1 for orderValue1 or 2 for orderValue2)" err ||
      fail "$last: no warning on standard error"
  done
  t ORDER --code 600000
  expect_out_has "field       none: param1 not supplied, which reads as 0, picks no field"
  t BIGORDER --code 600000 --param1 2.5 --param2 3.7 --csv
  expect_err "datahost: BIGORDER, code 600000 (not an index), period type 8, param1 2.5, param2 3.7: returned 0
datahost: field bigOrder23 / 1000"

  # Without --bars, BIGORDER and ORDER take the file's own days as bars.
  t ORDER --code 990001 --param1 2 --csv
  expect_out "bar,date,result
1,2024-01-02,15400
2,2024-01-03,15900
3,2024-01-04,15100
4,2024-01-04,15100
5,2024-01-04,15100
6,2024-01-05,16800
7,2024-01-08,16500
8,2024-01-09,17100"
  t ORDER --code 990001 --param1 2
  expect_out_has "bars        the statistics file's own days: 8 bars"

  # --last, --from and --to show some rows of the same call: each the row of
  # the whole output, under its own bar number.
  for bars_args in "" "--bars $bars/990001.csv"; do
    t ORDER --code 990001 --param1 2 $bars_args --csv
    cp out whole.csv
    total=$(($(wc -l <whole.csv) - 1))
    while IFS='|' read -r pick from to count; do
      t ORDER --code 990001 --param1 2 $bars_args --csv $pick
      expect_status 0
      awk -F, -v from="$from" -v to="$to" -v count="$count" -v total="$total" \
        'NR == 1 { print; next } { rows[++n] = $0; day[n] = $2 }
         END { for (i = 1; i <= n; i++) if (day[i] >= from && day[i] <= to) keep[++k] = rows[i]
               for (i = (count && k > count ? k - count + 1 : 1); i <= k; i++) print keep[i] }' whole.csv >expected.csv
      [ "$(wc -l <expected.csv)" -gt 1 ] || fail "$last: the case picks no row of the whole output"
      cmp -s out expected.csv || { fail "$last: not the matching rows of the whole output"; diff expected.csv out | sed 's/^/    /'; }
      grep -q "^datahost: shown: bar" err || fail "$last: no line of the bars shown"
    done <<CASES
--last 3|0000|9999|3
--from 2024-01-04 --to 2024-01-05|2024-01-04|2024-01-05|0
--from 2024-01-05|2024-01-05|9999|0
--to 2024-01-03 --last 1|0000|2024-01-03|1
--last 100|0000|9999|0
CASES
  done
  t ORDER --code 990001 --param1 2 --last 2
  expect_status 0
  expect_out_has "shown       bars 7-8 (2024-01-08 to 2024-01-09) of 8"
  expect_out_has "  8  2024-01-09  17100"
  grep -q "^  1  " out && fail "$last: bar 1 is shown"
  # The why lines tell of the bars shown: bar 4 (2024-01-05) is left alone, the refusal names its bars.
  t ORDER --code 990001 --param1 2 --bars "$bars/990001.csv" --to 2024-01-05
  expect_out_has "why         bar 4 (2024-01-05): left as the host passed it"
  t ORDER --code 990001 --param1 2 --bars "$bars/990001.csv" --from 2024-01-08
  grep -q "^why " out && fail "$last: a why line of a bar not shown"
  t ORDER --code 601988 --param1 1 --bars "$bars/601988.csv" --last 1 --csv
  expect_status 1
  grep -qxF "datahost: bar 2 (2024-01-03): left as the host passed it: the call was refused" err || fail "$last: the refusal does not name the bar shown"
  t ORDER --code 990001 --param1 2 --from 2030-01-01 --csv
  expect_status 0
  expect_out "bar,date,result"
  grep -qxF "datahost: shown: no bar of 8 lies in the days asked for" err || fail "$last: no word that no bar is shown"

  # Bars newest first, and bars of days the file does not hold: said, not silent.
  printf 'date,word7\n2024-01-09,1\n2024-01-08,1\n2024-01-03,1\n' >newest.csv
  t ORDER --code 600000 --param1 1 --bars newest.csv
  expect_status 0
  expect_out_has "warning     the bars are not in ascending time order: bar 2 (2024-01-08) is older than bar 1 (2024-01-09)"
  grep -q "^datahost: warning: the bars are not in ascending time order" err || fail "$last: no warning on standard error"
  printf 'date,word7\n2023-06-01,1\n2023-06-02,1\n' >old.csv
  t ORDER --code 600000 --param1 1 --bars old.csv --csv
  expect_err "datahost: ORDER, code 600000 (not an index), period type 8, param1 1, param2 not supplied: returned 0
datahost: field orderValue1
datahost: warning: no bar has a record of its day, so no bar gets a value: the bars run from 2023-06-01 to 2023-06-02, the file's records from 2024-01-03 to 2024-01-12
datahost: bars 1-2 (2023-06-01 to 2023-06-02): given 0: older than the record under the walk's cursor (no record of that day there)"

  # A downloaded file: its own column names, one of them mapped, the rest left out; read from standard input.
  printf 'date,open,high,close\n2024-01-02,1,2,9.5\n2024-01-03,1,2,9.75\n' >download.csv
  last="FIRST --bars - --word7 close --csv <download.csv"
  $tool FIRST --bars - --word7 close --csv <download.csv >out 2>err
  status=$?
  expect_status 0
  expect_out "bar,date,word7,result
1,2024-01-02,9.5,
2,2024-01-03,9.75,9.5"
  grep -qxF "datahost: note: standard input: columns open, high left out (the bars take date or time and word2 to word8; --word7 NAME takes word7 from column NAME)" err ||
    fail "$last: no note of the columns left out"
  # The same bars as a Chinese spreadsheet saves them: a GBK header (日期, 收盘),
  # quoted cells, its own date form and a midnight time, read through --column.
  printf '\310\325\306\332,"\312\325\305\314",OPEN\r\n"2024/1/2 0:00","9.5",1\r\n20240103,9.75,"1"\r\n' >excel.csv
  t FIRST --bars excel.csv --column 日期=date --column 收盘=word7 --csv
  expect_status 0
  expect_out "bar,date,word7,result
1,2024-01-02,9.5,
2,2024-01-03,9.75,9.5"

  ;;

text)
  t TEXT 'a=1;b=22;' 'B=' ';'
  expect_status 0
  expect_out_has "DATA.dll $DATA_VERSION  "
  expect_out_has "source      \"a=1;b=22;\" (9 bytes)"
  expect_out_has "returned    \"22\" (2 bytes)"
  t TEXT 'a=1;b=22;' 'c=' ';'
  expect_out_has "returned    \"\": the empty text"
  t TEXT 'a=1;b=22;' 'b=' '#'
  expect_out_has "returned    a null pointer: the empty result"
  # Chinese text on the command line reaches the export as code page 936.
  t TEXT '价格=12.5;名称=万科;' '名称=' ';'
  expect_out_has "begin       \"名称=\" (5 bytes: C3 FB B3 C6 3D)"
  expect_out_has "returned    \"万科\" (4 bytes: CD F2 BF C6)"
  # Raw bytes from files: B0 41 is one character, so its second byte and the
  # "=" after it are no match for "a="; the "a=" after them is.
  printf '\260A=1;a=2;' >source.txt
  printf 'a=' >begin.txt
  t TEXT --source-file source.txt --begin-file begin.txt ';'
  expect_out_has "source      \"癆=1;a=2;\" (9 bytes: B0 41 3D 31 3B 61 3D 32 3B)"
  expect_out_has "returned    \"2\" (1 byte)"
  t TEXT -- '-x-' '-' '-'
  expect_out_has "returned    \"x\" (1 byte)"
  # Bytes that are no character of the code page are shown as such.
  printf 'k=\377\001;' >odd.txt
  t TEXT --source-file odd.txt k= ';'
  expect_out_has "returned    \"\\xFF\\x01\" (2 bytes: FF 01)"
  # A UTF-8 file is converted to code page 936, with a note; --encoding gbk takes its bytes as they are.
  # Its name may be one no ANSI code page spells whole.
  printf '名称=平安;' >'文本 한국.txt'
  t TEXT --source-file '文本 한국.txt' '名称=' ';'
  expect_out_has "source      \"名称=平安;\" (10 bytes: C3 FB B3 C6 3D C6 BD B0 B2 3B)"
  expect_out_has "returned    \"平安\" (4 bytes: C6 BD B0 B2)"
  expect_err "datahost: note: 文本 한국.txt is UTF-8: converted to code page 936 (--encoding gbk takes its bytes as they are)"
  t TEXT --source-file '文本 한국.txt' --encoding gbk '名称=' ';'
  expect_out_has "returned    \"\": the empty text"
  [ ! -s err ] || fail "$last: a note for bytes taken as they are"
  printf '\357\273\277k=v;' >bom.txt
  t TEXT --source-file bom.txt --encoding utf-8 k= ';'
  expect_out_has "source      \"k=v;\" (4 bytes)"
  # Texts that cannot be converted name the first byte or character that cannot.
  printf 'a\377=' >bad.txt
  t TEXT --source-file bad.txt --encoding utf-8 a =
  expect_error "datahost: bad.txt: byte 2 (FF) is not UTF-8; --encoding gbk takes the file's bytes as they are"
  printf 'x😀=1;' >emoji.txt
  t TEXT --source-file emoji.txt x =
  expect_error "datahost: emoji.txt: byte 2, the first of \"😀\" (U+1F600), has no form in code page 936; --encoding gbk takes the file's bytes as they are"
  # A host on a Western system: --code-page 1252.
  t TEXT --code-page 1252 'café=1;' 'café=' ';'
  expect_out_has "call        TEXT (_取文本内段@16), in code page 1252"
  expect_out_has "begin       \"café=\" (5 bytes: 63 61 66 E9 3D)"
  expect_out_has "returned    \"1\" (1 byte)"
  t TEXT --code-page 1252 '名=1;' '名=' ';'
  expect_error "datahost: the source: character 1, \"名\" (U+540D), has no form in code page 1252; give its bytes in a file with --source-file"
  # The same bytes from standard input.
  last="TEXT --source-file - k= ';' <odd.txt"
  $tool TEXT --source-file - k= ';' <odd.txt >out 2>err
  status=$?
  expect_status 0
  expect_out_has "returned    \"\\xFF\\x01\" (2 bytes: FF 01)"
  ;;

svg)
  t BIGORDER --code 990001 --param1 1 --param2 2 --bars "$bars/990001.csv" --svg chart.svg
  expect_status 0
  grep -q '<polyline' chart.svg && grep -q '>2024-01-09<' chart.svg && [ "$(tail -n 1 chart.svg)" = "</svg>" ] ||
    fail "chart.svg is not the chart"
  # 2024-01-05 is left untouched: two runs of the line, five points.
  [ "$(grep -c '<polyline' chart.svg)" -eq 2 ] && [ "$(grep -c '<circle' chart.svg)" -eq 5 ] ||
    fail "chart.svg does not leave the untouched bar as a gap"
  # Names no ANSI code page spells whole, for the bars and the chart.
  mkdir "我的 主程序"
  cp "$bars/990001.csv" "我的 主程序/日线 990001.csv"
  for chart in 图.svg "我的 主程序/📈.svg"; do
    t BIGORDER --code 990001 --param1 1 --param2 2 --bars "我的 主程序/日线 990001.csv" --svg "$chart"
    expect_status 0
    expect_out_has "bars        我的 主程序/日线 990001.csv: 6 bars"
    cmp -s "$chart" chart.svg || fail "$last: not the same chart"
  done
  t BIGORDER --code 990001 --param1 1 --bars "$bars/990001.csv" --svg nodir/chart.svg
  expect_error_prefix "datahost: cannot write nodir/chart.svg: "
  [ ! -s out ] || fail "a failed chart still printed the table"
  expect_no_file nodir
  expect_no_partial
  t BIGORDER --code 990001 --param1 1 --bars "$bars/990001.csv" --svg chart.png
  expect_error "datahost: --svg chart.png: the chart is SVG; name a file ending in .svg, or - for standard output (see datahost --help)"
  expect_no_file chart.png
  t BIGORDER --code 990001 --param1 1 --bars "$bars/990001.csv" --svg -
  expect_status 0
  [ "$(head -c 4 out)" = "<svg" ] && [ "$(tail -n 1 out)" = "</svg>" ] || fail "$last: standard output is not the chart alone"
  grep -q "^datahost: BIGORDER, code 990001 .*: returned 0$" err || fail "$last: what the call returned is not on standard error"
  # The bar word in a second panel, under its own column name, at the size asked for.
  printf 'date,close\n2024-01-02,5.1\n2024-01-03,5.3\n2024-01-04,5.2\n' >closes.csv
  t BIGORDER --code 990001 --param1 1 --bars closes.csv --word7 close --price close --svg panel.svg --size 500x300
  expect_status 0
  grep -q 'width="500" height="450"' panel.svg && grep -q '>close (word7)<' panel.svg &&
    [ "$(grep -c '<polyline' panel.svg)" -eq 2 ] || fail "$last: no second panel"
  # Every field of the instrument's file, a panel each, named, with axes and dates.
  t BIGORDER --code 990001 --param1 1 --svg-fields all --svg fields.svg
  expect_status 0
  [ "$(grep -c '<polyline' fields.svg)" -eq 8 ] && [ "$(grep -c 'stroke="#888"' fields.svg)" -eq 8 ] ||
    fail "$last: not a line and axes for each of 8 fields"
  for name in orderValue1 orderValue2 bigOrder11 bigOrder12 bigOrder13 bigOrder21 bigOrder22 bigOrder23; do
    grep -q ">$name<" fields.svg || fail "$last: no panel named $name"
  done
  grep -q '>2024-01-02<' fields.svg && grep -q '>2024-01-09<' fields.svg || fail "$last: not the file's first and last days"
  grep -q '990001: .*DAYSTAT.990001.DAT: 230 bytes, 8 whole records</text>' fields.svg || fail "$last: the title does not name the file"
  t ORDER --code 990001 --param1 1 --svg-fields orderValue2 --from 2024-01-05 --svg one.svg
  [ "$(grep -c '<polyline' one.svg)" -eq 1 ] && [ "$(grep -c '<circle' one.svg)" -eq 3 ] && ! grep -q '>2024-01-04<' one.svg ||
    fail "$last: not orderValue2 of the records from 2024-01-05"
  t ORDER --code 600001 --param1 1 --svg-fields all --svg none.svg
  expect_status 2
  grep -q "^datahost: --svg-fields draws the statistics file's fields, and there is none: .*600001.DAT: not found$" err ||
    fail "$last: not told there is no file"
  expect_no_file none.svg
  # A place this user may not write to: a file system mounted read-only
  # (as root, which CI is), else a folder without the right. The cause and
  # the fix, and nothing written.
  mkdir ro
  if mount -t tmpfs -o ro,size=64k tmpfs ro 2>/dev/null; then
    trap 'umount "$work/ro" 2>/dev/null' EXIT
  elif [ "$(id -u)" -ne 0 ]; then
    chmod 555 ro
  fi
  if [ ! -w ro ]; then
    t BIGORDER --code 990001 --param1 1 --bars "$bars/990001.csv" --svg ro/x.svg
    expect_error_prefix "datahost: cannot write ro/x.svg: "
    grep -qF "; this user may not write in ro (a read-only folder, or a file system mounted read-only): give --svg a file in a folder you may write to, or - for standard output" err ||
      fail "$last: neither the cause nor the fix: $(cat err)"
    expect_no_file ro/x.svg
  fi
  # A name in GBK bytes under a UTF-8 locale, which Wine would write under
  # another name ("数据.svg" in GBK, no UTF-8): refused, naming the fix.
  gbk=$(printf '\312\375\276\335.svg')
  charts=$(find . -name '*.svg' | sort)
  for given in "--svg $gbk" "--svg=$gbk"; do
    t BIGORDER --code 990001 --param1 1 --bars "$bars/990001.csv" $given
    expect_error "datahost: --svg $gbk: the name is not UTF-8 text (GBK bytes in a UTF-8 locale?), and Wine would write the chart under another name: name it in UTF-8 (convmv -f gbk -t utf-8 renames such files)"
  done
  [ "$(find . -name '*.svg' | sort)" = "$charts" ] || fail "a chart written under another name: $(find . -name '*.svg')"
  expect_errors <<EOF
BIGORDER --code 990001 --param1 1 --bars closes.csv --price word7 | datahost: --price draws a panel of the chart: give --svg FILE too (see datahost --help)
BIGORDER --code 990001 --param1 1 --bars closes.csv --svg x.svg --price open | datahost: --price takes a bar word, word2 to word8, or a column given to --word2..--word8, not "open" (see datahost --help)
BIGORDER --code 990001 --param1 1 --bars closes.csv --svg x.svg --size 50x50 | datahost: --size takes WIDTHxHEIGHT in pixels, from 200x120 to 10000x10000, not "50x50" (see datahost --help)
BIGORDER --code 990001 --param1 1 --bars closes.csv --svg x.svg --size 100000x100000 | datahost: --size takes WIDTHxHEIGHT in pixels, from 200x120 to 10000x10000, not "100000x100000" (see datahost --help)
EOF
  ;;

root)
  # A host tree of its own, with a file the samples do not have. Bars of days
  # 10, 10, 12, 13, 14 on records of days 10, 11, 13, 14: the second bar finds
  # a newer record and gets 0.0, the third skips onto a newer one and gets nothing.
  mkdir -p host/Data/sh/DAYSTAT
  cat >600519.csv <<'CSV'
day,bigOrder11,orderValue1
10,1500,7
11,1,8
13,65535,9
14,0,16777215
CSV
  $statfile make 600519.csv host/Data/sh/DAYSTAT/600519.DAT || fail "statfile make"
  cat >bars.csv <<'CSV'
time,word7
864000,0
950399,1
1036800,2
1123200,3
1209600,4
CSV
  snapshot() { (cd host && find . -printf '%p %s %T@ %m\n' | sort); }
  before=$(snapshot)
  t --root host BIGORDER --code 600519 --param1 1 --param2 1 --bars bars.csv --csv
  expect_status 0
  expect_out "bar,date,time,word7,result
1,1970-01-11,864000,0,1.5
2,1970-01-11,950399,1,0
3,1970-01-13,1036800,2,
4,1970-01-14,1123200,3,65.535
5,1970-01-15,1209600,4,0"
  t --root=host ORDER --code 600519 --param1 1 --bars bars.csv
  # The tree and the DLL named are the user's and the build's, not the temporary directory.
  expect_out_has "statistics  $work/host/Data/sh/DAYSTAT/600519.DAT: 118 bytes, 4 whole records"
  expect_out_has "\\bin\\DATA.dll"
  expect_out_has "  5  1970-01-15  1209600  4      16777215"
  [ "$(snapshot)" = "$before" ] || fail "the run changed the host tree"
  left=$(ls -A "$TMPDIR" | grep '^datahost\.')
  [ -z "$left" ] || fail "the run left $left in the temporary directory"
  # The sample tree beside datahost.exe is not used.
  t --root host BIGORDER --code 600000 --param1 1 --bars bars.csv
  expect_out_has ": not found"

  t --root nosuch BIGORDER --code 600000 --bars bars.csv
  expect_error "datahost: --root nosuch: no such directory"
  mkdir empty
  expect_errors <<EOF
--root empty BIGORDER --code 600000 --bars bars.csv | datahost: --root empty: no data directory in it (the plug-in reads empty/data/sh/DAYSTAT/<code>.DAT and the like)
BIGORDER --code 600000 --bars bars.csv --root | datahost: --root needs a directory
--root host/Data BIGORDER --code 600000 --bars bars.csv | datahost: --root host/Data: no data directory in it; it looks like the data tree itself: give the folder above it, --root host
EOF

  # A host whose data is a link to a tree elsewhere, and the wrapper run
  # through a link of its own, as from a folder on PATH.
  mkdir -p linked onpath
  ln -s "$work/host/Data" linked/data
  ln -s "$bin/datahost" onpath/datahost
  last="onpath/datahost --root linked ORDER --code 600519 --param1 1 --bars bars.csv --csv"
  onpath/datahost --root linked ORDER --code 600519 --param1 1 --bars bars.csv --csv >out 2>err
  status=$?
  expect_status 0
  expect_csv_row 5 "5,1970-01-15,1209600,4,16777215"
  [ "$(snapshot)" = "$before" ] || fail "the run through a link changed the host tree"

  # A terminal that closes (SIGHUP) or a kill (SIGTERM) mid-run: the
  # wrapper's temporary directory goes all the same.
  for signal in HUP TERM; do
    "$bin/datahost" --root host ORDER --code 600519 --param1 1 --bars bars.csv >signal.out 2>&1 &
    wrapper=$!
    n=0
    while ! ls -A "$TMPDIR" | grep -q '^datahost\.' && [ $n -lt 400 ]; do sleep 0.02; n=$((n + 1)); done
    kill -$signal $wrapper
    wait $wrapper
    left=$(ls -A "$TMPDIR" | grep '^datahost\.')
    [ -z "$left" ] || fail "SIG$signal to the wrapper left $left in the temporary directory"
    rm -rf "$TMPDIR"/datahost.*
  done
  ;;

reasons)
  # Each kind of slot through the DLL, told in one line with its bars, in the
  # text and beside CSV. Records and bars as day numbers (day 10 is 1970-01-11);
  # the last record cut by CUT bytes.
  mkdir -p host/data/sh/DAYSTAT
  while IFS='|' read -r records cut bars expected; do
    { echo day,orderValue1; for d in $records; do echo "$d,7"; done; } >r.csv
    rm -f host/data/sh/DAYSTAT/600519.DAT
    $statfile make --cut "$cut" r.csv host/data/sh/DAYSTAT/600519.DAT >/dev/null 2>&1 || fail "statfile make $records"
    { echo time; for d in $bars; do echo $((d * 86400)); done; } >b.csv
    t --root host ORDER --code 600519 --param1 1 --bars b.csv
    expect_status 0
    expect_out_has "why         $expected"
    t --root host ORDER --code 600519 --param1 1 --bars b.csv --csv
    grep -qxF "datahost: $expected" err || fail "$last: not on standard error: $expected"
  done <<'CASES'
10 11 13 14|0|10 11 12 13 14|bar 3 (1970-01-13): given 0: older than the record under the walk's cursor (no record of that day there)
10 12 13 15|0|12 14 15|bar 2 (1970-01-15): left as the host passed it: the walk skipped to a newer record (the file has no record of that day there)
10 11|0|10 11 12 13|bars 3-4 (1970-01-13 to 1970-01-14): left as the host passed them: past the file's last record, of 1970-01-12
10 10 10 12|0|12|bar 1 (1970-01-13): left as the host passed it: the file repeats a day, so the walk's skip ran out of steps before that day
10 11|0|10 10|bar 2 (1970-01-11): given 0: a bar day given twice (the bar before took the day's record)
12 10 11|0|10 11 12|bars 1-2 (1970-01-11 to 1970-01-12): given 0: older than the record under the walk's cursor (no record of that day there)
10 11|20|10 11|bar 2 (1970-01-12): values from a record cut short: record 1 keeps 8 of its 28 bytes, and the fields past them read 0
CASES

  # The file's days that repeat or fall are a warning of their own.
  printf 'day,orderValue1\n10,1\n10,2\n9,3\n' >r.csv
  rm -f host/data/sh/DAYSTAT/600519.DAT
  $statfile make r.csv host/data/sh/DAYSTAT/600519.DAT >/dev/null 2>&1
  t --root host ORDER --code 600519 --param1 1 --csv
  grep -qxF "datahost: warning: the statistics file's days do not rise from record to record: record 1 repeats 1970-01-11; record 2 falls back to 1970-01-10 after 1970-01-11; the walk expects them rising, so bars after that may get 0 or nothing" err ||
    fail "$last: no warning of the file's days"
  # The legend of "-" only where a slot shows it; every slot a plain value says nothing more.
  printf 'day,orderValue1\n10,1\n11,2\n' >r.csv
  rm -f host/data/sh/DAYSTAT/600519.DAT
  $statfile make r.csv host/data/sh/DAYSTAT/600519.DAT >/dev/null 2>&1
  t --root host ORDER --code 600519 --param1 1
  expect_status 0
  grep -q '^why\|"-": the call left' out && fail "$last: a reason or a legend where every slot holds its value"
  t --root host ORDER --code 600519 --param1 9
  expect_out_has "why         bars 1-2 (1970-01-11 to 1970-01-12): left as the host passed them: paired with the records of their days, but the parameters pick no field"
  expect_out_has '"-": the call left the slot as the host passed it'
  ;;

screen)
  # A tree of three markets: an index, a stock whose code is filed elsewhere,
  # a file too short to use, one without the day asked for.
  mkdir -p host/data/sh/DAYSTAT host/data/sz/DAYSTAT 'host/data/B$/DAYSTAT'
  printf 'date,orderValue1,bigOrder12\n2024-07-10,5,1500\n2024-07-11,7,2500\n2024-07-12,9,500\n' >a.csv
  printf 'date,orderValue1,bigOrder12\n2024-07-11,70,100\n2024-07-12,3,65535\n' >b.csv
  printf 'date,orderValue1\n2024-07-10,1000\n' >c.csv
  { $statfile make a.csv host/data/sh/DAYSTAT/600000.DAT &&
    $statfile make b.csv host/data/sh/DAYSTAT/000001.DAT &&
    $statfile make a.csv host/data/sh/DAYSTAT/000002.DAT &&
    $statfile make b.csv host/data/sz/DAYSTAT/000002.DAT &&
    $statfile make --cut 60 a.csv host/data/sz/DAYSTAT/300001.DAT &&
    $statfile make c.csv 'host/data/B$/DAYSTAT/990001.DAT'; } || fail "statfile make"
  t --root host screen ORDER --param1 1 --date 2024-07-12
  expect_status 0
  expect_out "code,market,date,value,reason
000001,SH,2024-07-12,3,
000002,SH,,,the plug-in never reads this file: the code 000002 is read from sz\\DAYSTAT\\000002.DAT
600000,SH,2024-07-12,9,
000002,SZ,2024-07-12,3,
300001,SZ,,,\"refused: no usable statistics file: sz\\DAYSTAT\\300001.DAT: 30 bytes, too short to use (34 at least)\"
990001,B$,2024-07-12,,no bar of that day: the last bar is of 2024-07-10"
  [ ! -s err ] || fail "$last: wrote to standard error"
  [ -n "$pandas_python" ] && {
    cp out screen.csv
    "$pandas_python" -c "
import pandas
t = pandas.read_csv('screen.csv')
assert list(t.columns) == ['code', 'market', 'date', 'value', 'reason'], t.columns
assert str(t['value'].dtype) == 'float64' and t['value'][2] == 9, t.dtypes
" || fail "pandas does not read the screen as it is"
  }

  # Every value is the one a single call gives for the instrument's last bar.
  t --root host screen BIGORDER --param1 1 --param2 2 --last 1 --market sh --market sz
  cp out last.csv
  for row in "600000," "000001,--index" "000002,"; do
    code=${row%,*}
    flag=${row#*,}
    t --root host BIGORDER --code "$code" $flag --param1 1 --param2 2 --csv
    single=$(tail -n 1 out | cut -d, -f3)
    screened=$(grep "^$code,S[HZ],2024-07-12," last.csv | cut -d, -f4)
    [ -n "$single" ] && [ "$single" = "$screened" ] || fail "$code: the screen gives \"$screened\", a single call \"$single\""
  done
  grep -q '^990001,' last.csv && fail "--market sh --market sz screened B$"

  t --root host screen ORDER --param1 1 --date 2024-07-12 --top 2
  expect_status 0
  expect_out "code,market,date,value,reason
600000,SH,2024-07-12,9,
000001,SH,2024-07-12,3,"
  expect_err "datahost: 3 rows without a value left out of the ranking"
  t --root host screen ORDER --param1=1 --last=2 --bottom=1
  expect_out "code,market,date,value,reason
000001,SH,2024-07-12,3,"
  # Parameters that pick nothing: each slot left alone, and said once.
  t --root host screen ORDER --market B$
  expect_status 1
  expect_out "code,market,date,value,reason
990001,B$,2024-07-10,,\"left as the host passed it: paired with the record of its day, but the parameters pick no field\""
  grep -q "^datahost: warning: param1 not supplied, which reads as 0, picks no field" err || fail "$last: no warning"
  # The same bars for every instrument: a calendar of one's own.
  printf 'date\n2024-07-11\n2024-07-12\n' >calendar.csv
  t --root host screen ORDER --param1 1 --bars calendar.csv --last 2 --market sz
  expect_out "code,market,date,value,reason
000002,SZ,2024-07-11,70,
000002,SZ,2024-07-12,3,
300001,SZ,,,\"refused: no usable statistics file: sz\\DAYSTAT\\300001.DAT: 30 bytes, too short to use (34 at least)\""
  # A day past all the data is said once; each row says where its bars end.
  t --root host screen ORDER --param1 1 --date 2025-01-01 --market sh
  expect_status 1
  expect_csv_row 1 "000001,SH,2025-01-01,,no bar of that day: the last bar is of 2024-07-12"
  expect_err "datahost: warning: --date 2025-01-01 lies past all the data: the last bar of any instrument is of 2024-07-12"
  # A file whose days fall: the reason column says so on its row, standard error once.
  printf 'date,orderValue1\n2024-07-12,4\n2024-07-11,6\n' >fall.csv
  $statfile make fall.csv 'host/data/B$/DAYSTAT/990002.DAT' >/dev/null 2>&1
  t --root host screen ORDER --param1 1 --market B$
  expect_csv_row 2 "990002,B\$,2024-07-11,6,\"the statistics file's days do not rise from record to record: record 1 falls back to 2024-07-11 after 2024-07-12; the walk expects them rising, so bars after that may get 0 or nothing\""
  expect_err "datahost: warning: 1 file's days repeat or fall, which the reason column tells"
  # A 0 the walk gave has its reason; a value of 0 from the record has none.
  printf 'date\n2024-07-09\n2024-07-10\n' >early.csv
  t --root host screen ORDER --param1 1 --bars early.csv --market B$ --last 2
  expect_csv_row 1 "990001,B\$,2024-07-09,0,given 0: older than the record under the walk's cursor (no record of that day there)"
  expect_csv_row 2 "990001,B\$,2024-07-10,1000,"
  # A reader that goes early (head) ends the screen quietly, with status 0 or that of SIGPIPE.
  mkdir -p long/data/sh/DAYSTAT
  awk 'BEGIN { print "day,orderValue1"; for (d = 10000; d < 14000; d++) print d "," d }' >long.csv
  $statfile make long.csv long/data/sh/DAYSTAT/600000.DAT || fail "statfile make long.csv"
  { $tool --root long screen ORDER --param1 1 --last 4000 2>pipe.err; echo $? >pipe.rc; } | head -1 >pipe.out
  case $(cat pipe.rc) in 0 | 141) ;; *) fail "screen into a closed pipe: exit status $(cat pipe.rc)" ;; esac
  [ ! -s pipe.err ] || fail "screen into a closed pipe: $(cat pipe.err)"
  [ "$(cat pipe.out)" = "code,market,date,value,reason" ] || fail "screen into a closed pipe: $(cat pipe.out)"
  # On a terminal the progress line shows from the first instrument on, and is cleared before the CSV.
  if command -v script >/dev/null 2>&1; then
    mkdir -p many/data/sh/DAYSTAT
    $statfile make long.csv many/data/sh/DAYSTAT/600000.DAT || fail "statfile make long.csv"
    for i in 600001 600002; do ln many/data/sh/DAYSTAT/600000.DAT many/data/sh/DAYSTAT/$i.DAT; done
    script -q -c "$(quote_words "$bin/datahost") --root many screen ORDER --param1 1 --top 1" /dev/null >tty.out 2>&1
    # Wine's console draws a space onto a blank cell as a step of the cursor (ESC [ 1 C).
    sed 's/\x1b\[1C/ /g; s/\x1b\[[0-9;?]*[a-zA-Z]//g' tty.out | tr '\r' '\n' >tty.txt
    grep -q 'datahost: screen: 0 of 3 instruments$' tty.txt || fail "no progress line on a terminal"
    grep -q '^code,market,date,value,reason' tty.txt || fail "the CSV header does not begin a line of its own"
    before=$(grep -B1 '^code,market,date,value,reason' tty.txt | head -n 1 | tr -d ' ')
    [ -z "$before" ] || fail "the progress line is not cleared before the CSV: $before"
  fi
  mkdir -p empty/data
  t --root empty screen ORDER --param1 1
  expect_error_prefix "datahost: no statistics file in "
  ;;

errors)
  printf 'date,word7\n2024-01-02,1\n' >bars.csv
  t
  expect_error "datahost: name a command: BIGORDER, ORDER, FIRST, TEXT or screen (see datahost --help)"
  # Commands in any case; a name near one is told which.
  t bigorder --code 600000 --bars bars.csv
  expect_status 0
  expect_out_has "call        BIGORDER, code 600000"
  expect_errors <<EOF
BIGORDR --code 600000 | datahost: unknown command "BIGORDR": did you mean BIGORDER? (the commands are BIGORDER, ORDER, FIRST, TEXT and screen) (see datahost --help)
frobnicate | datahost: unknown command "frobnicate" (the commands are BIGORDER, ORDER, FIRST, TEXT and screen) (see datahost --help)
BIGORDER --bars bars.csv | datahost: BIGORDER needs --code CODE (see datahost --help)
FIRST --code 600000 | datahost: FIRST needs --bars FILE: it reads the bars' word7 (see datahost --help)
BIGORDER --code=600000 --bars=bars.csv --csv=yes | datahost: --csv takes no value, not "yes" (see datahost --help)
screen FIRST | datahost: screen runs BIGORDER or ORDER, not "FIRST" (see datahost --help)
screen ORDER --date 2024-01-02 --last 3 | datahost: --date and --last pick different bars: give one of them (see datahost --help)
screen ORDER --code 600000 | datahost: --code does not apply to screen (see datahost --help)
ORDER --code 600000 --bars bars.csv --word7 close | datahost: bars.csv:1: no column "close" for --word7 (the columns are date, word7)
BIGORDER --code 600000 --bars bars.csv --param1 one | datahost: --param1 takes a 32-bit float (such as 1, 2.5, -1, nan, inf) or its bits as 0x and 1 to 8 hex digits, not "one" (see datahost --help)
BIGORDER --code 600000 --bars bars.csv --period 8.0 | datahost: --period takes a whole number such as 8 or 2, not "8.0" (see datahost --help)
BIGORDER --code 600000 --bars bars.csv --param2 | datahost: --param2 needs a value (see datahost --help)
BIGORDER --code 600000 --bars bars.csv --fast | datahost: unknown option --fast (see datahost --help)
BIGORDER --code 600000 --bars bars.csv extra | datahost: unexpected argument "extra" (see datahost --help)
FIRST --bars bars.csv --source-file x | datahost: --source-file does not apply to FIRST (see datahost --help)
TEXT a b | datahost: TEXT takes three texts, the source, the begin marker and the end marker, not 2 (see datahost --help)
TEXT a b c --csv | datahost: --csv does not apply to TEXT (see datahost --help)
TEXT a 😀 c | datahost: the begin marker: character 1, "😀" (U+1F600), has no form in code page 936; give its bytes in a file with --begin-file
EOF
  printf 'a\000b' >zero.txt
  expect_errors <<EOF
TEXT --source-file zero.txt b c | datahost: zero.txt holds a NUL byte at offset 1, where a text would end
TEXT --end-file nosuch.txt a b | datahost: cannot open nosuch.txt: File not found
EOF

  t FIRST --bars nosuch.csv
  expect_error "datahost: cannot open nosuch.csv: File not found"
  printf 'date,word7\n2024-01-02,1\n\n2024-01-32,1\n' >bad.csv
  t FIRST --bars bad.csv
  expect_error "datahost: bad.csv:4: date must be a day from 1901-12-14 to 2038-01-19 written as 2024-01-02, 2024/1/2 or 20240102, not \"2024-01-32\""
  printf 'Day,open\n' >cols.csv
  t FIRST --bars cols.csv
  expect_error_prefix "datahost: cols.csv:1: name exactly one of the columns \"date\" (YYYY-MM-DD) and \"time\" (seconds since 1970-01-01)"

  # A DLL in a folder whose name no ANSI code page spells whole.
  mkdir "插件 한국"
  cp "$bin/DATA.dll" "插件 한국/DATA.dll"
  t FIRST --bars bars.csv --dll "插件 한국/DATA.dll"
  expect_status 0
  expect_out_has "DATA.dll $DATA_VERSION  "
  expect_out_has "\\插件 한국\\DATA.dll"
  # DLLs that are not the plug-in.
  t FIRST --bars bars.csv --dll nosuch.dll
  expect_error_prefix "datahost: cannot open "
  echo "not a DLL" >text.dll
  t FIRST --bars bars.csv --dll text.dll
  expect_error_prefix "datahost: "
  grep -q 'text.dll is not a Windows DLL (no MZ header)$' err || fail "$last: not told it is no DLL"
  # Copies here, named by paths from here (see bars above).
  cp "$bin/datahost.exe" "$LACKS_EXPORTS" .
  t FIRST --bars bars.csv --dll datahost.exe
  grep -q 'datahost.exe is a program, not a DLL$' err || fail "$last: not told it is a program"
  expect_status 2
  # DATA.dll marked as built for x86-64.
  cp "$bin/DATA.dll" x64.dll
  pe=$(od -An -tu4 -j60 -N4 x64.dll | tr -d ' ')
  printf '\144\206' | dd of=x64.dll bs=1 seek=$((pe + 4)) conv=notrunc 2>/dev/null
  t FIRST --bars bars.csv --dll x64.dll
  expect_error_prefix "datahost: "
  grep -q 'x64.dll is a 64-bit x86-64 file; the host loads only 32-bit x86 DLLs$' err || fail "$last: not told it is 64-bit"
  t FIRST --bars bars.csv --dll lacks_exports.dll
  expect_error_prefix "datahost: "
  grep -q 'lacks_exports.dll does not export _BIGORDER@4$' err || fail "$last: not told what it lacks"
  # A plug-in that crashes in the call: one line, exit status 2.
  cp "$CRASHES" .
  t ORDER --code 600000 --dll crashes.dll
  expect_error_prefix "datahost: the call crashed: exception 0xC0000005 at address "
  expect_no_partial
  t --help
  expect_status 0
  expect_out_has "usage: datahost [--dll PATH] COMMAND ..."
  expect_out_has "--root DIR runs it against DIR/data"
  expect_out_has "Exit status: 0 when the call returned a result; 1 when DATA.dll refused it (returned"
  for command in BIGORDER ORDER FIRST TEXT screen; do
    t $command --help
    expect_status 0
    expect_out_has "usage: datahost "
    [ ! -s err ] || fail "$last: wrote to standard error"
  done
  t screen --help
  expect_out_has "code,market,date,value,reason"
  # --version after any command.
  for command in "" BIGORDER ORDER FIRST TEXT "screen ORDER"; do
    t $command --version
    expect_status 0
    expect_out "datahost $DATA_VERSION"
  done
  # Codes a host could not pass never reach the call: the character as typed, and its place.
  tail=", which no host passes in a code (codes are ASCII letters and digits, such as 600519 or 1A0001) (see datahost --help)"
  expect_errors <<EOF
ORDER --code ６００５１９ --param1 1 | datahost: --code "６００５１９": character 1, "６" (U+FF16), is a full-width digit$tail
ORDER --code 600519万 --param1 1 | datahost: --code "600519万": character 7, "万" (U+4E07), is a Chinese character$tail
EOF
  t BIGORDER --code 'sh\600000'
  expect_error "datahost: --code \"sh\\600000\": character 3, \"\\\" (U+005C), is a path separator$tail"
  # A parameter out of range is called that.
  t ORDER --code 600000 --param1 1e10
  expect_status 0
  expect_out_has "field       none: param1 10000000000, which is out of range for a 32-bit whole number (read as -2147483648), picks no field"
  expect_errors <<EOF
ORDER --code 600000 --param1 1e39 | datahost: --param1 1e39 is out of range: a 32-bit float lies within -3.4e38 to 3.4e38 (see datahost --help)
FIRST --bars . | datahost: . is a folder, not a file
EOF
  ;;

chinese)
  # datahost, its wrapper and the reasons speak Chinese under --lang zh and
  # under a Chinese locale that may not be installed; what a program reads
  # (the result CSV, the screen's rows) stays as it is in English.
  printf 'date,word7\n2024-01-02,1\n' >bars.csv
  expect_errors <<EOF
--lang zh screen FIRST | datahost: screen 运行 BIGORDER 或 ORDER，而不是“FIRST”（见 datahost --help）
--lang=zh ORDER --code 600000 --from 2024-02-01 --to 2024-01-31 | datahost: --from 晚于 --to：两者之间没有日期（见 datahost --help）
--lang zh ORDER --code 60000０ | datahost: --code “60000０”：第 6 个字符 "０" (U+FF10) 是全角数字，主程序不会在代码中传入这样的字符（代码由 ASCII 字母和数字组成，如 600519 或 1A0001）（见 datahost --help）
--lang zh ORDER --code 600000 --bars bars.csv --word7 close | datahost: bars.csv:1: 没有给 --word7 的列“close”（现有的列是 date、word7）
--lang zh --root nowhere ORDER --code 600000 | datahost: --root nowhere：没有这个文件夹
ORDER --code 600000 --lang zh --root | datahost: --root 需要一个文件夹
EOF
  # A call's report and notes in Chinese, its CSV as in English.
  t BIGORDER --code 600000 --param1 1 --param2 2 --bars "$bars/600000.csv" --csv
  mv out english.csv
  t --lang zh BIGORDER --code 600000 --param1 1 --param2 2 --bars "$bars/600000.csv" --csv
  expect_status 0
  cmp -s out english.csv || fail "$last: the CSV differs from the English run's"
  expect_err "datahost: BIGORDER，代码 600000（不是指数），周期类型 8，param1 1，param2 2：返回 0
datahost: field bigOrder12 / 1000
datahost: K 线 1（2024-01-02）：得到 0：比走查游标下的记录更早（那里没有那一天的记录）
datahost: K 线 10（2024-01-15）：保持主程序传入的原样：在文件最后一条记录（2024-01-12）之后"
  cp "$LACKS_EXPORTS" .
  t --lang zh FIRST --bars bars.csv --dll lacks_exports.dll
  expect_status 2
  grep -q 'lacks_exports.dll 没有导出 _BIGORDER@4$' err || fail "$last: not told in Chinese what it lacks"
  cp "$CRASHES" .
  t --lang zh ORDER --code 600000 --dll crashes.dll
  expect_error_prefix "datahost: 调用崩溃：异常 0xC0000005，地址 "
  t --lang zh ORDER --code 600000 --period 2
  expect_status 1
  expect_out_has "returned    -1（拒绝：ORDER 需要周期类型 8，而不是 2）"
  expect_out_has "why         K 线 1-8（2024-01-03 到 2024-01-12）：保持主程序传入的原样：调用被拒绝"
  # The screen, on two processes: the warnings in Chinese, every row as in English.
  export DATAHOST_SCREEN=2
  t screen ORDER --param1 3
  mv out english.csv
  t --lang zh screen ORDER --param1 3
  unset DATAHOST_SCREEN
  expect_status 1
  cmp -s out english.csv || fail "$last: the rows differ from the English run's"
  expect_err "datahost: 警告：param1 3 不选任何字段（ORDER 取 1 选 orderValue1，取 2 选 orderValue2）；调用返回 0，不写入任何值，只给比游标下的记录更早的 K 线写 0.0
datahost: 警告：1 个文件的日期重复或倒退，见 reason 列"
  # A file the plug-in never reads: its row's reason in English too.
  mkdir -p host/data/sh/DAYSTAT
  printf 'date,orderValue1\n2024-07-10,5\n' >a.csv
  $statfile make a.csv host/data/sh/DAYSTAT/000002.DAT || fail "statfile make"
  t --root host screen ORDER --param1 1
  mv out english.csv
  t --lang zh --root host screen ORDER --param1 1
  expect_status 1
  cmp -s out english.csv || fail "$last: the rows differ from the English run's"
  grep -q "the plug-in never reads this file" out || fail "$last: no row of the file never read"

  # The locale's language, with LC_MESSAGES and LC_ALL unset (the tests set
  # them), where zh_CN.UTF-8 may not be installed; LC_ALL too.
  in_chinese() { env -u LC_MESSAGES -u LC_ALL -u LC_CTYPE LANG=zh_CN.UTF-8 "$bin/datahost" "$@"; }
  all_chinese() { env -u LC_MESSAGES -u LC_CTYPE LC_ALL=zh_CN.UTF-8 "$bin/datahost" "$@"; }
  tool=in_chinese
  expect_errors <<EOF
screen ORDER --top 2 --bottom 2 | datahost: --top 和 --bottom 的排序方向相反：请只给其中一个（见 datahost --help）
--root nowhere screen ORDER | datahost: --root nowhere：没有这个文件夹
--lang en screen FIRST | datahost: screen runs BIGORDER or ORDER, not "FIRST" (see datahost --help)
EOF
  t TEXT "价格=12;" "价格=" ";"
  expect_status 0
  expect_out_has "returned    \"12\"（2 字节）"
  t --help
  expect_status 0
  [ "$(head -n 1 out)" = "用法：datahost [--dll PATH] 命令 ..." ] || fail "$last: the usage is not in Chinese"
  [ "$(tail -n 1 out)" = "在 Wine 下，--root DIR 让它读取 DIR/data，即装在 DIR 中的主程序的数据目录，不在那里写入任何东西。" ] ||
    fail "$last: the wrapper's line is not in Chinese"
  tool=all_chinese
  t screen FIRST
  expect_error "datahost: screen 运行 BIGORDER 或 ORDER，而不是“FIRST”（见 datahost --help）"
  tool=run_datahost

  # Every message of the wrapper's own is written in both languages: each
  # die has the English and the Chinese text.
  one_text=$(sed -e ':a' -e '/\\$/N; s/\\\n//; ta' "$bin/datahost" | grep -E '(^|[^a-z_])die "' | grep -vE '"[[:space:]]+"')
  [ -z "$one_text" ] || fail "the wrapper says these in one language only: $one_text"
  ;;

*)
  echo "unknown group $group"
  exit 2
  ;;
esac
finish
