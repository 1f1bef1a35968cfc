// Pictures whose small records make earlier work repeat: each shape is a
// repeated piece of a few bytes that, unchecked, costs output, time or
// memory far beyond its own size. The export's amplification checks, the
// fuzz seeds and the amplification benchmark build them here, scaled by
// the number of repeated pieces.
#pragma once

#include <cstdint>
#include <span>

#include "host/emf_builder.h"

namespace zq::host {

enum class Amplification {
  kRepaintedPaths,  // one long path, then ENDPATH + FILLPATH pairs
  kGradientRects,   // GRADIENTFILL rectangles of two shared corners
  kSavedStates,     // SAVEDC records
  kStringTabs,      // one EMF+ DrawString of tabs over tab stops
  kStringBreaks,    // one EMF+ DrawString of short words wrapped in a narrow box
  kWidening,        // an EMF+ path of wide Béziers stroked by a gradient pen
  kGlyphOutlines,   // EMF+ DrawDriverString glyphs of the 26 capitals
  kPictureContent,  // polylines: a picture whose content is large and plain
  kPatternSelections,  // a large 1-bit pattern brush selected again and again
};

struct AmplificationShape {
  Amplification kind;
  const char* name;
  bool emfPlus;
};
std::span<const AmplificationShape> AmplificationShapes();

// The EMF records of the picture's drawing, `units` repeated pieces; for
// EMF+ shapes the EMF+ header and records in comments, as GDI+ writes them.
EmfBuilder AmplifyingDrawing(Amplification kind, uint32_t units);
// The EMF+ records after the header (no "EMF+" identifier), for EMF+ shapes.
Bytes AmplifyingEmfPlusRecords(Amplification kind, uint32_t units);
// One letter page holding the drawing as a picture, header and end included.
// Pattern selections stand on the page too, before the picture.
Bytes AmplifyingMetafile(Amplification kind, uint32_t units);

}  // namespace zq::host
