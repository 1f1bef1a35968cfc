// Form field capture: between the host's field comments the drawing goes to
// a scratch buffer that is thrown away, and the text drawn in the field is
// kept (characters, codes, font, colour, position) for the field's value
// and appearance.
#include <algorithm>
#include <cstdio>

#include "core/number_format.h"
#include "core/pdf_exporter.h"

namespace {

using namespace form_field;

int32_t Saturate(int64_t value) { return ClampToInt32(value); }

std::string NumberText(int32_t value, int32_t divisor) {
  char text[24];
  const size_t n = FormatPdfNumber(value, text, divisor);
  return std::string(text, n);
}

std::string ColourOperator(uint32_t colour) {
  return NumberText(static_cast<int32_t>(colour & 0xFF), 255) + " " +
         NumberText(static_cast<int32_t>((colour >> 8) & 0xFF), 255) + " " +
         NumberText(static_cast<int32_t>((colour >> 16) & 0xFF), 255) + " rg";
}

}  // namespace

void FormFieldState::Reset() {
  FormFieldState fresh;
  fresh.counter = counter;
  fresh.defaultDateFormat = std::move(defaultDateFormat);
  fresh.defaultDateFormatRead = defaultDateFormatRead;
  *this = std::move(fresh);
}

void PdfExporter::BeginFormField(const uint8_t* data, uint32_t size) {
  ++field_.counter;
  if (flags_ & ExporterFlags::kFieldOpen) RaiseError(kErrorInternal);

  PageRecord* page = CurrentPage();
  bool valid = openPage_ != 0 && page != nullptr && size >= kHeaderSize;
  uint32_t nameBytes = 0, dataBytes = 0;
  uint16_t type = 0;
  int32_t rect[4] = {0, 0, 0, 0};
  if (valid) {
    nameBytes = ReadChecked<uint32_t>(data, size, kNameBytesAt);
    dataBytes = ReadChecked<uint32_t>(data, size, kDataBytesAt);
    // The lengths are the host's: their sum is checked in 64 bits.
    valid = uint64_t{kHeaderSize} + nameBytes + dataBytes <= size;
  }
  if (valid) {
    type = ReadChecked<uint16_t>(data, size, kTypeAt);
    for (uint32_t i = 0; i < 4; ++i) rect[i] = ReadChecked<int32_t>(data, size, kRectAt + 4 * i);
    const TwipsRect& clip = engine_.clip;
    valid = type >= kCheckBox && type <= kDate && rect[1] < clip.bottom && rect[3] > clip.top &&
            rect[0] < clip.right && rect[2] > clip.left;
  }
  if (!valid) {
    EndFormField(true);
    return;
  }

  FormFieldState& f = field_;
  f.type = type;
  f.options1 = data[kOptions1At];
  f.options2 = data[kOptions2At];
  std::copy(rect, rect + 4, f.rect);
  f.name.clear();
  if (nameBytes > 2) {
    const uint8_t* name = data + kHeaderSize;
    for (uint32_t i = 0; i < nameBytes / 2; ++i) {
      char16_t unit;
      std::memcpy(&unit, name + 2 * i, sizeof unit);
      if (unit == 0) break;
      f.name.push_back(unit);
    }
  }
  if (f.name.empty()) {
    char text[24];
    std::snprintf(text, sizeof text, "__ff%u", f.counter);
    for (const char* c = text; *c != 0; ++c) f.name.push_back(static_cast<char16_t>(*c));
  }
  f.data = data + kHeaderSize + nameBytes;
  f.dataBytes = dataBytes;

  f.savedCursor = SwitchToFieldContent();
  flags_ |= ExporterFlags::kFieldOpen;
  f.stateLevels = f.lowestLevels = engine_.stack.size();

  // Positions inside the field are measured from the field.
  engine_.box = {rect[0], rect[1], rect[2], rect[3]};
  engine_.boxWidth = Saturate(int64_t{rect[2]} - rect[0]);
  engine_.boxHeight = Saturate(int64_t{rect[3]} - rect[1]);

  const auto unitAt = [&](uint32_t index) {
    char16_t unit;
    std::memcpy(&unit, f.data + 2 * uint64_t{index}, sizeof unit);
    return unit;
  };
  if (type == kCheckBox && dataBytes > 3) {
    f.onGlyph = unitAt(0);
    f.offGlyph = unitAt(1);
  } else if (type == kChoice && dataBytes >= 6) {
    // Consecutive NUL-terminated strings, never read past the data.
    uint32_t remaining = dataBytes / 2;
    uint32_t at = 0;
    for (;;) {
      uint32_t n = 0;
      while (n < remaining && unitAt(at + n) != 0) ++n;
      if (n == 0 || n >= remaining) break;
      std::u16string item(n, u'\0');
      std::memcpy(item.data(), f.data + 2 * uint64_t{at}, 2 * uint64_t{n});
      f.items.push_back(std::move(item));
      remaining -= n + 1;
      at += n + 1;
      if (remaining < 3) break;
    }
  }

  page->fieldObject = ReserveObjects(1);
  page->widgets.push_back(page->fieldObject);

  f.textColour = engine_.state.textColour;
  f.colourOperator = ColourOperator(f.textColour);
  f.x = f.y = kNoPosition;
  FieldTextPosition(nullptr, engine_.state.font);
}

