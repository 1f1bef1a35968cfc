// Device contexts, mapping, system colours, object types, and the path
// engine of memory contexts (world transforms, path brackets, shapes and text
// as outlines, read back with GetPath).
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

// Graphics modes
#define GM_COMPATIBLE 1
#define GM_ADVANCED 2

// ModifyWorldTransform modes; MWT_SET replaces the transform, as the
// metafile record of the same mode does.
#define MWT_IDENTITY 1
#define MWT_LEFTMULTIPLY 2
#define MWT_RIGHTMULTIPLY 3
#define MWT_SET 4

// Arc directions
#define AD_COUNTERCLOCKWISE 1
#define AD_CLOCKWISE 2

// Point types of GetPath and PolyDraw
#define PT_CLOSEFIGURE 0x01
#define PT_LINETO 0x02
#define PT_BEZIERTO 0x04
#define PT_MOVETO 0x06

// Background modes
#define TRANSPARENT 1
#define OPAQUE 2

// Polygon fill modes
#define ALTERNATE 1
#define WINDING 2

// Text alignment
#define TA_NOUPDATECP 0u
#define TA_UPDATECP 1u
#define TA_LEFT 0u
#define TA_RIGHT 2u
#define TA_CENTER 6u
#define TA_TOP 0u
#define TA_BOTTOM 8u
#define TA_BASELINE 24u
#define TA_RTLREADING 256u

// ExtTextOutW options
#define ETO_OPAQUE 0x0002u
#define ETO_CLIPPED 0x0004u
#define ETO_GLYPH_INDEX 0x0010u
#define ETO_RTLREADING 0x0080u
#define ETO_PDY 0x2000u

// Layouts
#define LAYOUT_RTL 0x00000001u
#define LAYOUT_BITMAPORIENTATIONPRESERVED 0x00000008u

#define CLR_INVALID 0xFFFFFFFFu

typedef struct tagXFORM {
  FLOAT eM11;
  FLOAT eM12;
  FLOAT eM21;
  FLOAT eM22;
  FLOAT eDx;
  FLOAT eDy;
} XFORM;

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

// Drawing state of a context. Each setter answers the previous value, or 0
// (GDI_ERROR for the DWORD ones, CLR_INVALID for colours) on failure.
int SetGraphicsMode(HDC dc, int mode);
// Refused in GM_COMPATIBLE, and for a singular or non-finite transform.
BOOL SetWorldTransform(HDC dc, const XFORM* transform);
BOOL ModifyWorldTransform(HDC dc, const XFORM* transform, DWORD mode);
int SetArcDirection(HDC dc, int direction);
DWORD SetLayout(HDC dc, DWORD layout);
DWORD SetMapperFlags(HDC dc, DWORD flags);
int SetBkMode(HDC dc, int mode);
int GetBkMode(HDC dc);
int SetPolyFillMode(HDC dc, int mode);
UINT SetTextAlign(HDC dc, UINT align);
COLORREF SetTextColor(HDC dc, COLORREF colour);
COLORREF SetBkColor(HDC dc, COLORREF colour);

// Path brackets. Shapes drawn between BeginPath and EndPath join the path;
// GetPath answers it in logical coordinates of the transform in force, with
// a null buffer or a count of 0 the number of points, -1 on failure.
BOOL BeginPath(HDC dc);
BOOL EndPath(HDC dc);
BOOL AbortPath(HDC dc);
BOOL CloseFigure(HDC dc);
int GetPath(HDC dc, POINT* points, BYTE* types, int count);
// Painting a path fails while the bracket is open and leaves the path; a
// closed path is consumed.
BOOL FillPath(HDC dc);
BOOL StrokePath(HDC dc);
BOOL StrokeAndFillPath(HDC dc);

// Shapes. Outside a bracket a memory context has nothing to draw on: the
// calls succeed and move the current position as drawing would.
BOOL MoveToEx(HDC dc, int x, int y, POINT* previous);
BOOL LineTo(HDC dc, int x, int y);
BOOL PolyBezier(HDC dc, const POINT* points, DWORD count);
BOOL PolyBezierTo(HDC dc, const POINT* points, DWORD count);
BOOL Polygon(HDC dc, const POINT* points, int count);
BOOL Polyline(HDC dc, const POINT* points, int count);
BOOL PolylineTo(HDC dc, const POINT* points, DWORD count);
BOOL PolyPolygon(HDC dc, const POINT* points, const INT* counts, int polygons);
BOOL PolyPolyline(HDC dc, const POINT* points, const DWORD* counts, DWORD polylines);
BOOL PolyDraw(HDC dc, const POINT* points, const BYTE* types, int count);
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);
BOOL Ellipse(HDC dc, int left, int top, int right, int bottom);
BOOL RoundRect(HDC dc, int left, int top, int right, int bottom, int width, int height);
BOOL Arc(HDC dc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd);
BOOL ArcTo(HDC dc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd);
BOOL Chord(HDC dc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd);
BOOL Pie(HDC dc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd);
BOOL AngleArc(HDC dc, int x, int y, DWORD radius, FLOAT startAngle, FLOAT sweepAngle);
// Text as the selected font's glyph outlines (in a bracket), placed by the
// text alignment, with an optional advance per character (pairs with
// ETO_PDY); in OPAQUE background mode the text's box comes first.
// Characters (not ETO_GLYPH_INDEX) stand in visual order: right-to-left
// runs, and the whole text under ETO_RTLREADING or TA_RTLREADING, are laid
// out by the bidirectional algorithm and shaped.
BOOL ExtTextOutW(HDC dc, int x, int y, UINT options, const RECT* rect, const WCHAR* text, UINT count,
                 const INT* dx);

DWORD GetSysColor(int index);

}  // extern "C"
