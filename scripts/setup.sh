#!/usr/bin/env bash
# Installs what a fresh Debian machine lacks to build and test Orvex.
# Safe to run again: packages already present are left alone.
set -euo pipefail
packages=(build-essential cmake ninja-build pkg-config liblua5.1-0-dev libcairo2-dev
          fonts-liberation libgtest-dev libgmock-dev libbenchmark-dev gnuplot-nox
          clang-14 libclang-rt-14-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo_cmd apt-get update -qq
  $sudo_cmd apt-get install -y -qq "${missing[@]}"
fi
