#!/usr/bin/env bash
# Converts a corpus document with the batch client and takes pictures of the result viewer
# on it (the highlighted source and the rendered page) and of the editor's dialogs, on a
# virtual 1366 x 768 screen, to be looked at.
# usage: tests/ui/viewer_screenshot.sh [build-dir] [output-dir] [document.docx]
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$here/build}
out=${2:-$build/screenshots/viewer}
doc=${3:-$here/../shared/corpus/docx/pandoc/golden-tables.docx}
[ -f "$doc" ] || { echo "no document: $doc"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"
XDG_CONFIG_HOME="$work/config" "$build/bin/brenvolta" convert "$doc" --output-dir "$work/out" --quiet
html=$(ls "$work"/out/*.html | head -n 1)
BRV_SCREENSHOT_DIR="$out" BRV_SCREENSHOT_HTML="$html" \
  xvfb-run -a -s "-screen 0 1366x768x24" "$build/tests/ui_web_tests" --gtest_filter='WebEngineTest.Screenshots'
echo "screenshots in $out"
