# Sourced by the run and test scripts: a project-local Wine prefix, quiet Wine
# without a crash debugger, an X display (Xvfb on a free display when none is
# given), and one wineserver kept up until the calling script exits.
# Needs: BUILD_DIR set by the caller.
#
# Nothing here waits without a limit: every Wine start-up step has a deadline,
# and one that passes it prints what was running and fails.

glyphmint_scripts="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
. "$glyphmint_scripts/host.sh"

# GLYPHMINT_WINEPREFIX: a test group's own copy of the prefix, kept by scripts
# the tests run that source this file again (the launcher's commands).
export WINEPREFIX="${GLYPHMINT_WINEPREFIX:-${BUILD_DIR}/wineprefix}"
export WINEDEBUG=-all
# No Mono or Gecko installer on first run, and no crash debugger: a program that
# crashes simply ends (a crashing test then fails) instead of winedbg attaching
# to it, which once never finished and left the prefix unfinished.
export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
export WINEARCH="${WINEARCH:-win64}"
# find_wine: Wine's own start-up programs run 64-bit where that loader exists:
# natively, even on hosts where 32-bit Wine is emulated. Asked again by the
# prefix's making, since the test script installs Wine while it builds.
find_wine() {
  if [ -x /usr/lib/wine/wine64 ]; then glyphmint_wine=/usr/lib/wine/wine64
  else glyphmint_wine=wine; fi
  glyphmint_wineboot=("$glyphmint_wine" wineboot.exe)
  # 32-bit Wine, for a prefix of 32-bit Windows (win32_prefix).
  if [ -x /usr/lib/wine/wine ]; then glyphmint_wine32=/usr/lib/wine/wine
  else glyphmint_wine32=wine; fi
}
find_wine
# Under qemu-i386 (Debian's 7.2), 32-bit Wine spent over a minute of a core
# before a program's first line: qemu takes MAP_FIXED_NOREPLACE for a hint
# only, so Wine's reservation of the address space splits into some 65,000
# mmap calls, and each has qemu search a 4 GB guest space. Given only the
# 2 GB a 32-bit program without the large-address flag has (ours have not),
# qemu answers each at once: a start takes about a second.
# Set where qemu-i386 is registered or will be (setup.sh --tests, maybe still
# running); qemu alone reads it.
if qemu_i386_registered || ! kernel_runs_32bit; then export QEMU_RESERVED_VA=0x7fff0000; fi
# Making a prefix also sets up its 32-bit half with 32-bit programs, which
# qemu-i386 emulates where the kernel cannot run them.
if native_32bit; then glyphmint_prefix_seconds=300; else glyphmint_prefix_seconds=1200; fi

# seed_prefix ROOT: a build folder without a prefix gets a copy of ROOT/build's
# (making one takes minutes).
seed_prefix() {
  if [ ! -d "$WINEPREFIX" ] && [ -f "$1/build/wineprefix/system.reg" ]; then
    mkdir -p "$(dirname "$WINEPREFIX")"
    cp -a "$1/build/wineprefix" "$WINEPREFIX"
  fi
}

glyphmint_xvfb_pid=""
glyphmint_prefix_job=""
# Seconds making the prefix and the set-up before it took, when finish_prefix waited for them.
glyphmint_prefix_made_in=""
glyphmint_setup_took=""

glyphmint_cleanup() {
  # A prefix still being made in the background is abandoned: its half-made
  # folder is never used (see begin_prefix).
  if [ -n "$glyphmint_prefix_job" ]; then
    kill "$glyphmint_prefix_job" >/dev/null 2>&1 || true
    WINEPREFIX="$WINEPREFIX.part" stop_prefix
    glyphmint_prefix_job=""
  fi
  timeout -k 5 30 wineserver -k >/dev/null 2>&1 || true
  if [ -n "$glyphmint_xvfb_pid" ]; then
    kill "$glyphmint_xvfb_pid" >/dev/null 2>&1 || true
  fi
}

