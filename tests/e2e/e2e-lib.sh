# shellcheck shell=bash
# What the end-to-end scripts share: messages, failing with a screenshot,
# waiting for a file the remote or local shell writes, typing a line.
# The script sets e2e_name, outdir, tmp, and later prog_pid and wid.

say() { echo "e2e: $*"; }

fail() {
  echo "e2e: FAIL: $*" >&2
  if [[ -n "${wid:-}" ]] && x11_screenshot "$wid" "$outdir/$e2e_name-failed.png" 2>/dev/null; then
    echo "e2e: screenshot of the failure: $outdir/$e2e_name-failed.png" >&2
  fi
  if [[ -s "$tmp/program.log" ]]; then
    echo "e2e: the program's last output:" >&2
    tail -n 30 "$tmp/program.log" | sed 's/^/  /' >&2
  fi
  exit 1
}

# wait_file FILE REGEX SECONDS: until FILE's content matches REGEX. The
# shell creates the file before the command writes, so the content counts.
wait_file() {
  local file=$1 regex=$2 limit=$3 i
  for ((i = 0; i < limit * 20; i++)); do
    [[ -f "$file" && "$(cat "$file")" =~ $regex ]] && return 0
    proc_alive "$prog_pid" || fail "the program ended unexpectedly"
    sleep 0.05
  done
  return 1
}

# type_line TEXT: types TEXT and Return into the focused window, through the
# XTEST extension as real key presses.
type_line() {
  xdotool type --delay 12 -- "$1" && xdotool key Return
}
