# Sourced by the scripts: which kind of host this is.
#
# Some kernels (virtual machines without 32-bit user mode) cannot execute
# 32-bit x86 programs, and 32-bit Wine is one. There it runs only under
# qemu-i386 registered through binfmt_misc, at about a minute per program start.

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
