#!/usr/bin/env bash
# Installs everything Glyphmint needs to build and test on Debian, idempotently:
# the 32-bit architecture for Wine, the mingw-w64 cross-compilers, Wine, Xvfb,
# CMake, GoogleTest's sources, CLI11's headers (glyphmint-cli's arguments),
# qemu-user-static, openssl (the TLS server of the web tests), NSIS, zip and
# unzip (the release and its test) and desktop-file-utils (the Linux
# launcher's menu entry is checked with it).
# Runs as root or through sudo.
#
#   setup.sh           what building and running the program needs
#   setup.sh --tests   also what the test script's 32-bit leg needs: on a host
#                      whose kernel cannot execute 32-bit programs, qemu-i386
#                      registered through binfmt_misc to run 32-bit Wine
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
. "$ROOT/scripts/host.sh"
for_tests=no
[ "${1:-}" = "--tests" ] && for_tests=yes

packages=(g++-mingw-w64-i686 g++-mingw-w64-x86-64 wine wine32:i386 wine64
          xvfb xauth x11-utils cmake make googletest libcli11-dev python3
          qemu-user-static openssl ccache)
# The release (scripts/package.sh) and the Linux launcher (run.sh --install).
packages+=(nsis zip unzip desktop-file-utils)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep 'install ok installed' >/dev/null || missing+=("$p")
done

# A package can be recorded as installed while programs of it are gone (seen on
# a shared build machine): the cross tools the build runs are checked one by one.
reinstall=()
for arch in x86-64 i686; do
  prefix="${arch/-/_}-w64-mingw32"
  for tool in g++-posix:g++-mingw-w64-$arch-posix gcc-posix:gcc-mingw-w64-$arch-posix \
              ar:binutils-mingw-w64-$arch ranlib:binutils-mingw-w64-$arch windres:binutils-mingw-w64-$arch; do
    if ! command -v "$prefix-${tool%%:*}" >/dev/null; then
      case " ${reinstall[*]} " in *" ${tool#*:} "*) ;; *) reinstall+=("${tool#*:}") ;; esac
    fi
  done
done

if [ ${#missing[@]} -gt 0 ] || [ ${#reinstall[@]} -gt 0 ]; then
  wanted=("${missing[@]}" "${reinstall[@]}")
  echo "setup: installing ${wanted[*]}"
  if ! dpkg --print-foreign-architectures | grep -x i386 >/dev/null; then
    as_root dpkg --add-architecture i386
  fi
  export DEBIAN_FRONTEND=noninteractive
  as_root apt-get update -qq
  [ ${#missing[@]} -eq 0 ] || as_root apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  [ ${#reinstall[@]} -eq 0 ] || as_root apt-get install -y -qq --reinstall "${reinstall[@]}" >/dev/null
  echo "setup: done"
fi

# 32-bit programs: the kernel runs them, or (for the test script's 32-bit leg
# only) qemu-i386 does. The run script never needs qemu: there it starts the
# 64-bit build.
if kernel_runs_32bit; then
  if qemu_i386_registered; then
    echo "setup: note: qemu-i386 is registered for 32-bit programs although this kernel runs them itself;"
    echo "setup:       32-bit Wine is emulated until it is removed (echo -1 > /proc/sys/fs/binfmt_misc/qemu-i386)"
  fi
elif [ "$for_tests" = yes ]; then
  if qemu_i386_registered; then
    echo "setup: this kernel cannot run 32-bit programs; the tests' 32-bit leg runs under qemu-i386 (registered)"
  else
    echo "setup: this kernel cannot run 32-bit programs; registering qemu-i386 for the tests' 32-bit leg"
    binfmt=/proc/sys/fs/binfmt_misc
    [ -e "$binfmt/register" ] || as_root mount -t binfmt_misc binfmt_misc "$binfmt"
    printf '%s' ':qemu-i386:M::\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00:\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff:/usr/bin/qemu-i386-static:F' \
      | as_root tee "$binfmt/register" >/dev/null
  fi
fi
