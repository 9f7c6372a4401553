# Shared by the command-line tests: run a tool, then check its exit status,
# its output and its one line of standard error. The test sets tool to the
# name of a command without white space that runs the tool (a function of its
# own, since the paths in the command may hold spaces).
failures=0

# quote_words ARGS...: the arguments, each quoted for the shell, so that eval
# or a command string for another shell takes them back whole.
quote_words() {
  for word; do printf " '%s'" "$(printf '%s' "$word" | sed "s/'/'\\\\''/g")"; done
}
# use_statfile COMMAND...: from then on, run_statfile ARGS... runs COMMAND
# ARGS... (statfile, through Wine in the Windows build).
use_statfile() { statfile_words=$(quote_words "$@"); }
run_statfile() { eval "$statfile_words \"\$@\""; }
fail() {
  echo "FAIL: $*"
  echo "  stdout:"; sed 's/^/    /' out
  echo "  stderr:"; sed 's/^/    /' err
  failures=$((failures + 1))
}

# t ARGS...: runs the tool; stdout in ./out, stderr in ./err, exit status in $status.
t() {
  last="$*"
  $tool "$@" >out 2>err
  status=$?
}

expect_status() { [ "$status" -eq "$1" ] || fail "$last: exit status $status, expected $1"; }

# expect_out TEXT: stdout is exactly TEXT (and a final newline).
expect_out() {
  printf '%s\n' "$1" >expected
  cmp -s out expected || { fail "$last: unexpected output"; diff expected out | sed 's/^/    /'; }
}

# expect_err TEXT: standard error is exactly TEXT (and a final newline).
expect_err() {
  printf '%s\n' "$1" >expected
  cmp -s err expected || { fail "$last: unexpected standard error"; diff expected err | sed 's/^/    /'; }
}

expect_out_has() { grep -qF -- "$1" out || fail "$last: no line with \"$1\" in the output"; }

# expect_error LINE: exit status 2, nothing but LINE on standard error.
expect_error() {
  expect_status 2
  printf '%s\n' "$1" >expected
  cmp -s err expected || fail "$last: standard error is not just: $1"
}

# expect_errors: each line of standard input is one check, ARGS | LINE: the
# tool run with the words of ARGS (split at blanks, never globbed) ends with
# exit status 2 and nothing but LINE on standard error. Lines that are blank
# or begin with # are skipped.
expect_errors() {
  while IFS= read -r row; do
    case $row in '' | '#'*) continue ;; esac
    set -f
    t ${row%%|*} </dev/null
    set +f
    want=${row#*|}
    expect_error "${want# }"
  done
}

# expect_error_prefix TEXT: exit status 2, one line on standard error, starting with TEXT.
expect_error_prefix() {
  expect_status 2
  [ "$(wc -l <err)" -eq 1 ] && [ "$(head -c ${#1} err)" = "$1" ] ||
    fail "$last: standard error is not one line starting with: $1"
}

expect_no_file() { [ ! -e "$1" ] || fail "$last: $1 exists"; }

# No temporary file left behind anywhere below the current directory.
expect_no_partial() {
  found=$(find . -name '*.partial' -o -name '*.tmp' -o -name '*.aside' -o -name statfile.lock)
  [ -z "$found" ] || fail "temporary files left: $found"
}

# A Python that has pandas, to read CSV output as a user's script would; empty when none has.
pandas_python=
for py in python3 /usr/bin/python3; do
  if "$py" -c "import pandas" 2>/dev/null; then
    pandas_python=$py
    break
  fi
done

hex() { od -An -tx1 -v "$1" | tr -s ' \n' '  ' | sed 's/^ //; s/ $//'; }

finish() {
  if [ "$failures" -eq 0 ]; then
    echo "all checks passed"
    exit 0
  fi
  echo "$failures failed"
  exit 1
}
