// What one picture's conversion hands to the writer of its form: the lists of
// resource objects the content names, each entry under an object number
// reserved while the content was built and written after the form. The
// record pointers point into the page metafile's bits, which live until the
// page's images and pictures are written; each comes with the size of its
// record, against which everything read from it is checked.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "picture/gradient_ramp.h"

// A bitmap of the picture (image list) or a mask for the next one (mask list).
struct PictureImage {
  uint32_t objectNumber = 0;
  const uint8_t* record = nullptr;  // EMR_BITBLT, EMR_STRETCHBLT or EMR_STRETCHDIBITS
  uint32_t recordSize = 0;
  int32_t recordType = 0;  // 76, 77 or 81
  uint8_t hasMask = 0;  // image list: the image has a soft mask
  uint32_t maskObject = 0;  // image list: the mask's object when hasMask is 1
};

// One rectangle or triangle of an EMR_GRADIENTFILL record, as a shading.
struct GradientFillRef {
  uint32_t objectNumber = 0;
  const uint8_t* record = nullptr;
  uint32_t recordSize = 0;
  uint32_t meshIndex = 0;
};

// The tiles of an EMF+ linear-gradient fill: one axial shading (twips, in
// the brush's space).
struct AxialShading {
  uint32_t objectNumber = 0;
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  GradientRamp ramp;
};

// The tiles of an EMF+ linear-gradient pen: a shading pattern, in the
// gradient's own space when its brush data has a transform.
struct ShadingPattern {
  uint32_t objectNumber = 0;
  bool hasMatrix = false;
  float matrix[6] = {1, 0, 0, 1, 0, 0};  // XFORM order, translation in twips
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  GradientRamp ramp;
};

// The form that strokes a path with a pen's pattern, named in the form's
// own resources.
struct GradientForm {
  uint32_t objectNumber = 0;
  std::string content;
  float bounds[4] = {0, 0, 0, 0};  // x, y, width, height in twips
  uint32_t pattern = 0;
};

struct PictureResources {
  // "/GS" k " " n " 0 R\n" per alpha state, k from 10 (made at the end).
  std::string resourceText;
  // The document-wide alpha ExtGState objects the picture uses, in order of
  // first use: entry i is named "/GS" 10 + i.
  std::vector<uint32_t> alphaStates;
  std::vector<PictureImage> images;
  std::vector<PictureImage> masks;
  std::vector<GradientFillRef> gradientFills;
  std::vector<AxialShading> shadings;
  std::vector<ShadingPattern> patterns;
  std::vector<GradientForm> forms;

  // The form needs a /Resources entry (masks are named only by their images).
  bool NeedsDictionary() const {
    return !images.empty() || !resourceText.empty() || !gradientFills.empty() || !shadings.empty() ||
           !patterns.empty() || !forms.empty();
  }
};
