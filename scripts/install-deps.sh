#!/usr/bin/env bash
# Installs, with apt-get, the Debian packages that building, running and
# testing need, and only those that are missing: quick when all are present.
set -euo pipefail

packages=(
  # build
  build-essential cmake ninja-build pkg-config python3
  # libraries
  qt6-base-dev libssh-dev libssl-dev zlib1g-dev libfreetype-dev
  # the desktop's secret store, where macros keep passwords
  libsecret-1-dev
  # tests, sanitizers and fuzzing
  libgtest-dev clang libclang-rt-14-dev
  # headless display for `make run` without a screen
  xvfb xauth
  # driving and photographing windows there: `make run`, the end-to-end test
  xdotool x11-apps x11-utils
  # the clipboard and the printed PDFs the end-to-end and print tests read
  xclip poppler-utils
  # the terminal benchmark's peers (libraries, and whole terminals end to end)
  libvterm-dev libtsm-dev xterm pterm
  # real programs the emulation tests run on a pseudo-terminal
  vttest dialog nano vim less tmux
  # terminal descriptions of the Wyse, TeleVideo, ADM and IBM types
  ncurses-term
  # the network connections' real peers, started by the tests themselves
  openssh-server openssh-client inetutils-telnetd openssl
  # 3270: a real host (its console) and the reference emulator
  hercules s3270
  # fonts the resource tree's fonts.dir points at
  fonts-dejavu-core xfonts-base fonts-unifont
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

if ((${#missing[@]} == 0)); then
  exit 0
fi

if [[ $(id -u) -ne 0 ]]; then
  echo "install-deps: missing packages: ${missing[*]}" >&2
  echo "install-deps: run as root (or install them with sudo apt-get install)" >&2
  exit 1
fi

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
# Server packages (sshd, inetd) must not start machine-wide services: the
# tests run their own on 127.0.0.1. Where no policy is in place, one that
# refuses every start is put there for the time of the install.
policy=/usr/sbin/policy-rc.d
if [[ ! -e $policy ]]; then
  printf '#!/bin/sh\nexit 101\n' >"$policy"
  chmod 755 "$policy"
  trap 'rm -f "$policy"' EXIT
fi
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
