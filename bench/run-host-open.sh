#!/usr/bin/env bash
# Desktop host benchmark: builds what it needs (Release, into build-bench/ or
# $BENCH_BUILD_DIR), then opens generated documents of growing length in the host's
# window, offscreen, and prints the time per megabyte. Arguments go to host_open_bench
# (--repeats 250,500,1000,2000,5000 --runs 3 by default). Not run by the tests or CI.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${BENCH_BUILD_DIR:-$here/build-bench}"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "${JOBS:-3}" --target make-sample host_open_bench
work="$build/host-open-work"
mkdir -p "$work"
"$build/bench/host_open_bench" --make-sample "$build/bin/make-sample" --work "$work" "$@"
