#!/usr/bin/env bash
# Installs what is missing, builds the program (and only what it needs to run:
# tools/test.sh builds the tests and benchmarks), and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
bash tools/build.sh build --target quorbel
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ "$(uname)" = Linux ]; then
  echo "quorbel: no display to open a window on (neither DISPLAY nor WAYLAND_DISPLAY is set)." >&2
  echo "Start it from a desktop session, or under Xvfb: Xvfb :99 & DISPLAY=:99 build/quorbel" >&2
  exit 1
fi
exec build/quorbel "$@"
