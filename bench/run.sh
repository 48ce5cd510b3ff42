#!/usr/bin/env bash
# Conversion benchmark: builds what it needs (Release, into build-bench/ or
# $BENCH_BUILD_DIR), then converts the shared corpus, a generated document at three
# lengths, and, when node and npm are there, the same files with the mammoth package.
# With BASELINE_BUILD=<another build folder> that build's client converts the corpus too,
# its runs taking turns with this one's, for comparing two versions under the same load.
# With BENCH_OPTIONS=<options file> both convert the corpus with those options.
# Not run by the tests or CI.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${BENCH_BUILD_DIR:-$here/build-bench}"
corpus="${CORPUS_DIR:-$here/../shared/corpus/docx}"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "${JOBS:-3}" --target brenvolta tarquesso make-sample conversion_bench

work="$build/bench-work"
rm -rf "$work"
mkdir -p "$work/config"
# A registry of its own, so that the add-in measured is the one just built.
export XDG_CONFIG_HOME="$work/config"

baseline_args=()
if [ -n "${BASELINE_BUILD:-}" ]; then
  baseline_args=(--baseline "$(cd "$BASELINE_BUILD" && pwd)/bin/brenvolta")
fi

mammoth_args=()
if command -v node >/dev/null 2>&1 && command -v npm >/dev/null 2>&1; then
  mammoth="$build/mammoth"
  mkdir -p "$mammoth"
  if [ -d "$mammoth/node_modules/mammoth" ] ||
     (cd "$mammoth" && npm install --no-audit --no-fund --silent mammoth >/dev/null 2>&1); then
    mammoth_args=(--mammoth "$mammoth")
  else
    echo "mammoth: npm install failed, comparison skipped"
  fi
else
  echo "mammoth: node or npm not found, comparison skipped"
fi

options_args=()
if [ -n "${BENCH_OPTIONS:-}" ]; then
  options_args=(--options "$(cd "$(dirname "$BENCH_OPTIONS")" && pwd)/$(basename "$BENCH_OPTIONS")")
fi

"$build/bench/conversion_bench" --brenvolta "$build/bin/brenvolta" --make-sample "$build/bin/make-sample" \
  --corpus "$corpus" --work "$work" "${mammoth_args[@]}" "${baseline_args[@]}" "${options_args[@]}"
