#!/usr/bin/env bash
# Converts the shared corpus with a fixed list of option sets using two builds and
# reports every output file that differs byte for byte (HTML, CSS, pictures, part
# files), every file only one side wrote, every different result code and every
# difference of the statistics apart from folder names and times.
#
# Usage:
#   scripts/compare-outputs.sh [--jobs N] [--corpus DIR] [--work DIR] OLD NEW
#   scripts/compare-outputs.sh --save DIR [--jobs N] [--corpus DIR] PROGRAM
#
# OLD and NEW are each a brenvolta program (e.g. build/bin/brenvolta) or a folder
# written earlier by --save (a baseline: its option sets are used for both sides, so
# the comparison does not depend on what the new build writes as options). --save
# converts with one program only and keeps the outputs in DIR.
#   --jobs N      conversions run side by side (default 4)
#   --corpus DIR  the documents, searched recursively for *.docx (default $CORPUS_DIR,
#                 else ../shared/corpus/docx beside the checkout or its parent folder)
#   --work DIR    where the outputs go (default a temporary folder, removed at the end
#                 when nothing differs)
#   --sets A,B    only these option sets (names as listed below)
#
# Option sets: "default"; the six built-in templates ("tpl1" .. "tpl6", written by
# `brenvolta options --template NAME`); and edited copies of the default INI text:
#   html5, xhtml20-indent-upper, utf8-parts, cp1251-external-css, inline-styles,
#   reject-nolinks, notes-omit-unquoted.
#
# Each program converts every document in a process of its own, with a private
# XDG_CONFIG_HOME per build (so the add-in used is the one beside that program).
#
# Exit code: 0 no difference, 1 differences found (listed on standard output),
# 2 wrong arguments or a failed setup step.
set -euo pipefail

here="$(cd "$(dirname "$0")/.." && pwd)"
jobs=4
# The corpus lies beside the checkout (or beside the folder of a worktree).
corpus="${CORPUS_DIR:-$here/../shared/corpus/docx}"
[ -d "$corpus" ] || [ -n "${CORPUS_DIR:-}" ] || corpus="$here/../../shared/corpus/docx"
work=""
save=""
only_sets=""

usage() {
  sed -n '2,/^set -euo/p' "$0" | sed '$d' | sed 's/^# \{0,1\}//' >&2
  exit 2
}

args=()
while [ $# -gt 0 ]; do
  case "$1" in
    --jobs) jobs="$2"; shift 2 ;;
    --corpus) corpus="$2"; shift 2 ;;
    --work) work="$2"; shift 2 ;;
    --save) save="$2"; shift 2 ;;
    --sets) only_sets="$2"; shift 2 ;;
    -h|--help) usage ;;
    -*) echo "compare-outputs: unknown option $1" >&2; usage ;;
    *) args+=("$1"); shift ;;
  esac
done

