#!/usr/bin/env bash
# Configures and builds into the given directory (default: build); extra arguments
# go to cmake's configure step.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}
shift || true
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
if [ ! -f "$dir/CMakeCache.txt" ]; then
  cmake -S . -B "$dir" "${generator[@]}" "$@" >/dev/null
else
  cmake -S . -B "$dir" "$@" >/dev/null
fi
# -l keeps parallel builds of several trees from swamping the machine.
cmake --build "$dir" --parallel "$(nproc)" -- -l "$(nproc)"
