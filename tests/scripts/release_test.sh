#!/usr/bin/env bash
# The release as a user gets it, from package.sh run on the test builds: the
# portable zip (the 64-bit programs, the 32-bit ones in x86\, a read-me, named
# by the CMake project's version), and the installer run silently under Wine:
# on 64-bit Windows into a temporary folder (files, Start-menu entry, uninstall
# key and "Open with" after installing, the installed program started from its
# entry and as "Open with" starts it, an earlier 32-bit install replaced in
# place, and none of it left after uninstalling), and on 32-bit Windows (a
# prefix of its own), where it installs the 32-bit programs.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
. "$ROOT/scripts/host.sh"
build="${BUILD_DIR_X64:-$ROOT/build-x64}"
build_x86="${BUILD_DIR:-$ROOT/build}"
native_build "$ROOT"
fail() { echo "release test: $*" >&2; exit 1; }
[ -n "${WINEPREFIX:-}" ] && [ -n "${DISPLAY:-}" ] || fail "run it in the test environment (scripts/test.sh or scripts/in-wine.sh)"
# Wine's menu builder would copy the Start-menu entry into the Linux desktop's menu.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-};winemenubuilder.exe=d"
tmp="$(mktemp -d)"
target="$tmp/Programs/Glyph mint"
prefix32="$tmp/prefix32"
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
  local pid folder_path
  [ -z "$holder_pid" ] || kill -9 "$holder_pid" 2>/dev/null || true
  release_holder
  for pid in $(installed_pids); do kill -9 "$pid" 2>/dev/null || true; done
  # (also an install that went to the default folder instead of the one asked for)
  for folder_path in "$target" "$WINEPREFIX"/drive_c/users/*/AppData/Local/Programs/Glyphmint; do
    if [ -f "$folder_path/Uninstall.exe" ]; then
      timeout 60 "$native_wine" "$folder_path/Uninstall.exe" /S >/dev/null 2>&1 || true
      for _ in $(seq 1 100); do [ -e "$folder_path" ] || break; sleep 0.1; done
    fi
  done
  # The prefix of 32-bit Windows is the test's own: its server and programs end with it.
  [ ! -d "$prefix32" ] || WINEPREFIX="$prefix32" timeout -k 5 30 wineserver -k >/dev/null 2>&1 || true
  rm -rf "$tmp"
}
trap cleanup EXIT

# The version as the CMake project declares it, read here apart from the script's reading of the build.
version="$(sed -n 's/^project(Glyphmint VERSION \([0-9.]*\).*/\1/p' "$ROOT/CMakeLists.txt")"
[ -n "$version" ] || fail "no version in CMakeLists.txt's project()"
# The portable zip: one folder, the 64-bit programs and the read-me at its top,
# the 32-bit programs in x86, each the build's own.
bash "$ROOT/scripts/package.sh" --from "$build" --from-x86 "$build_x86" --out "$tmp/dist" >/dev/null ||
  fail "package.sh failed"
zip="$tmp/dist/glyphmint-$version.zip"
folder="Glyphmint-$version"
[ -f "$zip" ] || fail "no $(basename "$zip"): $(ls "$tmp/dist")"
listing="$(unzip -Z1 "$zip" | LC_ALL=C sort | paste -sd' ')"
[ "$listing" = "$folder/ $folder/Glyphmint.exe $folder/README.txt $folder/glyphmint-cli.exe $folder/x86/ $folder/x86/Glyphmint.exe $folder/x86/glyphmint-cli.exe" ] ||
  fail "the zip holds: $listing"
unzip -q "$zip" -d "$tmp/portable"
# The release's programs are the builds' without their symbols, with the time
# stamps of their links (at offset 8 of the PE header).
pe_time() { od -An -tu4 -j "$(( $(od -An -tu4 -j 60 -N4 "$1" | tr -d ' ') + 8 ))" -N4 "$1" | tr -d ' '; }
mkdir -p "$tmp/expected/x64" "$tmp/expected/x86"
for program in Glyphmint.exe glyphmint-cli.exe; do
  SOURCE_DATE_EPOCH="$(pe_time "$build/$program")" x86_64-w64-mingw32-strip -o "$tmp/expected/x64/$program" "$build/$program"
  SOURCE_DATE_EPOCH="$(pe_time "$build_x86/$program")" i686-w64-mingw32-strip -o "$tmp/expected/x86/$program" "$build_x86/$program"
  cmp -s "$tmp/expected/x64/$program" "$tmp/portable/$folder/$program" || fail "the zip's $program is not the 64-bit build's"
  cmp -s "$tmp/expected/x86/$program" "$tmp/portable/$folder/x86/$program" || fail "the zip's x86\\$program is not the 32-bit build's"
done
grep -q "^Glyphmint $version"$'\r'"\$" "$tmp/portable/$folder/README.txt" || fail "the read-me does not name version $version in Windows lines"
grep -qF "On 32-bit Windows, use the two in the folder x86." "$tmp/portable/$folder/README.txt" ||
  fail "the read-me does not send 32-bit Windows to x86"
