/* The C interface of the PDF export filter (libzq_pdf.so).
 *
 * A host draws its pages into enhanced metafiles (logical unit: the twip),
 * fills a packed settings record and calls ZQ_Export. Handles and global
 * memory blocks come from the platform layer (libzq_platform.so). */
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

/* The output handle that asks for the PDF in a movable global memory block. */
#define ZQ_OUTPUT_TO_MEMORY ((void*)(intptr_t)-1)

/* Converts one document. metafile: an enhanced-metafile handle, or null when
 * the pages come from the settings record's callback. output: an open file
 * descriptor's value (the PDF is written from its current position, where the
 * file is cut first) or ZQ_OUTPUT_TO_MEMORY. memoryBlock receives the HGLOBAL
 * of the PDF for memory output. settings: the packed settings record (may be
 * null). byteCount receives the number of bytes written. */
uint16_t ZQ_Export(void* metafile, void* output, void** memoryBlock, const void* settings,
                   uint32_t* byteCount);

/* Import is not supported: always ZQ_ERR_IMPORT_UNSUPPORTED. */
uint16_t ZQ_Import(void* a, void* b, void* c, void* d, void* e);

/* Fills min(*record, 56) bytes of the filter's description record. Answers 0
 * on success, 88 when the size is below 4, another non-zero value when the
 * record is not readable or not writable. */
uint8_t GetFilterInfo(void* record);

/* ---- Settings record: byte offsets of the fields the filter reads ---------
 * The record is packed and little-endian; pointers and handles are 8 bytes.
 * It is used only when its first ZQ_SETTINGS_MIN_SIZE bytes are readable. */
enum {
  ZQ_SETTINGS_MIN_SIZE = 514,
  ZQ_SET_DOCUMENT_LOCATION = 12, /* const char16_t*: folder path or URL */
  ZQ_SET_PAGE_WIDTH = 20,        /* int32 twips, 0 = 11906 */
  ZQ_SET_PAGE_HEIGHT = 24,       /* int32 twips, 0 = 16837 */
  ZQ_SET_TITLE_BLOCK = 36,       /* HGLOBAL: zero-terminated UTF-16 title */
  ZQ_SET_BACKGROUND = 44,        /* uint32 COLORREF, or one of ZQ_BACKGROUND_* */
  ZQ_SET_FLAGS = 194,            /* uint32, ZQ_FLAG_* */
  ZQ_SET_DEVICE_CONTEXT = 238,   /* HDC of the reference device, or null */
  ZQ_SET_PERMISSIONS = 268,      /* uint32 permission bits */
  ZQ_SET_OWNER_PASSWORD = 272,   /* const char16_t* */
  ZQ_SET_USER_PASSWORD = 280,    /* const char16_t* */
  ZQ_SET_METAFILE_CALLBACK = 290, /* ZQ_MetafileCallback */
  ZQ_SET_CALLBACK_VALUE = 298,   /* pointer-sized user value */
  ZQ_SET_SIGNING_CERTIFICATE = 324, /* certificate context of the signer */
  ZQ_SET_TIMESTAMP_SERVER = 332, /* const char16_t* */
  ZQ_SET_JAVASCRIPT = 342,       /* consecutive zero-terminated UTF-16 scripts, then an empty one */
  ZQ_SET_INFORMATION_BLOCK = 350, /* HGLOBAL: six zero-terminated UTF-16 strings */
  ZQ_SET_ATTACHMENT_BLOCK = 382, /* HGLOBAL of the attachment block */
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

/* The host's page callback: the number of the page to come and the user
 * value in, a metafile handle (or null: no more pages) out. */
typedef void* (*ZQ_MetafileCallback)(uint32_t nextPage, void* userValue);

/* A signature entry inside the signature block: a 22-byte head followed by the
 * field name (L1 bytes of UTF-16) and the time-stamp server text (L2 bytes). */
enum {
  ZQ_SIGENTRY_CERTIFICATE = 2, /* 8 bytes, 0 = skipped */
  ZQ_SIGENTRY_NAME_BYTES = 14, /* uint32 L1 */
  ZQ_SIGENTRY_SERVER_BYTES = 18, /* uint32 L2 */
  ZQ_SIGENTRY_HEAD = 22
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
