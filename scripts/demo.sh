#!/usr/bin/env bash
# Fresh machine to the main job: installs the packages, builds, writes a sample Word
# document of our own and converts it with brenvolta.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/install-deps.sh"
"$here/scripts/build.sh"
build="${BUILD_DIR:-$here/build}"
out="$build/demo"
mkdir -p "$out"

"$build/bin/make-sample" "$out/sample.docx"
echo "Sample document written to $out/sample.docx"

# A class registry of its own, so that the add-in used is the one just built, whatever
# another build of this checkout registered in the user's configuration folder.
export XDG_CONFIG_HOME="$out/config"
status=0
"$build/bin/brenvolta" convert "$out/sample.docx" --output-dir "$out" \
  --statistics "$out/statistics.ini" || status=$?
if [ "$status" -eq 0 ]; then
  echo "HTML written to $out/sample.html"
  echo "Statistics written to $out/statistics.ini (UTF-16 INI text)"
else
  echo "The conversion ended with result $status (see the message above);" \
       "statistics in $out/statistics.ini" >&2
fi
exit "$status"
