#include "host/metafile_mapping.h"

#include <cmath>
#include <vector>

#include "host/byte_writer.h"
#include "platform/emf_record_types.h"
#include "platform/gdi.h"

namespace zq::host {
namespace {

constexpr uint32_t kScaleViewportExtEx = 31;
constexpr uint32_t kScaleWindowExtEx = 32;
constexpr int kMapModeLoMetric = 2;

// Logical units per millimetre of the fixed modes, from MM_LOMETRIC on.
constexpr double kUnitsPerMillimetre[] = {10, 100, 100 / 25.4, 1000 / 25.4, 1440 / 25.4};

// The records that draw, or place the pen or a clip in logical units: the
// mapping is taken as it stands when the first of them comes.
bool UsesTheMapping(uint32_t type) {
  switch (type) {
    case 2: case 3: case 4: case 5: case 6: case 7: case 8:  // poly shapes
    case 15:                                                  // SETPIXELV
    case 27: case 29: case 30:                                // MOVETOEX, EXCLUDE/INTERSECTCLIPRECT
    case 41: case 42: case 43: case 44: case 45: case 46: case 47:  // ANGLEARC .. PIE
    case 53: case 54: case 55: case 56:                       // EXTFLOODFILL, LINETO, ARCTO, POLYDRAW
    case 59: case 62: case 63: case 64:                       // BEGINPATH and the path painters
    case 71: case 72: case 74:                                // FILLRGN, FRAMERGN, PAINTRGN
    case 76: case 77: case 78: case 79: case 80: case 81:     // the bitmap records
    case 83: case 84: case 85: case 86: case 87: case 88: case 89: case 90: case 91: case 92:
    case 96: case 97: case 108:                               // text and the 16-bit shapes
    case 114: case 116: case 118:                             // ALPHABLEND, TRANSPARENTBLT, GRADIENTFILL
      return true;
    default:
      return false;
  }
}

// The window and viewport of a device context, with the reference device
// that the fixed modes and the isotropic one measure against.
class Mapping {
 public:
  Mapping(double pixelsPerMmX, double pixelsPerMmY) : pixelsPerMmX_(pixelsPerMmX), pixelsPerMmY_(pixelsPerMmY) {}

  void SetMode(int32_t mode) {
    if (mode == mode_ || mode < MM_TEXT || mode > MM_ANISOTROPIC) return;
    mode_ = mode;
    if (mode == MM_TEXT) {
      windowX_ = windowY_ = viewportX_ = viewportY_ = 1;
    } else if (mode != MM_ANISOTROPIC) {
      // An isotropic mapping starts as the metric one; y grows upwards in
      // all of these.
      const double unitsPerMm = kUnitsPerMillimetre[(mode == MM_ISOTROPIC ? kMapModeLoMetric : mode) - kMapModeLoMetric];
      windowX_ = unitsPerMm;
      windowY_ = unitsPerMm;
      viewportX_ = pixelsPerMmX_;
      viewportY_ = -pixelsPerMmY_;
    }
    // An anisotropic mapping keeps the extents in force.
  }

  void SetWindowExtent(double x, double y) { SetExtents(x, y, windowX_, windowY_); }
  void SetViewportExtent(double x, double y) { SetExtents(x, y, viewportX_, viewportY_); }
  void ScaleWindowExtent(int32_t xNum, int32_t xDenom, int32_t yNum, int32_t yDenom) {
    if (xDenom != 0 && yDenom != 0) SetWindowExtent(windowX_ * xNum / xDenom, windowY_ * yNum / yDenom);
  }
  void ScaleViewportExtent(int32_t xNum, int32_t xDenom, int32_t yNum, int32_t yDenom) {
    if (xDenom != 0 && yDenom != 0) SetViewportExtent(viewportX_ * xNum / xDenom, viewportY_ * yNum / yDenom);
  }
  void SetWindowOrigin(int32_t x, int32_t y) {
    windowOriginX_ = x;
    windowOriginY_ = y;
  }
  void SetViewportOrigin(int32_t x, int32_t y) {
    viewportOriginX_ = x;
    viewportOriginY_ = y;
  }

