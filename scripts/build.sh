#!/usr/bin/env bash
# Configures and builds the project into build/ (or $BUILD_DIR).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$here/build}"
config="${BUILD_TYPE:-Release}"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="$config" >/dev/null
cmake --build "$build" -j "$(nproc)"
