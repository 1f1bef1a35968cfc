/* A host in C: exports a page metafile to PDF through libzq_pdf, once into
 * a file and once into a memory block, and reports each status.
 *
 *   export_emf INPUT.emf FILE.pdf MEMORY.pdf
 *
 * The library takes page metafiles as a host draws them: enhanced metafiles
 * (logical unit: the twip) whose pages are marked by the host's private
 * comment records (ZQ_COMMENT_PAGE_START .. ZQ_COMMENT_PAGE_END, zq_pdf.h).
 * A plain metafile from a drawing program has no page marks and gives no
 * page (status 1); zq-export turns one into a page holding it as a picture.
 *
 * Neither output file may exist yet: the example never overwrites one, and
 * removes the file it made when the export fails. */
#define _POSIX_C_SOURCE 200809L

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <zq_pdf.h>
#include <zq_platform.h>

/* The settings record is packed and little-endian whatever the machine, so
 * fields are stored byte by byte at the offsets zq_pdf.h gives. */
static void put_u32(unsigned char* record, size_t offset, uint32_t value) {
  size_t i;
  for (i = 0; i < 4; ++i) record[offset + i] = (unsigned char)(value >> (8 * i));
}

static void put_pointer(unsigned char* record, size_t offset, const void* pointer) {
  uint64_t value = (uint64_t)(uintptr_t)pointer;
  size_t i;
  for (i = 0; i < 8; ++i) record[offset + i] = (unsigned char)(value >> (8 * i));
}

static const char* status_text(unsigned status) {
  switch (status) {
    case ZQ_OK: return "ok";
    case ZQ_ERR_NO_PAGES: return "no pages: the metafile has no page marks, or a page is left open";
    case ZQ_ERR_ATTACHMENTS: return "bad attachment or font data";
    case ZQ_ERR_NO_MEMORY: return "out of memory";
    case ZQ_ERR_READ: return "an attachment could not be read";
    case ZQ_ERR_WRITE: return "the output could not be written";
    case ZQ_ERR_INTERNAL: return "internal or format error";
    case ZQ_ERR_EMBEDDING: return "a font cannot be embedded";
    case ZQ_ERR_SIGNING: return "signing failed";
    case ZQ_ERR_TIMESTAMP: return "no time stamp";
    default: return "unknown status";
  }
}

/* What the library accepts, said once when it found no page. */
static void explain_status(uint16_t status) {
  static int explained = 0;
  if (status != ZQ_ERR_NO_PAGES || explained) return;
  explained = 1;
  fprintf(stderr,
          "The library takes page metafiles: enhanced metafiles in twips whose pages\n"
          "are marked by the host's comments ZQ_COMMENT_PAGE_START and\n"
          "ZQ_COMMENT_PAGE_END (zq_pdf.h). A plain metafile from a drawing program has\n"
          "none; zq-export takes one as a picture on a page of its own.\n");
}

/* The whole file in a malloc'ed buffer, or null with a message. */
static unsigned char* read_file(const char* path, size_t* size) {
  FILE* file = fopen(path, "rb");
  unsigned char* bytes = NULL;
  long length;
  if (file == NULL || fseek(file, 0, SEEK_END) != 0 || (length = ftell(file)) < 0 ||
      fseek(file, 0, SEEK_SET) != 0) {
    fprintf(stderr, "%s: %s\n", path, strerror(errno));
  } else if ((unsigned long)length > 0xFFFFFFFFul) {
    fprintf(stderr, "%s: too large for a metafile\n", path);
  } else if ((bytes = malloc(length > 0 ? (size_t)length : 1)) == NULL) {
    fprintf(stderr, "%s: out of memory\n", path);
  } else if (fread(bytes, 1, (size_t)length, file) != (size_t)length) {
    fprintf(stderr, "%s: could not be read\n", path);
    free(bytes);
    bytes = NULL;
  }
  if (file != NULL) fclose(file);
  *size = bytes != NULL ? (size_t)length : 0;
  return bytes;
}

/* A movable block with a zero-terminated UTF-16 copy of an ASCII text, as the
 * record's text blocks are. */
static ZQ_HGLOBAL utf16_block(const char* text) {
  size_t units = strlen(text) + 1, i;
  ZQ_HGLOBAL block = GlobalAlloc(ZQ_GHND, units * 2);
  unsigned char* bytes = block != NULL ? GlobalLock(block) : NULL;
  if (bytes == NULL) {
    GlobalFree(block);
    return NULL;
  }
  for (i = 0; i < units; ++i) {
    bytes[2 * i] = (unsigned char)text[i]; /* little-endian code units */
    bytes[2 * i + 1] = 0;
  }
  GlobalUnlock(block);
  return block;
}

/* A new file for writing; -1 with a message when it exists or cannot be made. */
static int create_new_file(const char* path) {
  int fd = open(path, O_WRONLY | O_CREAT | O_EXCL, 0644);
  if (fd < 0) fprintf(stderr, "%s: %s\n", path, strerror(errno));
  return fd;
}

