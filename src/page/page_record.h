// Per-page records: the page's objects, resources and hyperlinks.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

// One hyperlink rectangle on a page.
struct LinkRecord {
  uint32_t kind = 0;          // 1 external target, 2 internal destination
  int32_t action = -1;        // PdfName number of GoToR, Launch or URI; -1 internal
  int32_t rect[4] = {0, 0, 0, 0};  // left, top, right, bottom
  uint32_t annotationObject = 0;
  std::u16string target;
  std::u16string destination;  // for GoToR, the destination in the other file
};

struct PageRecord {
  std::vector<uint32_t> contents;  // content stream objects, in writing order
  // (resource number, font object), ascending by resource number
  std::vector<std::pair<uint32_t, uint32_t>> fonts;
  std::set<int32_t> drawnImages;  // image-list indexes drawn in the content
  std::set<int32_t> fieldImages;  // indexes used by signature fields
  std::vector<uint32_t> alphaStates;  // alphas of translucent states, first use first
  std::vector<LinkRecord> links;
  std::vector<uint32_t> widgets;  // form fields (merged field and widget)
  uint32_t pageObject = 0;
  uint32_t fontDictObject = 0;
  uint32_t resourcesObject = 0;
  uint32_t fieldObject = 0;
  int32_t box[4] = {0, 0, 0, 0};  // left, top, right, bottom in twips
  int32_t height = 0;             // bottom - top
  uint8_t usesTransparency = 0;

  void AddAlphaState(uint32_t alpha);
};
