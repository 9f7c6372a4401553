# shellcheck shell=bash
# Sourced by the scripts that build. quietly COMMAND...: runs COMMAND with its
# output kept aside; if it fails, shows that output, names the command on
# standard error and ends the script with exit status 2.
quietly() {
  local log
  log=$(mktemp)
  if ! "$@" >"$log" 2>&1; then
    cat "$log" >&2
    rm -f "$log"
    printf '%s: failed: %s\n' "${0##*/}" "$*" >&2
    exit 2
  fi
  rm -f "$log"
}
