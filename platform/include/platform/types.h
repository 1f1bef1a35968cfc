// Basic types of the platform services, with the widths their callers rely on.
// WCHAR is a 16-bit UTF-16 unit here, never wchar_t (32-bit on Linux). The
// types, handles and calls a host uses come from the hosts' C header, under
// prefixed names; inside the project they keep their usual names, given
// here. Every platform call's symbol carries the prefix zq_
// (platform/symbol_names.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/symbol_names.h"
#include "zq_platform.h"

extern "C" {

typedef ZQ_BYTE BYTE;
typedef ZQ_UINT UINT;
typedef ZQ_BOOL BOOL;
typedef ZQ_SIZE_T SIZE_T;
typedef ZQ_WCHAR WCHAR;
typedef ZQ_HANDLE HANDLE;
typedef ZQ_HGLOBAL HGLOBAL;
typedef ZQ_HENHMETAFILE HENHMETAFILE;

#ifndef TRUE
#define TRUE ZQ_TRUE
#endif
#ifndef FALSE
#define FALSE ZQ_FALSE
#endif
#define INVALID_HANDLE_VALUE ZQ_INVALID_HANDLE_VALUE
#define GMEM_FIXED ZQ_GMEM_FIXED
#define GMEM_MOVEABLE ZQ_GMEM_MOVEABLE
#define GMEM_ZEROINIT ZQ_GMEM_ZEROINIT
#define GHND ZQ_GHND
#define GPTR ZQ_GPTR

typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef int32_t INT;
typedef float FLOAT;
typedef int32_t LONG;
typedef int64_t LONGLONG;
typedef uint64_t ULONGLONG;
typedef intptr_t INT_PTR;
typedef uintptr_t UINT_PTR;
typedef intptr_t LONG_PTR;
typedef uintptr_t ULONG_PTR;
typedef uint32_t COLORREF;
typedef int32_t NTSTATUS;

typedef HANDLE HRSRC;

// Distinct opaque handle types, so that a device context cannot be passed
// where a metafile is expected without a cast.
struct HINSTANCE__;
typedef HINSTANCE__* HINSTANCE;
typedef HINSTANCE HMODULE;
struct HDC__;
typedef HDC__* HDC;
struct HGDIOBJ__;
typedef HGDIOBJ__* HGDIOBJ;

// The generic function pointer; converting it to the real signature is exempt
// from the cast-function-type warning.
typedef void (*FARPROC)(void);

typedef union _LARGE_INTEGER {
  struct {
    DWORD LowPart;
    LONG HighPart;
  } u;
  LONGLONG QuadPart;
} LARGE_INTEGER;

typedef struct _SYSTEMTIME {
  WORD wYear;
  WORD wMonth;
  WORD wDayOfWeek;
  WORD wDay;
  WORD wHour;
  WORD wMinute;
  WORD wSecond;
  WORD wMilliseconds;
} SYSTEMTIME;

typedef struct _FILETIME {
  DWORD dwLowDateTime;
  DWORD dwHighDateTime;
} FILETIME;

typedef struct tagPOINT {
  LONG x;
  LONG y;
} POINT;

typedef struct tagSIZE {
  LONG cx;
  LONG cy;
} SIZE;

typedef struct tagRECT {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
} RECT;

}  // extern "C"
