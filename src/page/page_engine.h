// The state of the page conversion that lives in the exporter: the metafile
// being played, its object table and drawing state, the open page's box, the
// content buffers and the exclusion pieces.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "page/graphics_state.h"
#include "page/metafile_windows.h"
#include "page/object_copies.h"
#include "page/pattern_colours.h"
#include "support/byte_buffer.h"

// The buffer the content writers append to: the page's, or while a form
// field is open the field's. Operators are appended freely and the cursor is
// tested against the limit after each; the space between limit and end is
// the margin no single operator exceeds.
struct ContentCursor {
  uint8_t* start = nullptr;
  uint8_t* cursor = nullptr;
  uint8_t* limit = nullptr;
  uint8_t* end = nullptr;
};

struct PageEngine {
  // ---- The metafile being played ----
  MetafileWindows windows;  // the page being played, copied from the metafile
  uint8_t* record = nullptr;      // the record being played
  uint8_t* nextRecord = nullptr;  // handlers may move it on to consume records
  uint8_t* bitsEnd = nullptr;     // the end of the window
  uint16_t handleCount = 0;  // nHandles of the header: the object table's size

  // ---- Objects and drawing state ----
  std::vector<const uint8_t*> objects;  // by handle index; entry 0 stays null
  // Copies of the object records: an object outlives the page window that
  // created it, and the font handler rewrites its record.
  ObjectCopies objectCopies;
  uint32_t highestObject = 0;
  // By handle index: the reading of a DIB pattern brush, taken when it is
  // first selected; empty until then.
  std::vector<std::optional<PatternPaint>> patterns;
  GraphicsState state;
  std::vector<GraphicsState> stack;
  size_t topExclusion = 0;  // index + 1 of the topmost exclusion entry; 0 = search
  int16_t patternDensity = 0;
  // The last DIB pattern brush selected is one of colours, not of dots:
  // the translucent fills paint opaque, in its mean colour (kNoColour when
  // that cannot be read).
  bool colourPattern = false;
  uint32_t patternColour = kNoColour;

  // ---- The open page ----
  // The box positions are measured from; a form field replaces it by its own.
  TwipsRect box;
  int32_t boxWidth = 0;
  int32_t boxHeight = 0;
  TwipsRect clip;  // 0, 0, page right, page bottom

  // ---- Host comments ----
  uint8_t useJpeg = 0;  // the image compression hint, for the next bitmap
  uint32_t jpegQuality = 0;
  uint8_t defaultUseJpeg = 0;
  uint32_t defaultJpegQuality = 0;
  bool signatureRegion = false;

  // ---- Content ----
  ByteBuffer pageBuffer;
  ByteBuffer fieldBuffer;
  ContentCursor content;
  uint32_t lastFill = kNoColour;
  std::vector<TwipsRect> pieces;  // of the last rectangle cut by the exclusions
  std::vector<TwipsRect> cutScratch;  // the pieces of one cut, swapped in after it
  // Text object: style bits (1 bold, 2 italic, 4 scaled), scaling percent and
  // the string delimiters of the current font.
  uint32_t textStyle = 0;
  uint32_t horizontalScaling = 100;
  char openDelimiter = '(';
  char closeDelimiter = ')';
};
