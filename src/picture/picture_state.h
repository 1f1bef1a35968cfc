// The EMF drawing state of one picture, copied whole by EMR_SAVEDC. Its
// start values are those of a fresh device context, so that it agrees with
// the picture's scratch context from the first record. Settings that only
// shape paths (text alignment, background mode, map mode, layout, arc
// direction) live in the scratch context alone.
#pragma once

#include <cstdint>

#include "picture/content_transform.h"
#include "picture/picture_numbers.h"

class PictureObjectTable;

namespace stock {
// A stock object's handle: this bit and the stock index.
constexpr uint32_t kBit = 0x80000000u;
constexpr uint32_t kWhiteBrush = kBit | 0;
constexpr uint32_t kNullBrush = kBit | 5;
constexpr uint32_t kWhitePen = kBit | 6;
constexpr uint32_t kBlackPen = kBit | 7;
constexpr uint32_t kNullPen = kBit | 8;
constexpr uint32_t kDcBrush = kBit | 18;
constexpr uint32_t kDcPen = kBit | 19;
constexpr uint32_t kCount = 20;
}  // namespace stock

constexpr int32_t kAlternate = 1;
constexpr int32_t kWinding = 2;

struct PictureState {
  uint32_t pen = stock::kBlackPen;
  uint32_t brush = stock::kWhiteBrush;
  PictureMatrix transform;  // the world transform
  ContentTransform written;  // what the content's "cm" lines have set for it
  uint16_t currentAlpha = 255;  // the alpha last applied by a brush
  uint32_t backgroundColour = 0x00FFFFFF;
  bool inPathBracket = false;
  int32_t polyFillMode = kAlternate;
  uint32_t textColour = 0;

  // "f" under the winding rule, "f*" otherwise; the clip operator likewise.
  const char* FillOperator() const { return polyFillMode == kWinding ? "f" : "f*"; }
  const char* ClipOperator() const { return polyFillMode == kWinding ? "W n" : "W* n"; }

  // Files a selected handle as the pen or the brush, by the stock index or
  // by the type of its creating record; handles that are no pen or brush,
  // unknown handles and DC_BRUSH leave the state as it is.
  void RememberObject(uint32_t handle, const PictureObjectTable& objects);
  // The selected brush paints nothing: the stock NULL_BRUSH, or a created
  // brush of style BS_NULL.
  bool IsNullBrush(const PictureObjectTable& objects) const;
  // The selected pen draws nothing: the stock NULL_PEN, or a pen created
  // with the style PS_NULL (office suites fill every shape with one).
  bool IsNullPen(const PictureObjectTable& objects) const;
};
