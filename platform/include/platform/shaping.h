// Script itemizing, shaping and placing of UTF-16 text: items by script and
// bidi level, glyphs with their logical cluster map, advances and offsets
// for the font selected into a device context, the visual order of runs,
// and the script-independent glyphs of a font (blank, default, kashida).
#pragma once

#include "platform/types.h"

extern "C" {

typedef LONG HRESULT;
typedef void* SCRIPT_CACHE;

#define S_OK (static_cast<HRESULT>(0))
#define E_PENDING (static_cast<HRESULT>(0x8000000Au))
#define E_FAIL (static_cast<HRESULT>(0x80004005u))
#define E_OUTOFMEMORY (static_cast<HRESULT>(0x8007000Eu))
#define E_INVALIDARG (static_cast<HRESULT>(0x80070057u))
#define SUCCEEDED(hr) ((hr) >= 0)
#define FAILED(hr) ((hr) < 0)

// The script of an item that holds no script of its own (digits and
// punctuation only); mapped one glyph per character.
#define SCRIPT_UNDEFINED 0

// Justification classes of a glyph (uJustification).
#define SCRIPT_JUSTIFY_NONE 0
#define SCRIPT_JUSTIFY_ARABIC_BLANK 1
#define SCRIPT_JUSTIFY_CHARACTER 2
#define SCRIPT_JUSTIFY_BLANK 4
#define SCRIPT_JUSTIFY_ARABIC_NORMAL 7
#define SCRIPT_JUSTIFY_ARABIC_KASHIDA 8

// 4 bytes.
typedef struct tag_SCRIPT_CONTROL {
  DWORD uDefaultLanguage : 16;
  DWORD fContextDigits : 1;
  DWORD fInvertPreBoundDir : 1;
  DWORD fInvertPostBoundDir : 1;
  DWORD fLinkStringBefore : 1;
  DWORD fLinkStringAfter : 1;
  DWORD fNeutralOverride : 1;
  DWORD fNumericOverride : 1;
  DWORD fLegacyBidiClass : 1;
  DWORD fMergeNeutralItems : 1;
  DWORD fUseStandardBidi : 1;
  DWORD fReserved : 6;
} SCRIPT_CONTROL;

// 2 bytes.
typedef struct tag_SCRIPT_STATE {
  WORD uBidiLevel : 5;
  WORD fOverrideDirection : 1;
  WORD fInhibitSymSwap : 1;
  WORD fCharShape : 1;
  WORD fDigitSubstitute : 1;
  WORD fInhibitLigate : 1;
  WORD fDisplayZWG : 1;
  WORD fArabicNumContext : 1;
  WORD fGcpClusters : 1;
  WORD fReserved : 1;
  WORD fEngineReserved : 2;
} SCRIPT_STATE;

// 4 bytes: eScript indexes the table of ScriptGetProperties.
typedef struct tag_SCRIPT_ANALYSIS {
  WORD eScript : 10;
  WORD fRTL : 1;
  WORD fLayoutRTL : 1;
  WORD fLinkBefore : 1;
  WORD fLinkAfter : 1;
  WORD fLogicalOrder : 1;
  WORD fNoGlyphIndex : 1;
  SCRIPT_STATE s;
} SCRIPT_ANALYSIS;

// 8 bytes.
typedef struct tag_SCRIPT_ITEM {
  int iCharPos;
  SCRIPT_ANALYSIS a;
} SCRIPT_ITEM;

// 2 bytes.
typedef struct tag_SCRIPT_VISATTR {
  WORD uJustification : 4;
  WORD fClusterStart : 1;
  WORD fDiacritic : 1;
  WORD fZeroWidth : 1;
  WORD fReserved : 1;
  WORD fShapeReserved : 8;
} SCRIPT_VISATTR;

// Glyph offset in logical units; dv is positive upwards.
typedef struct tagGOFFSET {
  LONG du;
  LONG dv;
} GOFFSET;

#ifndef ZQ_ABC_DEFINED
#define ZQ_ABC_DEFINED
// Leading bearing, black width and trailing bearing, 12 bytes.
typedef struct _ABC {
  int abcA;
  UINT abcB;
  int abcC;
} ABC;
#endif

// 8 bytes.
typedef struct tag_SCRIPT_PROPERTIES {
  DWORD langid : 16;
  DWORD fNumeric : 1;
  DWORD fComplex : 1;
  DWORD fNeedsWordBreaking : 1;
  DWORD fNeedsCaretInfo : 1;
  DWORD bCharSet : 8;
  DWORD fControl : 1;
  DWORD fPrivateUseArea : 1;
  DWORD fNeedsCharacterJustify : 1;
  DWORD fInvalidGlyph : 1;
  DWORD fInvalidLogAttr : 1;
  DWORD fCDM : 1;
  DWORD fAmbiguousCharSet : 1;
  DWORD fClusterSizeVaries : 1;
  DWORD fRejectInvalid : 1;
} SCRIPT_PROPERTIES;

// 16 bytes; cBytes must be 16 on entry. wgKashida is 0xFFFF when the font
// has no kashida; iKashidaWidth is in logical units.
typedef struct tag_SCRIPT_FONTPROPERTIES {
  int cBytes;
  WORD wgBlank;
  WORD wgDefault;
  WORD wgInvalid;
  WORD wgKashida;
  int iKashidaWidth;
} SCRIPT_FONTPROPERTIES;

// The process-wide table of script properties, indexed by eScript.
HRESULT ScriptGetProperties(const SCRIPT_PROPERTIES*** table, int* count);

// Items of the text by script and bidi level, into room for maxItems items
// plus the end item (whose iCharPos is the character count). E_OUTOFMEMORY
// when more items are needed; E_INVALIDARG for no text or maxItems < 2.
HRESULT ScriptItemize(const WCHAR* chars, int count, int maxItems, const SCRIPT_CONTROL* control,
                      const SCRIPT_STATE* state, SCRIPT_ITEM* items, int* itemCount);

// Glyphs of one item in the font selected into `dc` (or the cached one when
// `dc` is null), in visual order. The cluster map gives per character the
// first glyph of its cluster in reading order: left-to-right the lowest
// glyph index, right-to-left the highest. E_OUTOFMEMORY when more than
// maxGlyphs glyphs are needed; E_PENDING for a null dc and an empty cache.
HRESULT ScriptShape(HDC dc, SCRIPT_CACHE* cache, const WCHAR* chars, int count, int maxGlyphs,
                    SCRIPT_ANALYSIS* analysis, WORD* glyphs, WORD* clusters, SCRIPT_VISATTR* attributes,
                    int* glyphCount);

// Advances and offsets of glyphs from ScriptShape, in logical units of the
// selected font; the item's ABC widths when `abc` is not null.
HRESULT ScriptPlace(HDC dc, SCRIPT_CACHE* cache, const WORD* glyphs, int count, const SCRIPT_VISATTR* attributes,
                    SCRIPT_ANALYSIS* analysis, int* advances, GOFFSET* offsets, ABC* abc);

// Visual order of runs from their bidi levels; either map may be null.
HRESULT ScriptLayout(int runs, const BYTE* levels, int* visualToLogical, int* logicalToVisual);

HRESULT ScriptGetFontProperties(HDC dc, SCRIPT_CACHE* cache, SCRIPT_FONTPROPERTIES* properties);

// Frees the cache and sets it to null; a null cache is fine.
HRESULT ScriptFreeCache(SCRIPT_CACHE* cache);

}  // extern "C"
