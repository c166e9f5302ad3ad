#!/usr/bin/env bash
# End-to-end terminal benchmark: whole programs on one private Xvfb, each
# showing the same byte stream in an 80x25 window, against xterm and pterm.
#
# Each terminal's shell is a small script that waits until the window is up,
# then runs `cat STREAM` between two time stamps: the figure is what a
# program writing to the terminal sees, with the terminal's reading, parsing
# and drawing all included. Best of N runs, the terminals taking turns so
# that a busy machine hurts each alike. Then the processor time a quiet
# window takes (caret blink, timers) over a few seconds, from
# /proc/PID/stat, as a percentage of one core.
#
#   bench/e2e/run.sh [--kestrel PROGRAM] [--gen KESTREL_BENCH_VT] [--mib N]
#                    [--runs N] [--idle SECONDS] [--work DIR]
#
# The stream is kestrel-bench-vt's 80x25 stream (text in colour runs, cursor
# motion, erases, scroll regions, some UTF-8); without that program a plain
# one is made: lines of printable ASCII with SGR colour changes.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
kestrel=$root/build/bin/kestrel-vrn
gen=$root/build/bin/kestrel-bench-vt
mib=32
runs=3
idle=10
work=

while (($#)); do
  case $1 in
    --kestrel) kestrel=$2; shift 2 ;;
    --gen) gen=$2; shift 2 ;;
    --mib) mib=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --idle) idle=$2; shift 2 ;;
    --work) work=$2; shift 2 ;;
    *) echo "usage: bench/e2e/run.sh [--kestrel PROGRAM] [--gen KESTREL_BENCH_VT] [--mib N] [--runs N] [--idle SECONDS] [--work DIR]" >&2
       exit 2 ;;
  esac
done
[[ "$mib" =~ ^[0-9]+$ && "$runs" =~ ^[0-9]+$ && "$idle" =~ ^[0-9]+$ ]] ||
  { echo "bench-e2e: --mib, --runs and --idle take whole numbers" >&2; exit 2; }
((mib >= 1 && mib <= 1024 && runs >= 1 && runs <= 20 && idle >= 1 && idle <= 600)) ||
  { echo "bench-e2e: --mib 1..1024, --runs 1..20, --idle 1..600" >&2; exit 2; }

for tool in Xvfb xauth xdotool; do
  command -v "$tool" >/dev/null || { echo "bench-e2e: $tool is missing (scripts/install-deps.sh installs it)" >&2; exit 1; }
done

. "$root/scripts/xvfb-lib.sh"

own_work=no
if [[ -z "$work" ]]; then
  work=$(mktemp -d "${TMPDIR:-/tmp}/kestrel-bench-e2e.XXXXXX")
  own_work=yes
fi
mkdir -p "$work"
work=$(cd "$work" && pwd)
home=$work/home
term_pid=

# shellcheck disable=SC2317  # run by the trap
cleanup() {
  proc_stop "$term_pid" 3
  xvfb_stop
  rm -rf "$work/x" "$home" "$work/runtime" "$work"/run.* "$work/cat-stream" "${stream:-}"
  [[ $own_work == yes ]] && rm -rf "$work"
  return 0
}
trap cleanup EXIT
trap 'exit 1' INT TERM

# ---- the stream ---------------------------------------------------------------
stream=$work/stream-${mib}MiB.bin
if [[ -x "$gen" ]]; then
  "$gen" --dump "$stream" --mib "$mib"
  stream_desc="kestrel-bench-vt stream (80x25, seed 4)"
else
  /usr/bin/python3 - "$stream" "$mib" <<'EOF'
import random, sys
path, mib = sys.argv[1], int(sys.argv[2])
r = random.Random(4)
size = mib * 1024 * 1024
out = bytearray()
while len(out) < size:
    for _ in range(1 + r.randrange(6)):
        out += b"\x1b[%d;3%dm" % (r.randrange(2), r.randrange(8))
        out += bytes(0x20 + r.randrange(95) for _ in range(1 + r.randrange(20)))
    out += b"\x1b[0m\r\n"
with open(path, "wb") as f:
    f.write(out[:size])
