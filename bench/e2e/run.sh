#!/usr/bin/env bash
# End-to-end terminal benchmark: the whole program beside xterm and pterm,
# all on one private Xvfb, the same home directory, shell and streams, each
# with 10,000 lines of scrollback (ours holds 10,000 by construction; the
# peers get -sl 10000). Five measures, the terminals taking turns in each
# so that a busy machine hurts each alike; every figure is compared with
# the others of the same run (the machine is shared: absolute figures move
# with the other work on it).
#
# throughput      The shell is a script that waits until the window is up,
#                 then runs `cat STREAM` between two time stamps: what a
#                 program writing to the terminal sees, reading, parsing and
#                 drawing all included. Best of --runs. Ratios ours/pterm and
#                 ours/xterm against the targets (>= 3, >= 10).
# responsiveness  The shell is a script that floods the terminal with `cat`
#                 in a loop and traps SIGINT. Two seconds into the flood,
#                 Ctrl+C is typed into the focused window (xdotool, through
#                 XTEST); the figure is from just before xdotool starts to the
#                 trap's time stamp: the key through the X server, the
#                 terminal's event loop, the pseudo-terminal's line
#                 discipline and the signal. Median of --runs; target 100 ms.
# start-up        From the moment the program is started to (a) the shell
#                 started (its rc file writes a time stamp), (b) the first
#                 top-level window mapped, (c) the prompt painted on the
#                 screen: the prompt begins with magenta cells, which
#                 xwatch.py looks for in the screen's pixels every 10 ms.
#                 Median of --startups.
# memory          Resident set (VmRSS) after the scrollback is filled with
#                 the text stream (more than 10,000 lines). Ours: the first
#                 tab, then --tabs more opened with File > New Emulator Tab
#                 (Ctrl+Shift+T) and filled alike: the figure per added tab
#                 is the target's (at most 8 MiB at 80x25). At 80x25 and
#                 132x60 (the widest screen our engine holds; 200x60 is not
#                 possible for it), the peers one window of each size.
# idle            Processor time of a quiet window with a prompt over
#                 --idle seconds, from /proc/PID/stat, in % of one core.
#
#   bench/e2e/run.sh [--kestrel PROGRAM] [--gen KESTREL_BENCH_VT] [--stream NAME]
#                    [--mib N] [--runs N] [--startups N] [--tabs N] [--idle SECONDS]
#                    [--quick] [--work DIR]
#
# The streams are kestrel-bench-vt's, made for 80x25 (--stream for the
# throughput and flood, default mixed; text for filling scrollback);
# without that program plain ones are made: lines of printable ASCII with
# SGR colour changes. --quick runs each measure once on small streams, only
# to prove that it works; it fails when our program does.

# The measures are called by name ("${measure}_run") and the clean-up by
# the trap, which shellcheck cannot follow.
# shellcheck disable=SC2317
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
kestrel=$root/build/bin/kestrel-vrn
gen=$root/build/bin/kestrel-bench-vt
stream_name=mixed
mib=32
runs=3
startups=5
tabs=3
idle=10
quick=no
work=
only=
usage="usage: bench/e2e/run.sh [--kestrel PROGRAM] [--gen KESTREL_BENCH_VT] [--stream NAME] [--mib N] [--runs N]
                        [--startups N] [--tabs N] [--idle SECONDS] [--quick] [--work DIR]
                        [--only throughput,flood,startup,memory,idle]"

while (($#)); do
  case $1 in
    --kestrel) kestrel=$2; shift 2 ;;
    --gen) gen=$2; shift 2 ;;
    --stream) stream_name=$2; shift 2 ;;
    --mib) mib=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --startups) startups=$2; shift 2 ;;
    --tabs) tabs=$2; shift 2 ;;
    --idle) idle=$2; shift 2 ;;
    --quick) quick=yes; shift ;;
    --work) work=$2; shift 2 ;;
    --only) only=$2; shift 2 ;;
    *) echo "$usage" >&2; exit 2 ;;
  esac
