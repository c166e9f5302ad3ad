#!/usr/bin/env bash
# `make run`: starts what the build holds. Until the terminal window exists
# this is the foundation's own check program, and it says so.
set -euo pipefail
build=${1:-build}
export RDROOT=${RDROOT:-$(cd "$(dirname "$0")/.." && pwd)}
exec "$build/bin/kestrel-vrn"
