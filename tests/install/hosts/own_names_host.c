/* A host whose own functions carry the names of platform calls (own_names.c)
 * exports a page metafile into a file and into memory. It is linked with
 * its symbols exported (-rdynamic), as a host that loads plug-ins is, so
 * that every one of them is there for a library to bind to. Neither side
 * may take the other's: the exports succeed, and only the host's own calls
 * reach its functions.
 *
 *   own_names_host INPUT.emf FILE.pdf MEMORY.pdf */
#define _POSIX_C_SOURCE 200112L

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <zq_pdf.h>
#include <zq_platform.h>

#include "read_all.h"

extern int own_names_calls;
long Rectangle(long width, long height);

static int write_all(const char* path, const unsigned char* bytes, size_t size) {
  FILE* file = fopen(path, "wb");
  int failed = file == NULL || fwrite(bytes, 1, size, file) != size;
  if (file != NULL && fclose(file) != 0) failed = 1;
  return failed;
}

int main(int argc, char** argv) {
  unsigned char* bits;
  size_t size = 0;
  ZQ_HENHMETAFILE metafile;
  ZQ_HGLOBAL block = NULL;
  uint32_t bytes = 0;
  uint16_t status;
  int fd, failed = 0;

  if (argc != 4 || (bits = read_all(argv[1], &size)) == NULL) {
    fprintf(stderr, "usage: %s INPUT.emf FILE.pdf MEMORY.pdf\n", argv[0]);
    return 2;
  }
  metafile = SetEnhMetaFileBits((ZQ_UINT)size, bits);
  free(bits);
  if (metafile == NULL) {
    fprintf(stderr, "SetEnhMetaFileBits refused %s\n", argv[1]);
    return 1;
  }

  fd = open(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0644);
  status = fd < 0 ? 0xFFFF : ZQ_Export(metafile, ZQ_FILE_HANDLE(fd), NULL, NULL, &bytes);
  if (fd >= 0) close(fd);
  printf("file: status %u, %lu bytes\n", (unsigned)status, (unsigned long)bytes);
  failed |= status != ZQ_OK;

  status = ZQ_Export(metafile, ZQ_OUTPUT_TO_MEMORY, &block, NULL, &bytes);
  printf("memory: status %u, %lu bytes\n", (unsigned)status, (unsigned long)bytes);
  if (status == ZQ_OK) {
    const unsigned char* pdf = GlobalLock(block);
    failed |= pdf == NULL || write_all(argv[3], pdf, bytes);
    GlobalUnlock(block);
    GlobalFree(block);
  } else {
    failed = 1;
  }
  DeleteEnhMetaFile(metafile);

  /* Only the host itself has called its functions so far: none. Its own
   * call reaches its own Rectangle. */
  printf("calls of the host's functions by others: %d\n", own_names_calls);
  failed |= own_names_calls != 0;
  failed |= Rectangle(6, 7) != 42 || own_names_calls != 1;
  return failed;
}
