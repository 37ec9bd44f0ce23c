#!/usr/bin/env bash
# The release, versioned from the CMake project: in dist/ (or --out DIR)
#   glyphmint-VERSION-win32.zip   the portable 32-bit programs and a read-me,
#                                 in a folder Glyphmint-VERSION
#   glyphmint-VERSION-setup.exe   the NSIS installer (per user, no administrator
#                                 rights, a Start-menu entry, an uninstaller)
#
#   package.sh                    builds the 32-bit programs in build-release/
#                                 (Release, without the tests), then packs them
#   package.sh --from DIR         packs the programs of a build already made; a
#                                 64-bit build gives glyphmint-VERSION-win64.zip
#                                 and glyphmint-VERSION-win64-setup.exe (a 64-bit
#                                 installer), the tests' release on hosts that
#                                 run 32-bit Wine only under emulation
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
from=""
out="$ROOT/dist"
while [ $# -gt 0 ]; do
  case "$1" in
    --from) from="$2"; shift 2 ;;
    --out) out="$2"; shift 2 ;;
    *) echo "usage: package.sh [--from BUILD_DIR] [--out DIR]" >&2; exit 2 ;;
  esac
done

bash "$ROOT/scripts/setup.sh"
if [ -z "$from" ]; then
  from="$ROOT/build-release"
  mkdir -p "$from"
  cmake -S "$ROOT" -B "$from" -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-i686.cmake" \
        -DCMAKE_BUILD_TYPE=Release -DGLYPHMINT_TESTS=OFF >"$from/configure.log" 2>&1 ||
    { cat "$from/configure.log" >&2; exit 1; }
  cmake --build "$from" -j "$(nproc)" --target Glyphmint glyphmint-cli >&2
fi
cache_value() { sed -n "s/^$1:[A-Z]*=//p" "$from/CMakeCache.txt"; }
version=""
if [ -f "$from/CMakeCache.txt" ]; then
  version="$(cache_value CMAKE_PROJECT_VERSION)"
  home_url="$(cache_value GLYPHMINT_HOME_URL)"
fi
if [ -z "$version" ]; then
  echo "package: $from holds no configured build (no CMAKE_PROJECT_VERSION in its CMakeCache.txt)" >&2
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
case "$(pe_machine "$from/Glyphmint.exe")" in
  "4c 01") platform=win32; setup_name="glyphmint-$version-setup.exe"; nsis_target=x86-unicode ;;
  "64 86") platform=win64; setup_name="glyphmint-$version-win64-setup.exe"; nsis_target=amd64-unicode ;;
  *) echo "package: $from/Glyphmint.exe is not a 32-bit or 64-bit Windows program" >&2; exit 1 ;;
esac
if [ "$(pe_machine "$from/glyphmint-cli.exe")" != "$(pe_machine "$from/Glyphmint.exe")" ]; then
  echo "package: $from/glyphmint-cli.exe is not built for the same Windows as Glyphmint.exe" >&2
  exit 1
fi

stage="$(mktemp -d)"
trap 'rm -rf "$stage"' EXIT
folder="$stage/Glyphmint-$version"
mkdir -p "$folder" "$out"
out="$(cd "$out" && pwd)"
cp "$from/Glyphmint.exe" "$from/glyphmint-cli.exe" "$folder/"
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

Nothing needs installing: both programs run from any folder and keep no
settings. Home page: $home_url
README

zip_file="$out/glyphmint-$version-$platform.zip"
setup_file="$out/$setup_name"
rm -f "$zip_file" "$setup_file"
(cd "$stage" && zip -q -X -r "$zip_file" "Glyphmint-$version")
makensis -V2 -DTARGET="$nsis_target" -DVERSION="$version" -DVIVERSION="$vi_version" -DSOURCE="$folder" \
  -DICON="$ROOT/src/res/art/app.ico" -DOUTFILE="$setup_file" "$ROOT/scripts/glyphmint.nsi" >&2
echo "package: $zip_file"
echo "package: $setup_file"