/* Closes a file this program made; on failure (or when closing fails)
 * removes it, so that no partial or empty file is left behind. 0 when the
 * file was kept. */
static int finish_new_file(int fd, const char* path, int failed) {
  if (close(fd) != 0 && !failed) {
    fprintf(stderr, "%s: %s\n", path, strerror(errno));
    failed = 1;
  }
  if (failed && unlink(path) != 0) fprintf(stderr, "%s: not removed: %s\n", path, strerror(errno));
  return failed;
}

/* Writes all bytes to a new file; 0 on success. */
static int write_new_file(const char* path, const unsigned char* bytes, size_t size) {
  int fd = create_new_file(path);
  size_t done = 0;
  if (fd < 0) return 1;
  while (done < size) {
    ssize_t n = write(fd, bytes + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      fprintf(stderr, "%s: %s\n", path, n < 0 ? strerror(errno) : "nothing written");
      return finish_new_file(fd, path, 1);
    }
    done += (size_t)n;
  }
  return finish_new_file(fd, path, 0);
}

/* The filter writes to the descriptor from its current position; what it
 * wrote before failing stays in the file, which is therefore removed. */
static int export_to_file(ZQ_HENHMETAFILE metafile, const unsigned char* settings, const char* path) {
  uint32_t bytes = 0;
  uint16_t status;
  int fd = create_new_file(path);
  if (fd < 0) return 1;
  status = ZQ_Export(metafile, ZQ_FILE_HANDLE(fd), NULL, settings, &bytes);
  printf("file:   status %u (%s), %lu bytes in %s\n", (unsigned)status, status_text(status),
         (unsigned long)bytes, path);
  explain_status(status);
  return finish_new_file(fd, path, status != ZQ_OK);
}

/* The filter hands over a movable block, which becomes the host's to free. */
static int export_to_memory(ZQ_HENHMETAFILE metafile, const unsigned char* settings, const char* path) {
  ZQ_HGLOBAL block = NULL;
  uint32_t bytes = 0;
  uint16_t status = ZQ_Export(metafile, ZQ_OUTPUT_TO_MEMORY, &block, settings, &bytes);
  const unsigned char* pdf;
  int failed;
  printf("memory: status %u (%s), %lu bytes\n", (unsigned)status, status_text(status), (unsigned long)bytes);
  explain_status(status);
  if (status != ZQ_OK) return 1;
  if (block == NULL || GlobalSize(block) < bytes || (pdf = GlobalLock(block)) == NULL) {
    fprintf(stderr, "the filter handed over no usable memory block\n");
    GlobalFree(block);
    return 1;
  }
  failed = write_new_file(path, pdf, bytes);
  GlobalUnlock(block);
  GlobalFree(block);
  return failed;
}

int main(int argc, char** argv) {
  unsigned char settings[ZQ_SETTINGS_MIN_SIZE];
  unsigned char* bits;
  size_t size;
  ZQ_HENHMETAFILE metafile;
  ZQ_HGLOBAL title;
  int failed;

  if (argc != 4) {
    fprintf(stderr,
            "usage: %s INPUT.emf FILE.pdf MEMORY.pdf\n"
            "INPUT.emf is a page metafile: an enhanced metafile in twips whose pages\n"
            "are marked by the host's page comments (zq_pdf.h). The outputs must not\n"
            "exist yet.\n",
            argv[0]);
    return 2;
  }
  if ((bits = read_file(argv[1], &size)) == NULL) return 1;
  /* The layer copies the bytes into a metafile handle of its own, which
   * stays this program's to delete. */
  metafile = SetEnhMetaFileBits((ZQ_UINT)size, bits);
  free(bits);
  if (metafile == NULL) {
    fprintf(stderr, "%s: not an enhanced metafile (no valid EMR_HEADER)\n", argv[1]);
    return 1;
  }

  /* A4 pages in twips, no page background, and a title. */
  memset(settings, 0, sizeof settings);
  put_u32(settings, ZQ_SET_PAGE_WIDTH, 11906);
  put_u32(settings, ZQ_SET_PAGE_HEIGHT, 16837);
  put_u32(settings, ZQ_SET_BACKGROUND, ZQ_BACKGROUND_NONE);
  title = utf16_block("Exported by a C host");
  if (title == NULL) {
    fprintf(stderr, "out of memory\n");
    DeleteEnhMetaFile(metafile);
    return 1;
  }
  put_pointer(settings, ZQ_SET_TITLE_BLOCK, title);
  put_u32(settings, ZQ_SET_FLAGS, ZQ_FLAG_TITLE);

  failed = export_to_file(metafile, settings, argv[2]);
  failed |= export_to_memory(metafile, settings, argv[3]);

  GlobalFree(title);
  DeleteEnhMetaFile(metafile);
  return failed ? 1 : 0;
}
