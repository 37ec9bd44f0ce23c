#!/usr/bin/env bash
# Installs everything Glyphmint needs to build and test on Debian, idempotently:
# the 32-bit architecture for Wine, the mingw-w64 cross-compilers, Wine, Xvfb,
# CMake, GoogleTest's sources and openssl (the TLS server of the web tests).
# Runs as root or through sudo.
#
# Some hosts (virtual machines without 32-bit user mode) cannot execute 32-bit
# Linux programs, and 32-bit Wine is one. There the 32-bit Wine runs under
# qemu-i386 through binfmt_misc, and the tests also run as a native 64-bit build.
set -euo pipefail

packages=(g++-mingw-w64-i686 g++-mingw-w64-x86-64 wine wine32:i386 wine64
          xvfb xauth x11-utils cmake make googletest python3 qemu-user-static
          openssl)

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    as_root dpkg --add-architecture i386
  fi
  export DEBIAN_FRONTEND=noninteractive
  as_root apt-get update -qq
  as_root apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  echo "setup: done"
fi

# 32-bit programs: native when the kernel runs them, otherwise through qemu-i386.
binfmt=/proc/sys/fs/binfmt_misc
if [ ! -e "$binfmt/qemu-i386" ] && ! /usr/lib/wine/wineserver32 --version >/dev/null 2>&1; then
  echo "setup: this kernel cannot run 32-bit programs; registering qemu-i386 for them"
  [ -e "$binfmt/register" ] || as_root mount -t binfmt_misc binfmt_misc "$binfmt"
  printf '%s' ':qemu-i386:M::\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00:\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff:/usr/bin/qemu-i386-static:F' \
    | as_root tee "$binfmt/register" >/dev/null
fi
