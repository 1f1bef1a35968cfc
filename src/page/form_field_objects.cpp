// A captured form field written as one object that is both the AcroForm
// field and its widget: type, flags, value, default appearance, and its
// appearance streams.
#include <cstdio>
#include <cstdlib>

#include "core/number_format.h"
#include "core/pdf_exporter.h"
#include "page/text_drawing.h"

namespace {

using namespace form_field;

constexpr uint32_t kFontRecordMinimum = 12 + sizeof(LOGFONTW);
constexpr uint32_t kFlagReadOnly = 0x1;
constexpr uint32_t kFlagCombo = 0x20000;
constexpr uint32_t kFlagEditableCombo = 0x460000;  // combo, editable, no spell check
constexpr uint32_t kFlagNoSpellCheck = 0x400000;
constexpr int32_t kCompositeKinds = 1;  // kinds above this use the composite font

std::string NumberText(int32_t value, int32_t divisor) {
  char text[24];
  return std::string(text, FormatPdfNumber(value, text, divisor));
}

}  // namespace

void PdfExporter::WriteFormField() {
  FormFieldState& f = field_;
  PageRecord* page = CurrentPage();
  if (page == nullptr || f.fontRecord == nullptr) RaiseError(kErrorInternal);

  // 1. The font.
  uint32_t recordSize, index;
  std::memcpy(&recordSize, f.fontRecord + 4, sizeof recordSize);
  if (recordSize < kFontRecordMinimum) RaiseError(kErrorInternal);
  std::memcpy(&index, f.fontRecord + text_record::kIhFontAt, sizeof index);
  if (index >= fonts_.size()) RaiseError(kErrorInternal);
  LOGFONTW logfont;
  std::memcpy(&logfont, f.fontRecord + 12, sizeof logfont);
  const int32_t scaling = fonts_[index].horizontalScale;
  const int32_t size = static_cast<int32_t>(std::min<int64_t>(std::llabs(int64_t{logfont.lfHeight}), INT32_MAX));
  const uint32_t substitute = fonts_[index].substitute;
  if (substitute > fonts_.size()) RaiseError(kErrorInternal);
  PdfFont& font = substitute != 0 ? fonts_[substitute - 1] : fonts_[index];
  font.flags |= PdfFont::kUsedInField;

  // 2. The run's font and the default appearance's font, both in the
  // page's resources, which are the field's.
  const bool captured = !f.codes.empty();
  const int32_t runKind = captured ? f.encodingKind : font.kind;
  PdfFont::ResourcePair& run = runKind > kCompositeKinds ? font.compositeFont : font.simpleFont;
  const bool winAnsiVariant = pdfaPart_ == 0 && (font.program.flags & FontProgramInfo::kEmbed);
  PdfFont::ResourcePair& daPair = winAnsiVariant ? font.fieldFont : run;
  // A font written at the end: the variant always, a run font only for
  // text that was drawn in it.
  const bool daWritten = winAnsiVariant || ((font.flags & PdfFont::kUsedInText) &&
                                            (runKind > kCompositeKinds ? font.kind > kCompositeKinds
                                                                       : (font.flags & PdfFont::kSingleByteWidthsUsed) != 0));
  const auto number = [&](PdfFont::ResourcePair& pair) {
    if (pair.resource == 0) {
      pair.resource = ++textDrawing_.fontResources;
      pair.object = ReserveObjects(1);
    }
    SortedCodeList::Insert(page->fonts, {pair.resource, pair.object});
  };
  if (captured || (&run == &daPair && daWritten)) number(run);
  if (daWritten) number(daPair);

  // 3. By type.
  uint32_t fieldFlags = (f.options2 & kReadOnly) ? kFlagReadOnly : 0;
  PdfName fieldType = PdfName::Tx;
  uint32_t onAppearance = 0, offAppearance = 0, dateActions = 0;
  int32_t selected = -1;
  switch (f.type) {
    case kCheckBox: {
      fieldType = PdfName::Btn;
      MeasureField(logfont, false);
      // A box in which nothing was drawn shows no glyph in either state.
      const auto codeAt = [&](uint32_t at) { return at != 0 && at <= f.codes.size() ? f.codes[at - 1] : UINT32_MAX; };
      onAppearance = WriteCheckBoxAppearance(run.resource, size, scaling, codeAt(f.onIndex));
      offAppearance = WriteCheckBoxAppearance(run.resource, size, scaling, codeAt(f.offIndex));
      break;
    }
    case kChoice:
      fieldType = PdfName::Ch;
      fieldFlags |= (f.options1 & kOnlyListed) ? kFlagCombo : kFlagEditableCombo;
      selected = MeasureField(logfont, (f.options1 & kOnlyListed) != 0);
      break;
    case kDate:
      fieldFlags |= kFlagNoSpellCheck;
      if (pdfaPart_ == 0) dateActions = WriteDateActions();
      break;
    default:
      fieldFlags |= kFlagNoSpellCheck;
      break;
  }

  // 4. The default appearance.
  std::string da;
  if (daWritten) {
    char text[48];
    std::snprintf(text, sizeof text, "/F%u %s Tf", daPair.resource, NumberText(size, 20).c_str());
    da = text;
    if (scaling != 100) da += " " + std::to_string(scaling) + " Tz";
  }
  if (!f.colourOperator.empty()) da += (da.empty() ? "" : " ") + f.colourOperator;

  // 5. The normal appearance.
  uint32_t appearance = 0;
  if (f.type != kCheckBox) appearance = WriteFieldAppearance(da, winAnsiVariant && &daPair != &run);

  // 6. The field and widget.
  BeginObject(page->fieldObject);
  WriteDictBegin();
  WriteType(PdfName::Annot);
  WriteSubtype(PdfName::Widget);
  WriteKeyName(PdfName::FT, fieldType);
  if (fieldFlags != 0) WriteKeyUInt(PdfName::Ff, fieldFlags);
  WriteBorderArrayTail(false);
  WriteKeyRect(PdfName::Rect, f.pageRect[0], f.pageRect[1], f.pageRect[2], f.pageRect[3]);
  WriteKeyRef(PdfName::P, page->pageObject);
  WriteKeyUInt(PdfName::F, 4);
  if (f.type == kCheckBox) {
    const bool checked = (flags_ & ExporterFlags::kCheckBoxChecked) != 0;
    WriteKeyDictBegin(PdfName::AP);
    WriteKeyDictBegin(PdfName::N);
    WriteKeyRefInline(PdfName::On, onAppearance);
    WriteKeyRefInline(PdfName::Off, offAppearance);
    WriteRaw(">>");
    WriteDictEnd();
    WriteKeyName(PdfName::AS, checked ? PdfName::On : PdfName::Off);
    WriteKeyName(PdfName::V, checked ? PdfName::On : PdfName::Off);
  } else {
    WriteKeyDictBegin(PdfName::AP);
    WriteKeyRefInline(PdfName::N, appearance);
    WriteDictEnd();
    if (f.type == kChoice && !f.items.empty()) {
      WriteKeyArrayBegin(PdfName::Opt);
      WriteNewline();
      for (const std::u16string& item : f.items) {
        WriteRaw("[");
        WriteTextString(item, 0);
        WriteTextString(item, 0);
        WriteRaw("]\n");
      }
      WriteArrayEnd();
      if (selected >= 0) {
        WriteName(PdfName::I);
        Printf(" [%d]\n", selected);
      }
    }
    if (dateActions != 0) {
      // Formatting on display, checking on every keystroke.
      WriteKeyDictBegin(PdfName::AA);
      WriteKeyRefInline(PdfName::F, dateActions);
      WriteKeyRefInline(PdfName::K, dateActions + 1);
      WriteDictEnd();
    }
    WriteKeyRef(PdfName::DR, page->resourcesObject);
    WriteKeySpace(PdfName::DA);
    WriteStringLiteral(da.data(), da.size(), 0);
    WriteNewline();
    WriteKeySpace(PdfName::V);
    WriteTextStringNewline(f.text, 0);
    WriteKeySpace(PdfName::DV);
    WriteTextStringNewline(f.text, 0);
  }
  if (!f.name.empty()) {
    WriteKeySpace(PdfName::T);
    WriteTextStringNewline(f.name, 0);
  }
  WriteDictEnd();
  EndObject();
}