setup="$tmp/dist/glyphmint-$version-setup.exe"
[ -f "$setup" ] || fail "no installer: $(ls "$tmp/dist")"
[ "$(ls "$tmp/dist" | wc -l)" -eq 2 ] || fail "the release is more than the zip and the installer: $(ls "$tmp/dist")"

# check_install loader dir programs-build: what an install into dir left, read
# with that Wine loader in WINEPREFIX: the programs of that build, the read-me
# and the uninstaller, nothing else; the Start-menu entry; the uninstall key;
# "Open with" (the program's key, the picture types it offers itself for, and
# its open command). Sets shortcut.
check_install() {
  local loader="$1" dir="$2" from="$3" win_dir installed program folder_path key apps type open_command
  win_dir="$(winepath_of "$dir")"
  installed="$(cd "$dir" && LC_ALL=C ls | paste -sd' ')"
  [ "$installed" = "Glyphmint.exe README.txt Uninstall.exe glyphmint-cli.exe" ] || fail "installed: $installed"
  for program in Glyphmint.exe glyphmint-cli.exe; do
    cmp -s "$from/$program" "$dir/$program" || fail "the installed $program is not the one of $from"
  done
  cmp -s "$tmp/portable/$folder/README.txt" "$dir/README.txt" || fail "the installed read-me is not the zip's"
  shortcut=""
  for folder_path in "$WINEPREFIX"/drive_c/users/*/AppData/Roaming/Microsoft/Windows/"Start Menu"/Programs; do
    [ -f "$folder_path/Glyphmint.lnk" ] && shortcut="$folder_path/Glyphmint.lnk"
  done
  [ -n "$shortcut" ] || fail "no Start-menu entry"
  grep -qaF "${win_dir##*\\}\\Glyphmint.exe" "$shortcut" || fail "the Start-menu entry does not point at the installed program"
  key="$(timeout 120 "$loader" reg query "$uninstall_key" 2>/dev/null | tr -d '\r')" || fail "no uninstall key under HKCU"
  grep -qE "DisplayVersion +REG_SZ +$version\$" <<<"$key" || fail "the uninstall key has another version: $key"
  grep -qF "UninstallString    REG_SZ    \"$win_dir\\Uninstall.exe\"" <<<"$key" || fail "the uninstall key names another uninstaller: $key"
  grep -qF "InstallLocation    REG_SZ    $win_dir" <<<"$key" || fail "the uninstall key names another folder: $key"
  apps="$(timeout 120 "$loader" reg query "$app_key" /s 2>/dev/null | tr -d '\r')" || fail "no Open with key under HKCU"
  grep -qE 'FriendlyAppName +REG_SZ +Glyphmint$' <<<"$apps" || fail "the Open with key has no friendly name: $apps"
  for type in .png .jpg .jpeg .bmp .gif .ico .tif .tiff; do
    grep -qE "^ +\\$type +REG_SZ" <<<"$apps" || fail "Open with does not offer $type: $apps"
  done
  open_command="$(sed -n 's/^ *(Default) *REG_SZ *//p' <<<"$apps")"
  [ "$open_command" = "\"$win_dir\\Glyphmint.exe\" \"%1\"" ] || fail "the open command is: $open_command"
}

# check_nothing_left loader: no Start-menu entry, no uninstall key, no "Open with" key.
check_nothing_left() {
  local folder_path
  for folder_path in "$WINEPREFIX"/drive_c/users/*/AppData/Roaming/Microsoft/Windows/"Start Menu"/Programs; do
    [ ! -e "$folder_path/Glyphmint.lnk" ] || fail "a Glyphmint entry is in the Start menu: $folder_path"
  done
  if timeout 120 "$1" reg query "$uninstall_key" >/dev/null 2>&1; then fail "the uninstall key is there"; fi
  if timeout 120 "$1" reg query "$app_key" >/dev/null 2>&1; then fail "the Open with key is there"; fi
}

# ---- 64-bit Windows (the suite's prefix) ---------------------------------------
# The installer, silently, into a folder with a space in its name. /D= takes
# the rest of the command line unquoted, so its words go as separate
# arguments: Wine joins them with one space each.
mkdir -p "$tmp/Programs"
win_target="$(winepath_of "$target")"
read -ra dest <<<"/D=$win_target"
check_nothing_left "$native_wine"
timeout 300 "$native_wine" "$setup" /S "${dest[@]}" || fail "the installer failed"
check_install "$native_wine" "$target" "$tmp/expected/x64"

# An earlier 32-bit install there (the same files and keys, the 32-bit
# programs) is replaced in place: installed again without /D=, the 64-bit
# programs go to the folder the uninstall key names, not to the default one.
cp "$tmp/expected/x86/Glyphmint.exe" "$tmp/expected/x86/glyphmint-cli.exe" "$target/"
timeout 300 "$native_wine" "$setup" /S || fail "the installer failed over the earlier install"
check_install "$native_wine" "$target" "$tmp/expected/x64"
default_folders=("$WINEPREFIX"/drive_c/users/*/AppData/Local/Programs/Glyphmint)
[ ! -e "${default_folders[0]}" ] || fail "the second install went to the default folder, not to the earlier install's"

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
# In the background: the program runs until it is closed below (the trap ends it
# otherwise). Its exit code, which Wine's loader hands on as its own, is written
# down when it ends: a program that crashes on its way out ends with another than 0.
detached --background env exit_file="$tmp/exit-code" bash -c '"$@"; echo $? >"$exit_file"' started \
  "$native_wine" "$target/Glyphmint.exe" "$(winepath_of "$pictures/Würfel 图.png")" ||
  fail "the program could not be started with a picture"
