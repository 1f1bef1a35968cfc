/* The platform calls a host makes (libzq_platform.so), with C linkage and C
 * types only: metafile handles, movable global memory blocks, output file
 * handles and signing certificates. Compiles as C89 and as C++; the
 * platform's own C++ headers build on this one, so the host's declarations
 * and the layer's cannot drift apart.
 *
 * Names: every type and macro this header defines carries the prefix ZQ_,
 * so it can be included beside the headers of X11, GTK or a Windows API
 * emulation, which define BOOL, BYTE, TRUE and the like themselves. The
 * calls keep the names hosts know them by (GlobalAlloc, SetEnhMetaFileBits,
 * ...), but their symbols in the library carry the prefix zq_
 * (zq_GlobalAlloc): a function of the host's own that happens to be called
 * GlobalAlloc, WriteFile or Rectangle never takes the place of the layer's,
 * nor the layer's the host's. The renaming is done here with asm labels
 * (GCC and Clang).
 *
 * Handles are checked: a value the layer did not hand out is refused, never
 * dereferenced.
 *
 * Threads: every call here may be made on several threads at once, also
 * while exports run on other threads; the layer guards its handle tables.
 * What the caller keeps apart: a handle, block or certificate context is
 * not freed on one thread while another thread, or an export, still uses
 * it. */
#ifndef ZQ_PLATFORM_H
#define ZQ_PLATFORM_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The symbol of a call: its name with the prefix zq_. */
#define ZQ_PLATFORM_SYMBOL(name) __asm__("zq_" #name)

typedef uint8_t ZQ_BYTE;
typedef uint32_t ZQ_UINT;
typedef int32_t ZQ_BOOL;
typedef size_t ZQ_SIZE_T;

#define ZQ_TRUE 1
#define ZQ_FALSE 0

/* A UTF-16 code unit (never wchar_t, which is 32 bits here). C++ sees the
 * same 16-bit unit as char16_t. */
#if defined(__cplusplus) && __cplusplus >= 201103L
typedef char16_t ZQ_WCHAR;
#else
typedef uint16_t ZQ_WCHAR;
#endif

typedef void* ZQ_HANDLE;
typedef ZQ_HANDLE ZQ_HGLOBAL;
struct ZQ_ENHMETAFILE_;
typedef struct ZQ_ENHMETAFILE_* ZQ_HENHMETAFILE;

/* ---- Output files -----------------------------------------------------------
 * A file handle is the file descriptor's value: open the output with
 * open(2), pass ZQ_FILE_HANDLE(fd) to ZQ_Export and close(2) the descriptor
 * after; the filter never closes it. ZQ_INVALID_HANDLE_VALUE asks ZQ_Export
 * for the PDF in a movable global memory block instead. */
#ifdef __cplusplus
#define ZQ_FILE_HANDLE(fd) (reinterpret_cast<ZQ_HANDLE>(static_cast<intptr_t>(fd)))
#define ZQ_INVALID_HANDLE_VALUE (reinterpret_cast<ZQ_HANDLE>(static_cast<intptr_t>(-1)))
#else
#define ZQ_FILE_HANDLE(fd) ((ZQ_HANDLE)(intptr_t)(fd))
#define ZQ_INVALID_HANDLE_VALUE ((ZQ_HANDLE)(intptr_t)-1)
#endif

/* ---- Enhanced metafiles -------------------------------------------------------
 * A registry of metafile bytes handed out as opaque handles. Whoever makes a
 * handle deletes it, with one exception: a handle the host returns from the
 * page callback of the settings record becomes the filter's, which deletes
 * it (zq_pdf.h, ZQ_MetafileCallback). */

/* Copies the bytes; they must start with a well-formed EMR_HEADER whose
 * nBytes does not exceed `size`. Answers null otherwise. */
ZQ_HENHMETAFILE SetEnhMetaFileBits(ZQ_UINT size, const ZQ_BYTE* bits) ZQ_PLATFORM_SYMBOL(SetEnhMetaFileBits);
/* Reads a metafile file; the path is zero-terminated UTF-16. Null on failure. */
ZQ_HENHMETAFILE GetEnhMetaFileW(const ZQ_WCHAR* path) ZQ_PLATFORM_SYMBOL(GetEnhMetaFileW);
/* Releases the handle; ZQ_FALSE for a value that is not a live handle. */
ZQ_BOOL DeleteEnhMetaFile(ZQ_HENHMETAFILE metafile) ZQ_PLATFORM_SYMBOL(DeleteEnhMetaFile);

