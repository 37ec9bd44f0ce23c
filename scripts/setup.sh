#!/usr/bin/env bash
# Installs what Glyphmint needs to build, run and test on Debian, idempotently.
# Runs as root or through sudo.
#
#   setup.sh           what building, running and releasing the program needs:
#                      the mingw-w64 cross-compilers (posix threads), CMake
#                      with Ninja, GoogleTest's sources, CLI11's headers (glyphmint-cli's
#                      arguments), ccache, 64-bit Wine, Xvfb, NSIS, zip and
#                      unzip (the release) and desktop-file-utils (the Linux
#                      launcher's menu entry is checked with it)
#   setup.sh --build   only what the 64-bit build needs (its compiler, CMake,
#                      Ninja, GoogleTest, CLI11, ccache, Python): test.sh installs
#                      these first, and the rest while it builds
#   setup.sh --tests   also what the tests need: 32-bit Wine (the i386
#                      architecture) for the 32-bit build's leg and the
#                      installer, openssl (the web tests' TLS server), and on a
#                      host whose kernel runs no 32-bit code qemu-i386,
#                      registered through binfmt_misc to run 32-bit Wine
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
. "$ROOT/scripts/host.sh"
mode="${1:-}"
case "$mode" in
  '' | --build | --tests) ;;
  *) echo "usage: setup.sh [--build | --tests]" >&2; exit 2 ;;
esac

# Only the posix-threads compilers: GoogleTest needs std::mutex, and the build
# names them (cmake/mingw-*.cmake).
packages=(g++-mingw-w64-x86-64-posix cmake ninja-build make googletest libcli11-dev python3 ccache)
arches=(x86-64)
if [ "$mode" != --build ]; then
  packages+=(g++-mingw-w64-i686-posix)
  arches+=(i686)
  # 64-bit Wine runs the product everywhere; 32-bit Wine only the tests' 32-bit programs.
  packages+=(wine wine64 xvfb xauth x11-utils nsis zip unzip desktop-file-utils)
fi
if [ "$mode" = --tests ]; then
  packages+=(wine32:i386 openssl)
  kernel_runs_32bit || packages+=(qemu-user-static)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep 'install ok installed' >/dev/null || missing+=("$p")
done
export DEBIAN_FRONTEND=noninteractive
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  case " ${missing[*]} " in
    *:i386*)
      if ! dpkg --print-foreign-architectures | grep -x i386 >/dev/null; then
        as_root dpkg --add-architecture i386
      fi ;;
  esac
  as_root apt-get update -qq
  as_root apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  echo "setup: done"
fi

# A package can be recorded as installed while programs of it are gone (seen on
# a shared build machine): the cross tools the build runs are checked one by one.
reinstall=()
for arch in "${arches[@]}"; do
  prefix="${arch/-/_}-w64-mingw32"
  for tool in g++-posix:g++-mingw-w64-$arch-posix gcc-posix:gcc-mingw-w64-$arch-posix \
              ar:binutils-mingw-w64-$arch ranlib:binutils-mingw-w64-$arch windres:binutils-mingw-w64-$arch; do
    if ! command -v "$prefix-${tool%%:*}" >/dev/null; then
      case " ${reinstall[*]} " in *" ${tool#*:} "*) ;; *) reinstall+=("${tool#*:}") ;; esac
    fi
  done
done
if [ ${#reinstall[@]} -gt 0 ]; then
  echo "setup: programs of installed packages are missing; reinstalling ${reinstall[*]}"
  as_root apt-get install -y -qq --reinstall "${reinstall[@]}" >/dev/null
fi

# 32-bit programs in the tests: the kernel runs them, or qemu-i386 does. The
# program itself, and so the run script, never needs them: it is 64-bit.
[ "$mode" = --tests ] || exit 0
if kernel_runs_32bit; then
  if qemu_i386_registered; then
    echo "setup: note: qemu-i386 is registered for 32-bit programs although this kernel runs them itself;"
    echo "setup:       32-bit Wine is emulated until it is removed (echo -1 > /proc/sys/fs/binfmt_misc/qemu-i386)"
  fi
elif qemu_i386_registered; then
  echo "setup: this kernel cannot run 32-bit programs; the tests' 32-bit programs run under qemu-i386 (registered)"
else
  echo "setup: this kernel cannot run 32-bit programs; registering qemu-i386 for the tests' 32-bit programs"
  binfmt=/proc/sys/fs/binfmt_misc
  [ -e "$binfmt/register" ] || as_root mount -t binfmt_misc binfmt_misc "$binfmt"
  printf '%s' ':qemu-i386:M::\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00:\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff:/usr/bin/qemu-i386-static:F' \
    | as_root tee "$binfmt/register" >/dev/null
fi
