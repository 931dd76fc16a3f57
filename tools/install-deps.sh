#!/usr/bin/env bash
# Installs the Debian packages this project needs to build, test and be looked at.
# Quick and quiet when everything is already there; needs root (or sudo) otherwise.
set -euo pipefail

# qt6-base-dev brings the QtSql and QtConcurrent headers the game server needs;
# libqt6sql6-sqlite is its database driver.
packages=(
  qt6-base-dev qt6-base-dev-tools qt6-multimedia-dev qtkeychain-qt6-dev
  libqt6sql6-sqlite cmake g++ make ninja-build libgl-dev
  xvfb xauth imagemagick
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

run_as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
run_as_root apt-get update -qq
run_as_root apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
