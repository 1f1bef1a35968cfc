/* The C interface of the PDF export filter (libzq_pdf.so).
 *
 * A host draws its pages into enhanced metafiles (logical unit: the twip),
 * fills a packed settings record and calls ZQ_Export. Handles, global
 * memory blocks and certificate contexts come from the platform layer
 * (libzq_platform.so, zq_platform.h). Every name this header defines carries
 * the prefix ZQ_ except GetFilterInfo; the library exports the three entry
 * points and nothing else.
 *
 * Threads: ZQ_Export may run on several threads at once, each export with
 * its own settings record, blocks, metafile handles, certificate contexts
 * and output. One export runs on the calling thread; with ZQ_PDF_THREADS
 * set in the environment it also compresses on worker threads of its own,
 * which end before it returns.
 * GetFilterInfo and ZQ_Import may be called on any thread at any time. */
#ifndef ZQ_PDF_H
#define ZQ_PDF_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Status codes of ZQ_Export ------------------------------------------ */
enum {
  ZQ_OK = 0,
  ZQ_ERR_NO_PAGES = 1,          /* no usable metafile, no page, or a page still open */
  ZQ_ERR_ATTACHMENTS = 2,       /* malformed attachment block or font data */
  ZQ_ERR_NO_MEMORY = 3,
  ZQ_ERR_READ = 4,              /* reading an attachment file failed */
  ZQ_ERR_WRITE = 5,             /* writing the output failed, or no writable block pointer */
  ZQ_ERR_INTERNAL = 9,          /* internal or format error */
  ZQ_ERR_IMPORT_UNSUPPORTED = 10,
  ZQ_ERR_EMBEDDING = 13,        /* a font cannot be embedded while embedding is required */
  ZQ_ERR_SIGNING = 14,
  ZQ_ERR_TIMESTAMP = 15,
  ZQ_ERR_SYSTEM_EXCEPTION = 4096 /* reported to the host as ZQ_ERR_INTERNAL */
};

/* The output handle that asks for the PDF in a movable global memory block
 * (the same value as zq_platform.h's ZQ_INVALID_HANDLE_VALUE). */
#ifdef __cplusplus
#define ZQ_OUTPUT_TO_MEMORY (reinterpret_cast<void*>(static_cast<intptr_t>(-1)))
#else
#define ZQ_OUTPUT_TO_MEMORY ((void*)(intptr_t)-1)
#endif

/* Converts one document and answers a status above (ZQ_OK on success).
 *
 * metafile: an enhanced-metafile handle holding every page, or null when the
 *   pages come from the settings record's callback (ZQ_MetafileCallback). A
 *   handle passed here stays the host's: the filter never deletes it, and
 *   the host deletes it (DeleteEnhMetaFile) once ZQ_Export has returned.
 * output: an open file descriptor's value (ZQ_FILE_HANDLE(fd)); the PDF is
 *   written from its current position, where the file is cut first, and the
 *   descriptor stays open. On failure what was written so far stays in the
 *   file: a host removes the file itself. Or ZQ_OUTPUT_TO_MEMORY.
 * memoryBlock: for memory output, receives the movable block (ZQ_HGLOBAL)
 *   holding the PDF, which becomes the host's to free (GlobalFree); written
 *   on success only (status ZQ_ERR_WRITE when it is not writable).
 * settings: the packed settings record below, or null for the defaults.
 * byteCount: receives the number of bytes of the PDF, on success only (may
 *   be null). */
uint16_t ZQ_Export(void* metafile, void* output, void** memoryBlock, const void* settings,
                   uint32_t* byteCount);

/* Import is not supported: always ZQ_ERR_IMPORT_UNSUPPORTED. */
uint16_t ZQ_Import(void* a, void* b, void* c, void* d, void* e);

