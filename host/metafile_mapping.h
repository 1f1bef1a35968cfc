// How a foreign metafile maps its logical units to the pixels of its
// reference device: the map mode, window and viewport in force when its
// first drawing record is played, set up by the records before it (and
// MM_TEXT when there are none), as a player of the file would see them.
#pragma once

#include <span>

#include "host/metafile_scan.h"

namespace zq::host {

// device = logical × scale + offset, on each axis.
struct LogicalToDevice {
  double scaleX = 1, scaleY = 1;
  double offsetX = 0, offsetY = 0;
};

// The mapping of the records of `bits`, which `scan` found well framed;
// its fixed and isotropic modes use the scan's device size, which must not
// be empty.
LogicalToDevice ReadFileMapping(std::span<const uint8_t> bits, const MetafileScan& scan);

}  // namespace zq::host
