#!/usr/bin/env bash
# Runs a command as on a host whose kernel runs no 32-bit code, on one whose
# kernel does: every 32-bit program goes through qemu-i386, registered in a
# binfmt_misc of a new user namespace of its own (Linux 6.7 and later), so
# nothing outside the command sees the registration. The scripts then take the
# path of such a host (the suite on the 64-bit build, the 32-bit icon tests
# under qemu), as setup.sh says when it finds qemu-i386 registered.
#
#   bash bench/as_64bit_only_host.sh bash bench/flake_hunt.sh 20
#   bash bench/as_64bit_only_host.sh env CI=true bash .ci/run
set -euo pipefail
if [ $# -eq 0 ]; then
  echo "usage: bash bench/as_64bit_only_host.sh COMMAND [ARGUMENT...]" >&2
  exit 2
fi
[ -x /usr/bin/qemu-i386-static ] || { echo "as-64bit-only: qemu-user-static is not installed (scripts/setup.sh installs it)" >&2; exit 1; }
exec unshare --user --map-root-user --mount --fork bash -c '
  set -e
  binfmt=/proc/sys/fs/binfmt_misc
  if ! mount -t binfmt_misc binfmt_misc "$binfmt" 2>/dev/null; then
    echo "as-64bit-only: this kernel has no binfmt_misc of a user namespace'"'"'s own (Linux 6.7 and later have)" >&2
    exit 1
  fi
  # The same entry scripts/setup.sh registers on a host that needs it.
  printf "%s" ":qemu-i386:M::\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00:\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff:/usr/bin/qemu-i386-static:F" \
    >"$binfmt/register"
  exec "$@"
' as-64bit-only "$@"
