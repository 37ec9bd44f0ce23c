#!/usr/bin/env bash
# The Linux launcher of this checkout's Glyphmint, installed on request:
#
#   launcher.sh install     (bash scripts/run.sh --install) builds the programs,
#                           then puts in place
#                             ~/.local/bin/glyphmint        the window
#                             ~/.local/bin/glyphmint-cli    the command line
#                             ~/.local/share/applications/glyphmint.desktop
#                             ~/.local/share/icons/hicolor/NxN/apps/glyphmint.png
#   launcher.sh uninstall   (bash scripts/run.sh --uninstall) removes all of it
#   launcher.sh start gui|cli [ARGS...]   what the two commands run
#
# The commands start the 64-bit build (as run.sh does) under Wine with the
# project's prefix (build/wineprefix), and take Linux paths: an
# argument that starts with "/" (or an option's value after "=") is handed on
# as the same file on Wine's drive Z:, where the whole Linux tree lies (Wine 8
# also resolves "/..." itself; the Z: form does not depend on that). Relative
# paths need nothing: Wine starts the program in the same folder.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
data_home="${XDG_DATA_HOME:-$HOME/.local/share}"
bin_dir="$HOME/.local/bin"
desktop_file="$data_home/applications/glyphmint.desktop"
icon_theme="$data_home/icons/hicolor"
# The first line of each command: how uninstall knows the file is ours.
marker="# Glyphmint launcher, installed by"

# The 64-bit build, and its Wine loader.
. "$ROOT/scripts/host.sh"
native_build "$ROOT"
program_dir="$native_build_dir"
# Only that build runs: see create_prefix.
native_32bit || glyphmint_prefix_without_32bit=yes

# windows_argument arg: a Linux path as Wine's program sees it; other arguments as they are.
windows_argument() {
  local arg="$1"
  if [[ "$arg" == /* ]]; then
    winepath_of "$arg"
  elif [[ "$arg" == --*=/* ]]; then
    printf '%s=%s' "${arg%%=*}" "$(winepath_of "${arg#*=}")"
  else
    printf '%s' "$arg"
  fi
}

start() {
  local kind="$1" exe
  shift
  case "$kind" in
    gui) exe="$program_dir/Glyphmint.exe" ;;
    cli) exe="$program_dir/glyphmint-cli.exe" ;;
    *) echo "launcher: start gui|cli [arguments]" >&2; return 2 ;;
  esac
  if [ ! -f "$exe" ]; then
    echo "launcher: $exe is not built; run: bash $ROOT/scripts/run.sh --install" >&2
    return 1
  fi
  export BUILD_DIR="$ROOT/build"
  . "$ROOT/scripts/wine-env.sh"
  # Wine's menu builder would add entries and folders of its own to the user's desktop.
  export WINEDLLOVERRIDES="$WINEDLLOVERRIDES;winemenubuilder.exe=d"
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "launcher: making the Wine prefix first (a minute or more)" >&2
    create_prefix >&2
  fi
  local args=() arg
  for arg in "$@"; do args+=("$(windows_argument "$arg")"); done
  # The desktop's window manager decorates the window (the tests turn that off).
  [ "$kind" = gui ] && prefix_settings Y
  exec "$native_wine" "$exe" "${args[@]}"
}

# desktop_exec_argument path: one argument of a desktop entry's Exec key, in
# double quotes when it holds a space or another character the key reserves.
# The few characters that would need escapes inside those quotes are refused.
desktop_exec_argument() {
  local text="$1"
  if [[ "$text" == *[\"\`\$\\]* ]]; then
    echo "launcher: $text holds a quote, backquote, dollar or backslash; a menu entry cannot name it" >&2
    return 1
  fi
  if [[ "$text" =~ [[:space:]\'\>\<\~\|\&\;\*\?\#\(\)] ]]; then text="\"$text\""; fi
  printf '%s' "$text"
}

write_command() { # name kind
  local path="$bin_dir/$1"
  {
    echo "#!/usr/bin/env bash"
    echo "$marker $(printf '%q' "$ROOT/scripts/run.sh") --install; removed by --uninstall."
    echo "exec bash $(printf '%q' "$ROOT/scripts/launcher.sh") start $2 \"\$@\""
  } >"$path"
  chmod 755 "$path"
}

install() {
  bash "$ROOT/scripts/setup.sh"
  local built
  built="$(bash "$ROOT/scripts/build.sh" --program)"
  cmake --build "$built" --target glyphmint-cli -j "$(nproc)" >&2
  mkdir -p "$bin_dir" "$(dirname "$desktop_file")"
  write_command glyphmint gui
  write_command glyphmint-cli cli
  python3 "$ROOT/scripts/make_artwork.py" --app-icons "$icon_theme"
  local exec_command
  exec_command="$(desktop_exec_argument "$bin_dir/glyphmint")"
  cat >"$desktop_file" <<EOF
[Desktop Entry]
Type=Application
Name=Glyphmint
GenericName=Icon Maker
Comment=Turn a picture into a Windows icon file (.ico)
Exec=$exec_command %f
TryExec=$bin_dir/glyphmint
Icon=glyphmint
Terminal=false
Categories=Graphics;2DGraphics;RasterGraphics;
MimeType=image/png;image/jpeg;image/bmp;image/gif;application/x-msdownload;application/x-ms-dos-executable;
EOF
  echo "launcher: installed glyphmint and glyphmint-cli in $bin_dir, the menu entry $desktop_file"
  case ":$PATH:" in
    *":$bin_dir:"*) ;;
    *) echo "launcher: note: $bin_dir is not on PATH; add it to start the commands by name" ;;
  esac
}

# remove_empty_folder dir: the folder when nothing is left in it, never $HOME or above.
remove_empty_folder() {
  case "$1/" in
    "$HOME"/?*) rmdir "$1" 2>/dev/null || true ;;
  esac
}

uninstall() {
  local name size
  for name in glyphmint glyphmint-cli; do
    if [ -f "$bin_dir/$name" ] && grep -qF "$marker" "$bin_dir/$name"; then rm -f "$bin_dir/$name"; fi
  done
  rm -f "$desktop_file"
  for size in "$icon_theme"/*x*/apps/glyphmint.png; do
    [ -e "$size" ] || continue
    rm -f "$size"
    remove_empty_folder "$(dirname "$size")"
    remove_empty_folder "$(dirname "$(dirname "$size")")"
  done
  remove_empty_folder "$icon_theme"
  remove_empty_folder "$(dirname "$icon_theme")"
  remove_empty_folder "$(dirname "$desktop_file")"
  remove_empty_folder "$bin_dir"
  echo "launcher: removed glyphmint, glyphmint-cli, the menu entry and the icon"
}

case "${1:-}" in
  install) install ;;
  uninstall) uninstall ;;
  start) shift; start "$@" ;;
  *) echo "usage: launcher.sh install | uninstall | start gui|cli [arguments]" >&2; exit 2 ;;
esac
