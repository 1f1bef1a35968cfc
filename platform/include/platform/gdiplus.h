// The GDI+ flat interface for EMF+ pictures: paths and their figures, path
// iterators, cloning, widening and world bounds, pens, font families and
// string formats, and text added to a path as glyph outlines.
//
// Every object is reached through a pointer the layer handed out; any other
// pointer is refused with InvalidParameter, never dereferenced. Counts, sizes
// and coordinates that cannot describe a drawable figure (negative counts,
// NaN, infinities, values beyond the float range the layer keeps) are refused
// with InvalidParameter or ValueOverflow and leave the path as it was.
#pragma once

#include "platform/types.h"

extern "C" {

typedef float REAL;
typedef int INT;
typedef DWORD ARGB;
typedef WORD LANGID;
typedef uint16_t UINT16;

typedef enum GpStatus {
  Ok = 0,
  GenericError = 1,
  InvalidParameter = 2,
  OutOfMemory = 3,
  ObjectBusy = 4,
  InsufficientBuffer = 5,
  NotImplemented = 6,
  Win32Error = 7,
  WrongState = 8,
  Aborted = 9,
  FileNotFound = 10,
  ValueOverflow = 11,
  AccessDenied = 12,
  UnknownImageFormat = 13,
  FontFamilyNotFound = 14,
  FontStyleNotFound = 15,
  NotTrueTypeFont = 16,
  UnsupportedGdiplusVersion = 17,
  GdiplusNotInitialized = 18,
  PropertyNotFound = 19,
  PropertyNotSupported = 20
} GpStatus;

typedef enum GpFillMode { FillModeAlternate = 0, FillModeWinding = 1 } GpFillMode;

typedef enum GpUnit {
  UnitWorld = 0,
  UnitDisplay = 1,
  UnitPixel = 2,
  UnitPoint = 3,
  UnitInch = 4,
  UnitDocument = 5,
  UnitMillimeter = 6
} GpUnit;

// Point types of a path: the kind in the low three bits, flags above.
typedef enum PathPointType {
  PathPointTypeStart = 0,
  PathPointTypeLine = 1,
  PathPointTypeBezier = 3,
  PathPointTypePathTypeMask = 0x07,
  PathPointTypeDashMode = 0x10,
  PathPointTypePathMarker = 0x20,
  PathPointTypeCloseSubpath = 0x80
} PathPointType;

typedef enum GpFontStyle {
  FontStyleRegular = 0,
  FontStyleBold = 1,
  FontStyleItalic = 2,
  FontStyleBoldItalic = 3,
  FontStyleUnderline = 4,
  FontStyleStrikeout = 8
} GpFontStyle;

// The enumerations a caller may hand any 32-bit value of (records carry
// them as such) have the width of INT, so that the setters can refuse a
// value outside them.
typedef enum StringAlignment : INT { StringAlignmentNear = 0, StringAlignmentCenter = 1, StringAlignmentFar = 2 } StringAlignment;

typedef enum StringFormatFlags {
  StringFormatFlagsDirectionRightToLeft = 0x0001,
  StringFormatFlagsDirectionVertical = 0x0002,
  StringFormatFlagsNoFitBlackBox = 0x0004,
  StringFormatFlagsDisplayFormatControl = 0x0020,
  StringFormatFlagsNoFontFallback = 0x0400,
  StringFormatFlagsMeasureTrailingSpaces = 0x0800,
  StringFormatFlagsNoWrap = 0x1000,
  StringFormatFlagsLineLimit = 0x2000,
  StringFormatFlagsNoClip = 0x4000
} StringFormatFlags;

typedef enum StringTrimming : INT {
  StringTrimmingNone = 0,
  StringTrimmingCharacter = 1,
  StringTrimmingWord = 2,
  StringTrimmingEllipsisCharacter = 3,
  StringTrimmingEllipsisWord = 4,
  StringTrimmingEllipsisPath = 5
} StringTrimming;

typedef enum StringDigitSubstitute : INT {
  StringDigitSubstituteUser = 0,
  StringDigitSubstituteNone = 1,
  StringDigitSubstituteNational = 2,
  StringDigitSubstituteTraditional = 3
} StringDigitSubstitute;

typedef enum HotkeyPrefix { HotkeyPrefixNone = 0, HotkeyPrefixShow = 1, HotkeyPrefixHide = 2 } HotkeyPrefix;

typedef struct GpPointF {
  REAL X;
  REAL Y;
} GpPointF;

typedef struct GpPoint {
  INT X;
  INT Y;
} GpPoint;

typedef struct GpRectF {
  REAL X;
  REAL Y;
  REAL Width;
  REAL Height;
} GpRectF;

typedef struct CharacterRange {
  INT First;
  INT Length;
} CharacterRange;

// Opaque objects of the layer.
typedef struct GpPath GpPath;
typedef struct GpPathIterator GpPathIterator;
typedef struct GpPen GpPen;
typedef struct GpMatrix GpMatrix;
typedef struct GpFontFamily GpFontFamily;
typedef struct GpFontCollection GpFontCollection;
typedef struct GpStringFormat GpStringFormat;

// Memory handed out by the layer; GdipFree ignores any other pointer.
void* GdipAlloc(size_t size);
void GdipFree(void* pointer);

// Paths and figures. A figure starts at the first point added after
// creation, GdipStartPathFigure or GdipClosePathFigure; shapes that are
// figures of their own (rectangles, polygons, ellipses, pies, closed curves,
// strings) always start one and close it.
GpStatus GdipCreatePath(GpFillMode fillMode, GpPath** path);
GpStatus GdipDeletePath(GpPath* path);
GpStatus GdipClonePath(GpPath* path, GpPath** clone);
GpStatus GdipGetPathFillMode(GpPath* path, GpFillMode* fillMode);
GpStatus GdipStartPathFigure(GpPath* path);
GpStatus GdipClosePathFigure(GpPath* path);
GpStatus GdipGetPointCount(GpPath* path, INT* count);

GpStatus GdipAddPathLine(GpPath* path, REAL x1, REAL y1, REAL x2, REAL y2);
GpStatus GdipAddPathLineI(GpPath* path, INT x1, INT y1, INT x2, INT y2);
GpStatus GdipAddPathBezier(GpPath* path, REAL x1, REAL y1, REAL x2, REAL y2, REAL x3, REAL y3, REAL x4, REAL y4);
// 3n + 1 points.
GpStatus GdipAddPathBeziers(GpPath* path, const GpPointF* points, INT count);
GpStatus GdipAddPathRectangle(GpPath* path, REAL x, REAL y, REAL width, REAL height);
// At least three points.
GpStatus GdipAddPathPolygon(GpPath* path, const GpPointF* points, INT count);
GpStatus GdipAddPathEllipse(GpPath* path, REAL x, REAL y, REAL width, REAL height);
GpStatus GdipAddPathEllipseI(GpPath* path, INT x, INT y, INT width, INT height);
// Angles in degrees, clockwise from the x axis (y grows downwards).
GpStatus GdipAddPathPie(GpPath* path, REAL x, REAL y, REAL width, REAL height, REAL startAngle, REAL sweepAngle);
GpStatus GdipAddPathPieI(GpPath* path, INT x, INT y, INT width, INT height, REAL startAngle, REAL sweepAngle);
GpStatus GdipAddPathArc(GpPath* path, REAL x, REAL y, REAL width, REAL height, REAL startAngle, REAL sweepAngle);
GpStatus GdipAddPathArcI(GpPath* path, INT x, INT y, INT width, INT height, REAL startAngle, REAL sweepAngle);
// A cardinal spline through points offset .. offset + segments.
GpStatus GdipAddPathCurve3(GpPath* path, const GpPointF* points, INT count, INT offset, INT numberOfSegments,
                           REAL tension);
GpStatus GdipAddPathCurve3I(GpPath* path, const GpPoint* points, INT count, INT offset, INT numberOfSegments,
                            REAL tension);
GpStatus GdipAddPathClosedCurve2(GpPath* path, const GpPointF* points, INT count, REAL tension);
GpStatus GdipAddPathClosedCurve2I(GpPath* path, const GpPoint* points, INT count, REAL tension);
// Glyph outlines of the string, one figure per contour, laid out in the
// rectangle by the format (null: the default format). A length of -1 means
// the string is null-terminated.
GpStatus GdipAddPathString(GpPath* path, const WCHAR* string, INT length, const GpFontFamily* family, INT style,
                           REAL emSize, const GpRectF* layoutRect, const GpStringFormat* format);

// Bounds of the path's points (matrix and pen: only null is supported).
GpStatus GdipGetPathWorldBounds(GpPath* path, GpRectF* bounds, const GpMatrix* matrix, const GpPen* pen);
// Replaces the path by the outline of its stroke with the pen (matrix:
// only null), curves flattened to within the flatness.
GpStatus GdipWidenPath(GpPath* path, GpPen* pen, GpMatrix* matrix, REAL flatness);

// Path iterators over a snapshot of the path's points.
GpStatus GdipCreatePathIter(GpPathIterator** iterator, GpPath* path);
GpStatus GdipDeletePathIter(GpPathIterator* iterator);
GpStatus GdipPathIterGetCount(GpPathIterator* iterator, INT* count);
GpStatus GdipPathIterGetSubpathCount(GpPathIterator* iterator, INT* count);
// The next figure: its first and last index and whether it is closed;
// resultCount 0 once every figure was visited.
GpStatus GdipPathIterNextSubpath(GpPathIterator* iterator, INT* resultCount, INT* startIndex, INT* endIndex,
                                 BOOL* isClosed);
GpStatus GdipPathIterRewind(GpPathIterator* iterator);
// Up to count points and types from the start.
GpStatus GdipPathIterEnumerate(GpPathIterator* iterator, INT* resultCount, GpPointF* points, BYTE* types, INT count);
// Points startIndex .. endIndex.
GpStatus GdipPathIterCopyData(GpPathIterator* iterator, INT* resultCount, GpPointF* points, BYTE* types,
                              INT startIndex, INT endIndex);

// Pens (colour and width; the layer widens with flat caps and miter joins).
GpStatus GdipCreatePen1(ARGB color, REAL width, GpUnit unit, GpPen** pen);
GpStatus GdipDeletePen(GpPen* pen);

// Font families of the installed fonts (collection: only null). An unknown
// family name is FontFamilyNotFound.
GpStatus GdipCreateFontFamilyFromName(const WCHAR* name, GpFontCollection* collection, GpFontFamily** family);
GpStatus GdipDeleteFontFamily(GpFontFamily* family);
// In font design units of the family's face for the style.
GpStatus GdipGetEmHeight(const GpFontFamily* family, INT style, UINT16* emHeight);
GpStatus GdipGetCellDescent(const GpFontFamily* family, INT style, UINT16* cellDescent);

// String formats.
GpStatus GdipCreateStringFormat(INT formatAttributes, LANGID language, GpStringFormat** format);
GpStatus GdipStringFormatGetGenericTypographic(GpStringFormat** format);
GpStatus GdipCloneStringFormat(const GpStringFormat* format, GpStringFormat** clone);
GpStatus GdipDeleteStringFormat(GpStringFormat* format);
GpStatus GdipSetStringFormatFlags(GpStringFormat* format, INT flags);
GpStatus GdipGetStringFormatFlags(const GpStringFormat* format, INT* flags);
GpStatus GdipSetStringFormatAlign(GpStringFormat* format, StringAlignment align);
GpStatus GdipSetStringFormatLineAlign(GpStringFormat* format, StringAlignment align);
GpStatus GdipSetStringFormatTrimming(GpStringFormat* format, StringTrimming trimming);
GpStatus GdipSetStringFormatHotkeyPrefix(GpStringFormat* format, INT hotkeyPrefix);
GpStatus GdipSetStringFormatDigitSubstitution(GpStringFormat* format, LANGID language,
                                              StringDigitSubstitute substitute);
GpStatus GdipSetStringFormatTabStops(GpStringFormat* format, REAL firstTabOffset, INT count, const REAL* tabStops);
GpStatus GdipSetStringFormatMeasurableCharacterRanges(GpStringFormat* format, INT rangeCount,
                                                      const CharacterRange* ranges);

}  // extern "C"

static_assert(sizeof(GpPointF) == 8 && sizeof(GpRectF) == 16, "GDI+ geometry has its documented layout");
