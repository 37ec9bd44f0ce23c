/* Preloaded into 32-bit Wine when it runs under qemu-i386 (hosts whose kernel
 * cannot execute 32-bit code). Wine reserves the upper 2 GB of the address
 * space in 64 KB steps with MAP_FIXED_NOREPLACE; qemu-user never grants those
 * addresses, so each of some 65,000 attempts fails slowly and a program start
 * costs about a minute. Failing them at once gives Wine the same answer. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdint.h>
#include <sys/mman.h>
#include <sys/types.h>

#ifndef MAP_FIXED_NOREPLACE
#define MAP_FIXED_NOREPLACE 0x100000
#endif

#if defined(__i386__)
static int refused(void *addr, int prot, int flags)
{
    return (flags & MAP_FIXED_NOREPLACE) && prot == PROT_NONE &&
           (uintptr_t)addr >= 0x80000000u;
}

void *mmap(void *addr, size_t len, int prot, int flags, int fd, off_t off)
{
    static void *(*real)(void *, size_t, int, int, int, off_t);
    if (refused(addr, prot, flags)) { errno = EEXIST; return MAP_FAILED; }
    if (!real) real = dlsym(RTLD_NEXT, "mmap");
    return real(addr, len, prot, flags, fd, off);
}

void *mmap64(void *addr, size_t len, int prot, int flags, int fd, off64_t off)
{
    static void *(*real)(void *, size_t, int, int, int, off64_t);
    if (refused(addr, prot, flags)) { errno = EEXIST; return MAP_FAILED; }
    if (!real) real = dlsym(RTLD_NEXT, "mmap64");
    return real(addr, len, prot, flags, fd, off);
}
#endif
