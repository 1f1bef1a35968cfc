/* The platform calls a host makes (libzq_platform.so), with C linkage and C
 * types only: metafile handles, movable global memory blocks and output file
 * handles. Compiles as C89 and as C++; the platform's own C++ headers build
 * on this one, so the host's declarations and the layer's cannot drift apart.
 *
 * Handles are checked: a value the layer did not hand out is refused, never
 * dereferenced. */
#ifndef ZQ_PLATFORM_H
#define ZQ_PLATFORM_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef uint8_t BYTE;
typedef uint32_t UINT;
typedef int32_t BOOL;
typedef size_t SIZE_T;

/* A UTF-16 code unit (never wchar_t, which is 32 bits here). C++ sees the
 * same 16-bit unit as char16_t. */
#if defined(__cplusplus) && __cplusplus >= 201103L
typedef char16_t WCHAR;
#else
typedef uint16_t WCHAR;
#endif

typedef void* HANDLE;
typedef HANDLE HGLOBAL;
struct HENHMETAFILE__;
typedef struct HENHMETAFILE__* HENHMETAFILE;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

/* ---- Output files -----------------------------------------------------------
 * A file HANDLE is the file descriptor's value: open the output with open(2),
 * pass ZQ_FILE_HANDLE(fd) to ZQ_Export and close(2) the descriptor after.
 * INVALID_HANDLE_VALUE asks ZQ_Export for the PDF in a movable global memory
 * block instead. */
#ifdef __cplusplus
#define ZQ_FILE_HANDLE(fd) (reinterpret_cast<HANDLE>(static_cast<intptr_t>(fd)))
#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1)))
#else
#define ZQ_FILE_HANDLE(fd) ((HANDLE)(intptr_t)(fd))
#define INVALID_HANDLE_VALUE ((HANDLE)(intptr_t)-1)
#endif

/* ---- Enhanced metafiles -------------------------------------------------------
 * A registry of metafile bytes handed out as opaque handles. */

/* Copies the bytes; they must start with a well-formed EMR_HEADER whose
 * nBytes does not exceed `size`. Answers null otherwise. */
HENHMETAFILE SetEnhMetaFileBits(UINT size, const BYTE* bits);
/* Reads a metafile file; the path is zero-terminated UTF-16. Null on failure. */
HENHMETAFILE GetEnhMetaFileW(const WCHAR* path);
/* Releases the handle; FALSE for a value that is not a live handle. */
BOOL DeleteEnhMetaFile(HENHMETAFILE metafile);

/* ---- Global memory ------------------------------------------------------------
 * A movable block is named by an opaque handle and reached through
 * GlobalLock; a fixed block's handle is its address. The settings record's
 * blocks (title, information, attachments, signatures) are movable blocks,
 * and so is the PDF of a memory export, which the host frees. */
#define GMEM_FIXED 0x0000u
#define GMEM_MOVEABLE 0x0002u
#define GMEM_ZEROINIT 0x0040u
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)

/* Null when the block cannot be had. */
HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);
/* The block's bytes; null for a handle the layer did not hand out. */
void* GlobalLock(HGLOBAL block);
/* TRUE while the block stays locked; FALSE once unlocked (or on error). */
BOOL GlobalUnlock(HGLOBAL block);
/* The block's size in bytes; 0 for a handle the layer did not hand out. */
SIZE_T GlobalSize(HGLOBAL block);
/* Null on success; the handle itself when it was not a live block. */
HGLOBAL GlobalFree(HGLOBAL block);

/* ---- The calling thread's last error ---------------------------------------
 * What the last failing call left; a host clears it before a call whose
 * outcome it reads there (after ZQ_Export: why a time stamp was not
 * obtained, the ZQ_TSA_* values of zq_pdf.h). */
uint32_t GetLastError(void);
void SetLastError(uint32_t code);

#ifdef __cplusplus
}
#endif

#endif /* ZQ_PLATFORM_H */
