// Record types of enhanced metafiles, as the format numbers them. Shared by
// the filter, which plays them, and the host stand-in, which writes them.
#pragma once

#include <cstdint>

namespace emr {
constexpr uint32_t kHeader = 1;
constexpr uint32_t kSetWindowExtEx = 9;
constexpr uint32_t kSetWindowOrgEx = 10;
constexpr uint32_t kSetViewportExtEx = 11;
constexpr uint32_t kSetViewportOrgEx = 12;
constexpr uint32_t kEof = 14;
constexpr uint32_t kSetMapMode = 17;
constexpr uint32_t kSetBkMode = 18;
constexpr uint32_t kSetTextAlign = 22;
constexpr uint32_t kSetTextColor = 24;
constexpr uint32_t kSetBkColor = 25;
constexpr uint32_t kExcludeClipRect = 29;
constexpr uint32_t kSaveDc = 33;
constexpr uint32_t kRestoreDc = 34;
constexpr uint32_t kSelectObject = 37;
constexpr uint32_t kCreatePen = 38;
constexpr uint32_t kCreateBrushIndirect = 39;
constexpr uint32_t kDeleteObject = 40;
constexpr uint32_t kCreatePalette = 49;
constexpr uint32_t kGdiComment = 70;
constexpr uint32_t kExtSelectClipRgn = 75;
constexpr uint32_t kBitBlt = 76;
constexpr uint32_t kStretchBlt = 77;
constexpr uint32_t kStretchDiBits = 81;
constexpr uint32_t kExtCreateFontIndirectW = 82;
constexpr uint32_t kExtTextOutA = 83;
constexpr uint32_t kExtTextOutW = 84;
constexpr uint32_t kCreateMonoBrush = 93;
constexpr uint32_t kCreateDibPatternBrushPt = 94;
constexpr uint32_t kExtCreatePen = 95;
constexpr uint32_t kAlphaBlend = 114;
}  // namespace emr