done
if [[ $quick == yes ]]; then
  mib=1 runs=1 startups=1 tabs=1 idle=1
fi
for n in "$mib" "$runs" "$startups" "$tabs" "$idle"; do
  [[ "$n" =~ ^[0-9]+$ ]] || { echo "bench-e2e: --mib, --runs, --startups, --tabs and --idle take whole numbers" >&2; exit 2; }
done
((mib >= 1 && mib <= 1024 && runs >= 1 && runs <= 20 && startups >= 1 && startups <= 50 &&
  tabs >= 1 && tabs <= 20 && idle >= 1 && idle <= 600)) ||
  { echo "bench-e2e: --mib 1..1024, --runs 1..20, --startups 1..50, --tabs 1..20, --idle 1..600" >&2; exit 2; }
[[ "$stream_name" =~ ^(mixed|text|app)$ ]] || { echo "bench-e2e: --stream mixed, text or app" >&2; exit 2; }
[[ -z "$only" || "$only" =~ ^(throughput|flood|startup|memory|idle)(,(throughput|flood|startup|memory|idle))*$ ]] ||
  { echo "$usage" >&2; exit 2; }
# want MEASURE: the measure was asked for (all of them without --only).
want() { [[ -z "$only" || ",$only," == *",$1,"* ]]; }

for tool in Xvfb xauth xdotool python3; do
  if ! command -v "$tool" >/dev/null; then
    echo "bench-e2e: $tool is missing (scripts/install-deps.sh installs it)" >&2
    [[ $quick == yes ]] && exit 77  # skipped, for ctest
    exit 1
  fi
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
watch_pid=
failures=0