# prefix_pids: the processes that run with our prefix (Wine's, and qemu's for 32-bit ones).
prefix_pids() {
  local pid
  # Wine's loaders and server, qemu, and Windows programs; never a script.
  for pid in $(pgrep -f '(^|/)(wine|wine64|wineserver|wineserver64|qemu-i386-static)( |$)|\.exe( |$)' || true); do
    [ "$pid" = "$$" ] && continue
    { tr '\0' '\n' <"/proc/$pid/environ"; } 2>/dev/null | grep -xF "WINEPREFIX=$WINEPREFIX" >/dev/null && echo "$pid"
  done
  return 0
}

# stray_processes: what runs in our prefix beyond Wine's own processes (its
# server, services and desktop, and the desktop holder): a program a test
# started and left running. One line each: pid and command.
stray_processes() {
  local pid args
  for pid in $(prefix_pids); do
    args="$(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null)" || continue
    case "$args" in
      '' | *wineserver* | *'\services.exe'* | *'\winedevice.exe'* | *'\plugplay.exe'* | *'\svchost.exe'* | \
      *'\rpcss.exe'* | *'\explorer.exe /desktop'* | *'\conhost.exe'* | *desktop_holder.exe*) ;;
      *) echo "$pid $args" ;;
    esac
  done
}

# no_strays: fails, naming them, when processes a test started outlive the
# tests by more than a few seconds (a process ends a little after its handle
# is signalled).
no_strays() {
  local strays i
  for i in $(seq 1 100); do
    strays="$(stray_processes)"
    [ -n "$strays" ] || return 0
    sleep 0.1
  done
  echo "wine-env: still running after the tests, started by a test and not ended by it:" >&2
  echo "$strays" | sed 's/^/  /' >&2
  return 1
}

# show_running: what runs in our prefix (every Wine process when none is known
# to be ours), for a step that hung.
show_running() {
  local pids
  pids="$(prefix_pids | paste -sd, -)"
  echo "wine-env: processes running now${pids:+ in $WINEPREFIX}:" >&2
  if [ -n "$pids" ]; then
    ps -o pid,ppid,etime,args -p "$pids" >&2 || true
  else
    ps -eo pid,ppid,etime,args | awk 'NR == 1 || /wine|\.exe|qemu/' | grep -v ' awk ' >&2 || true
  fi
}

# stop_prefix: ends every process of our prefix, also those (under qemu) that
# the wineserver does not know yet.
stop_prefix() {
  timeout -k 5 30 wineserver -k >/dev/null 2>&1 || true
  local pid
  for pid in $(prefix_pids); do kill -9 "$pid" 2>/dev/null || true; done
}

# wine_step seconds what command...: runs one start-up step with a deadline.
# Its own failures are Wine's business (the next step sees them); a step that
# does not end in time is reported and fails.
wine_step() {
  local seconds="$1" what="$2" rc=0
  shift 2
  timeout -k 10 "$seconds" "$@" </dev/null >/dev/null 2>&1 || rc=$?
  if [ "$rc" -eq 124 ] || [ "$rc" -eq 137 ]; then
    echo "wine-env: $what did not finish within ${seconds} s" >&2
    show_running
    stop_prefix
    return 1
  fi
  return 0
}

# start_display [own]: use $DISPLAY when it is set (outside CI, and unless
# "own" asks for a display of its own), otherwise start Xvfb.
start_display() {
  if [ "${1:-}" != own ] && [ -n "${DISPLAY:-}" ] && [ "${CI:-}" != "true" ] &&
     timeout 10 xdpyinfo >/dev/null 2>&1; then
    return 0
  fi
  # Xvfb picks a free display itself and names it once it accepts clients, so
  # Xvfbs started at the same moment never take the same one.
  local named
  named="$(mktemp "${TMPDIR:-/tmp}/glyphmint-display.XXXXXX")"
  # GLYPHMINT_SCREEN: another size for the tests that need one (the window at 200%).
  Xvfb -displayfd 3 -screen 0 "${GLYPHMINT_SCREEN:-1280x1024x24}" -nolisten tcp 3>"$named" >/dev/null 2>&1 &
  glyphmint_xvfb_pid=$!
  local i
  for i in $(seq 1 300); do
    if grep -qx '[0-9]\+' "$named"; then
      export DISPLAY=":$(head -n1 "$named")"
      rm -f "$named"
      return 0
    fi
    kill -0 "$glyphmint_xvfb_pid" 2>/dev/null || break
    sleep 0.1
  done
  rm -f "$named"
  kill "$glyphmint_xvfb_pid" >/dev/null 2>&1 || true
  glyphmint_xvfb_pid=""
  echo "wine-env: could not start Xvfb" >&2
  return 1
}

