#!/usr/bin/env bash
# Every program and shared library under the folders given (the build tree, or an installed
# one) has run paths the loader takes as meant: each entry relative to the file itself
# ($ORIGIN...) or absolute. An empty entry, or one like "lib", is read relative to the
# folder the program is started in, so a library planted there would be loaded.
# Usage: run_paths_test.sh FOLDER...
set -euo pipefail
[ $# -gt 0 ] || { echo "usage: $0 FOLDER..." >&2; exit 2; }
command -v readelf >/dev/null || { echo "readelf is needed (binutils)" >&2; exit 2; }

checked=0 bad=0
while IFS= read -r -d '' file; do
  # Only ELF files with a dynamic section have run paths.
  head -c 4 "$file" 2>/dev/null | cmp -s - <(printf '\177ELF') || continue
  dynamic=$(readelf -d "$file" 2>/dev/null) || continue
  checked=$((checked + 1))
  while IFS= read -r paths; do
    # "a::b" and "a:" hold empty entries that splitting on ":" alone would lose.
    entries=()
    rest=$paths
    while :; do
      entries+=("${rest%%:*}")
      [[ $rest == *:* ]] || break
      rest=${rest#*:}
    done
    wrong=()
    for entry in "${entries[@]}"; do
      case "$entry" in
        '$ORIGIN' | '$ORIGIN/'* | '${ORIGIN}' | '${ORIGIN}/'* | /*) ;;
        *) wrong+=("'$entry'") ;;
      esac
    done
    if [ ${#wrong[@]} -gt 0 ]; then
      echo "$file: the run path [$paths] has entries the loader reads from the current folder: ${wrong[*]}" >&2
      bad=1
    fi
  done < <(sed -n 's/.*(R\(UN\)\{0,1\}PATH) *Library r\(un\)\{0,1\}path: \[\(.*\)\]$/\3/p' <<<"$dynamic")
done < <(find "$@" \( -name CMakeFiles -o -name test-work -o -name _CPack_Packages \) -prune -o \
         -type f \( -name '*.so' -o -name '*.so.*' -o -perm -u+x \) -print0)

[ "$checked" -gt 0 ] || { echo "no programs or libraries found under $*" >&2; exit 1; }
[ "$bad" -eq 0 ] || exit 1
echo "run paths of $checked files checked"