cleanup() {
  proc_stop "$term_pid" 3
  proc_stop "$watch_pid" 1
  xvfb_stop
  rm -rf "$work/x" "$home" "$work/runtime" "$work"/run.* "$work"/*.sh "$work"/*.bin
  [[ $own_work == yes ]] && rm -rf "$work"
  return 0
}
trap cleanup EXIT
trap 'exit 1' INT TERM

# ---- the streams ----------------------------------------------------------------

# make_stream NAME FILE MIB: kestrel-bench-vt's stream NAME for 80x25, or
# plain coloured lines without that program; prints what it made.
make_stream() {
  local name=$1 file=$2 size=$3
  if [[ -x "$gen" ]]; then
    "$gen" --stream "$name" --dump "$file" --mib "$size"
    echo "kestrel-bench-vt stream \"$name\" (80x25, seed 4)"
    return
  fi
  /usr/bin/python3 - "$file" "$size" <<'EOF'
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
  echo "plain text with SGR colours (kestrel-bench-vt not found)"
}

stream=$work/stream.bin
stream_desc=$(make_stream "$stream_name" "$stream" "$mib")
bytes=$(stat -c %s "$stream")
# More than 10,000 lines of the text stream, to fill every scrollback.
text=$work/text.bin
make_stream text "$text" 2 >/dev/null

# ---- the home directory, the shells ---------------------------------------------
mkdir -p "$home" "$work/runtime"
chmod 700 "$home" "$work/runtime"

# kestrel_config COLS LINES WIDTH HEIGHT: our session file (the only one, so
# the default) at COLS x LINES, and the window's stored geometry WIDTH x
# HEIGHT. At 80x25 that is about the size of 8x16 cells with the menu bar
# and scroll bar, rather than the default 600x800 with a stretched font.
# Written before every start: the program stores its geometry at exit.
kestrel_config() {
  local conf="$home/.config/Harrowgate Software, Inc."
  mkdir -p "$conf" "$home/.Kestrel-VRN"
  chmod 700 "$home/.Kestrel-VRN"
  printf '[mainwindow]\nrect=@Rect(0 0 %d %d)\n' "$3" "$4" >"$conf/Kestrel-VRN.conf"
  cat >"$home/.Kestrel-VRN/bench.kcf" <<EOF
[(null)]
node=
commtype=7
default=1
lines=$2
col=$1
emulate=11
colorfg0=1
colorbg0=16
colorfg4=15
MBMode=1
CursorColor=1
cptrxin=STD 437 MS-DOS Latin US
cptrxout=STD 437 MS-DOS Latin US
ConfigTitle=Benchmark
EOF
}

# An interactive bash: a prompt that begins with 12 magenta cells (what
# xwatch.py looks for), a time stamp for each shell started, and `fill N`,
# which shows the text stream and then leaves the shell's PID in ~/filled.N.
cat >"$home/.bashrc" <<'EOF'
PS1='\[\e[45m\]            \[\e[0m\] $ '
PROMPT_COMMAND=
unset HISTFILE
[ -n "$KESTREL_BENCH_SHELLS" ] && printf '%s\n' "$EPOCHREALTIME" >>"$KESTREL_BENCH_SHELLS"
fill() { cat "$KESTREL_BENCH_TEXT"; printf '%s\n' "$$" >"$HOME/filled.$1"; }
EOF
# shellcheck disable=SC2016  # expanded by the login shell
echo '. "$HOME/.bashrc"' >"$home/.bash_profile"

# The shell for throughput: started with no arguments (as a login shell
# would be), it finds its files in the environment the terminal passed on.
catter=$work/cat-stream.sh
cat >"$catter" <<'EOF'
#!/bin/sh
while [ ! -e "$KESTREL_BENCH_GO" ]; do sleep 0.05; done
date +%s.%N >"$KESTREL_BENCH_START"
cat "$KESTREL_BENCH_STREAM"
date +%s.%N >"$KESTREL_BENCH_END.tmp"
mv "$KESTREL_BENCH_END.tmp" "$KESTREL_BENCH_END"
EOF
# The shell for responsiveness: `cat` in a loop until SIGINT, whose time
# the trap writes (cat, in the same foreground process group, dies of it;
# the trap runs as soon as it has).
flooder=$work/flood.sh
cat >"$flooder" <<'EOF'
#!/bin/bash
trap 'printf "%s\n" "$EPOCHREALTIME" >"$KESTREL_BENCH_END.tmp"; mv "$KESTREL_BENCH_END.tmp" "$KESTREL_BENCH_END"; exit 0' INT
while [ ! -e "$KESTREL_BENCH_GO" ]; do sleep 0.05; done
: >"$KESTREL_BENCH_START"
while :; do cat "$KESTREL_BENCH_STREAM"; done
EOF
chmod 755 "$catter" "$flooder"

xvfb_start "$work/x" 1280x1024x24 || { echo "bench-e2e: could not start Xvfb" >&2; exit 1; }

# ---- the terminals ----------------------------------------------------------------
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

# start_terminal NAME SHELL [COLS LINES]: starts the terminal with SHELL as
# its program (/bin/bash: the interactive shell), the same fresh home and
# environment for all, at COLS x LINES (default 80x25); sets term_pid.
start_terminal() {
  local name=$1 shell=$2 cols=${3:-80} lines=${4:-25} log=$work/run.$1.log
  local -a envs=(env -i HOME="$home" USER="${USER:-$(id -un)}" LOGNAME="${USER:-$(id -un)}"
    PATH=/usr/local/bin:/usr/bin:/bin LANG=C.UTF-8 DISPLAY="$DISPLAY" XAUTHORITY="$XAUTHORITY"
    XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$home/.config" RDROOT="${RDROOT:-$root}"
    KESTREL_BENCH_STREAM="$stream" KESTREL_BENCH_TEXT="$text" KESTREL_BENCH_GO="$work/run.go"
    KESTREL_BENCH_START="$work/run.start" KESTREL_BENCH_END="$work/run.end"
    KESTREL_BENCH_SHELLS="$work/run.shells")
  local -a peer=(-geometry "${cols}x${lines}+0+0" -sl 10000 -T "$(title_of "$name")")
  [[ "$shell" == /bin/bash ]] || peer+=(-e "$shell")
  case $name in
    kestrel-vrn)
      kestrel_config "$cols" "$lines" $((cols * 8 + 30)) $((lines * 16 + 40))
      "${envs[@]}" SHELL="$shell" QT_QPA_PLATFORM=xcb "$kestrel" >"$log" 2>&1 &
      ;;
    xterm) "${envs[@]}" SHELL=/bin/bash xterm "${peer[@]}" >"$log" 2>&1 & ;;
    pterm) "${envs[@]}" SHELL=/bin/bash pterm +ls "${peer[@]}" >"$log" 2>&1 & ;;
  esac
  term_pid=$!
}

# wait_terminal NAME: prints the terminal's window id once it is up, or
# fails with a message (and the terminal stopped).
wait_terminal() {
  local wid
  if ! wid=$(x11_wait_window "^$(title_of "$1")\$" 20 "$term_pid"); then
    echo "bench-e2e: $1: no window within 20 s" >&2
    stop_terminal
    return 1
  fi
  echo "$wid"
}

stop_terminal() {
  proc_stop "$term_pid" 3
  term_pid=
}

# wait_for FILE SECONDS: until FILE exists; fails when the time runs out
# or the terminal has ended without it.
wait_for() {
  local file=$1 i
  for ((i = 0; i < $2 * 20; i++)); do
    [[ -f "$file" ]] && return 0
    proc_alive "$term_pid" || { [[ -f "$file" ]] && return 0; return 1; }
    sleep 0.05
  done
  return 1
}

# focus_and_type WID TEXT: gives the window the keyboard focus (no window
# manager runs here) and types TEXT and Return through XTEST.
focus_and_type() {
  timeout 5 xdotool windowfocus --sync "$1" && xdotool type --delay 12 -- "$2" && xdotool key Return
}

# stats KIND LIST: the best (smallest) or the median of the numbers in LIST
# ("-" for a failed run is left out); nothing when none.
stats() {
  awk -v kind="$1" -v list="$2" 'BEGIN {
    n = split(list, s, " "); m = 0
    for (i = 1; i <= n; i++) if (s[i] != "-") v[++m] = s[i] + 0
    if (m == 0) exit
    for (i = 2; i <= m; i++) for (j = i; j > 1 && v[j - 1] > v[j]; j--) { t = v[j]; v[j] = v[j - 1]; v[j - 1] = t }
    if (kind == "best") printf "%g", v[1]
    else printf "%g", (m % 2) ? v[(m + 1) / 2] : (v[m / 2] + v[m / 2 + 1]) / 2
  }'
}

# ms A B: milliseconds from time stamp A to B.
ms() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.0f", (b - a) * 1000 }'; }

# ratio_line NAME A B TARGET: "NAME A/B  target >= TARGET  met|not met".
ratio_line() {
  awk -v n="$1" -v a="$2" -v b="$3" -v t="$4" \
    'BEGIN { r = a / b; printf "  %-18s %6.2f   target >= %-4s %s\n", n, r, t, (r >= t ? "met" : "not met") }'
}

# ---- throughput -----------------------------------------------------------------

# throughput_run NAME: one timed run; sets run_result to the seconds, or fails.
throughput_run() {
  local name=$1
  rm -f "$work"/run.go "$work"/run.start "$work"/run.end
  start_terminal "$name" "$catter"
  wait_terminal "$name" >/dev/null || return 1
  sleep 0.5  # the first paint, before the clock starts
  touch "$work/run.go"
  # A terminal may close as soon as its shell has written the end.
  if ! wait_for "$work/run.end" 300; then
    echo "bench-e2e: $name: the stream did not end within 300 s or the terminal ended first" >&2
    stop_terminal
    return 1
  fi
  stop_terminal
  run_result=$(awk -v a="$(cat "$work/run.start")" -v b="$(cat "$work/run.end")" 'BEGIN { printf "%.3f", b - a }')
}

# ---- responsiveness ---------------------------------------------------------------

# flood_run NAME: one Ctrl+C during a flood; sets run_result to the
# milliseconds, or fails.
flood_run() {
  local name=$1 wid t0
  rm -f "$work"/run.go "$work"/run.start "$work"/run.end
  start_terminal "$name" "$flooder"
  wid=$(wait_terminal "$name") || return 1
  timeout 5 xdotool windowfocus --sync "$wid" || { echo "bench-e2e: $name: cannot focus" >&2; stop_terminal; return 1; }
  touch "$work/run.go"
  if ! wait_for "$work/run.start" 10; then
    echo "bench-e2e: $name: the flood did not start" >&2
    stop_terminal
    return 1
  fi
  sleep 2
  t0=$EPOCHREALTIME
  xdotool key ctrl+c
  if ! wait_for "$work/run.end" 10; then
    echo "bench-e2e: $name: no SIGINT within 10 s of Ctrl+C" >&2
    stop_terminal
    run_result=10000
    return 1
  fi
  stop_terminal
  run_result=$(ms "$t0" "$(cat "$work/run.end")")
}

# ---- start-up -------------------------------------------------------------------

# startup_run NAME: sets run_result to "SHELL MAPPED PAINTED" in ms from
# the start, "-" for what was not seen; fails when the prompt was not.
startup_run() {
  local name=$1 t0 shell=- mapped=- painted=- line
  run_result="- - -"
  rm -f "$work"/run.ready "$work"/run.shells "$work"/run.watch
  python3 "$here/xwatch.py" "$work/run.ready" 20 >"$work/run.watch" &
  watch_pid=$!
  while [[ ! -e "$work/run.ready" ]]; do
    proc_alive "$watch_pid" || { echo "bench-e2e: xwatch.py could not read the screen" >&2; watch_pid=; return 1; }
    sleep 0.01
  done
  t0=$EPOCHREALTIME
  start_terminal "$name" /bin/bash
  wait "$watch_pid" || true
  watch_pid=
  while read -r what at; do
    case $what in
      mapped) mapped=$(ms "$t0" "$at") ;;
      painted) painted=$(ms "$t0" "$at") ;;
    esac
  done <"$work/run.watch"
  if [[ -s "$work/run.shells" ]]; then
    read -r line <"$work/run.shells"
    shell=$(ms "$t0" "$line")
  fi
  stop_terminal
  run_result="$shell $mapped $painted"
  [[ $painted != - ]] || { echo "bench-e2e: $name: no prompt seen within 20 s" >&2; return 1; }
}

# ---- memory ---------------------------------------------------------------------

rss_kib() { awk '/^VmRSS:/ { print $2 }' "/proc/$1/status" 2>/dev/null; }

# fill_tab WID N: `fill N` typed into the window; waits until it is done
# and the terminal has painted it.
fill_tab() {
  focus_and_type "$1" "fill $2" || return 1
  wait_for "$home/filled.$2" 120 || { echo "bench-e2e: fill $2 did not finish within 120 s" >&2; return 1; }
  sleep 1
}

# shells_started: how many interactive shells have written their stamp.
shells_started() { [[ -f "$work/run.shells" ]] && wc -l <"$work/run.shells" || echo 0; }

# memory_run NAME COLS LINES: sets run_result to the RSS in KiB with one
# filled window (ours: then after each added, filled tab), or fails.
memory_run() {
  local name=$1 wid k i
  rm -f "$work"/run.shells "$home"/filled.*
  start_terminal "$name" /bin/bash "$2" "$3"
  wid=$(wait_terminal "$name") || return 1
  for ((i = 0; i < 200 && $(shells_started) < 1; i++)); do sleep 0.05; done
  fill_tab "$wid" 1 || { stop_terminal; return 1; }
  run_result=$(rss_kib "$term_pid")
  if [[ $name == kestrel-vrn ]]; then
    for ((k = 2; k <= tabs + 1; k++)); do
      xdotool key ctrl+shift+t
      for ((i = 0; i < 200 && $(shells_started) < k; i++)); do sleep 0.05; done
      if (($(shells_started) < k)); then
        echo "bench-e2e: $name: no new tab's shell within 10 s of Ctrl+Shift+T" >&2
        stop_terminal
        return 1
      fi
      sleep 0.5
      fill_tab "$wid" "$k" || { stop_terminal; return 1; }
      run_result+=" $(rss_kib "$term_pid")"
    done
  fi
  stop_terminal
  if (($(sort -u "$home"/filled.* | wc -l) != $(cat "$home"/filled.* | wc -l))); then
    echo "bench-e2e: $name: one shell ran two fills: a new tab did not take the typed command" >&2
    return 1
  fi
}

# ---- idle -------------------------------------------------------------------------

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
# window uses over $idle s; keeps the window's size in pixels in
# results[NAME geometry].
idle_run() {
  local name=$1 wid t0 t1 c0 c1
  start_terminal "$name" /bin/bash
  wid=$(wait_terminal "$name") || return 1
  sleep 2  # start-up work done, the prompt shown
  results[$name geometry]=$(xdotool getwindowgeometry "$wid" | awk '/Geometry:/ { print $2 }')
  t0=$(date +%s.%N)
  c0=$(cpu_ticks "$term_pid") || c0=
  sleep "$idle"
  t1=$(date +%s.%N)
  c1=$(cpu_ticks "$term_pid") || c1=
  stop_terminal
  if [[ -z "$c0" || -z "$c1" ]]; then
    echo "bench-e2e: $name ended while idle" >&2
    return 1
  fi
  run_result=$(awk -v c="$((c1 - c0))" -v hz="$(getconf CLK_TCK)" -v a="$t0" -v b="$t1" \
    'BEGIN { printf "%.2f", 100 * c / hz / (b - a) }')
}

# each MEASURE ROUNDS KEY ARGS...: ROUNDS rounds of MEASURE_run for every
# terminal in turn; the results appended to results[TERMINAL KEY] (a failed
# run's: what it set, or "-").
declare -A results
each() {
  local measure=$1 rounds=$2 key=$3 r t
  shift 3
  for ((r = 1; r <= rounds; r++)); do
    for t in "${terminals[@]}"; do
      run_result=
      if "${measure}_run" "$t" "$@"; then
        results[$t $key]+="$run_result "
      else
        results[$t $key]+="${run_result:--} "
        [[ $t == kestrel-vrn ]] && failures=$((failures + 1))
      fi
    done
  done
}

# ---- the runs ---------------------------------------------------------------------
run_result=
echo "bench-e2e: terminals ${terminals[*]} on Xvfb $DISPLAY (1280x1024x24), 10,000 lines of scrollback each"
echo "bench-e2e: the machine is shared: compare figures of this run with each other (ratios), not with other runs"
! want throughput || each throughput "$runs" tp
! want flood || each flood "$runs" flood
! want startup || each startup "$startups" start
! want memory || each memory 1 mem80 80 25
[[ $quick == yes ]] || ! want memory || each memory 1 mem132 132 60
! want idle || each idle 1 idle

# ---- the report -------------------------------------------------------------------
has() { [[ " ${terminals[*]} " == *" $1 "* ]]; }
declare -A rate
if want throughput; then
echo
echo "throughput: $((bytes / 1048576)) MiB of the $stream_desc, best of $runs, 80x25 windows"
printf '  %-12s %10s   %s\n' terminal "MiB/s" "seconds per run"
for t in kestrel-vrn xterm pterm; do
  has "$t" || { printf '  %-12s %10s\n' "$t" "not available"; continue; }
  best=$(stats best "${results[$t tp]}")
  [[ -n "$best" ]] && rate[$t]=$(awk -v b="$bytes" -v s="$best" 'BEGIN { printf "%.1f", b / 1048576 / s }')
  printf '  %-12s %10s   %s\n' "$t" "${rate[$t]:-failed}" "${results[$t tp]% }"
done
for peer in pterm:3 xterm:10; do
  p=${peer%:*}
  [[ -n "${rate[kestrel-vrn]:-}" && -n "${rate[$p]:-}" ]] &&
    ratio_line "kestrel-vrn/$p" "${rate[kestrel-vrn]}" "${rate[$p]}" "${peer#*:}"
done
fi

if want flood; then
echo
echo "responsiveness: Ctrl+C typed 2 s into a flood of cat, to the shell's SIGINT trap (ms; xdotool's"
echo "own start included), median of $runs; target <= 100 ms"
printf '  %-12s %8s   %-10s %s\n' terminal median verdict runs
for t in kestrel-vrn xterm pterm; do
  has "$t" || continue
  med=$(stats median "${results[$t flood]}")
  verdict=failed
  [[ -n "$med" ]] && verdict=$(awk -v m="$med" 'BEGIN { print (m <= 100 ? "met" : "not met") }')
  printf '  %-12s %8s   %-10s %s\n' "$t" "${med:--}" "$verdict" "${results[$t flood]% }"
done
fi

if want startup; then
echo
echo "start-up: ms from starting the program, median of $startups (the screen looked at every 10 ms)"
printf '  %-12s %14s %14s %15s\n' terminal "shell started" "window mapped" "prompt painted"
for t in kestrel-vrn xterm pterm; do
  has "$t" || continue
  read -r -a runs_of <<<"${results[$t start]}"
  cols=()
  for ((c = 0; c < 3; c++)); do
    list=
    for ((i = c; i < ${#runs_of[@]}; i += 3)); do list+="${runs_of[i]} "; done
    cols+=("$(stats median "$list")")
  done
  printf '  %-12s %14s %14s %15s\n' "$t" "${cols[0]:--}" "${cols[1]:--}" "${cols[2]:--}"
done
fi

if want memory; then
echo
echo "memory: resident set (VmRSS) with the scrollback filled by the text stream (MiB)"
for size in 80x25 132x60; do
  key=mem${size%x*}
  [[ $quick == yes && $size == 132x60 ]] && continue
  for t in kestrel-vrn xterm pterm; do
    has "$t" || continue
    read -r -a rss <<<"${results[$t $key]}"
    if [[ ${#rss[@]} -eq 0 || ${rss[0]} == - ]]; then
      printf '  %-12s %-7s failed\n' "$t" "$size"
      continue
    fi
    if [[ $t != kestrel-vrn ]]; then
      awk -v t="$t" -v s="$size" -v a="${rss[0]}" 'BEGIN { printf "  %-12s %-7s one window %.1f\n", t, s, a / 1024 }'
      continue
    fi
    awk -v s="$size" -v list="${rss[*]}" -v quick="$quick" 'BEGIN {
      n = split(list, v, " ")
      printf "  %-12s %-7s first tab %.1f", "kestrel-vrn", s, v[1] / 1024
      if (n > 1) {
        printf "; tabs added:"
        for (i = 2; i <= n; i++) printf " +%.1f", (v[i] - v[i - 1]) / 1024
        per = (v[n] - v[1]) / (n - 1) / 1024
        printf "; per tab %.2f", per
        if (s == "80x25") printf "   target <= 8 %s", (per <= 8 ? "met" : "not met")
      }
      printf "\n"
    }'
  done
done
echo "  (132x60 is the widest screen our engine holds: 200x60 cannot be shown by it)"
fi

if want idle; then
echo
echo "idle: processor time of a quiet window over $idle s"
for t in kestrel-vrn xterm pterm; do
  has "$t" || continue
  pct=$(stats median "${results[$t idle]}")
  [[ -n "$pct" ]] && pct=$(printf '%.2f %% of one core' "$pct")
  printf '  %-12s %-24s window %s pixels\n' "$t" "${pct:-failed}" "${results[$t geometry]:-?}"
done
fi

if [[ $quick == yes && ( $failures -gt 0 || " ${terminals[*]} " != *" kestrel-vrn "* ) ]]; then
  echo "bench-e2e: our program failed $failures measure(s) or is missing" >&2
  exit 1
fi
exit 0