/* Fills the filter's description record, little-endian u32 fields unless
 * stated: the host writes the record's size at offset 0 first; the filter
 * fills n = min(that size, 56) bytes of
 *   0  n (the bytes filled)     16 0x01000002
 *   4  1800                     20 0x0390000A
 *   8  1800                     24 u16 600
 *   12 1                        26 30 zero bytes
 * Answers 0 on success, 88 when the size is below 4 (nothing is written),
 * another non-zero value when the record is not readable or not writable. */
uint8_t GetFilterInfo(void* record);

/* ---- Settings record: byte offsets of the fields the filter reads ---------
 * The record is ZQ_SETTINGS_MIN_SIZE (514) bytes, packed and little-endian,
 * with no alignment padding; pointers and handles are 8 bytes. It is used
 * only when all 514 bytes are readable, otherwise the export runs with the
 * defaults; bytes not listed here are not read (a host leaves them zero).
 * The record and everything it points to stay the host's: the filter only
 * reads them during ZQ_Export and frees nothing. Texts are zero-terminated
 * UTF-16LE. */
enum {
  ZQ_SETTINGS_MIN_SIZE = 514,
  ZQ_SET_DOCUMENT_LOCATION = 12, /* const char16_t*: folder path or URL */
  ZQ_SET_PAGE_WIDTH = 20,        /* int32 twips, 0 = 11906 */
  ZQ_SET_PAGE_HEIGHT = 24,       /* int32 twips, 0 = 16837 */
  ZQ_SET_TITLE_BLOCK = 36,       /* HGLOBAL: zero-terminated UTF-16 title, read with ZQ_FLAG_TITLE */
  /* uint32 page background: a COLORREF 0x00BBGGRR (red in the low byte; the
   * high byte is ignored, so 0, a zeroed record, is black), or one of
   * ZQ_BACKGROUND_*; 0x50000000 and 0xFF000000 are none too. */
  ZQ_SET_BACKGROUND = 44,
  ZQ_SET_FLAGS = 194,            /* uint32, ZQ_FLAG_* */
  ZQ_SET_DEVICE_CONTEXT = 238,   /* HDC of the reference device, or null */
  ZQ_SET_PERMISSIONS = 268,      /* uint32 permission bits (0x400 or 0x800: the owner password is not used) */
  ZQ_SET_OWNER_PASSWORD = 272,   /* const char16_t* */
  ZQ_SET_USER_PASSWORD = 280,    /* const char16_t* */
  ZQ_SET_METAFILE_CALLBACK = 290, /* ZQ_MetafileCallback, used when ZQ_Export gets no metafile */
  ZQ_SET_CALLBACK_VALUE = 298,   /* pointer-sized user value */
  /* ZQ_PCCERT_CONTEXT of the document's signer (ZqCreateCertificateContext),
   * or null: no document signature. Borrowed: free it after ZQ_Export. */
  ZQ_SET_SIGNING_CERTIFICATE = 324,
  ZQ_SET_TIMESTAMP_SERVER = 332, /* const char16_t*: RFC 3161 server URL for the document signature, or null */
  ZQ_SET_JAVASCRIPT = 342,       /* consecutive zero-terminated UTF-16 scripts, then an empty one */
  /* HGLOBAL, read with ZQ_FLAG_INFORMATION: six zero-terminated UTF-16LE
   * strings one after another, in this order: creation date, modification
   * date, author, subject, creator, keywords. An empty string leaves its
   * entry out; the strings after one whose terminator is not inside the
   * block are not read. Dates are ISO 8601 text: YYYY, YYYY-MM, YYYY-MM-DD
   * or YYYY-MM-DDThh:mm, with :ss and .fraction optional, then Z, +hh:mm or
   * -hh:mm (none: UTC); a date that does not parse is left out. Tabs in the
   * keywords become commas. */
  ZQ_SET_INFORMATION_BLOCK = 350,
  ZQ_SET_ATTACHMENT_BLOCK = 382, /* HGLOBAL of the attachment block (ZQ_ATTACH_*), or null */
  ZQ_SET_SIGNATURE_COUNT = 396,  /* uint16 */
  ZQ_SET_SIGNATURE_BLOCK = 398   /* HGLOBAL of the signature entries */
};

