// Logical fonts: creation, selection into device contexts, metrics, widths
// and the font file's tables. Faces are found with fontconfig; tables are
// read from the file by the layer itself, bounds-checked, collections
// included; advances come from FreeType.
#pragma once

#include "platform/types.h"

extern "C" {

typedef HGDIOBJ HFONT;

#define LF_FACESIZE 32
#define LF_FULLFACESIZE 64
#define GDI_ERROR 0xFFFFFFFFu
#define HGDI_ERROR (reinterpret_cast<HGDIOBJ>(static_cast<intptr_t>(-1)))

// Weights
#define FW_DONTCARE 0
#define FW_NORMAL 400
#define FW_BOLD 700

// Character sets
#define ANSI_CHARSET 0
#define DEFAULT_CHARSET 1
#define SYMBOL_CHARSET 2
#define SHIFTJIS_CHARSET 128
#define HANGUL_CHARSET 129
#define JOHAB_CHARSET 130
#define GB2312_CHARSET 134
#define CHINESEBIG5_CHARSET 136
#define GREEK_CHARSET 161
#define TURKISH_CHARSET 162
#define VIETNAMESE_CHARSET 163
#define HEBREW_CHARSET 177
#define ARABIC_CHARSET 178
#define BALTIC_CHARSET 186
#define RUSSIAN_CHARSET 204
#define THAI_CHARSET 222
#define EASTEUROPE_CHARSET 238
#define OEM_CHARSET 255

// Output precision
#define OUT_DEFAULT_PRECIS 0
#define OUT_TT_PRECIS 4

// lfPitchAndFamily: pitch in the low two bits, family in the high nibble
#define DEFAULT_PITCH 0
#define FIXED_PITCH 1
#define VARIABLE_PITCH 2
#define FF_DONTCARE 0x00
#define FF_ROMAN 0x10
#define FF_SWISS 0x20
#define FF_MODERN 0x30
#define FF_SCRIPT 0x40
#define FF_DECORATIVE 0x50

// tmPitchAndFamily. TMPF_FIXED_PITCH set means a VARIABLE-pitch font (the
// name says the opposite of what the bit means).
#define TMPF_FIXED_PITCH 0x01
#define TMPF_VECTOR 0x02
#define TMPF_TRUETYPE 0x04
#define TMPF_DEVICE 0x08

// TranslateCharsetInfo sources
#define TCI_SRCCHARSET 1
#define TCI_SRCCODEPAGE 2
#define TCI_SRCFONTSIG 3

// The logical font in its packed 92-byte layout.
typedef struct tagLOGFONTW {
  LONG lfHeight;
  LONG lfWidth;
  LONG lfEscapement;
  LONG lfOrientation;
  LONG lfWeight;
  BYTE lfItalic;
  BYTE lfUnderline;
  BYTE lfStrikeOut;
  BYTE lfCharSet;
  BYTE lfOutPrecision;
  BYTE lfClipPrecision;
  BYTE lfQuality;
  BYTE lfPitchAndFamily;
  WCHAR lfFaceName[LF_FACESIZE];
} LOGFONTW;

typedef struct tagTEXTMETRICW {
  LONG tmHeight;
  LONG tmAscent;
  LONG tmDescent;
  LONG tmInternalLeading;
  LONG tmExternalLeading;
  LONG tmAveCharWidth;
  LONG tmMaxCharWidth;
  LONG tmWeight;
  LONG tmOverhang;
  LONG tmDigitizedAspectX;
  LONG tmDigitizedAspectY;
  WCHAR tmFirstChar;
  WCHAR tmLastChar;
  WCHAR tmDefaultChar;
  WCHAR tmBreakChar;
  BYTE tmItalic;
  BYTE tmUnderlined;
  BYTE tmStruckOut;
  BYTE tmPitchAndFamily;
  BYTE tmCharSet;
} TEXTMETRICW;

typedef struct tagPANOSE {
  BYTE bFamilyType;
  BYTE bSerifStyle;
  BYTE bWeight;
  BYTE bProportion;
  BYTE bContrast;
  BYTE bStrokeVariation;
  BYTE bArmStyle;
  BYTE bLetterform;
  BYTE bMidline;
  BYTE bXHeight;
} PANOSE;

// The four name fields hold byte offsets from the start of the structure to
// UTF-16 strings that follow it (when the caller's buffer has room for them).
typedef struct _OUTLINETEXTMETRICW {
  UINT otmSize;
  TEXTMETRICW otmTextMetrics;
  BYTE otmFiller;
  PANOSE otmPanoseNumber;
  UINT otmfsSelection;
  UINT otmfsType;
  int otmsCharSlopeRise;
  int otmsCharSlopeRun;
  int otmItalicAngle;  // tenths of a degree
  UINT otmEMSquare;
  int otmAscent;
  int otmDescent;
  UINT otmLineGap;
  UINT otmsCapEmHeight;
  UINT otmsXHeight;
  RECT otmrcFontBox;
  int otmMacAscent;
  int otmMacDescent;
  UINT otmMacLineGap;
  UINT otmusMinimumPPEM;
  POINT otmptSubscriptSize;
  POINT otmptSubscriptOffset;
  POINT otmptSuperscriptSize;
  POINT otmptSuperscriptOffset;
  UINT otmsStrikeoutSize;
  int otmsStrikeoutPosition;
  int otmsUnderscoreSize;
  int otmsUnderscorePosition;
  char* otmpFamilyName;
  char* otmpFaceName;
  char* otmpStyleName;
  char* otmpFullName;
} OUTLINETEXTMETRICW;

typedef struct tagFONTSIGNATURE {
  DWORD fsUsb[4];
  DWORD fsCsb[2];
} FONTSIGNATURE;

typedef struct tagCHARSETINFO {
  UINT ciCharset;
  UINT ciACP;
  FONTSIGNATURE fs;
} CHARSETINFO;

// A handle is always answered for a readable LOGFONTW, as long as the
// machine has at least one usable outline font; null otherwise.
HFONT CreateFontIndirectW(const LOGFONTW* font);
// Answers the object the context had selected in that slot (a new context
// has the stock system font), or null for a handle that is not an object.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
// Refuses an object still selected into a context; stock objects are
// accepted and stay.
BOOL DeleteObject(HGDIOBJ object);

// Characters copied including the terminator; with a null buffer the
// length needed. 0 on failure.
int GetTextFaceW(HDC dc, int count, WCHAR* face);
BOOL GetTextMetricsW(HDC dc, TEXTMETRICW* metrics);
// With a null buffer the size needed; else min(size, needed) bytes are
// filled and the answer is non-zero.
UINT GetOutlineTextMetricsW(HDC dc, UINT size, OUTLINETEXTMETRICW* metrics);
// Table 0 is the whole file, 'ttcf' the collection file (only for a member
// of a collection), any other tag a table of the selected font. Tags are the
// four bytes of the file read as a little-endian DWORD. With a null buffer
// or size 0 the bytes left from the offset; else min(size, left) bytes are
// copied. GDI_ERROR for a missing table or an offset past its end.
DWORD GetFontData(HDC dc, DWORD table, DWORD offset, void* buffer, DWORD size);
BOOL GetCharWidth32W(HDC dc, UINT first, UINT last, int* widths);
BOOL GetTextExtentPoint32W(HDC dc, const WCHAR* text, int count, SIZE* size);
int GetTextCharset(HDC dc);
BOOL TranslateCharsetInfo(DWORD* source, CHARSETINFO* info, DWORD flags);

}  // extern "C"

static_assert(sizeof(LOGFONTW) == 92, "LOGFONTW is packed to 92 bytes");
static_assert(sizeof(TEXTMETRICW) == 60, "TEXTMETRICW has its documented size");
static_assert(sizeof(OUTLINETEXTMETRICW) == 232, "OUTLINETEXTMETRICW has its documented size");
