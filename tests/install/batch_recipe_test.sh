#!/usr/bin/env bash
# Runs the README's large-batch recipes as written over a tree whose folders repeat file
# names, and checks that every input has its own output and that no input runs nothing.
# Usage: batch_recipe_test.sh README BIN_DIR WORK_DIR
set -euo pipefail
readme=$1
bin=$(cd "$2" && pwd)
work=$3
rm -rf "$work"
mkdir -p "$work"
work=$(cd "$work" && pwd)

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# The README's indented code block that holds WORD, without its indentation.
recipe() {
  awk -v word="$1" '
    /^    / { block = block substr($0, 5) "\n"; next }
    { if (index(block, word)) { printf "%s", block; found = 1; exit } block = "" }
    END { if (!found && index(block, word)) printf "%s", block }' "$readme"
}

export PATH="$bin:$PATH" HOME="$work/home" XDG_CONFIG_HOME="$work/home/config"
mkdir -p "$HOME"

# Twelve folders, most holding a Report.docx, some more than one document, one with a
# blank and one with a quote in its name, one nested in another, and an empty one.
make_tree() {
  local docs=$1
  local folders=("a" "b b" "c" "c/d" "e's" "f" "g" "h" "i" "j" "k/l/m" "n")
  mkdir -p "$docs/empty"
  for f in "${folders[@]}"; do
    mkdir -p "$docs/$f"
    make-sample "$docs/$f/Report.docx" >/dev/null
  done
  make-sample "$docs/a/Notes.docx" >/dev/null
  make-sample "$docs/c/Notes.docx" >/dev/null
}

# Every input has its output at the same place under OUT, and nothing else is there.
check_outputs() {
  local root=$1 label=$2
  local inputs outputs
  inputs=$(cd "$root/docs" && find . -name '*.docx' | sed 's/\.docx$//' | sort)
  outputs=$(cd "$root/OUT" && find . -name '*.html' | sed 's/\.html$//' | sort)
  [ "$inputs" = "$outputs" ] || fail "$label: inputs and outputs differ:
$(diff <(echo "$inputs") <(echo "$outputs"))"
  echo "$label: $(wc -l <<<"$inputs") inputs, each with its output"
}

run_recipe() {
  local root=$1 text=$2
  (cd "$root" && bash -eo pipefail -c "$text") >"$root.log" 2>&1 || { cat "$root.log"; fail "the recipe failed"; }
}

xargs_recipe=$(recipe "xargs -0 -r")
[ -n "$xargs_recipe" ] || fail "no xargs recipe in $readme"
mkdir -p "$work/xargs"
make_tree "$work/xargs/docs"
run_recipe "$work/xargs" "$xargs_recipe"
check_outputs "$work/xargs" xargs

# No document at all: the recipe runs no conversion and succeeds.
mkdir -p "$work/none/docs/empty"
run_recipe "$work/none" "$xargs_recipe"
[ ! -e "$work/none/OUT" ] || fail "a run without documents made $(find "$work/none/OUT")"

parallel_recipe=$(recipe "parallel -0 -r")
[ -n "$parallel_recipe" ] || fail "no parallel recipe in $readme"
if parallel --version 2>/dev/null | grep -q "GNU parallel"; then
  # The hosts of the recipe become this machine (":"), reached without ssh.
  local_recipe=$(sed -E 's/--sshlogin [^ ]+/--sshlogin :/' <<<"$parallel_recipe")
  mkdir -p "$work/parallel"
  make_tree "$work/parallel/docs"
  run_recipe "$work/parallel" "$local_recipe"
  check_outputs "$work/parallel" parallel
else
  echo "GNU parallel is not installed: its recipe is not run"
fi