EOF
  stream_desc="plain text with SGR colours (kestrel-bench-vt not found)"
fi
bytes=$(stat -c %s "$stream")

mkdir -p "$home" "$work/runtime"
chmod 700 "$home" "$work/runtime"
# Our window at about pterm's 80x25 size in pixels (8x16 cells, plus the
# menu bar and scroll bar), rather than the default 600x800 with a
# stretched font: each terminal draws about the same number of pixels.
mkdir -p "$home/.config/Harrowgate Software, Inc."
cat >"$home/.config/Harrowgate Software, Inc./Kestrel-VRN.conf" <<'EOF'
[mainwindow]
rect=@Rect(0 0 670 440)
EOF
cat >"$home/.bashrc" <<'EOF'
PS1='$ '
PROMPT_COMMAND=
unset HISTFILE
EOF

# The terminals' shell: started with no arguments (as a login shell would
# be), it finds its files in the environment the terminal passed on.
catter=$work/cat-stream
cat >"$catter" <<'EOF'
#!/bin/sh
while [ ! -e "$KESTREL_BENCH_GO" ]; do sleep 0.05; done
date +%s.%N >"$KESTREL_BENCH_START"
cat "$KESTREL_BENCH_STREAM"
date +%s.%N >"$KESTREL_BENCH_END.tmp"
mv "$KESTREL_BENCH_END.tmp" "$KESTREL_BENCH_END"
EOF
chmod 755 "$catter"

xvfb_start "$work/x" 1280x1024x24 || { echo "bench-e2e: could not start Xvfb" >&2; exit 1; }

# ---- the terminals --------------------------------------------------------------
terminals=()
[[ -x "$kestrel" ]] && terminals+=(kestrel-vrn)
command -v xterm >/dev/null && terminals+=(xterm)
command -v pterm >/dev/null && terminals+=(pterm)

title_of() {
  case $1 in
    kestrel-vrn) echo 'Kestrel VRN - Connected to Local Shell' ;;
    *) echo "bench-$1" ;;
  esac
}

# start_terminal NAME SHELL: starts the terminal with SHELL as its program,
# same fresh home and environment for all; sets term_pid.
start_terminal() {
  local name=$1 shell=$2 log=$work/run.$1.log
  local -a envs=(env -i HOME="$home" USER="${USER:-$(id -un)}" LOGNAME="${USER:-$(id -un)}"
    PATH=/usr/local/bin:/usr/bin:/bin LANG=C.UTF-8 DISPLAY="$DISPLAY" XAUTHORITY="$XAUTHORITY"
    XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$home/.config" RDROOT="${RDROOT:-$root}"
    KESTREL_BENCH_STREAM="$stream" KESTREL_BENCH_GO="$work/run.go"
    KESTREL_BENCH_START="$work/run.start" KESTREL_BENCH_END="$work/run.end")
  case $name in
    kestrel-vrn) "${envs[@]}" SHELL="$shell" QT_QPA_PLATFORM=xcb "$kestrel" >"$log" 2>&1 & ;;
    xterm) "${envs[@]}" SHELL=/bin/bash xterm -geometry 80x25 -T "$(title_of xterm)" -e "$shell" >"$log" 2>&1 & ;;
    pterm) "${envs[@]}" SHELL=/bin/bash pterm -geometry 80x25 -T "$(title_of pterm)" -e "$shell" >"$log" 2>&1 & ;;
  esac
  term_pid=$!
}

# throughput_run NAME: one timed run; sets run_result to the seconds, or fails.
throughput_run() {
  local name=$1 i
  rm -f "$work"/run.go "$work"/run.start "$work"/run.end
  start_terminal "$name" "$catter"
  if ! x11_wait_window "^$(title_of "$name")\$" 20 "$term_pid" >/dev/null; then
    echo "bench-e2e: $name: no window within 20 s" >&2
    proc_stop "$term_pid" 3; term_pid=
    return 1
  fi
  sleep 0.5  # the first paint, before the clock starts
  touch "$work/run.go"
  for ((i = 0; i < 3000; i++)); do
    [[ -f "$work/run.end" ]] && break
    if ! proc_alive "$term_pid"; then
      # A terminal may close as soon as its shell has written the end.
      [[ -f "$work/run.end" ]] && break
      echo "bench-e2e: $name ended before the stream did" >&2
      proc_stop "$term_pid" 1; term_pid=
      return 1
    fi
    sleep 0.1
  done
  proc_stop "$term_pid" 3; term_pid=
  [[ -f "$work/run.end" ]] || { echo "bench-e2e: $name: not done in 300 s" >&2; return 1; }
  run_result=$(awk -v a="$(cat "$work/run.start")" -v b="$(cat "$work/run.end")" 'BEGIN { printf "%.3f", b - a }')
}