/* Bits of the flags word at ZQ_SET_FLAGS. */
enum {
  ZQ_FLAG_TITLE = 0x80u,
  ZQ_FLAG_PDFA = 0x200000u,
  ZQ_FLAG_INFORMATION = 0x2000000u,
  /* A time stamp that cannot be obtained leaves the plain signature instead
   * of failing the export with ZQ_ERR_TIMESTAMP (applies to every signature
   * of the export that names a time-stamp server). */
  ZQ_FLAG_TIMESTAMP_OPTIONAL = 0x4000000u
};

/* ---- Why a time stamp was not obtained -----------------------------------
 * After ZQ_Export the calling thread's last error (GetLastError of the
 * platform layer) holds one of these values when a time stamp was not
 * obtained: with ZQ_ERR_TIMESTAMP, why the required one failed; with ZQ_OK,
 * why the last signature that ZQ_FLAG_TIMESTAMP_OPTIONAL let go without one
 * has none. Any other value says nothing about time stamps (a host clears
 * the last error before the call). ZQ_TSA_KIND gives the kind; the low 16
 * bits carry the detail a kind names. */
enum {
  ZQ_TSA_NO_ANSWER = 0x20710000u,          /* detail: the HTTP layer's error, e.g. 12002 timed out,
                                              12029 cannot connect, 12045 untrusted certificate */
  ZQ_TSA_HTTP_STATUS = 0x20720000u,        /* detail: the HTTP status, which was not 200 */
  ZQ_TSA_REJECTED = 0x20730000u,           /* detail: the server's status (1 granted with
                                              modifications, 2 rejection, ...) */
  ZQ_TSA_MALFORMED = 0x20740000u,          /* not a time-stamp answer with a token and its signer's certificate */
  ZQ_TSA_WRONG_IMPRINT = 0x20750000u,      /* the token stamps other data */
  ZQ_TSA_WRONG_NONCE = 0x20760000u,        /* the token answers another request */
  ZQ_TSA_BAD_SIGNATURE = 0x20770000u,      /* the token's signature does not verify with its certificate */
  ZQ_TSA_NOT_FOR_TIMESTAMPS = 0x20780000u, /* that certificate is not meant for time stamping */
  ZQ_TSA_TOO_LARGE = 0x20790000u,          /* the tokens outgrow the room kept for them */
  ZQ_TSA_OUT_OF_TIME = 0x207A0000u,        /* the time allowed for the time stamp ran out */
  ZQ_TSA_NO_SERVER = 0x207B0000u,          /* the server text names no http or https server */
  ZQ_TSA_UNAVAILABLE = 0x207C0000u         /* the HTTP service could not be used */
};
#define ZQ_TSA_KIND(error) ((uint32_t)(error) & 0xFFFF0000u)
#define ZQ_TSA_DETAIL(error) ((uint32_t)(error) & 0xFFFFu)

/* Background values with a meaning of their own. */
#define ZQ_BACKGROUND_WINDOW 0x40000000u
#define ZQ_BACKGROUND_NONE 0x80000000u

/* The host's page callback, called when ZQ_Export gets no metafile: the
 * number of the page to come and the user value (ZQ_SET_CALLBACK_VALUE) in,
 * a metafile handle (ZQ_HENHMETAFILE) out. Pages count from 1: the first
 * call asks for page 1, each later one for the number of pages begun so far
 * plus 1 (a metafile may hold several pages). After the last page the
 * callback is asked once more, past the end, and answers null: the end of
 * the document. A handle returned here becomes the filter's, which deletes
 * it once its pages are played, or when the export fails; the host must not
 * delete it, nor return it twice. A value that is not a live metafile
 * handle fails the export with ZQ_ERR_NO_PAGES (and is not deleted). */
