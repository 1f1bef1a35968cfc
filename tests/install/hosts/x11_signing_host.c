/* A C89 host that includes X11's headers first, whose BOOL, BYTE, TRUE and
 * FALSE are its own, then the filter's: it exports a page metafile into a
 * file and signs it with a certificate context made from PEM files.
 *
 *   x11_signing_host INPUT.emf OUTPUT.pdf CERTIFICATE.pem KEY.pem */
#define _POSIX_C_SOURCE 200112L

#include <X11/Xlib.h>
#include <X11/Xmd.h>

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <zq_pdf.h>
#include <zq_platform.h>

#include "read_all.h"

static void put_pointer(unsigned char* record, size_t offset, const void* pointer) {
  uint64_t value = (uint64_t)(uintptr_t)pointer;
  size_t i;
  for (i = 0; i < 8; ++i) record[offset + i] = (unsigned char)(value >> (8 * i));
}

static void put_u32(unsigned char* record, size_t offset, uint32_t value) {
  size_t i;
  for (i = 0; i < 4; ++i) record[offset + i] = (unsigned char)(value >> (8 * i));
}

int main(int argc, char** argv) {
  /* X11's own types keep their meaning beside the filter's. */
  BOOL x11_flag = True;
  BYTE x11_byte = 0xFF;
  Bool xlib_flag = True;
  unsigned char settings[ZQ_SETTINGS_MIN_SIZE];
  unsigned char* bits;
  size_t size = 0;
  ZQ_HENHMETAFILE metafile;
  ZQ_PCCERT_CONTEXT signer;
  ZQ_BOOL freed;
  uint32_t bytes = 0;
  uint16_t status;
  int fd;

  if (argc != 5 || (bits = read_all(argv[1], &size)) == NULL) {
    fprintf(stderr, "usage: %s INPUT.emf OUTPUT.pdf CERTIFICATE.pem KEY.pem\n", argv[0]);
    return 2;
  }
  if (sizeof x11_flag != 1 || x11_byte != 0xFF || xlib_flag != 1) return 3;
  metafile = SetEnhMetaFileBits((ZQ_UINT)size, bits);
  free(bits);
  /* A file that is not there: no context, and the last error says why. */
  SetLastError(0);
  if (ZqCreateCertificateContext(argv[1] + strlen(argv[1]), argv[4]) != NULL || GetLastError() != 2) {
    fprintf(stderr, "a missing certificate file gives the last error %lu\n", (unsigned long)GetLastError());
    return 1;
  }
  signer = ZqCreateCertificateContext(argv[3], argv[4]);
  if (metafile == NULL || signer == NULL) {
    fprintf(stderr, "no metafile or no certificate context\n");
    return 1;
  }

  memset(settings, 0, sizeof settings);
  put_u32(settings, ZQ_SET_BACKGROUND, ZQ_BACKGROUND_NONE);
  put_pointer(settings, ZQ_SET_SIGNING_CERTIFICATE, signer);
  fd = open(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0644);
  status = fd < 0 ? 0xFFFF : ZQ_Export(metafile, ZQ_FILE_HANDLE(fd), NULL, settings, &bytes);
  if (fd >= 0) close(fd);
  printf("signed: status %u, %lu bytes\n", (unsigned)status, (unsigned long)bytes);

  freed = CertFreeCertificateContext(signer);
  DeleteEnhMetaFile(metafile);
  return status != ZQ_OK || freed != ZQ_TRUE || CertFreeCertificateContext(signer) != ZQ_FALSE;
}