void PdfExporter::EndFormField(bool force) {
  const bool open = (flags_ & ExporterFlags::kFieldOpen) != 0;
  PageRecord* page = CurrentPage();
  if (open) {
    FormFieldState& f = field_;
    const int64_t left = page != nullptr ? page->box[0] : 0;
    const int64_t bottom = page != nullptr ? page->box[3] : 0;
    f.pageRect[0] = Saturate(f.rect[0] - left);
    f.pageRect[1] = Saturate(bottom - f.rect[1]);
    f.pageRect[2] = Saturate(f.rect[2] - left);
    f.pageRect[3] = Saturate(bottom - f.rect[3]);
    WriteFormField();
    ReturnToPageContent(f.savedCursor);
    // Levels the page opened and the field closed are closed on the page;
    // levels the field opened and left open are opened on it.
    const size_t lowest = std::min(f.lowestLevels, engine_.stack.size());
    for (size_t i = lowest; i < f.stateLevels; ++i) {
      WriteRestoreOperator();
      CheckContentLimit();
    }
    for (size_t i = lowest; i < engine_.stack.size(); ++i) {
      AppendContent("q\n");
      CheckContentLimit();
    }
  } else if (!force) {
    return;
  }
  field_.Reset();
  flags_ &= ~(ExporterFlags::kFieldOpen | ExporterFlags::kCheckBoxChecked | ExporterFlags::kWritingFieldContent);
  if (openPage_ != 0 && page != nullptr) {
    page->fieldObject = 0;
    engine_.box = {page->box[0], page->box[1], page->box[2], page->box[3]};
    engine_.boxWidth = Saturate(int64_t{page->box[2]} - page->box[0]);
    engine_.boxHeight = page->height;
  }
}

const uint8_t* PdfExporter::FieldTextPosition(const int32_t* point, const uint8_t* fontRecord) {
  FormFieldState& f = field_;
  if (!f.text.empty()) return f.fontRecord;
  if (fontRecord != nullptr) f.fontRecord = fontRecord;
  if (point != nullptr) {
    const int64_t x = std::max<int64_t>(0, int64_t{point[0]} - f.rect[0]);
    const int64_t y = (int64_t{f.rect[3]} - f.rect[1]) - std::max<int64_t>(0, int64_t{point[1]} - f.rect[1]);
    f.x = Saturate(x);
    f.y = Saturate(y);
    f.textPosition = NumberText(f.x, 20) + " " + NumberText(f.y, 20) + " Td";
  }
  return fontRecord;
}

void PdfExporter::CaptureCheckBoxGlyph() {
  FormFieldState& f = field_;
  TextShaper& s = shaper_;
  if (f.type != kCheckBox || f.onIndex != 0 || s.charCount == 0 || s.glyphCount == 0) return;
  // Without both glyphs the box has nothing to show for its states.
  if (f.onGlyph == 0 || f.offGlyph == 0) return;
  s.EraseChars(1, s.charCount);
  s.glyphCount = 1;
  const char16_t c = s.characters[0];
  char16_t other;
  if (c == f.onGlyph) {
    f.onIndex = 1;
    f.offIndex = 2;
    flags_ |= ExporterFlags::kCheckBoxChecked;
    other = f.offGlyph;
  } else {
    if (c != f.offGlyph) {
      s.characters[0] = f.offGlyph;
      s.codePoints[0] = f.offGlyph;
      s.glyphs[0].code = f.offGlyph;
      s.glyphs[0].codePoint = f.offGlyph;
    }
    f.offIndex = 1;
    f.onIndex = 2;
    other = f.onGlyph;
  }
  // Both glyphs are encoded, and kept in the subset, for the two states.
  s.AppendChar(other);
}

void PdfExporter::CaptureFieldText(PdfFont& font) {
  FormFieldState& f = field_;
  const TextShaper& s = shaper_;
  if (s.charCount == 0) return;
  font.flags |= PdfFont::kUsedInField;
  if (f.text.empty() && f.codes.empty()) {
    f.encodingKind = s.resultKind;
    if (engine_.state.textColour != f.textColour) {
      f.textColour = engine_.state.textColour;
      f.colourOperator = ColourOperator(f.textColour);
    }
  }
  f.text.append(s.characters.data(), s.charCount);
  for (uint32_t i = 0; i < s.glyphCount; ++i) {
    if (s.glyphs[i].displacement == ShapedGlyph::kHidden) continue;
    f.codes.push_back(static_cast<uint16_t>(s.glyphs[i].code & 0xFFFF));
  }
}
