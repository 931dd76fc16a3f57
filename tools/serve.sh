#!/usr/bin/env bash
# Installs what is missing, builds the game server (with its referee, nothing else),
# and starts it for this machine on 127.0.0.1:1127, with its database in data/ at
# the project root. Extra arguments go to the server (for example
# --listen 192.168.1.10 to serve a LAN).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
bash tools/build.sh build --target quorbel-server
mkdir -p data
exec build/server/quorbel-server --listen 127.0.0.1 --port 1127 --database data/quorbel-server.db "$@"