state=""
deadline=$((SECONDS + 120))
while [ "$state" != "enabled icon" ] && [ "$SECONDS" -lt "$deadline" ]; do
  state="$(timeout 60 "$native_wine" "$build/window_probe.exe" "Glyphmint --- " 1043 1055 2>/dev/null | tr -d '\r')" || true
  [ "$state" = "enabled icon" ] || sleep 0.5
done
[ "$state" = "enabled icon" ] || fail "the picture named on the command line did not become the source (size box and preview: $state)"
timeout 120 "$native_wine" taskkill /im Glyphmint.exe >/dev/null 2>&1 || true
deadline=$((SECONDS + 60))
while { [ -n "$(installed_pids)" ] || [ ! -s "$tmp/exit-code" ]; } && [ "$SECONDS" -lt "$deadline" ]; do sleep 0.2; done
[ -z "$(installed_pids)" ] || fail "the program started with a picture does not end after WM_CLOSE"
[ "$(cat "$tmp/exit-code" 2>/dev/null)" = 0 ] ||
  fail "the program started with a picture ended with exit code $(cat "$tmp/exit-code" 2>/dev/null || echo "(none written)") after WM_CLOSE"

# Uninstalling: the uninstaller goes on from a copy of itself, so the folder
# going is what tells it has finished. The original can still be ending when the
# copy comes to delete it (seen under load): file_holder holds Uninstall.exe as
# that process does until the copy has deleted the files before it, and the
# uninstaller must delete it all the same once it is let go.
mkfifo "$tmp/hold"
"$native_wine" "$build/file_holder.exe" "$win_target\\Uninstall.exe" <"$tmp/hold" >"$tmp/held" 2>&1 &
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
check_nothing_left "$native_wine"

# ---- 32-bit Windows (a prefix of its own) --------------------------------------
# A copy of the suite's prefix of 32-bit Windows (made by test.sh alongside the
# build), or one made here. Its 32-bit programs run under qemu-i386 where the
# kernel runs none. Installed, the 32-bit programs, the same entry and keys;
# uninstalled, none of it.
win32_source="${BUILD_DIR:-$ROOT/build}/wineprefix-win32"
(. "$ROOT/scripts/wine-env.sh" && win32_prefix "$win32_source" >/dev/null) || fail "no prefix of 32-bit Windows"
cp -a "$win32_source" "$prefix32"
loader32=/usr/lib/wine/wine
[ -x "$loader32" ] || loader32=wine
target32="$tmp/Programs32/Glyphmint"
mkdir -p "$tmp/Programs32"
(
  export WINEPREFIX="$prefix32" WINEARCH=win32
  [ ! -x /usr/lib/wine/wineserver64 ] || export WINESERVER=/usr/lib/wine/wineserver64
  # One server and one start of Wine's services for all that runs there (each
  # start of them without it took some 15 s under qemu-i386).
  timeout 60 wineserver -p || fail "the wineserver of 32-bit Windows did not start"
  timeout 300 "$loader32" wineboot.exe || fail "Wine's services did not start on 32-bit Windows"
  check_nothing_left "$loader32"
  timeout 300 "$loader32" "$setup" /S "/D=$(winepath_of "$target32")" || fail "the installer failed on 32-bit Windows"
  check_install "$loader32" "$target32" "$tmp/expected/x86"
  usage="$(timeout 120 "$loader32" "$target32/glyphmint-cli.exe" --help)" || fail "the installed 32-bit glyphmint-cli does not run"
  grep -q '^Usage: glyphmint-cli' <<<"$usage" || fail "the installed 32-bit glyphmint-cli prints no usage: $usage"
  timeout 120 "$loader32" "$target32/Uninstall.exe" /S || fail "the uninstaller failed on 32-bit Windows"
  for _ in $(seq 1 120); do [ -e "$target32" ] || break; sleep 0.5; done
  [ ! -e "$target32" ] || fail "the installation folder stays on 32-bit Windows: $(ls -A "$target32" | paste -sd' ')"
  check_nothing_left "$loader32"
) || exit 1
echo "release test: passed"
