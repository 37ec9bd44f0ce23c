#!/usr/bin/env bash
# The release as a user gets it, from package.sh run on this build: the
# portable zip (the 32-bit programs of the build and a read-me, named by the
# CMake project's version), and the installer run silently under Wine into a
# temporary folder: files, Start-menu entry and uninstall key after installing,
# the installed program started from its entry, and none of it left after
# uninstalling.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
build="${BUILD_DIR:-$ROOT/build}"
fail() { echo "release test: $*" >&2; exit 1; }
[ -n "${WINEPREFIX:-}" ] && [ -n "${DISPLAY:-}" ] || fail "run it in the test environment (scripts/test.sh or scripts/in-wine.sh)"
# Wine's menu builder would copy the Start-menu entry into the Linux desktop's menu.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-};winemenubuilder.exe=d"
tmp="$(mktemp -d)"
target="$tmp/Programs/Glyph mint"
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Glyphmint'
cleanup() {
  # A failed run takes away what it installed, so the next run starts clean.
  if [ -f "$target/Uninstall.exe" ]; then timeout 60 wine "$target/Uninstall.exe" /S >/dev/null 2>&1 || true; sleep 3; fi
  rm -rf "$tmp"
}
trap cleanup EXIT

# The version as the CMake project declares it, read here apart from the script's reading of the build.
version="$(sed -n 's/^project(Glyphmint VERSION \([0-9.]*\).*/\1/p' "$ROOT/CMakeLists.txt")"
[ -n "$version" ] || fail "no version in CMakeLists.txt's project()"
bash "$ROOT/scripts/package.sh" --from "$build" --out "$tmp/dist" >/dev/null || fail "package.sh failed"
zip="$tmp/dist/glyphmint-$version-win32.zip"
setup="$tmp/dist/glyphmint-$version-setup.exe"
[ -f "$zip" ] && [ -f "$setup" ] || fail "missing: $(ls "$tmp/dist")"

# The portable zip: one folder, the two programs of this build, the read-me.
folder="Glyphmint-$version"
listing="$(unzip -Z1 "$zip" | sort | paste -sd' ')"
[ "$listing" = "$folder/ $folder/Glyphmint.exe $folder/README.txt $folder/glyphmint-cli.exe" ] || fail "the zip holds: $listing"
unzip -q "$zip" -d "$tmp/portable"
for program in Glyphmint.exe glyphmint-cli.exe; do
  cmp -s "$build/$program" "$tmp/portable/$folder/$program" || fail "the zip's $program is not the build's"
done
readme="$tmp/portable/$folder/README.txt"
grep -q "^Glyphmint $version"$'\r'"\$" "$readme" || fail "the read-me does not name version $version in Windows lines"

# The installer, silently, into a folder with a space in its name. /D= takes
# the rest of the command line unquoted, so its words go as separate
# arguments: Wine joins them with one space each.
mkdir -p "$tmp/Programs"
win_target="Z:${target//\//\\}"
read -ra dest <<<"/D=$win_target"
start_menu=("$WINEPREFIX"/drive_c/users/*/AppData/Roaming/Microsoft/Windows/"Start Menu"/Programs)
for folder_path in "${start_menu[@]}"; do
  [ ! -e "$folder_path/Glyphmint.lnk" ] || fail "a Glyphmint entry is in the Start menu before installing: $folder_path"
done
if wine reg query "$uninstall_key" >/dev/null 2>&1; then fail "the uninstall key is there before installing"; fi
timeout 300 wine "$setup" /S "${dest[@]}" || fail "the installer failed"
installed="$(cd "$target" && ls | paste -sd' ')"
[ "$installed" = "Glyphmint.exe README.txt Uninstall.exe glyphmint-cli.exe" ] || fail "installed: $installed"
cmp -s "$build/Glyphmint.exe" "$target/Glyphmint.exe" || fail "the installed Glyphmint.exe is not the build's"
shortcut=""
for folder_path in "${start_menu[@]}"; do [ -f "$folder_path/Glyphmint.lnk" ] && shortcut="$folder_path/Glyphmint.lnk"; done
[ -n "$shortcut" ] || fail "no Start-menu entry"
grep -qaF 'Glyph mint\Glyphmint.exe' "$shortcut" || fail "the Start-menu entry does not point at the installed program"
key="$(wine reg query "$uninstall_key" 2>/dev/null | tr -d '\r')" || fail "no uninstall key under HKCU"
grep -qE "DisplayVersion +REG_SZ +$version\$" <<<"$key" || fail "the uninstall key has another version: $key"
grep -qF "UninstallString    REG_SZ    \"$win_target\\Uninstall.exe\"" <<<"$key" || fail "the uninstall key names another uninstaller: $key"

# The installed programs run: the command line, and the window started from its Start-menu entry.
wine "$target/glyphmint-cli.exe" --help | grep -q '^Usage: glyphmint-cli' || fail "the installed glyphmint-cli does not run"
wine start /wait /unix "$shortcut" >/dev/null 2>&1 &
started=$!
window=""
for _ in $(seq 1 120); do
  window="$(xwininfo -root -tree 2>/dev/null | grep -F '"Glyphmint --- ' || true)"
  [ -n "$window" ] && break
  kill -0 "$started" 2>/dev/null || break
  sleep 0.5
done
[ -n "$window" ] || fail "no Glyphmint window from the Start-menu entry"
# Closing it as the close box does: WM_CLOSE, then the program ends by itself.
wine taskkill /im Glyphmint.exe >/dev/null 2>&1 || true
code=0
timeout 60 tail --pid="$started" -f /dev/null || fail "the program started from its entry does not end after WM_CLOSE"
wait "$started" || code=$?
[ "$code" -eq 0 ] || fail "the program started from its entry ended with $code"

# Uninstalling: the uninstaller goes on from a copy of itself, so the folder going is what tells it has finished.
wine "$target/Uninstall.exe" /S || fail "the uninstaller failed"
for _ in $(seq 1 120); do [ -e "$target" ] || break; sleep 0.5; done
[ ! -e "$target" ] || fail "the installation folder stays: $(ls -A "$target" | paste -sd' ')"
[ -z "$(ls -A "$tmp/Programs")" ] || fail "something is left beside the installation folder"
[ ! -e "$shortcut" ] || fail "the Start-menu entry stays"
if wine reg query "$uninstall_key" >/dev/null 2>&1; then fail "the uninstall key stays"; fi
echo "release test: passed"
