#!/usr/bin/env bash
# The release, versioned from the CMake project: in dist/ (or --out DIR)
#   glyphmint-VERSION.zip         the portable programs and a read-me, in a
#                                 folder Glyphmint-VERSION: the 64-bit ones at
#                                 its top, the 32-bit ones in x86\ (for 32-bit
#                                 Windows)
#   glyphmint-VERSION-setup.exe   the NSIS installer (per user, no administrator
#                                 rights, a Start-menu entry, "Open with", an
#                                 uninstaller), itself 32-bit: it installs the
#                                 64-bit programs on 64-bit Windows and the
#                                 32-bit ones on 32-bit Windows
#
#   package.sh                    builds the 64-bit programs in build-release/
#                                 and the 32-bit ones in build-release-x86/
#                                 (Release, without the tests), then packs them
#   package.sh --from DIR --from-x86 DIR
#                                 packs the programs of builds already made (the
#                                 64-bit and the 32-bit one)
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
from=""
from_x86=""
out="$ROOT/dist"
while [ $# -gt 0 ]; do
  case "$1" in
    --from) from="$2"; shift 2 ;;
    --from-x86) from_x86="$2"; shift 2 ;;
    --out) out="$2"; shift 2 ;;
    *) echo "usage: package.sh [--from BUILD_DIR --from-x86 BUILD_DIR] [--out DIR]" >&2; exit 2 ;;
  esac
done
if { [ -n "$from" ] && [ -z "$from_x86" ]; } || { [ -z "$from" ] && [ -n "$from_x86" ]; }; then
  echo "package: --from and --from-x86 go together: the release carries both builds" >&2
  exit 2
fi

bash "$ROOT/scripts/setup.sh"
# release_build dir toolchain: the two programs, Release, without the tests.
release_build() {
  mkdir -p "$1"
  cmake -S "$ROOT" -B "$1" -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/$2" \
        -DCMAKE_BUILD_TYPE=Release -DGLYPHMINT_TESTS=OFF >"$1/configure.log" 2>&1 ||
    { cat "$1/configure.log" >&2; exit 1; }
  cmake --build "$1" -j "$(nproc)" --target Glyphmint glyphmint-cli >&2
}
if [ -z "$from" ]; then
  from="$ROOT/build-release"
  from_x86="$ROOT/build-release-x86"
  release_build "$from" mingw-x86_64.cmake
  release_build "$from_x86" mingw-i686.cmake
fi
# cache_value dir name: a value of the build's CMake cache.
cache_value() { sed -n "s/^$2:[A-Z]*=//p" "$1/CMakeCache.txt" 2>/dev/null; }
version="$(cache_value "$from" CMAKE_PROJECT_VERSION)"
home_url="$(cache_value "$from" GLYPHMINT_HOME_URL)"
if [ -z "$version" ]; then
  echo "package: $from holds no configured build (no CMAKE_PROJECT_VERSION in its CMakeCache.txt)" >&2
  exit 1
fi
if [ "$(cache_value "$from_x86" CMAKE_PROJECT_VERSION)" != "$version" ]; then
  echo "package: $from_x86 is not a build of version $version" >&2
  exit 1
fi
# The installer's version resource wants four numbers.
vi_version="$version"
while [ "$(tr -dc . <<<"$vi_version" | wc -c)" -lt 3 ]; do vi_version+=".0"; done
# pe_machine file: the machine field of a PE header, as hex bytes ("4c 01" for 32-bit x86).
pe_machine() {
  local header
  header="$(od -An -tu4 -j 60 -N4 "$1" | tr -d ' ')"
  od -An -tx1 -j "$((header + 4))" -N2 "$1" | sed 's/^ *//'
}
for program in Glyphmint.exe glyphmint-cli.exe; do
  [ "$(pe_machine "$from/$program")" = "64 86" ] || { echo "package: $from/$program is not a 64-bit Windows program" >&2; exit 1; }
  [ "$(pe_machine "$from_x86/$program")" = "4c 01" ] || { echo "package: $from_x86/$program is not a 32-bit Windows program" >&2; exit 1; }
done

stage="$(mktemp -d)"
trap 'rm -rf "$stage"' EXIT
folder="$stage/Glyphmint-$version"
mkdir -p "$folder/x86" "$out"
out="$(cd "$out" && pwd)"
cp "$from/Glyphmint.exe" "$from/glyphmint-cli.exe" "$folder/"
cp "$from_x86/Glyphmint.exe" "$from_x86/glyphmint-cli.exe" "$folder/x86/"
# Without symbols and the static libraries' debug sections, over half of each
# file: no user needs them (the builds' own programs keep them). Each keeps the
# time stamp of its link, where strip would write the current time.
strip_program() { # strip file
  local header
  header="$(od -An -tu4 -j 60 -N4 "$2" | tr -d ' ')"
  SOURCE_DATE_EPOCH="$(od -An -tu4 -j "$((header + 8))" -N4 "$2" | tr -d ' ')" "$1" "$2"
}
for program in Glyphmint.exe glyphmint-cli.exe; do
  strip_program x86_64-w64-mingw32-strip "$folder/$program"
  strip_program i686-w64-mingw32-strip "$folder/x86/$program"
done
# Windows line ends, for Notepad.
sed 's/$/\r/' >"$folder/README.txt" <<README
Glyphmint $version

Glyphmint turns one picture into a Windows icon file (.ico).

Glyphmint.exe       the program. Bring in a picture (From Picture File, a file
                    dropped on the window, or Open with), choose the colour
                    depths and sizes, then Save Icon. An exe, dll or ocx lists
                    the icons inside it.
glyphmint-cli.exe   the same from a command prompt, for example
                      glyphmint-cli logo.png logo.ico -f 32x32@32 -f 16x16@24
                    glyphmint-cli --help lists every option.

These two are for 64-bit Windows (Windows 11, and Windows 10 on most
computers).
On 32-bit Windows, use the two in the folder x86.

Nothing needs installing: the programs run from any folder and keep no
settings. Home page: $home_url
README

zip_file="$out/glyphmint-$version.zip"
setup_file="$out/glyphmint-$version-setup.exe"
rm -f "$zip_file" "$setup_file"
(cd "$stage" && zip -q -X -r "$zip_file" "Glyphmint-$version")
# A 32-bit installer, so that it runs on both kinds of Windows.
makensis -V2 -DVERSION="$version" -DVIVERSION="$vi_version" -DSOURCE="$folder" \
  -DICON="$ROOT/src/res/art/app.ico" -DOUTFILE="$setup_file" "$ROOT/scripts/glyphmint.nsi" >&2
echo "package: $zip_file"
echo "package: $setup_file"
