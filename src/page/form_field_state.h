// The state of the form field being captured: what the host's field comment
// said, the text drawn inside the field, and where the page content stood
// when the field began.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace form_field {
// Field types of the field comment.
constexpr uint16_t kCheckBox = 14;
constexpr uint16_t kChoice = 15;
constexpr uint16_t kText = 16;
constexpr uint16_t kDate = 17;
// The comment's fixed part and where its fields stand.
constexpr uint32_t kHeaderSize = 40;
constexpr uint32_t kTypeAt = 8;
constexpr uint32_t kOptions1At = 10;
constexpr uint32_t kOptions2At = 11;
constexpr uint32_t kRectAt = 14;
constexpr uint32_t kNameBytesAt = 32;
constexpr uint32_t kDataBytesAt = 36;
constexpr uint8_t kOnlyListed = 0x2;  // options 1
constexpr uint8_t kReadOnly = 0x4;    // options 2
constexpr int32_t kNoPosition = INT32_MIN;
constexpr uint32_t kNoTextColour = 0x80000000u;
}  // namespace form_field

struct FormFieldState {
  uint32_t counter = 0;  // every field comment of the export, valid or not
  uint16_t type = 0;
  uint8_t options1 = 0;
  uint8_t options2 = 0;
  int32_t rect[4] = {0, 0, 0, 0};      // the comment's, in metafile twips
  int32_t pageRect[4] = {0, 0, 0, 0};  // from the page box's left and bottom
  const uint8_t* data = nullptr;       // the type's data inside the metafile bits
  uint32_t dataBytes = 0;
  std::u16string name;
  std::u16string text;          // the characters drawn in the field
  std::vector<uint16_t> codes;  // the codes shown for them
  std::string textPosition;     // "x y Td" of the first text
  std::string colourOperator;   // "r g b rg" of the text colour
  int32_t x = form_field::kNoPosition;
  int32_t y = form_field::kNoPosition;
  int32_t encodingKind = 0;
  uint32_t textColour = form_field::kNoTextColour;
  const uint8_t* fontRecord = nullptr;
  char16_t onGlyph = 0;
  char16_t offGlyph = 0;
  uint32_t onIndex = 0;  // 1-based among the codes; 0 = not set
  uint32_t offIndex = 0;
  std::vector<std::u16string> items;
  uint8_t* savedCursor = nullptr;
  // State levels: how many were open at the start, and the fewest while the
  // field was open, so that the page's "q" and "Q" still balance.
  size_t stateLevels = 0;
  size_t lowestLevels = 0;
  std::string defaultDateFormat;  // ANSI, for the whole export
  bool defaultDateFormatRead = false;

  // Back to no field; what lives for the export stays.
  void Reset();
};
