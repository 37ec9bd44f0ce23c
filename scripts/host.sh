# Sourced by the scripts: which kind of host this is.
#
# Some kernels (virtual machines without 32-bit user mode) cannot execute
# 32-bit x86 programs, and 32-bit Wine is one. There it runs only under
# qemu-i386 registered through binfmt_misc, every instruction emulated.

# qemu_i386_registered: whether binfmt_misc hands 32-bit programs to qemu-i386.
qemu_i386_registered() {
  [ -e /proc/sys/fs/binfmt_misc/qemu-i386 ] && grep -qx enabled /proc/sys/fs/binfmt_misc/qemu-i386
}

# kernel_runs_32bit: whether the kernel itself executes 32-bit Wine. Running
# wineserver32 cannot tell once qemu-i386 is registered, since binfmt_misc then
# takes every 32-bit program first. The probe is a copy with one padding byte
# of its ELF identification set: the kernel ignores that byte, while the
# qemu-i386 entry wants it zero and so lets the kernel try alone.
kernel_runs_32bit() {
  if [ -z "${glyphmint_kernel_32bit:-}" ]; then
    glyphmint_kernel_32bit=no
    local probe
    if [ -x /usr/lib/wine/wineserver32 ] && probe="$(mktemp "${TMPDIR:-/tmp}/glyphmint-probe32.XXXXXX")"; then
      if cp /usr/lib/wine/wineserver32 "$probe" &&
         printf '\001' | dd of="$probe" bs=1 seek=15 conv=notrunc status=none &&
         chmod +x "$probe" && timeout 20 "$probe" --version >/dev/null 2>&1; then
        glyphmint_kernel_32bit=yes
      fi
      rm -f "$probe"
    fi
  fi
  [ "$glyphmint_kernel_32bit" = yes ]
}

# native_32bit: whether 32-bit Wine starts here without emulation.
native_32bit() {
  kernel_runs_32bit && ! qemu_i386_registered
}

# native_build ROOT: the build that runs natively here, where its tree lives,
# its toolchain and the Wine loader that starts it: the shipped 32-bit build
# where the kernel runs 32-bit programs, otherwise the 64-bit build of the same
# sources under wine64 (32-bit Wine would need qemu-i386 there, emulated).
# Sets native_build_dir, native_toolchain and native_wine.
native_build() {
  if native_32bit; then
    native_build_dir="$1/build"; native_toolchain=mingw-i686.cmake; native_wine=/usr/lib/wine/wine
  else
    native_build_dir="$1/build-x64"; native_toolchain=mingw-x86_64.cmake; native_wine=/usr/lib/wine/wine64
  fi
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
