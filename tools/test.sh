#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test headless.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
bash tools/build.sh build
# The tests run while port_watch listens on the game server's port: a test that
# connects there fails the run (the check is skipped, with a line that says so,
# when a server of the machine holds the port).
QT_QPA_PLATFORM=offscreen build/tools/port_watch/port_watch 1127 \
  ctest --test-dir build --output-on-failure --parallel "$(nproc)"
