#!/usr/bin/env bash
# The Linux launcher as a user installs it (run.sh --install) into a temporary
# HOME: the two commands, a menu entry that desktop-file-validate accepts, the
# program's icon; glyphmint-cli started through its command with Linux paths
# (spaces, relative, an option's value); and --uninstall leaving HOME as it was.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
build="${BUILD_DIR_X64:-$ROOT/build-x64}"
# A home with a space in its name: the menu entry has to quote the command.
home="$(mktemp -d)/a home"
work="$(mktemp -d)/a folder with spaces"
gui_pid=""
managed=no
finish() {
  [ -z "$gui_pid" ] || kill -9 "$gui_pid" 2>/dev/null || true
  # The window's command sets the prefix to managed windows: the rest of the suite runs without.
  if [ "$managed" = yes ]; then
    timeout 120 "$native_wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1 || true
  fi
  rm -rf "$(dirname "$home")" "$(dirname "$work")"
}
trap finish EXIT
mkdir -p "$home"
mkdir -p "$work"
fail() { echo "launcher test: $*" >&2; exit 1; }
. "$ROOT/scripts/host.sh"
native_build "$ROOT"

export HOME="$home"
unset XDG_DATA_HOME
# Another program's menu entry, which the launcher must leave alone.
mkdir -p "$home/.local/share/applications"
printf '[Desktop Entry]\nType=Application\nName=Other\nExec=other\n' >"$home/.local/share/applications/other.desktop"
tree() { (cd "$home" && find . -printf '%p %s\n' | sort); }
before="$(tree)"

bash "$ROOT/scripts/run.sh" --install || fail "run.sh --install failed"
gui="$home/.local/bin/glyphmint"
cli="$home/.local/bin/glyphmint-cli"
entry="$home/.local/share/applications/glyphmint.desktop"
for f in "$gui" "$cli"; do [ -x "$f" ] || fail "$f is not an executable command"; done
[ -f "$entry" ] || fail "no menu entry $entry"

# The entry: valid (the validator prints nothing for a clean entry), starting our command with the file.
report="$(desktop-file-validate "$entry" 2>&1)" || fail "desktop-file-validate: $report"
[ -z "$report" ] || fail "desktop-file-validate: $report"
grep -qxF "Exec=\"$gui\" %f" "$entry" || fail "the entry does not start $gui: $(grep '^Exec=' "$entry")"
grep -qx 'Icon=glyphmint' "$entry" || fail "the entry names no glyphmint icon"
# The icon: a PNG of the size its theme folder names (IHDR width and height).
sizes=0
for png in "$home"/.local/share/icons/hicolor/*x*/apps/glyphmint.png; do
  [ -f "$png" ] || fail "no icon PNG in the hicolor theme"
  size="$(basename "$(dirname "$(dirname "$png")")")"
  header="$(od -An -tx1 -N24 "$png" | tr -d ' \n')"
  [ "${header:0:16}" = 89504e470d0a1a0a ] || fail "$png is no PNG"
  [ "$((16#${header:32:8}))x$((16#${header:40:8}))" = "$size" ] || fail "$png is not $size"
  sizes=$((sizes + 1))
done
[ "$sizes" -ge 2 ] || fail "only $sizes icon sizes"

# The command line program through its command.
"$cli" --help | grep '^Usage: glyphmint-cli' >/dev/null || fail "glyphmint-cli --help through the command printed no usage"
python3 - "$work/red and blue.png" <<'PY'
import struct, sys, zlib
w, h = 40, 20
raw = b"".join(b"\0" + b"".join(bytes((255, 0, 0, 255) if x < 20 else (0, 0, 255, 255)) for x in range(w)) for _ in range(h))
chunk = lambda tag, body: struct.pack(">I", len(body)) + tag + body + struct.pack(">I", zlib.crc32(tag + body))
open(sys.argv[1], "wb").write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
                              + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))
PY
# ico_sizes file: the image count, then each entry's width (0 stands for 256).
ico_sizes() {
  local bytes
  bytes=($(od -An -tu1 -v "$1"))
  [ "${bytes[0]}${bytes[1]}${bytes[2]}${bytes[3]}" = 0010 ] || { echo "not an icon file"; return; }
  local count="${bytes[4]}" i
  local out="$count:"
  for ((i = 0; i < count; i++)); do out+=" ${bytes[6 + 16 * i]}"; done
  echo "$out"
}
# From a folder on Wine's drive C:, where "/..." alone would name C:'s own folders.
(cd "$WINEPREFIX/drive_c" && "$cli" "$work/red and blue.png" "$work/the icon.ico" -f 16x16@32 -f 32x32@24) ||
  fail "converting by absolute paths failed"
[ "$(ico_sizes "$work/the icon.ico")" = "2: 16 32" ] || fail "the icon holds $(ico_sizes "$work/the icon.ico")"
(cd "$work" && "$cli" "red and blue.png" relative.ico -f 24x24@8) || fail "converting by relative paths failed"
[ "$(ico_sizes "$work/relative.ico")" = "1: 24" ] || fail "the relative icon holds $(ico_sizes "$work/relative.ico")"
"$cli" --module="$build/glyph_test_icons.dll" --list | grep -x 'Icon \[MAINICON\]\r\?' >/dev/null ||
  fail "--module=PATH --list through the command lists no MAINICON"
if "$cli" "$work/no such picture.png" "$work/none.ico" -f 16x16@32 2>/dev/null; then
  fail "a missing picture converted"
fi
[ ! -e "$work/none.ico" ] || fail "a missing picture left an icon file"

# The window through its command, with a Linux path whose folder has spaces:
# it shows, and ends by itself on WM_CLOSE as the close box ends it.
managed=yes
"$gui" "$work/red and blue.png" </dev/null >/dev/null 2>&1 &
gui_pid=$!
window=""
deadline=$((SECONDS + 120))
while [ -z "$window" ] && [ "$SECONDS" -lt "$deadline" ] && kill -0 "$gui_pid" 2>/dev/null; do
  window="$(xwininfo -root -tree 2>/dev/null | grep -F '"Glyphmint --- ' || true)"
  [ -n "$window" ] || sleep 0.2
done
[ -n "$window" ] || fail "no Glyphmint window from the command $gui"
timeout 120 "$native_wine" taskkill /im Glyphmint.exe >/dev/null 2>&1 || true
timeout 60 tail --pid="$gui_pid" -f /dev/null || fail "the window started by $gui does not end after WM_CLOSE"
code=0
wait "$gui_pid" || code=$?
gui_pid=""
[ "$code" -eq 0 ] || fail "the window started by $gui ended with $code"

bash "$ROOT/scripts/run.sh" --uninstall || fail "run.sh --uninstall failed"
after="$(tree)"
[ "$before" = "$after" ] || fail "uninstall left HOME changed:
$(diff <(echo "$before") <(echo "$after") || true)"
echo "launcher test: passed"
