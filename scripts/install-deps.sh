#!/usr/bin/env bash
# Installs with apt-get what a fresh Debian machine lacks to build and test
# the library. Safe to run again: installed packages are skipped.
set -euo pipefail

packages=(cmake g++ g++-multilib googletest libgtest-dev nlohmann-json3-dev
          libcli11-dev libncurses-dev tmux clang-14 libclang-rt-14-dev
          libbenchmark-dev libsqlite3-dev gnuplot-nox)
missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
# Node.js and npm prepare the sample data (scripts/data).
if ! command -v node >/dev/null 2>&1 || ! command -v npm >/dev/null 2>&1; then
  missing+=(nodejs npm)
fi
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
echo "installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq || true
$SUDO apt-get install -y -qq "${missing[@]}"
