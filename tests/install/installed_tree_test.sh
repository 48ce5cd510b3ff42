#!/usr/bin/env bash
# Runs the installed programs away from the build folder. "install" stages
# `cmake --install` with DESTDIR and copies the staged prefix to another folder; "deb"
# builds the Debian package with CPack, checks its fields and unpacks it. Either tree must
# then work on its own: relative run paths, its own renderer, data and add-in.
# Usage: installed_tree_test.sh install|deb BUILD_DIR WORK_DIR PICTURE_DOCUMENT_PROGRAM
set -euo pipefail
mode=$1
build=$(cd "$2" && pwd)
work=$3
make_document=$4
rm -rf "$work"
mkdir -p "$work"
work=$(cd "$work" && pwd)

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# The copyright file names, in the paragraph of each program, every library the program
# loads: what ldd lists for its files and for the libraries they open when first needed
# (sonames in BRV_OPENED_BY_CLIENT and BRV_OPENED_BY_DESKTOP), and what those load. On an
# X display the desktop host also loads Qt's plugins for it (files in BRV_PLUGINS_OF_DESKTOP)
# and, through them, Mesa's GL libraries and its driver, when installed. A name in the file
# may be a pattern (libQt6*.so.6). The desktop host loads the client's libraries too, so its
# libraries may be named in either paragraph.
check_copyright() {
  local copyright=$1 tree=$2 missing=0
  local pkglib=("$tree"/lib/*/brenvolta)
  # The file the dynamic loader opens for a soname.
  opened_file() {
    local file
    file=$(/sbin/ldconfig -p 2>/dev/null | awk -v name="$1" '$1 == name { print $NF; exit }')
    [ -n "$file" ] || fail "the library $1 that the programs open is not on this machine"
    echo "$file"
  }
  # The sonames of the files and of all they load; not the kernel's, not our own files.
  loaded() {
    local file
    for file in "$@"; do
      basename "$file"
      ldd "$file" | awk '$1 !~ /^linux-vdso/ { print $1 }' | xargs -n1 basename
    done | grep -vxE 'libtarquesso\.so|libbrv_word\.so|libbrenvolta-ui\.so|libBrenvoltax64\.so|brenvolta(-host|-render)?' |
      sort -u
  }
  # The names listed in a program's paragraph: the first word of each line indented by two.
  listed() {
    awk -v files="Files: $1" 'BEGIN { RS = ""; FS = "\n" } index($0, files) == 1 {
      for (i = 1; i <= NF; i++) if ($i ~ /^  [^ ]/) { split($i, word, " "); print word[1] } }' "$copyright"
  }
  # check GROUP_FILES... -- FILES...: each library the files load is named in the paragraph
  # of one of the groups.
  check() {
    local patterns="" name pattern found
    while [ "$1" != "--" ]; do
      patterns+=$(listed "$1")$'\n'
      shift
    done
    shift
    local file
    for file in "$@"; do
      [ -e "$file" ] || fail "$file is not installed"
    done
    while IFS= read -r name; do
      found=0
      while IFS= read -r pattern; do
        # The listed name is a pattern.
        # shellcheck disable=SC2053
        if [ -n "$pattern" ] && [[ $name == $pattern ]]; then found=1; break; fi
      done <<<"$patterns"
      if [ "$found" -eq 0 ]; then
        echo "$copyright does not name $name, which $(basename "$1") and its libraries load" >&2
        missing=1
      fi
    done < <(loaded "$@")
  }
  local client_files=("$tree/bin/brenvolta" "${pkglib[0]}/libtarquesso.so" "${pkglib[0]}/libbrv_word.so")
  local desktop_files=("$tree/bin/brenvolta-host" "${pkglib[0]}/libbrenvolta-ui.so" "${pkglib[0]}/libBrenvoltax64.so")
  local soname opened
  for soname in ${BRV_OPENED_BY_CLIENT:?the sonames the client opens}; do
    opened=$(opened_file "$soname")
    client_files+=("$opened")
  done
  for soname in ${BRV_OPENED_BY_DESKTOP:?the sonames the desktop host opens}; do
    opened=$(opened_file "$soname")
    desktop_files+=("$opened")
  done
  local plugin
  for plugin in ${BRV_PLUGINS_OF_DESKTOP:-}; do
    [ ! -e "$plugin" ] || desktop_files+=("$plugin")
  done
  # Mesa's GL (what libglvnd opens for an X display) and the driver it opens from its dri
  # folder: on Debian every driver of that folder is one file.
  local mesa=""
  for soname in libGLX_mesa.so.0 libEGL_mesa.so.0; do
    opened=$(/sbin/ldconfig -p 2>/dev/null | awk -v name="$soname" '$1 == name { print $NF; exit }')
    [ -z "$opened" ] || { desktop_files+=("$opened"); mesa=$(dirname "$opened"); }
  done
  if [ -n "$mesa" ] && [ -e "$mesa/dri/swrast_dri.so" ]; then desktop_files+=("$mesa/dri/swrast_dri.so"); fi
  check "usr/bin/brenvolta " -- "${client_files[@]}"
  check "usr/libexec/brenvolta/brenvolta-render" -- "$tree/libexec/brenvolta/brenvolta-render"
  check "usr/bin/brenvolta-host " "usr/bin/brenvolta " -- "${desktop_files[@]}"
  [ "$missing" -eq 0 ] || fail "the copyright file does not name every library the programs load"
  echo "the copyright file names every library the programs load"
}

case "$mode" in
  install)
    DESTDIR="$work/stage" cmake --install "$build" --prefix /opt/brenvolta >"$work/install.log"
    mkdir "$work/elsewhere"
    cp -a "$work/stage/opt/brenvolta" "$work/elsewhere/tree"
    root="$work/elsewhere/tree"
    check_copyright "$root/share/doc/brenvolta/copyright" "$root"
    ;;
  deb)
    cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/package" >"$work/cpack.log" 2>&1 ||
      { cat "$work/cpack.log"; fail "cpack -G DEB"; }
    client=$(echo "$work"/package/brenvolta_*.deb)
    desktop=$(echo "$work"/package/brenvolta-desktop_*.deb)
    [ -f "$client" ] && [ -f "$desktop" ] || fail "cpack did not make both packages: $(ls "$work/package")"
    info=$(dpkg-deb --info "$client")
    echo "$info"
    for field in "Package: brenvolta$" "Version: [0-9]" "Maintainer: .*@" "Description: ." \
                 "Depends: .*libc6" "Depends: .*libgd" "Recommends: .*libcurl.*libgsf" \
                 "Suggests: .*libreoffice"; do
      grep -q "^ $field" <<<"$info" || fail "no field matching '$field' in the client package"
    done
    # The client works on a server: nothing of the window toolkit or the display.
    if grep -E "^ (Depends|Pre-Depends):" <<<"$info" | grep -qE "(: |, )(libqt[0-9]|qt6-|libx11|libxcb|libxext|libxkbcommon|libgl[1x]|libopengl|libegl|libwayland)"; then
      fail "the client package depends on a window library: $(grep -E '^ Depends:' <<<"$info")"
    fi
    dinfo=$(dpkg-deb --info "$desktop")
    echo "$dinfo"
    for field in "Package: brenvolta-desktop" "Depends: .*brenvolta (= [0-9]" "Depends: .*libqt6"; do
      grep -q "^ $field" <<<"$dinfo" || fail "no field matching '$field' in the desktop package"
    done
    # Each package's files are its own.
    dpkg-deb -c "$client" | grep -qE "brenvolta-host|libbrenvolta-ui|Qt" && fail "window programs in the client package"
    dpkg-deb -c "$desktop" | grep -qE "bin/brenvolta$|libtarquesso|brenvolta-render" &&
      fail "client files in the desktop package"
    if command -v lintian >/dev/null 2>&1; then
      lintian_out=$(lintian --pedantic --fail-on error,warning "$client" "$desktop" 2>&1) ||
        { echo "$lintian_out"; fail "lintian reports errors or warnings"; }
      echo "lintian: $(grep -cE '^[EW]:' <<<"$lintian_out") errors and warnings"
    else
      echo "lintian is not installed: the packages' policy check is skipped"
    fi
    # The client alone converts (below); the desktop host from both packages unpacked.
    dpkg-deb -x "$client" "$work/unpacked"
    root="$work/unpacked/usr"
    dpkg-deb -x "$client" "$work/both"
    dpkg-deb -x "$desktop" "$work/both"
    QT_QPA_PLATFORM=offscreen HOME="$work/home-desktop" XDG_CONFIG_HOME="$work/home-desktop/config" \
      "$work/both/usr/bin/brenvolta-host" --version >/dev/null || fail "brenvolta-host from the two packages"
    cmp -s "$work/both/usr/share/doc/brenvolta/copyright" "$work/both/usr/share/doc/brenvolta-desktop/copyright" ||
      fail "the two packages' copyright files differ"
    check_copyright "$work/both/usr/share/doc/brenvolta/copyright" "$work/both/usr"
    ;;
  *) fail "unknown mode $mode" ;;
esac

# Nothing may lead back to the build folder: every run path is relative to the file.
while IFS= read -r -d '' file; do
  if readelf -h "$file" >/dev/null 2>&1; then
    paths=$(readelf -d "$file" | sed -n 's/.*R\(UN\)\?PATH.*\[\(.*\)\]/\2/p')
    case "$paths" in
      "" | '$ORIGIN'*) ;;
      *) fail "$file has the run path $paths" ;;
    esac
  fi
done < <(find "$root" -type f -print0)
# Nor may an entry be read from the folder the program is started in.
bash "$(dirname "$0")/run_paths_test.sh" "$root" >/dev/null || fail "run paths with empty or relative entries"

# A private user folder: the class registry there learns the tree's own add-in.
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/config" XDG_DATA_HOME="$work/home/data"
unset LD_LIBRARY_PATH
mkdir -p "$HOME"

version=$("$root/bin/brenvolta" --version) || fail "brenvolta --version"
grep -q "^brenvolta [0-9]" <<<"$version" || fail "brenvolta --version said: $version"
if [ "$mode" = install ]; then
  host_version=$(QT_QPA_PLATFORM=offscreen "$root/bin/brenvolta-host" --version) || fail "brenvolta-host --version"
  grep -q "[0-9]\.[0-9]" <<<"$host_version" || fail "brenvolta-host --version said: $host_version"
fi

# A conversion with a PNG and an EMF picture: the metafile is drawn by the tree's renderer.
"$make_document" "$work/pictures.docx"
"$root/bin/brenvolta" convert "$work/pictures.docx" --output-dir "$work/out" --quiet ||
  fail "the conversion failed"
html="$work/out/pictures.html"
[ "$(grep -o '<img [^>]*src="pictures/img[0-9]*\.png"' "$html" | wc -l)" -eq 2 ] ||
  fail "the two pictures are not in $html: $(grep -o '<img [^>]*>' "$html")"
[ -s "$work/out/pictures/img1.png" ] && [ -s "$work/out/pictures/img2.png" ] || fail "picture files missing"
# Without the tree's renderer the metafile is not drawn: the one above was the tree's own.
cp -a "$root" "$work/no-renderer"
find "$work/no-renderer" -name brenvolta-render -delete
rm -rf "$HOME"
mkdir -p "$HOME"
"$work/no-renderer/bin/brenvolta" convert "$work/pictures.docx" --output-dir "$work/out2" --quiet || true
grep -q '_errimg' "$work/out2/pictures.html" || fail "a renderer outside the tree drew the metafile"

# The options reference lists every key `brenvolta options` writes, in its section
# (an item's section stands for all items of its list).
reference="$root/share/brenvolta/help/options.html"
[ -s "$reference" ] || fail "no options reference"
"$root/bin/brenvolta" options -o "$work/options.ini"
section=""
missing=0
while IFS= read -r line; do
  line=${line%$'\r'}
  case "$line" in
    "["*"]")
      section=$(sed -E 's/\.[0-9]+(\.|$)/.N\1/g' <<<"${line:1:-1}")
      ;;
    *=*)
      key=${line%%=*}
      if ! grep -qF "id=\"$section.$key\"" "$reference"; then
        echo "not in the options reference: [$section] $key" >&2
        missing=1
      fi
      ;;
  esac
done < <(iconv -f UTF-16 -t UTF-8 "$work/options.ini")
[ "$missing" -eq 0 ] || fail "the options reference misses options"
echo "the $mode tree works from $root"
