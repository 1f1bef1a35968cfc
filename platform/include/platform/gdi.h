// Device contexts, mapping, system colours and object types.
#pragma once

#include "platform/types.h"

extern "C" {

// GetObjectType answers
#define OBJ_PEN 1u
#define OBJ_BRUSH 2u
#define OBJ_DC 3u
#define OBJ_FONT 6u
#define OBJ_MEMDC 10u
#define OBJ_ENHMETADC 12u
#define OBJ_ENHMETAFILE 13u

// GetDeviceCaps indexes
#define HORZSIZE 4
#define VERTSIZE 6
#define HORZRES 8
#define VERTRES 10
#define LOGPIXELSX 88
#define LOGPIXELSY 90

// Mapping modes
#define MM_TEXT 1
#define MM_TWIPS 6
#define MM_ISOTROPIC 7
#define MM_ANISOTROPIC 8

// System colours
#define COLOR_WINDOW 5
#define COLOR_WINDOWTEXT 8

DWORD GetObjectType(HGDIOBJ object);

// The screen context (window null) has 96 dots per inch. A printer context
// exists only for a printer the layer knows; there are none by default.
HDC GetDC(void* window);
int ReleaseDC(void* window, HDC dc);
HDC CreateDCA(const char* driver, const char* device, const char* port, const void* mode);
HDC CreateCompatibleDC(HDC dc);
BOOL DeleteDC(HDC dc);

int SaveDC(HDC dc);
BOOL RestoreDC(HDC dc, int savedLevel);
int SetMapMode(HDC dc, int mode);
int GetMapMode(HDC dc);
BOOL SetWindowOrgEx(HDC dc, int x, int y, POINT* previous);
BOOL SetViewportOrgEx(HDC dc, int x, int y, POINT* previous);
BOOL SetWindowExtEx(HDC dc, int x, int y, SIZE* previous);
BOOL SetViewportExtEx(HDC dc, int x, int y, SIZE* previous);
BOOL GetWindowExtEx(HDC dc, SIZE* extent);
BOOL GetViewportExtEx(HDC dc, SIZE* extent);
BOOL LPtoDP(HDC dc, POINT* points, int count);
int GetDeviceCaps(HDC dc, int index);

DWORD GetSysColor(int index);

}  // extern "C"
