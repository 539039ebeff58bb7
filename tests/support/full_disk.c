/* A full disk for the journeys, at the hardware's edge: loaded into the
 * program with LD_PRELOAD, it makes every write to a file below the folder
 * MORVIK_FULL_DISK_FOLDER fail with ENOSPC ("No space left on device")
 * while the file MORVIK_FULL_DISK_FLAG exists. Without the flag file every
 * write goes through unchanged, so a journey fills and frees the disk by
 * making and removing that file. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

static int full(int fd) {
  const char *flag = getenv("MORVIK_FULL_DISK_FLAG");
  const char *folder = getenv("MORVIK_FULL_DISK_FOLDER");
  if (!flag || !folder || access(flag, F_OK) != 0) return 0;
  char link[64], path[4096];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t n = readlink(link, path, sizeof path - 1);
  if (n <= 0) return 0;
  path[n] = '\0';
  const size_t length = strlen(folder);
  if (strncmp(path, folder, length) != 0 || (path[length] != '/' && path[length] != '\0')) return 0;
  errno = ENOSPC;
  return 1;
}

#define REAL(name) ((__typeof__(&name))dlsym(RTLD_NEXT, #name))

ssize_t write(int fd, const void *buffer, size_t count) {
  return full(fd) ? -1 : REAL(write)(fd, buffer, count);
}
ssize_t pwrite(int fd, const void *buffer, size_t count, off_t offset) {
  return full(fd) ? -1 : REAL(pwrite)(fd, buffer, count, offset);
}
ssize_t pwrite64(int fd, const void *buffer, size_t count, off64_t offset) {
  return full(fd) ? -1 : REAL(pwrite64)(fd, buffer, count, offset);
}
ssize_t writev(int fd, const struct iovec *vector, int count) {
  return full(fd) ? -1 : REAL(writev)(fd, vector, count);
}
int fallocate(int fd, int mode, off_t offset, off_t length) {
  return full(fd) ? -1 : REAL(fallocate)(fd, mode, offset, length);
}
int posix_fallocate(int fd, off_t offset, off_t length) {
  return full(fd) ? ENOSPC : REAL(posix_fallocate)(fd, offset, length);
}