# create_prefix: a new prefix, made twice at most. It is made in WINEPREFIX.part
# and renamed when finished, so a prefix with system.reg is always a finished
# one (a prefix copied while being made fails later in odd ways).
#
# With glyphmint_prefix_without_32bit=yes (run.sh, where the kernel runs no
# 32-bit programs and only the 64-bit build is started) the prefix gets no
# 32-bit half, as on such a host without qemu: where the tests' set-up has
# registered qemu-i386, that half would be emulated for nothing. qemu-user
# refuses to start with a stack size of 0, so the 32-bit set-up programs fail
# at once; test.sh makes such a prefix again, with its 32-bit half.
# prefix_cache: where this machine keeps a finished prefix of the kind
# create_prefix makes now, shared by every checkout (making one takes tens of
# seconds, copying it two). One for each Wine
# version, way of making it and half-or-whole prefix, so a prefix made
# otherwise is never taken; no Wine ever runs in it, it is only copied.
# GLYPHMINT_PREFIX_CACHE=off (the flake hunt) makes every prefix anew.
prefix_cache() {
  [ "${GLYPHMINT_PREFIX_CACHE:-}" != off ] || return 1
  local key kind=""
  [ "$WINEARCH" != win32 ] || kind=win32-
  key="$({ "$glyphmint_wine" --version; dpkg-query -W -f='${Package} ${Version}\n' wine64 wine32:i386
           declare -f create_prefix; echo "without 32-bit half: ${glyphmint_prefix_without_32bit:-no}"
           echo "$WINEARCH"; } 2>/dev/null |
         sha256sum | cut -c1-16)"
  echo "${GLYPHMINT_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/glyphmint}/wineprefix-$kind$key"
}

# keep_prefix prefix cache: a copy of a finished prefix for later checkouts,
# renamed into place when whole; the machine's other copies of its kind (a
# 64-bit or a 32-bit Windows) go.
keep_prefix() {
  local part="$2.part.$$" old
  mkdir -p "$(dirname "$2")"
  rm -rf "$part"
  if cp -a "$1" "$part" && mv -T "$part" "$2" 2>/dev/null; then
    # The key is the last 16 characters of the name.
    for old in "${2%-*}"-????????????????; do
      case "$old" in "$2") ;; *) rm -rf "$old" ;; esac
    done
  fi
  rm -rf "$part"
}

create_prefix() {
  local final="$WINEPREFIX" attempt started=$SECONDS cache what="the Wine prefix"
  [ "$WINEARCH" != win32 ] || what="the prefix of 32-bit Windows"
  cache="$(prefix_cache)" || cache=""
  if [ -n "$cache" ] && [ -f "$cache/system.reg" ]; then
    rm -rf "$WINEPREFIX.part"
    if cp -a "$cache" "$WINEPREFIX.part" && [ -f "$WINEPREFIX.part/system.reg" ]; then
      rm -rf "$final"
      mv "$WINEPREFIX.part" "$final"
      echo "wine-env: $what took $((SECONDS - started)) s"
      echo "wine-env: (copied from this machine's finished one, $cache)"
      return 0
    fi
  fi
  local -x WINEPREFIX="$WINEPREFIX.part"
  # Internet Explorer's own registration is left out (iexplore /RegServer, for
  # each half of the prefix): nothing here opens it (pages open through
  # winebrowser, downloads through WinInet).
  local -x WINEDLLOVERRIDES="$WINEDLLOVERRIDES;iexplore.exe=d"
  if [ "${glyphmint_prefix_without_32bit:-}" = yes ] && qemu_i386_registered; then local -x QEMU_STACK_SIZE=0; fi
  local wineboot=("${glyphmint_wineboot[@]}")
  [ "$WINEARCH" != win32 ] || wineboot=("$glyphmint_wine32" wineboot.exe)
  for attempt in 1 2; do
    rm -rf "$WINEPREFIX"
    mkdir -p "$WINEPREFIX"
    echo "wine-env: creating Wine prefix in $final$([ "$attempt" -gt 1 ] && echo ' (second try)')"
    if wine_step "$glyphmint_prefix_seconds" "creating the prefix (wineboot --init)" "${wineboot[@]}" --init &&
       wine_step "$glyphmint_prefix_seconds" "finishing the prefix (wineserver -w)" wineserver -w &&
       [ -f "$WINEPREFIX/system.reg" ]; then
      rm -rf "$final"
      mv "$WINEPREFIX" "$final"
      echo "wine-env: $what took $((SECONDS - started)) s"
      [ -z "$cache" ] || keep_prefix "$final" "$cache"
      return 0
    fi
    stop_prefix
  done
  echo "wine-env: could not create a Wine prefix in $final" >&2
  return 1
}