# cpu_ticks PID: user + system time so far, in clock ticks.
cpu_ticks() {
  local stat f
  stat=$(cat "/proc/$1/stat") || return 1
  # The words after the command name start at field 3 (the state), so
  # utime and stime (fields 14 and 15) are words 11 and 12 from 0.
  read -r -a f <<<"${stat##*) }"
  echo $((f[11] + f[12]))
}

# idle_run NAME: sets run_result to the percentage of one core that a quiet
# window uses over $idle s.
idle_run() {
  local name=$1 t0 t1 c0 c1
  start_terminal "$name" /bin/bash
  if ! x11_wait_window "^$(title_of "$name")\$" 20 "$term_pid" >/dev/null; then
    proc_stop "$term_pid" 3; term_pid=
    return 1
  fi
  sleep 2  # start-up work done, the prompt shown
  t0=$(date +%s.%N)
  c0=$(cpu_ticks "$term_pid") || c0=
  sleep "$idle"
  t1=$(date +%s.%N)
  c1=$(cpu_ticks "$term_pid") || c1=
  proc_stop "$term_pid" 3; term_pid=
  if [[ -z "$c0" || -z "$c1" ]]; then
    echo "bench-e2e: $name ended while idle" >&2
    return 1
  fi
  run_result=$(awk -v c="$((c1 - c0))" -v hz="$(getconf CLK_TCK)" -v a="$t0" -v b="$t1" \
    'BEGIN { printf "%.2f", 100 * c / hz / (b - a) }')
}

declare -A times best idlecpu
run_result=
echo "bench-e2e: $((bytes / 1048576)) MiB, $stream_desc; best of $runs; 80x25 windows on Xvfb $DISPLAY (1280x1024x24)"
echo "bench-e2e: terminals: ${terminals[*]}"
for ((r = 1; r <= runs; r++)); do
  for t in "${terminals[@]}"; do
    if throughput_run "$t"; then
      times[$t]+="$run_result "
      echo "  run $r: $t $run_result s"
    else
      times[$t]+="- "
    fi
  done
done
for t in "${terminals[@]}"; do
  best[$t]=$(awk -v bytes="$bytes" -v list="${times[$t]}" 'BEGIN {
    n = split(list, s, " "); m = 0
    for (i = 1; i <= n; i++) if (s[i] != "-" && s[i] > 0 && (m == 0 || s[i] < m)) m = s[i]
    if (m > 0) printf "%.1f", bytes / 1048576 / m
  }')
  if idle_run "$t"; then
    idlecpu[$t]=$run_result
  fi
done

echo
printf '%-12s %12s   %-26s %s\n' terminal "best MiB/s" "seconds per run" "idle CPU over ${idle} s"
for t in kestrel-vrn xterm pterm; do
  if [[ " ${terminals[*]} " != *" $t "* ]]; then
    printf '%-12s %12s\n' "$t" "not available"
    continue
  fi
  printf '%-12s %12s   %-26s %s\n' "$t" "${best[$t]:-failed}" "${times[$t]}" "${idlecpu[$t]:+${idlecpu[$t]} % of one core}"
done
for peer in xterm pterm; do
  if [[ -n "${best[kestrel-vrn]:-}" && -n "${best[$peer]:-}" ]]; then
    awk -v a="${best[kestrel-vrn]}" -v b="${best[$peer]}" -v p="$peer" \
      'BEGIN { printf "kestrel-vrn/%-6s %.2f\n", p, a / b }'
  fi
done
exit 0
