#!/usr/bin/env bash
# Metafile bench: a generated document of many WMF equations (make-metafile-doc), converted
# alone and then pinned to one core that nine busy loops share, RUNS times each. Prints the
# times, the error pictures of each run and whether every run wrote the same output as the
# first. With BASELINE_BUILD=<another build folder> that build's client does the same, its
# runs taking turns with this one's. Not run by the tests or CI.
#   COUNT  equations in the document (default 150)
#   RUNS   runs of each kind (default 3)
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${BENCH_BUILD_DIR:-$here/build-bench}"
count="${COUNT:-150}"
runs="${RUNS:-3}"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "${JOBS:-3}" --target brenvolta tarquesso brenvolta-render make-metafile-doc

work="$build/metafiles-work"
rm -rf "$work"
mkdir -p "$work/config"
# A registry of its own, so that the add-in measured is the one just built.
export XDG_CONFIG_HOME="$work/config"
"$build/bench/make-metafile-doc" "$count" "$work/equations.docx"

builds=("$build")
if [ -n "${BASELINE_BUILD:-}" ]; then builds+=("$(cd "$BASELINE_BUILD" && pwd)"); fi

loops=()
stop_loops() {
  for pid in "${loops[@]}"; do kill "$pid" 2>/dev/null || true; done
  loops=()
}
trap stop_loops EXIT

# convert BUILD LABEL [PINNED]: one conversion; prints seconds and error pictures.
convert() {
  local b="$1" label="$2" pinned="${3:-}" out start end errors
  out="$work/out-$(basename "$b")-$label"
  rm -rf "$out"
  mkdir -p "$out"
  start=$(date +%s.%N)
  if [ -n "$pinned" ]; then
    taskset -c 0 "$b/bin/brenvolta" convert --quiet --output-dir "$out" "$work/equations.docx" >/dev/null || true
  else
    "$b/bin/brenvolta" convert --quiet --output-dir "$out" "$work/equations.docx" >/dev/null || true
  fi
  end=$(date +%s.%N)
  errors=$(grep -o '_errimg' "$out/equations.html" | wc -l || true)
  printf '%-40s %-12s %6.2f s  %3d error pictures' "$b" "$label" "$(echo "$end - $start" | bc)" "$errors"
  first="$work/out-$(basename "$b")-alone1"
  if [ "$out" != "$first" ]; then
    if diff -rq "$first" "$out" >/dev/null; then echo "  same output as alone1"; else echo "  OUTPUT DIFFERS from alone1"; fi
  else
    echo
  fi
}

for run in $(seq 1 "$runs"); do
  for b in "${builds[@]}"; do convert "$b" "alone$run"; done
done
for i in $(seq 1 9); do
  taskset -c 0 sh -c 'while :; do :; done' &
  loops+=("$!")
done
for run in $(seq 1 "$runs"); do
  for b in "${builds[@]}"; do convert "$b" "busy$run" pinned; done
done
stop_loops
