#!/bin/sh
# usage: run_groups.sh TEST_BINARY FILTER...
# Runs the program comparisons of each gtest filter at the same time and
# prints each group's output after it, whole. The cases spend nearly all
# their time waiting for the programs and tmux to draw, so the groups share
# a processor easily; one after the other (or as tests of their own, each
# holding one of ctest's slots) they would keep processors idle.
set -u
bin=$1
shift
dir=$(mktemp -d "${TMPDIR:-/tmp}/terminfo-groups.XXXXXX") || exit 1
n=0
pids=
for filter in "$@"; do
  n=$((n + 1))
  "$bin" --gtest_filter="$filter" >"$dir/$n.log" 2>&1 &
  pids="$pids $!"
done
status=0
n=0
for pid in $pids; do
  n=$((n + 1))
  wait "$pid" || status=1
  cat "$dir/$n.log"
done
rm -rf "$dir"
exit $status
