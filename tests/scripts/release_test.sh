#!/usr/bin/env bash
# The release as a user gets it, from package.sh run on this build: the
# portable zip (the 32-bit programs of the build and a read-me, named by the
# CMake project's version), and the installer run silently under Wine into a
# temporary folder: files, Start-menu entry and uninstall key after installing,
# the installed program started from its entry, and none of it left after
# uninstalling.
#
# Where 32-bit Wine runs only under qemu-i386, emulated, the installer that
# runs is the one package.sh makes of the 64-bit build of the same sources,
# from the same installer script, run with 64-bit Wine, as the rest of the
# suite runs on that build there.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
. "$ROOT/scripts/host.sh"
build="${BUILD_DIR:-$ROOT/build}"
native_build "$ROOT"
if native_32bit; then
  install_build="$build"; setup_suffix=""
else
  install_build="${BUILD_DIR_X64:-$ROOT/build-x64}"; setup_suffix="-win64"
fi
fail() { echo "release test: $*" >&2; exit 1; }
[ -n "${WINEPREFIX:-}" ] && [ -n "${DISPLAY:-}" ] || fail "run it in the test environment (scripts/test.sh or scripts/in-wine.sh)"
# Wine's menu builder would copy the Start-menu entry into the Linux desktop's menu.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-};winemenubuilder.exe=d"
tmp="$(mktemp -d)"
target="$tmp/Programs/Glyph mint"
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Glyphmint'
app_key='HKCU\Software\Classes\Applications\Glyphmint.exe'
# installed_pids: the processes of our prefix that run the installed Glyphmint.exe.
installed_pids() {
  local pid
  for pid in $(pgrep -f 'Glyph mint[\\/]Glyphmint\.exe' || true); do
    { tr '\0' '\n' <"/proc/$pid/environ"; } 2>/dev/null | grep -xF "WINEPREFIX=$WINEPREFIX" >/dev/null && echo "$pid"
  done
  return 0
}
holder_pid=""
holder_fd=""
# release_holder: file_holder lets go of the file and ends.
release_holder() {
  [ -z "$holder_fd" ] || exec {holder_fd}>&-
  holder_fd=""
  [ -z "$holder_pid" ] || wait "$holder_pid" 2>/dev/null || true
  holder_pid=""
}
cleanup() {
  # A failed run ends what it started and takes away what it installed, so the next run starts clean.
  local pid
  [ -z "$holder_pid" ] || kill -9 "$holder_pid" 2>/dev/null || true
  release_holder
  for pid in $(installed_pids); do kill -9 "$pid" 2>/dev/null || true; done
  if [ -f "$target/Uninstall.exe" ]; then
    timeout 60 "$native_wine" "$target/Uninstall.exe" /S >/dev/null 2>&1 || true
    for _ in $(seq 1 100); do [ -e "$target" ] || break; sleep 0.1; done
  fi
  rm -rf "$tmp"
}
trap cleanup EXIT

# The version as the CMake project declares it, read here apart from the script's reading of the build.
version="$(sed -n 's/^project(Glyphmint VERSION \([0-9.]*\).*/\1/p' "$ROOT/CMakeLists.txt")"
[ -n "$version" ] || fail "no version in CMakeLists.txt's project()"
# check_zip build platform: the portable zip of that build, made by package.sh
# into $tmp/dist: one folder, the two programs of the build, the read-me.
check_zip() {
  local from="$1" platform="$2"
  local zip="$tmp/dist/glyphmint-$version-$platform.zip" folder="Glyphmint-$version" listing program
  [ -f "$zip" ] || fail "no $(basename "$zip"): $(ls "$tmp/dist")"
  listing="$(unzip -Z1 "$zip" | sort | paste -sd' ')"
  [ "$listing" = "$folder/ $folder/Glyphmint.exe $folder/README.txt $folder/glyphmint-cli.exe" ] || fail "the zip holds: $listing"
  rm -rf "$tmp/portable"
  unzip -q "$zip" -d "$tmp/portable"
  for program in Glyphmint.exe glyphmint-cli.exe; do
    cmp -s "$from/$program" "$tmp/portable/$folder/$program" || fail "the $platform zip's $program is not the build's"
  done
  grep -q "^Glyphmint $version"$'\r'"\$" "$tmp/portable/$folder/README.txt" || fail "the read-me does not name version $version in Windows lines"
}
bash "$ROOT/scripts/package.sh" --from "$build" --out "$tmp/dist" >/dev/null || fail "package.sh failed"
check_zip "$build" win32
if [ "$install_build" != "$build" ]; then
  bash "$ROOT/scripts/package.sh" --from "$install_build" --out "$tmp/dist" >/dev/null || fail "package.sh failed on the 64-bit build"
  check_zip "$install_build" win64
