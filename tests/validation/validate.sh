#!/usr/bin/env bash
# Checks every converted file of one output format with that format's validator.
#   validate.sh FORMAT FOLDER [VNU_FOLDER] [SET] [CORPUS_FOLDER]
# SET: "fixtures" (the engine's own fixtures, with and without the attribute forms),
# "corpus" (the shared corpus documents, whole and split at headings) or "all" (the default).
# The corpus set is skipped when CORPUS_FOLDER is given and has no docx folder (a clone
# with nothing beside it).
# FORMAT: xhtml10 (xmllint against the XHTML 1.0 Transitional DTD through the
# local catalog), html401 (onsgmls against HTML 4.01 Transitional), html5 (the Nu
# validator, Java), xhtml20 (well-formedness: no DTD of it is published).
# Exit 77 (skipped) when the validator is not installed.
set -uo pipefail
format="$1"
folder="$2"
vnu_dir="${3:-}"
set_name="${4:-all}"
corpus_dir="${5:-}"
dtds=/usr/share/xml/w3c-sgml-lib/schema/dtd

shopt -s nullglob
case "$set_name" in
  fixtures) files=("$folder"/fixtures_*.html "$folder"/attrs_*.html) ;;
  corpus) files=("$folder"/pandoc_*.html "$folder"/mammoth_*.html "$folder"/split_*.html) ;;
  *) files=("$folder"/*.html) ;;
esac
if [ "${#files[@]}" -eq 0 ]; then
  if [ "$set_name" = corpus ] && [ -n "$corpus_dir" ] && [ ! -d "$corpus_dir/docx" ]; then
    echo "SKIPPED: the shared corpus is not beside this clone ($corpus_dir/docx is missing)" >&2
    exit 77
  fi
  echo "no converted files in $folder" >&2
  exit 1
fi

skip() {
  echo "SKIPPED: $*" >&2
  exit 77
}

case "$format" in
  xhtml10)
    command -v xmllint >/dev/null || skip "xmllint is missing (Debian package libxml2-utils)"
    [ -f "$dtds/catalog.xml" ] || skip "the W3C DTDs are missing (Debian package w3c-sgml-lib)"
    # Every file names the XHTML 1.0 Transitional DTD; the catalog maps it to the local copy.
    XML_CATALOG_FILES="$dtds/catalog.xml" xmllint --nonet --noout --valid "${files[@]}"
    ;;
  xhtml20)
    command -v xmllint >/dev/null || skip "xmllint is missing (Debian package libxml2-utils)"
    [ -f "$dtds/catalog.xml" ] || skip "the W3C entity sets are missing (Debian package w3c-sgml-lib)"
    # The XHTML 2.0 public identifier is mapped to a DTD of the XHTML entity sets alone.
    catalog="$(dirname "$folder")/xhtml2-catalog.xml"
    here="$(cd "$(dirname "$0")" && pwd)"
    cat >"$catalog" <<CATALOG
<?xml version="1.0"?>
<catalog xmlns="urn:oasis:names:tc:entity:xmlns:xml:catalog">
  <public publicId="-//W3C//DTD XHTML 2.0//EN" uri="file://$here/xhtml2-entities.dtd"/>
  <nextCatalog catalog="file://$dtds/catalog.xml"/>
</catalog>
CATALOG
    XML_CATALOG_FILES="$catalog" xmllint --nonet --loaddtd --noout "${files[@]}"
    ;;
  html401)
    command -v onsgmls >/dev/null || skip "onsgmls is missing (Debian package opensp)"
    [ -f "$dtds/sgml.soc" ] || skip "the W3C DTDs are missing (Debian package w3c-sgml-lib)"
    command -v iconv >/dev/null || skip "iconv is missing (Debian package libc-bin)"
    status=0
    utf8="$(mktemp)"
    trap 'rm -f "$utf8"' EXIT
    for f in "${files[@]}"; do
      # onsgmls reads UTF-8 (and no windows-1252): a file in another charset is decoded
      # first, and a byte its charset does not have is an error of its own.
      input="$f"
      charset="$(grep -aoi -m1 'charset=[A-Za-z0-9_-]*' "$f" | head -n1 | cut -d= -f2)"
      if [ -n "$charset" ] && [ "${charset,,}" != utf-8 ]; then
        if ! iconv -f "$charset" -t UTF-8 "$f" >"$utf8" 2>/dev/null; then
          echo "$f: not decodable as $charset"
          status=1
          continue
        fi
        input="$utf8"
      fi
      # -s: errors only; the HTML 4.01 declaration and DTD come from the catalog.
      out=$(SP_CHARSET_FIXED=YES SP_ENCODING=utf-8 onsgmls -s -c "$dtds/sgml.soc" "$input" 2>&1)
      if [ -n "$out" ]; then
        echo "$f: $out"
        status=1
      fi
    done
    exit $status
    ;;
  html5)
    command -v java >/dev/null || skip "java is missing (Debian package default-jre-headless)"
    jar="$vnu_dir/node_modules/vnu-jar/build/dist/vnu.jar"
    if [ ! -f "$jar" ]; then
      command -v npm >/dev/null || skip "npm is missing, so the Nu validator (vnu-jar) cannot be installed"
      mkdir -p "$vnu_dir"
      # The jar is all that is needed: the package's install script (which would fetch a Java runtime) is not run.
      npm install --ignore-scripts --no-audit --no-fund --prefix "$vnu_dir" vnu-jar >&2 || skip "npm could not install vnu-jar"
    fi
    [ -f "$jar" ] || skip "vnu.jar was not found after installing vnu-jar"
    java -Xss8m -jar "$jar" --errors-only --format gnu "${files[@]}"
    ;;
  *)
    echo "unknown format $format" >&2
    exit 2
    ;;
esac
