#!/usr/bin/env bash
# Fresh machine to test results: installs the packages, builds, runs every test.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/install-deps.sh"
"$here/scripts/build.sh"
build="${BUILD_DIR:-$here/build}"
cd "$build"
ctest --output-on-failure -j "$(nproc)"