fi
setup="$tmp/dist/glyphmint-$version$setup_suffix-setup.exe"
[ -f "$setup" ] || fail "no installer: $(ls "$tmp/dist")"

# The installer, silently, into a folder with a space in its name. /D= takes
# the rest of the command line unquoted, so its words go as separate
# arguments: Wine joins them with one space each.
mkdir -p "$tmp/Programs"
win_target="$(winepath_of "$target")"
read -ra dest <<<"/D=$win_target"
start_menu=("$WINEPREFIX"/drive_c/users/*/AppData/Roaming/Microsoft/Windows/"Start Menu"/Programs)
for folder_path in "${start_menu[@]}"; do
  [ ! -e "$folder_path/Glyphmint.lnk" ] || fail "a Glyphmint entry is in the Start menu before installing: $folder_path"
done
if timeout 120 "$native_wine" reg query "$uninstall_key" >/dev/null 2>&1; then fail "the uninstall key is there before installing"; fi
if timeout 120 "$native_wine" reg query "$app_key" >/dev/null 2>&1; then fail "the Open with key is there before installing"; fi
timeout 300 "$native_wine" "$setup" /S "${dest[@]}" || fail "the installer failed"
installed="$(cd "$target" && ls | paste -sd' ')"
[ "$installed" = "Glyphmint.exe README.txt Uninstall.exe glyphmint-cli.exe" ] || fail "installed: $installed"
cmp -s "$install_build/Glyphmint.exe" "$target/Glyphmint.exe" || fail "the installed Glyphmint.exe is not the build's"
shortcut=""
for folder_path in "${start_menu[@]}"; do [ -f "$folder_path/Glyphmint.lnk" ] && shortcut="$folder_path/Glyphmint.lnk"; done
[ -n "$shortcut" ] || fail "no Start-menu entry"
grep -qaF 'Glyph mint\Glyphmint.exe' "$shortcut" || fail "the Start-menu entry does not point at the installed program"
key="$(timeout 120 "$native_wine" reg query "$uninstall_key" 2>/dev/null | tr -d '\r')" || fail "no uninstall key under HKCU"
grep -qE "DisplayVersion +REG_SZ +$version\$" <<<"$key" || fail "the uninstall key has another version: $key"
grep -qF "UninstallString    REG_SZ    \"$win_target\\Uninstall.exe\"" <<<"$key" || fail "the uninstall key names another uninstaller: $key"

# "Open with": the program's key, the picture types it offers itself for, and its open command.
apps="$(timeout 120 "$native_wine" reg query "$app_key" /s 2>/dev/null | tr -d '\r')" || fail "no Open with key under HKCU"
grep -qE 'FriendlyAppName +REG_SZ +Glyphmint$' <<<"$apps" || fail "the Open with key has no friendly name: $apps"
for type in .png .jpg .jpeg .bmp .gif .ico .tif .tiff; do
  grep -qE "^ +\\$type +REG_SZ" <<<"$apps" || fail "Open with does not offer $type: $apps"
done
open_command="$(sed -n 's/^ *(Default) *REG_SZ *//p' <<<"$apps")"
[ "$open_command" = "\"$win_target\\Glyphmint.exe\" \"%1\"" ] || fail "the open command is: $open_command"

# The installed programs run: the command line, and the window started from its Start-menu entry.
usage="$(timeout 120 "$native_wine" "$target/glyphmint-cli.exe" --help)" || fail "the installed glyphmint-cli does not run"
grep -q '^Usage: glyphmint-cli' <<<"$usage" || fail "the installed glyphmint-cli prints no usage: $usage"
# The shell opens a shortcut without handing start a process to wait for: start
# returns at once, and the program is found by its window and its process.
detached timeout 60 "$native_wine" start /unix "$shortcut" || fail "start could not open the Start-menu entry"
window=""
deadline=$((SECONDS + 120))
while [ -z "$window" ] && [ "$SECONDS" -lt "$deadline" ]; do
  window="$(xwininfo -root -tree 2>/dev/null | grep -F '"Glyphmint --- ' || true)"
  [ -n "$window" ] || sleep 0.2
done
[ -n "$window" ] || fail "no Glyphmint window from the Start-menu entry within 120 s"
pids="$(installed_pids)"
[ -n "$pids" ] || fail "a Glyphmint window, but no installed Glyphmint.exe runs"
# Closing it as the close box does: WM_CLOSE, then the program ends by itself.
timeout 120 "$native_wine" taskkill /im Glyphmint.exe >/dev/null 2>&1 || true
deadline=$((SECONDS + 60))
while [ -n "$(installed_pids)" ] && [ "$SECONDS" -lt "$deadline" ]; do sleep 0.2; done
[ -z "$(installed_pids)" ] || fail "the program started from its entry does not end after WM_CLOSE"

# Started as "Open with" starts it: the open command with the picture's path for %1,
# a path with spaces, accents and Chinese. The picture becomes the source: the
# size boxes come on and the preview shows an icon of it.
pictures="$tmp/Bilder é 图片"
mkdir -p "$pictures"
cp "$ROOT/docs/main-window.png" "$pictures/Würfel 图.png"
# In the background: the program runs until it is closed below (the trap ends it otherwise).
detached --background "$native_wine" "$target/Glyphmint.exe" "$(winepath_of "$pictures/Würfel 图.png")" ||
  fail "the program could not be started with a picture"
state=""
deadline=$((SECONDS + 120))
while [ "$state" != "enabled icon" ] && [ "$SECONDS" -lt "$deadline" ]; do
  state="$(timeout 60 "$native_wine" "$install_build/window_probe.exe" "Glyphmint --- " 1043 1055 2>/dev/null | tr -d '\r')" || true
  [ "$state" = "enabled icon" ] || sleep 0.5
done
[ "$state" = "enabled icon" ] || fail "the picture named on the command line did not become the source (size box and preview: $state)"
timeout 120 "$native_wine" taskkill /im Glyphmint.exe >/dev/null 2>&1 || true
deadline=$((SECONDS + 60))
while [ -n "$(installed_pids)" ] && [ "$SECONDS" -lt "$deadline" ]; do sleep 0.2; done
[ -z "$(installed_pids)" ] || fail "the program started with a picture does not end after WM_CLOSE"

# Uninstalling: the uninstaller goes on from a copy of itself, so the folder
# going is what tells it has finished. The original can still be ending when the
# copy comes to delete it (seen under load): file_holder holds Uninstall.exe as
# that process does until the copy has deleted the files before it, and the
# uninstaller must delete it all the same once it is let go.
mkfifo "$tmp/hold"
"$native_wine" "$install_build/file_holder.exe" "$win_target\\Uninstall.exe" <"$tmp/hold" >"$tmp/held" 2>&1 &
holder_pid=$!
exec {holder_fd}>"$tmp/hold"
deadline=$((SECONDS + 60))
until grep -q '^held' "$tmp/held" 2>/dev/null || [ "$SECONDS" -ge "$deadline" ] || ! kill -0 "$holder_pid" 2>/dev/null; do sleep 0.1; done
grep -q '^held' "$tmp/held" || fail "file_holder did not hold the uninstaller: $(cat "$tmp/held")"
# (The uninstaller gets no copy of the pipe's end, which would keep file_holder.)
timeout 120 "$native_wine" "$target/Uninstall.exe" /S {holder_fd}>&- || fail "the uninstaller failed"
deadline=$((SECONDS + 60))
while [ -e "$target/README.txt" ] && [ "$SECONDS" -lt "$deadline" ]; do sleep 0.1; done
[ ! -e "$target/README.txt" ] || fail "the uninstaller did not delete the read-me"
release_holder
for _ in $(seq 1 120); do [ -e "$target" ] || break; sleep 0.5; done
[ ! -e "$target" ] || fail "the installation folder stays: $(ls -A "$target" | paste -sd' ')"
[ -z "$(ls -A "$tmp/Programs")" ] || fail "something is left beside the installation folder"
[ ! -e "$shortcut" ] || fail "the Start-menu entry stays"
if timeout 120 "$native_wine" reg query "$uninstall_key" >/dev/null 2>&1; then fail "the uninstall key stays"; fi
if timeout 120 "$native_wine" reg query "$app_key" >/dev/null 2>&1; then fail "the Open with key stays"; fi
echo "release test: passed"
