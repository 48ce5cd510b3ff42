#!/usr/bin/env bash
# Picture benchmark: builds what it needs (Release, into build-bench/ or $BENCH_BUILD_DIR)
# and prints what one picture of each kind costs a conversion. Not run by the tests or CI.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${BENCH_BUILD_DIR:-$here/build-bench}"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "${JOBS:-3}" --target brenvolta tarquesso brenvolta-render make-sample pictures_bench
work="$build/pictures-work"
rm -rf "$work"
mkdir -p "$work/config"
# A registry of its own, so that the add-in measured is the one just built.
export XDG_CONFIG_HOME="$work/config"
# The client's first run registers the add-in library there.
"$build/bin/make-sample" "$work/sample.docx"
"$build/bin/brenvolta" convert --quiet --output-dir "$work" "$work/sample.docx"
"$build/bench/pictures_bench" "$work"