if [ -n "$save" ]; then
  [ ${#args[@]} -eq 1 ] || usage
else
  [ ${#args[@]} -eq 2 ] || usage
fi
[ -d "$corpus" ] || { echo "compare-outputs: no corpus at $corpus" >&2; exit 2; }
corpus="$(cd "$corpus" && pwd -P)"

is_program() { [ -f "$1" ] && [ -x "$1" ]; }
is_saved() { [ -f "$1/compare-outputs.saved" ]; }
abspath() { (cd "$(dirname "$1")" && echo "$(pwd)/$(basename "$1")"); }

for a in "${args[@]}"; do
  if ! is_program "$a" && ! is_saved "$a"; then
    echo "compare-outputs: $a is neither a program nor a folder written by --save" >&2
    exit 2
  fi
done

all_sets="default tpl1 tpl2 tpl3 tpl4 tpl5 tpl6 html5 xhtml20-indent-upper utf8-parts
cp1251-external-css inline-styles reject-nolinks notes-omit-unquoted"
sets=$(echo $all_sets)
if [ -n "$only_sets" ]; then sets=$(echo "$only_sets" | tr ',' ' '); fi

templates=("ALL FORMATTING" "NO FORMATTING" "ALL FORMATTING, XHTML" "NO FORMATTING, XHTML"
           "ALL, XHTML, Indent" "ALL, HTML, Indent")

# Writes the option sets with PROGRAM into DIR (one SET.ini each).
make_option_sets() {
  local program="$1" dir="$2" cfg
  mkdir -p "$dir"
  cfg="$(mktemp -d)"
  XDG_CONFIG_HOME="$cfg" "$program" options -o "$dir/default.ini"
  local i
  for i in 1 2 3 4 5 6; do
    XDG_CONFIG_HOME="$cfg" "$program" options --template "${templates[$((i - 1))]}" -o "$dir/tpl$i.ini"
  done
  rm -rf "$cfg"
  # The edited sets: key changes on the default INI text (UTF-16LE with a byte-order
  # mark, CR LF; values use %XXXX escapes for blanks, "%" and non-ASCII characters).
  python3 - "$dir" <<'PY'
import sys, os
d = sys.argv[1]

def esc(value):
    out = []
    for ch in value:
        if ch == ' ' or ch == '%' or ord(ch) > 126 or ord(ch) < 32:
            out.append('%%%04X' % ord(ch))
        else:
            out.append(ch)
    return ''.join(out)

EDITS = {
    'html5': {'OPTIONS': {'OutputFormat': 'ofHTML50', 'InsertGenMeta': 'True'}},
    'xhtml20-indent-upper': {'OPTIONS': {
        'OutputFormat': 'ofXML20', 'IndentHTMLCode': 'True', 'IndentContentOfPLI': 'True',
        'IndentNumber': '3', 'UpperCaseTagNames': 'True', 'PreserveHTMLCompatibility': 'True'}},
    'utf8-parts': {'OPTIONS': {'OutputEncoding': '65001', 'SplittingLevel': '2'}},
    'cp1251-external-css': {'OPTIONS': {'OutputEncoding': '1251', 'ExternalCSS': 'True',
                                        'EscapeCharsCSS': 'True', 'CommentStyleScript': 'True'}},
    'inline-styles': {'OPTIONS': {'DontIncludeStyles': 'True', 'InlineStylesEverwhere': 'True',
                                  'InlineDefaultStyle': 'True', 'InlineHeadingsStyle': 'True',
                                  'SpacesInInlineStyles': 'True'}},
    'reject-nolinks': {'OPTIONS': {'RejectTrackedChanges': 'True', 'DetectHyperlinks': 'False',
                                   'DeleteWastedBookmarks': 'True'}},
    'notes-omit-unquoted': {
        'OPTIONS': {'OmitOptEndTags': 'True', 'NoAttrQuotes': 'True',
                    'UseAdvancedFootnoteOptions': 'True', 'UseAdvancedEndnoteOptions': 'True',
                    'SaveFootnoteMarks': 'True', 'NoEndnoteFormatting': 'True'},
        'OPTIONS.AdvancedFootnoteOptions': {
            'ReferringLinkName': esc('note%NUM%'), 'ReferringLinkTitle': esc('Note ü'),
            'BackLinkName': esc('back%NUM%'), 'BacklinkTitle': esc('Back'),
            'AdditionalBackLinkHTMLCode': esc('<sup>^</sup>')},
        'OPTIONS.AdvancedEndnoteOptions': {
            'ReferringLinkName': esc('end%NUM%'), 'BacklinkTitle': esc('Return')}},
}

with open(os.path.join(d, 'default.ini'), 'rb') as f:
    raw = f.read()
if not raw.startswith(b'\xff\xfe'):
    sys.exit('compare-outputs: the default options are not UTF-16LE with a byte-order mark')
lines = raw[2:].decode('utf-16-le').split('\r\n')

for name, edits in EDITS.items():
    section, out, seen = None, [], set()
    for line in lines:
        if line.startswith('[') and line.endswith(']'):
            section = line[1:-1]
        elif section in edits and '=' in line:
            key = line.split('=', 1)[0]
            if key in edits[section]:
                line = key + '=' + edits[section][key]
                seen.add((section, key))
        out.append(line)
    missing = [s + '/' + k for s, keys in edits.items() for k in keys if (s, k) not in seen]
    if missing:
        sys.exit('compare-outputs: keys not found in the default options: ' + ', '.join(missing))
    with open(os.path.join(d, name + '.ini'), 'wb') as f:
        f.write(b'\xff\xfe' + '\r\n'.join(out).encode('utf-16-le'))
PY
}

# Converts every document with every set: OUT/SET/REL/ holds the outputs of the document
# REL (its path below the corpus without ".docx"), OUT/SET/REL.stats its statistics and
# OUT/SET/REL.rc the program's exit code.
convert_all() {
  local program="$1" options="$2" out="$3"
  mkdir -p "$out/.config"
  export BRV_CMP_PROGRAM="$program" BRV_CMP_OPTIONS="$options" BRV_CMP_OUT="$out" \
         BRV_CMP_CORPUS="$corpus" XDG_CONFIG_HOME="$out/.config"
  local list
  list="$(mktemp)"
  (cd "$corpus" && find . -type f -name '*.docx' | sed 's|^\./||' | LC_ALL=C sort) > "$list"
  [ -s "$list" ] || { echo "compare-outputs: no .docx under $corpus" >&2; rm -f "$list"; exit 2; }
  local one='
    set=$1; rel=$2; stem=${rel%.docx}
    dir="$BRV_CMP_OUT/$set/$stem"
    mkdir -p "$dir"
    rc=0
    "$BRV_CMP_PROGRAM" convert "$BRV_CMP_CORPUS/$rel" -o "$dir/$(basename "$stem").html" \
      --options "$BRV_CMP_OPTIONS/$set.ini" --statistics "$BRV_CMP_OUT/$set/$stem.stats" \
      --quiet --timeout 120 >/dev/null 2>"$BRV_CMP_OUT/$set/$stem.err" || rc=$?
    echo "$rc" > "$BRV_CMP_OUT/$set/$stem.rc"'
  # The first conversion registers the add-in in the private configuration; it runs
  # alone so that the parallel ones find it registered.
  local first set
  first="$(head -n 1 "$list")"
  for set in $sets; do
    bash -c "$one" _ "$set" "$first"
    break
  done
  for set in $sets; do
    sed "s|^|$set\t|" "$list"
  done | tr '\t' '\n' | xargs -d '\n' -n 2 -P "$jobs" bash -c "$one" _
  rm -f "$list"
  unset BRV_CMP_PROGRAM BRV_CMP_OPTIONS BRV_CMP_OUT BRV_CMP_CORPUS XDG_CONFIG_HOME
}

# The corpus a side converted: a saved side's own, else the one given.
corpus_of() {
  if is_saved "$1"; then sed -n 's/^corpus=//p' "$1/compare-outputs.saved"; else echo "$corpus"; fi
}

# The folder a side's statistics name as the outputs' folder.
written_in() {
  local side="$1" out="$2" recorded=""
  if is_saved "$side"; then recorded="$(sed -n 's/^outputs=//p' "$side/compare-outputs.saved")"; fi
  echo "${recorded:-$out}"
}

# A side: converted now (a program) or taken as saved. Prints the outputs' folder.
prepare_side() {
  local side="$1" name="$2" options="$3"
  if is_saved "$side"; then
    echo "$(cd "$side" && pwd)/outputs"
  else
    local out="$work/$name"
    rm -rf "$out"
    echo "converting with $side ..." >&2
    convert_all "$(abspath "$side")" "$options" "$out"
    echo "$out"
  fi
}

if [ -n "$save" ]; then
  program="${args[0]}"
  is_program "$program" || { echo "compare-outputs: $program is not a program" >&2; exit 2; }
  mkdir -p "$save"
  save="$(cd "$save" && pwd)"
  rm -rf "$save/options" "$save/outputs"
  make_option_sets "$(abspath "$program")" "$save/options"
  echo "converting with $program ..." >&2
  convert_all "$(abspath "$program")" "$save/options" "$save/outputs"
  { echo "program=$(abspath "$program")"; echo "sets=$sets"; echo "corpus=$corpus";
    echo "outputs=$save/outputs"; date; } \
    > "$save/compare-outputs.saved"
  echo "saved in $save"
  exit 0
fi

old="${args[0]}"
new="${args[1]}"
made_work=0
if [ -z "$work" ]; then
  work="$(mktemp -d "${TMPDIR:-/tmp}/compare-outputs.XXXXXX")"
  made_work=1
fi
mkdir -p "$work"
work="$(cd "$work" && pwd)"

# One list of option sets for both sides: the baseline's, else the first program's.
if is_saved "$old"; then
  options="$(cd "$old" && pwd)/options"
elif is_saved "$new"; then
  options="$(cd "$new" && pwd)/options"
else
  options="$work/options"
  rm -rf "$options"
  make_option_sets "$(abspath "$old")" "$options"
fi

old_out="$(prepare_side "$old" old "$options")"
new_out="$(prepare_side "$new" new "$options")"

status=0
python3 - "$old_out" "$new_out" "$sets" "$(corpus_of "$old")" "$(corpus_of "$new")" \
  "$(written_in "$old" "$old_out")" "$(written_in "$new" "$new_out")" <<'PY' || status=$?
import os, re, sys
old_root, new_root, sets = sys.argv[1], sys.argv[2], sys.argv[3].split()
old_corpus, new_corpus = sys.argv[4], sys.argv[5]
old_written, new_written = sys.argv[6], sys.argv[7]

def files(root):
    found = set()
    for base, dirs, names in os.walk(root):
        dirs[:] = [d for d in dirs if d != '.config']
        for n in names:
            found.add(os.path.relpath(os.path.join(base, n), root))
    return found

def read_stats(path, root, corpus):
    # Key=value lines of the UTF-16 INI text, without times, and with the outputs' and
    # the corpus's folders replaced, so that two runs in different folders compare equal.
    with open(path, 'rb') as f:
        raw = f.read()
    text = raw[2:].decode('utf-16-le') if raw.startswith(b'\xff\xfe') else raw.decode('utf-8', 'replace')
    out = []
    section = ''
    for line in text.split('\r\n'):
        if line.startswith('['):
            section = line
            out.append(line)
            continue
        key = line.split('=', 1)[0]
        if re.search(r'Time$', key):
            continue
        for folder, mark in ((root, '<OUT>'), (corpus, '<CORPUS>')):
            line = line.replace(folder, mark).replace(folder.replace(' ', '%0020'), mark)
        out.append(line)
    return out

differences = 0
old_files, new_files = files(old_root), files(new_root)
for rel in sorted(old_files | new_files):
    top = rel.split(os.sep, 1)[0]
    if top not in sets:
        continue
    if rel not in new_files:
        print('only in old:', rel); differences += 1; continue
    if rel not in old_files:
        print('only in new:', rel); differences += 1; continue
    a, b = os.path.join(old_root, rel), os.path.join(new_root, rel)
    if rel.endswith('.err'):
        continue  # messages name the folders; the result code and statistics carry the outcome
    if rel.endswith('.stats'):
        sa, sb = read_stats(a, old_written, old_corpus), read_stats(b, new_written, new_corpus)
        if sa != sb:
            differences += 1
            print('statistics differ:', rel)
            import difflib
            for d in list(difflib.unified_diff(sa, sb, 'old', 'new', lineterm='', n=0))[2:22]:
                print('   ', d)
        continue
    with open(a, 'rb') as fa, open(b, 'rb') as fb:
        if fa.read() != fb.read():
            differences += 1
            kind = 'result code' if rel.endswith('.rc') else 'output'
            print(kind, 'differs:', rel)

count = sum(1 for r in old_files if r.endswith('.rc') and r.split(os.sep, 1)[0] in sets)
print('%d conversions compared, %d difference(s)' % (count, differences))
sys.exit(1 if differences else 0)
PY
if [ "$status" -eq 0 ] && [ "$made_work" -eq 1 ]; then
  rm -rf "$work"
elif [ "$status" -ne 0 ]; then
  echo "outputs kept in $work (old: $old_out, new: $new_out)"
fi
exit "$status"
