// A metafile made by another program (a drawing program, an office suite)
// carries no host comments. The host turns it into one page of its frame's
// size that holds the whole file as an embedded picture: the foreign
// records go between page-start/picture-start and picture-end/page-end
// comments, after a world transform that maps the file's logical units to
// twips: through its own map mode, window and viewport (those in force at
// its first drawing record) to its reference device's pixels, and on to
// their physical size, with the frame's top-left corner at the page's
// origin. The file's own world-transform records are restated relative to
// that placement, so that setting or resetting its transform keeps it.
#pragma once

#include <span>

#include "host/byte_writer.h"
#include "host/metafile_scan.h"

namespace zq::host {

// The page (and picture) rectangle in twips: (0, 0) to the frame's size.
// Throws std::runtime_error for an empty frame, a page larger than a PDF
// page may be, or a header without a device size or with one beyond 32 bits
// of micrometres.
RECT PicturePageRect(const MetafileScan& scan);

// The page metafile around `bits`, whose scan found no host comments.
// Throws std::runtime_error as PicturePageRect does, and for a mapping that
// gives no usable scale.
Bytes WrapAsPicturePage(std::span<const uint8_t> bits, const MetafileScan& scan);

}  // namespace zq::host
