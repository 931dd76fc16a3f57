#!/usr/bin/env bash
# Configures and builds into the given directory (default: build). Each
# "--target NAME" limits the build to NAME and what it needs (without one, every
# target is built); other arguments go to cmake's configure step.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}
shift || true
targets=()
configure=()
while [ $# -gt 0 ]; do
  if [ "$1" = --target ] && [ $# -gt 1 ]; then
    targets+=(--target "$2")
    shift 2
  else
    configure+=("$1")
    shift
  fi
done
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
if [ ! -f "$dir/CMakeCache.txt" ]; then
  cmake -S . -B "$dir" "${generator[@]}" "${configure[@]}" >/dev/null
else
  cmake -S . -B "$dir" "${configure[@]}" >/dev/null
fi
# -l keeps parallel builds of several trees from swamping the machine.
cmake --build "$dir" --parallel "$(nproc)" "${targets[@]}" -- -l "$(nproc)"
