#!/usr/bin/env bash
# Desktop host benchmark as the user waits for it: builds what it needs (Release, into
# build-bench/ or $BENCH_BUILD_DIR), then opens generated documents (1.8, 5.4 and 21.6 MB
# unpacked by default) in a shown host window on a virtual display (Xvfb) and prints the
# time to the painted first page, to the whole text, to its full layout, the longest time
# the window did not answer, the return after a conversion and the closing. Arguments go to
# host_shown_bench (--repeats 417,1250,5000 --runs 3 by default). Not run by the tests.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${BENCH_BUILD_DIR:-$here/build-bench}"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "${JOBS:-3}" --target make-sample host_shown_bench
work="$build/host-open-work"
mkdir -p "$work"
unset QT_QPA_PLATFORM
xvfb-run -a -s "-screen 0 1366x768x24" "$build/bench/host_shown_bench" --make-sample "$build/bin/make-sample" --work "$work" "$@"