# win32_prefix dir: a prefix of 32-bit Windows (WINEARCH=win32) in dir, for
# the release test's install there: made (or copied from the one the machine
# keeps) when there is none. Its server is the 64-bit wineserver, which
# serves 32-bit programs as it does in a 64-bit prefix: where they run under
# qemu-i386, the 32-bit server made every call of theirs an emulated one (the
# prefix took twice as long).
win32_prefix() {
  [ ! -f "$1/system.reg" ] || return 0
  local -x WINEPREFIX="$1" WINEARCH=win32
  # Made in under a minute, also under qemu-i386, where one of its 32-bit
  # programs once hung: a try ends after five minutes, not twenty.
  local glyphmint_prefix_seconds=300
  [ ! -x /usr/lib/wine/wineserver64 ] || local -x WINESERVER=/usr/lib/wine/wineserver64
  create_prefix
}

# begin_prefix [--setup ARG] [command...]: in the background (for example
# while the build runs): first, with --setup, the rest of the set-up
# (setup.sh ARG installs what is still missing), then the prefix when there is
# none yet (on an X display of its own when the script has none), then command
# (for example copies of the finished prefix); start_wine waits for it. Its
# messages go to WINEPREFIX.log and are shown when it is waited for.
begin_prefix() {
  local setup=""
  if [ "${1:-}" = --setup ]; then setup="$2"; shift 2; fi
  [ -n "$setup" ] || [ $# -gt 0 ] || [ ! -f "$WINEPREFIX/system.reg" ] || return 0
  mkdir -p "$(dirname "$WINEPREFIX")"
  # WINEPREFIX.failed tells those who wait for the prefix without waiting for
  # this job (a test group started early) that there will be none.
  rm -f "$WINEPREFIX.failed" "$WINEPREFIX.setup-done"
  (
    # Ended early (the script failed), it waits for the step it is in: an
    # installation runs to its end, a Wine step is ended by glyphmint_cleanup.
    glyphmint_xvfb_pid=""
    trap '[ -z "$glyphmint_xvfb_pid" ] || kill "$glyphmint_xvfb_pid" 2>/dev/null' EXIT
    trap 'exit 1' TERM
    if [ -n "$setup" ]; then
      started=$SECONDS
      bash "$glyphmint_scripts/setup.sh" "$setup" || { touch "$WINEPREFIX.failed"; exit 1; }
      echo "wine-env: the rest of the set-up took $((SECONDS - started)) s"
      touch "$WINEPREFIX.setup-done"
      find_wine
    fi
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
      { start_display && create_prefix; } || { touch "$WINEPREFIX.failed"; exit 1; }
    fi
    [ $# -eq 0 ] || "$@"
  ) >"$WINEPREFIX.log" 2>&1 </dev/null &
  glyphmint_prefix_job=$!
}

# wait_for_setup: waits until the set-up begun by begin_prefix --setup has
# installed the rest (a build that needs it); fails, showing its messages, when
# it failed. An installation runs to its end, as in the foreground.
wait_for_setup() {
  while [ ! -f "$WINEPREFIX.setup-done" ]; do
    if ! kill -0 "$glyphmint_prefix_job" 2>/dev/null && [ ! -f "$WINEPREFIX.setup-done" ]; then
      cat "$WINEPREFIX.log" >&2
      echo "wine-env: the rest of the set-up failed (see above)" >&2
      return 1
    fi
    sleep 0.2
  done
}

# finish_prefix: waits for the work begun by begin_prefix (each step of making
# the prefix has its deadline) and shows what it printed.
finish_prefix() {
  [ -n "$glyphmint_prefix_job" ] || return 0
  local rc=0 waited=$SECONDS
  wait "$glyphmint_prefix_job" || rc=$?
  glyphmint_prefix_job=""
  cat "$WINEPREFIX.log"
  glyphmint_prefix_made_in="$(sed -n 's/^wine-env: the Wine prefix took \([0-9]*\) s$/\1/p' "$WINEPREFIX.log")"
  glyphmint_setup_took="$(sed -n 's/^wine-env: the rest of the set-up took \([0-9]*\) s$/\1/p' "$WINEPREFIX.log")"
  [ $((SECONDS - waited)) -eq 0 ] || echo "wine-env: waited $((SECONDS - waited)) s for the Wine prefix after the build"
  return "$rc"
}

# prefix_settings Y|N: the crash debugger off for the prefix's 64- and 32-bit
# programs (an empty command starts none, even without our environment), and
# whether the X window manager manages Wine's windows. Tests say N: under bare Xvfb there is none, and Wine would wait
# about 2 s for it each time a top-level window closes. Run says Y.
prefix_settings() {
  local reg="$WINEPREFIX/glyphmint-settings.reg"
  cat >"$reg" <<EOF
REGEDIT4

[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows NT\\CurrentVersion\\AeDebug]
"Auto"="1"
"Debugger"=""

[HKEY_LOCAL_MACHINE\\Software\\Wow6432Node\\Microsoft\\Windows NT\\CurrentVersion\\AeDebug]
"Auto"="1"
"Debugger"=""

[HKEY_CURRENT_USER\\Software\\Wine\\X11 Driver]
"Managed"="$1"
EOF
  # Tests start at 96 dpi, whatever a test that set another (and was ended
  # before it could put it back) left in the prefix; run leaves the user's own.
  if [ "$1" = N ]; then
    cat >>"$reg" <<EOF

[HKEY_CURRENT_USER\\Control Panel\\Desktop]
"LogPixels"=dword:00000060

[HKEY_CURRENT_CONFIG\\Software\\Fonts]
"LogPixels"=dword:00000060
EOF
  fi
  wine_step 120 "writing the prefix's settings" "$glyphmint_wine" regedit.exe /S "$(winepath_of "$reg")"
}

# hold_desktop loader exe: Wine's desktop process started before the tests by
# the test runner's desktop_holder (tests/runner/desktop_holder.cpp), with
# nothing of ours, and held until the wineserver ends; waits until it holds
# the desktop. Without it, each test program that shows a window may start the
# desktop process with that program's output pipes, which CTest then waits on.
hold_desktop() {
  local loader="$1" exe="$2" marker="$WINEPREFIX.desktop-held" i
  rm -f "$marker"
  # Its own message goes to the marker file: the wait below reads it.
  detached --background bash -c 'exec "$1" "$2" >"$3"' holder "$loader" "$exe" "$marker"
  for i in $(seq 1 600); do
    if grep -q 'holding the desktop' "$marker" 2>/dev/null; then rm -f "$marker"; return 0; fi
    sleep 0.1
  done
  echo "wine-env: the desktop holder ($exe) did not hold the desktop within 60 s" >&2
  show_running
  return 1
}

# start_wine Y|N: the prefix made on first use (or made again when a start-up
# step hangs on it), one wineserver kept up, Wine's services started, the
# prefix's settings (see prefix_settings).
start_wine() {
  local managed="${1:-N}"
  finish_prefix || return 1
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    create_prefix || return 1
  fi
  # Wine's services start now, detached from our output: a test program that
  # started them would leave them holding CTest's pipes open.
  if ! { wine_step 60 "starting wineserver" wineserver -p &&
         wine_step "$glyphmint_prefix_seconds" "starting Wine's services (wineboot)" "${glyphmint_wineboot[@]}"; }; then
    echo "wine-env: the prefix does not start; making it again" >&2
    create_prefix || return 1
    wine_step 60 "starting wineserver" wineserver -p &&
      wine_step "$glyphmint_prefix_seconds" "starting Wine's services (wineboot)" "${glyphmint_wineboot[@]}" || return 1
  fi
  prefix_settings "$managed"
}
