#!/usr/bin/env bash
# Pictures of the language, about, update and system-information windows (in English and
# in the shipped second language) and of the add-in's smaller windows, on a virtual
# 1366 x 768 screen, to be looked at.
# usage: tests/ui/app_screenshots.sh [build-dir] [output-dir]
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$here/build}
out=${2:-$build/screenshots}
mkdir -p "$out"
export BRV_SCREENSHOT_DIR=$out QT_QPA_PLATFORM=xcb
xvfb-run -a -s "-screen 0 1366x768x24" "$build/tests/ui_tests" --gtest_filter='Screenshots.ApplicationWindows:Screenshots.AddInWindows'
echo "screenshots in $out"
