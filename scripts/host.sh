# Sourced by the scripts: which kind of host this is.
#
# Some kernels (virtual machines without 32-bit user mode) cannot execute
# 32-bit x86 programs, and 32-bit Wine is one. There it runs only under
# qemu-i386 registered through binfmt_misc, every instruction emulated.

# qemu_i386_registered: whether binfmt_misc hands 32-bit programs to qemu-i386.
qemu_i386_registered() {
  [ -e /proc/sys/fs/binfmt_misc/qemu-i386 ] && grep -qx enabled /proc/sys/fs/binfmt_misc/qemu-i386
}

# kernel_runs_32bit: whether the kernel itself executes 32-bit x86 programs
# (32-bit Wine is one). Asked before anything is installed, with a program of
# 96 bytes written here that only exits with status 42. Running it as it is
# cannot tell once qemu-i386 is registered, since binfmt_misc then takes every
# 32-bit program first: one padding byte of its ELF identification is set,
# which the kernel ignores, while the qemu-i386 entry wants it zero and so
# lets the kernel try alone.
kernel_runs_32bit() {
  if [ -z "${glyphmint_kernel_32bit:-}" ]; then
    glyphmint_kernel_32bit=no
    local probe rc=0
    if probe="$(mktemp "${TMPDIR:-/tmp}/glyphmint-probe32.XXXXXX")"; then
      # ELF header, one loadable segment, then: mov eax,1 (exit); mov ebx,42; int 0x80.
      printf '\177ELF\001\001\001\000\000\000\000\000\000\000\000\001\002\000\003\000\001\000\000\000%b%b' \
        '\124\200\004\010\064\000\000\000\000\000\000\000\000\000\000\000\064\000\040\000\001\000\000\000\000\000\000\000' \
        '\001\000\000\000\000\000\000\000\000\200\004\010\000\200\004\010\140\000\000\000\140\000\000\000\005\000\000\000\000\020\000\000\270\001\000\000\000\273\052\000\000\000\315\200' \
        >"$probe" && chmod +x "$probe" && { timeout 20 "$probe" 2>/dev/null || rc=$?; }
      [ "$rc" -ne 42 ] || glyphmint_kernel_32bit=yes
      rm -f "$probe"
    fi
  fi
  [ "$glyphmint_kernel_32bit" = yes ]
}

# runs_32bit: whether 32-bit Wine can run here at all: natively, or emulated
# by a registered qemu-i386 (setup.sh --tests registers it where needed).
runs_32bit() {
  kernel_runs_32bit || qemu_i386_registered
}

# native_32bit: whether 32-bit Wine starts here without emulation.
native_32bit() {
  kernel_runs_32bit && ! qemu_i386_registered
}

# native_build ROOT: the product, the 64-bit build, which runs natively under
# wine64 on every host: where its tree lives, its toolchain and the Wine loader
# that starts it. The 32-bit build (ROOT/build, for 32-bit Windows) has a test
# leg of its own (test.sh). Sets native_build_dir, native_toolchain and native_wine.
native_build() {
  native_build_dir="$1/build-x64"; native_toolchain=mingw-x86_64.cmake; native_wine=/usr/lib/wine/wine64
  [ -x "$native_wine" ] || native_wine=wine
}

# winepath_of path: the Windows form of a Linux path (drive Z: is the root).
winepath_of() {
  printf 'Z:%s' "${1//\//\\}"
}

# as_root command...: as root, through sudo when not root.
as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# install_packages WHO package...: installs Debian packages, saying so as WHO.
install_packages() {
  local who="$1"
  shift
  [ $# -gt 0 ] || return 0
  echo "$who: installing $*" >&2
  as_root apt-get update -qq &&
    DEBIAN_FRONTEND=noninteractive as_root apt-get install -y -qq --no-install-recommends "$@" >/dev/null
}

# detached [--background] command...: runs command with nothing of ours:
# standard input, output and error on /dev/null, every other descriptor
# closed, in a session of its own; waits for it, or with --background leaves
# it running on its own (no shell of ours stays behind holding descriptors).
# For a Wine program that may start one that outlives it (Wine's desktop
# process inherits the descriptors of the program that starts it): a test
# runner waits until every holder of its output pipe has closed it.
detached() {
  local background=no
  if [ "${1:-}" = --background ]; then background=yes; shift; fi
  (
    for fd in /proc/$BASHPID/fd/*; do
      fd="${fd##*/}"
      [ "$fd" -gt 2 ] 2>/dev/null && eval "exec $fd>&-"
    done
    if [ "$background" = yes ]; then
      setsid "$@" </dev/null >/dev/null 2>&1 &
      exit 0
    fi
    exec setsid "$@" </dev/null >/dev/null 2>&1
  )
}