typedef void* (*ZQ_MetafileCallback)(uint32_t nextPage, void* userValue);

/* A signature entry inside the signature block: a 22-byte head followed by the
 * field name (L1 bytes of UTF-16) and the time-stamp server text (L2 bytes). */
enum {
  ZQ_SIGENTRY_CERTIFICATE = 2, /* 8 bytes, ZQ_PCCERT_CONTEXT (borrowed), 0 = skipped */
  ZQ_SIGENTRY_NAME_BYTES = 14, /* uint32 L1 */
  ZQ_SIGENTRY_SERVER_BYTES = 18, /* uint32 L2 */
  ZQ_SIGENTRY_HEAD = 22
};

/* The attachment block (ZQ_SET_ATTACHMENT_BLOCK), little-endian, texts
 * UTF-16LE. A header of at least 8 bytes: u16 header size (the first entry
 * begins there), u16 number of entries; the rest is not read. Then the
 * entries, one right after another: a fixed part of ZQ_ATTACH_FIXED_SIZE
 * bytes, then five text slots of the sizes it gives, in this order: file
 * name (required), description, AFRelationship (read in PDF/A only), MIME
 * type, XMP fragment (an rdf:Description element); then the inline data. A
 * slot holds a zero-terminated string whose terminator lies inside it; size
 * 0 (or an empty string) means none. A block of fewer than 8 bytes, or 0
 * entries, attaches nothing; any other fault fails the export with
 * ZQ_ERR_ATTACHMENTS before anything is written. File handles stay the
 * host's: the filter reads from their current position to the end and never
 * closes them. */
enum {
  ZQ_ATTACH_NAME_SLOT = 0,        /* u16 bytes, more than 2 */
  ZQ_ATTACH_DESCRIPTION_SLOT = 2, /* u16 bytes; none: the name is the description */
  ZQ_ATTACH_RELATIONSHIP_SLOT = 4, /* u16 bytes; none: Unspecified */
  ZQ_ATTACH_MIME_TYPE_SLOT = 6,   /* u16 bytes; none: application/octet-stream */
  ZQ_ATTACH_XMP_SLOT = 8,         /* u16 bytes */
  ZQ_ATTACH_FILE = 10,            /* 8 bytes: file handle, read when the inline length is 0 */
  ZQ_ATTACH_INLINE_BYTES = 18,    /* uint32 length of the inline data; 0: read the file */
  ZQ_ATTACH_CREATED = 22,         /* 8 bytes FILETIME (100 ns since 1601, UTC); 0: the export's time */
  ZQ_ATTACH_MODIFIED = 30,        /* 8 bytes FILETIME; 0: the export's time */
  ZQ_ATTACH_FIXED_SIZE = 70       /* bytes 38..69 are not read */
};

/* Private comment records: a GDI comment whose data starts with this tag and
 * a 32-bit kind. */
#define ZQ_COMMENT_TAG 0x5A51u
enum {
  ZQ_COMMENT_IMAGE_HINT = 1,
  ZQ_COMMENT_IMAGE_HINT_RESET = 2,
  ZQ_COMMENT_PAGE_START = 3,
  ZQ_COMMENT_PAGE_END = 4,
  ZQ_COMMENT_LINK_START = 5,
  ZQ_COMMENT_LINK_END = 6,
  ZQ_COMMENT_DESTINATION = 7,
  ZQ_COMMENT_FIELD_START = 8,
  ZQ_COMMENT_FIELD_END = 9,
  ZQ_COMMENT_PICTURE_START = 10,
  ZQ_COMMENT_PICTURE_END = 11,
  ZQ_COMMENT_SIGNATURE_START = 17,
  ZQ_COMMENT_SIGNATURE_END = 18
};

#ifdef __cplusplus
}
#endif

#endif /* ZQ_PDF_H */
