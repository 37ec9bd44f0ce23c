# Sourced by the run and test scripts: a project-local Wine prefix, quiet Wine,
# an X display (Xvfb on a free display when none is given), and one wineserver
# kept up until the calling script exits.
# Needs: BUILD_DIR set by the caller.

export WINEPREFIX="${BUILD_DIR}/wineprefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEARCH="${WINEARCH:-win64}"
# Wine's own start-up programs run 64-bit where that loader exists: natively,
# even on hosts where 32-bit Wine is emulated.
if [ -x /usr/lib/wine/wine64 ]; then glyphmint_wine=/usr/lib/wine/wine64
else glyphmint_wine=wine; fi
glyphmint_wineboot=("$glyphmint_wine" wineboot.exe)

glyphmint_xvfb_pid=""

glyphmint_cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  if [ -n "$glyphmint_xvfb_pid" ]; then
    kill "$glyphmint_xvfb_pid" >/dev/null 2>&1 || true
  fi
}

# start_display: use $DISPLAY when it is set (outside CI), otherwise start Xvfb.
start_display() {
  if [ -n "${DISPLAY:-}" ] && [ "${CI:-}" != "true" ] && xdpyinfo >/dev/null 2>&1; then
    return 0
  fi
  local n
  for n in $(seq 90 140); do
    [ -e "/tmp/.X${n}-lock" ] || [ -e "/tmp/.X11-unix/X${n}" ] && continue
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    glyphmint_xvfb_pid=$!
    export DISPLAY=":$n"
    local i
    for i in $(seq 1 100); do
      if xdpyinfo >/dev/null 2>&1; then return 0; fi
      kill -0 "$glyphmint_xvfb_pid" 2>/dev/null || break
      sleep 0.1
    done
    kill "$glyphmint_xvfb_pid" >/dev/null 2>&1 || true
    glyphmint_xvfb_pid=""
  done
  echo "wine-env: could not start Xvfb" >&2
  return 1
}

# start_wine: create the prefix on first use and keep one wineserver running.
start_wine() {
  mkdir -p "$WINEPREFIX"
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "wine-env: creating Wine prefix in $WINEPREFIX"
    "${glyphmint_wineboot[@]}" --init </dev/null >/dev/null 2>&1 || true
    wineserver -w
  fi
  wineserver -p </dev/null >/dev/null 2>&1 || true
  # Start Wine's own services now, detached from our output: a test program
  # that started them would leave them holding CTest's pipes open.
  "${glyphmint_wineboot[@]}" </dev/null >/dev/null 2>&1 || true
}

# window_manager Y|N: whether the X window manager manages Wine's windows. Tests
# say N: under bare Xvfb there is none, and Wine would wait about 2 s for it each
# time a top-level window closes. The prefix keeps the value, so run says Y.
window_manager() {
  "$glyphmint_wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d "$1" /f </dev/null >/dev/null 2>&1 || true
}