  LogicalToDevice Result() const {
    LogicalToDevice m;
    m.scaleX = viewportX_ / windowX_;
    m.scaleY = viewportY_ / windowY_;
    m.offsetX = viewportOriginX_ - windowOriginX_ * m.scaleX;
    m.offsetY = viewportOriginY_ - windowOriginY_ * m.scaleY;
    return m;
  }

 private:
  void SetExtents(double x, double y, double& toX, double& toY) {
    // Only the two scalable modes take extents, and never a zero one.
    if ((mode_ != MM_ISOTROPIC && mode_ != MM_ANISOTROPIC) || x == 0 || y == 0) return;
    toX = x;
    toY = y;
    if (mode_ == MM_ISOTROPIC) KeepUnitsSquare();
  }
  // A logical unit is as long on the device in x as in y: the axis with
  // the longer unit is shrunk to the other, keeping its direction.
  void KeepUnitsSquare() {
    const double unitX = std::fabs(viewportX_ / windowX_ / pixelsPerMmX_);
    const double unitY = std::fabs(viewportY_ / windowY_ / pixelsPerMmY_);
    if (unitX > unitY)
      viewportX_ *= unitY / unitX;
    else if (unitY > unitX)
      viewportY_ *= unitX / unitY;
  }

  double pixelsPerMmX_, pixelsPerMmY_;
  int32_t mode_ = MM_TEXT;
  double windowX_ = 1, windowY_ = 1, viewportX_ = 1, viewportY_ = 1;
  double windowOriginX_ = 0, windowOriginY_ = 0, viewportOriginX_ = 0, viewportOriginY_ = 0;
};

}  // namespace

LogicalToDevice ReadFileMapping(std::span<const uint8_t> bits, const MetafileScan& scan) {
  const double pixelsPerMmX = 1000.0 * scan.devicePixels.cx / static_cast<double>(scan.deviceMicrometres.cx);
  const double pixelsPerMmY = 1000.0 * scan.devicePixels.cy / static_cast<double>(scan.deviceMicrometres.cy);
  Mapping mapping(pixelsPerMmX, pixelsPerMmY);
  std::vector<Mapping> saved;
  for (const MetafileRecord& record : MetafileRecords(bits, scan)) {
    const uint32_t type = record.type;
    const size_t size = record.bytes.size();
    if (UsesTheMapping(type)) break;
    auto I32 = [&](size_t offset) { return ReadI32(record.bytes, offset); };
    if (type == emr::kSetMapMode && size >= 12) mapping.SetMode(I32(8));
    if (size >= 16) {
      switch (type) {
        case emr::kSetWindowExtEx: mapping.SetWindowExtent(I32(8), I32(12)); break;
        case emr::kSetViewportExtEx: mapping.SetViewportExtent(I32(8), I32(12)); break;
        case emr::kSetWindowOrgEx: mapping.SetWindowOrigin(I32(8), I32(12)); break;
        case emr::kSetViewportOrgEx: mapping.SetViewportOrigin(I32(8), I32(12)); break;
        default: break;
      }
    }
    if (size >= 24 && type == kScaleWindowExtEx) mapping.ScaleWindowExtent(I32(8), I32(12), I32(16), I32(20));
    if (size >= 24 && type == kScaleViewportExtEx) mapping.ScaleViewportExtent(I32(8), I32(12), I32(16), I32(20));
    // A saved context keeps its mapping; a restore brings it back.
    if (type == emr::kSaveDc) saved.push_back(mapping);
    if (type == emr::kRestoreDc && size >= 12) {
      const int64_t level = I32(8);
      const int64_t depth = static_cast<int64_t>(saved.size());
      const int64_t keep = level < 0 ? depth + level : level - 1;  // the saves that stay
      if (keep >= 0 && keep < depth) {
        mapping = saved[static_cast<size_t>(keep)];
        saved.erase(saved.begin() + keep, saved.end());
      }
    }
  }
  return mapping.Result();
}

}  // namespace zq::host
