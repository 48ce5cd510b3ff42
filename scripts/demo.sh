#!/usr/bin/env bash
# Fresh machine to the main job: installs the packages, builds, and runs brenvolta.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/install-deps.sh"
"$here/scripts/build.sh"
build="${BUILD_DIR:-$here/build}"
out="$build/demo"
mkdir -p "$out"
"$build/bin/brenvolta" options -o "$out/options.ini"
echo "Default conversion options written to $out/options.ini"