/* ---- Global memory ------------------------------------------------------------
 * A movable block is named by an opaque handle and reached through
 * GlobalLock; a fixed block's handle is its address. The settings record's
 * blocks (title, information, attachments, signatures) are movable blocks
 * that stay the host's: the filter reads them and never frees them. The PDF
 * of a memory export is a movable block too, which becomes the host's to
 * free. */
#define ZQ_GMEM_FIXED 0x0000u
#define ZQ_GMEM_MOVEABLE 0x0002u
#define ZQ_GMEM_ZEROINIT 0x0040u
#define ZQ_GHND (ZQ_GMEM_MOVEABLE | ZQ_GMEM_ZEROINIT)
#define ZQ_GPTR (ZQ_GMEM_FIXED | ZQ_GMEM_ZEROINIT)

/* Null when the block cannot be had. */
ZQ_HGLOBAL GlobalAlloc(ZQ_UINT flags, ZQ_SIZE_T bytes) ZQ_PLATFORM_SYMBOL(GlobalAlloc);
/* The block's bytes; null for a handle the layer did not hand out. */
void* GlobalLock(ZQ_HGLOBAL block) ZQ_PLATFORM_SYMBOL(GlobalLock);
/* ZQ_TRUE while the block stays locked; ZQ_FALSE once unlocked (or on error). */
ZQ_BOOL GlobalUnlock(ZQ_HGLOBAL block) ZQ_PLATFORM_SYMBOL(GlobalUnlock);
/* The block's size in bytes; 0 for a handle the layer did not hand out. */
ZQ_SIZE_T GlobalSize(ZQ_HGLOBAL block) ZQ_PLATFORM_SYMBOL(GlobalSize);
/* Null on success; the handle itself when it was not a live block. */
ZQ_HGLOBAL GlobalFree(ZQ_HGLOBAL block) ZQ_PLATFORM_SYMBOL(GlobalFree);

/* ---- Signing certificates -----------------------------------------------------
 * A certificate context: a certificate with its private key (and the issuers
 * a PEM file carries after it), handed out as an opaque pointer. Store it in
 * the settings record (ZQ_SET_SIGNING_CERTIFICATE, or a signature entry's
 * ZQ_SIGENTRY_CERTIFICATE) to sign the document; the filter only borrows it,
 * so keep it until ZQ_Export has returned, then free it. */
struct ZQ_CERT_CONTEXT;
typedef const struct ZQ_CERT_CONTEXT* ZQ_PCCERT_CONTEXT;

/* Makes a context from a PEM or DER certificate file (a PEM file may carry
 * the issuers after the certificate; the signature's chain is built from
 * them) and a PEM or DER private-key file (unencrypted). The paths are
 * zero-terminated file-system paths. Null on failure, with the last error
 * saying why: 2 a file cannot be opened, 13 the certificate file holds no
 * certificate, 86 the key is encrypted, 0x80090003 the key file holds no
 * key, 0x8009200B the key is not the certificate's. */
ZQ_PCCERT_CONTEXT ZqCreateCertificateContext(const char* certificatePath, const char* keyPath);
/* Frees a context from ZqCreateCertificateContext; ZQ_FALSE for a value that
 * is not a live context. */
ZQ_BOOL CertFreeCertificateContext(ZQ_PCCERT_CONTEXT context) ZQ_PLATFORM_SYMBOL(CertFreeCertificateContext);

/* ---- The calling thread's last error ---------------------------------------
 * What the last failing call left; a host clears it before a call whose
 * outcome it reads there (after ZQ_Export: why a time stamp was not
 * obtained, the ZQ_TSA_* values of zq_pdf.h). */
uint32_t GetLastError(void) ZQ_PLATFORM_SYMBOL(GetLastError);
void SetLastError(uint32_t code) ZQ_PLATFORM_SYMBOL(SetLastError);

#ifdef __cplusplus
}
#endif

#endif /* ZQ_PLATFORM_H */
