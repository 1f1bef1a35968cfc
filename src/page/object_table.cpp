// The metafile's object table: records that create pens, brushes, palettes
// and fonts, by handle index, and their selection into the drawing state.
// Stock objects are built-in records laid out like the ones they imitate.
#include <array>

#include "core/pdf_exporter.h"

namespace {

constexpr uint32_t kIndex = 8;  // ih of a creating record, ihObject of SELECTOBJECT
constexpr uint32_t kStockBit = 0x80000000u;

// EMR_CREATEBRUSHINDIRECT: ihBrush, lbStyle 0 (solid), lbColor, lbHatch.
constexpr std::array<uint8_t, 24> StockBrush(uint32_t colour) {
  std::array<uint8_t, 24> r{};
  r[0] = emr::kCreateBrushIndirect;
  r[4] = 24;
  for (int i = 0; i < 4; ++i) r[16 + i] = static_cast<uint8_t>(colour >> (8 * i));
  return r;
}

// EMR_CREATEPEN: ihPen, lopnStyle 0, lopnWidth 0, lopnColor.
constexpr std::array<uint8_t, 28> StockPen(uint32_t colour) {
  std::array<uint8_t, 28> r{};
  r[0] = emr::kCreatePen;
  r[4] = 28;
  for (int i = 0; i < 4; ++i) r[24 + i] = static_cast<uint8_t>(colour >> (8 * i));
  return r;
}

constexpr std::array<uint8_t, 24> kStockBrushes[5] = {StockBrush(0xFFFFFF), StockBrush(0xC0C0C0),
                                                      StockBrush(0x808080), StockBrush(0x404040),
                                                      StockBrush(0x000000)};
constexpr std::array<uint8_t, 28> kWhitePen = StockPen(0xFFFFFF);
constexpr std::array<uint8_t, 28> kBlackPen = StockPen(0x000000);

void SelectStockObject(GraphicsState& state, uint32_t stock) {
  switch (stock) {
    case 0: case 1: case 2: case 3: case 4:  // WHITE_BRUSH .. BLACK_BRUSH
      state.brush = kStockBrushes[stock].data();
      break;
    case 5: case 18:  // NULL_BRUSH, DC_BRUSH
      state.brush = nullptr;
      break;
    case 6:  // WHITE_PEN
      state.pen = kWhitePen.data();
      break;
    case 7:  // BLACK_PEN
      state.pen = kBlackPen.data();
      break;
    case 8: case 19:  // NULL_PEN, DC_PEN
      state.pen = nullptr;
      break;
    case 10: case 11: case 12: case 13: case 14: case 16: case 17:  // the stock fonts
      state.font = nullptr;
      break;
    case 15:  // DEFAULT_PALETTE
      state.palette = nullptr;
      break;
    default:
      break;
  }
}

// The slot of the drawing state a record type is selected into.
const uint8_t** SlotFor(GraphicsState& state, uint32_t type) {
  switch (type) {
    case emr::kCreatePen:
    case emr::kExtCreatePen: return &state.pen;
    case emr::kCreateBrushIndirect:
    case emr::kCreateMonoBrush:
    case emr::kCreateDibPatternBrushPt: return &state.brush;
    case emr::kCreatePalette: return &state.palette;
    case emr::kExtCreateFontIndirectW: return &state.font;
    default: return nullptr;
  }
}

}  // namespace

uint8_t* PdfExporter::StoreObjectRecord(const EmfRecord& record) {
  const uint32_t index = record.U32(kIndex);
  // The header's handle count bounds the table; index 0 is reserved.
  if (index == 0 || index >= engine_.handleCount) RaiseError(kErrorInternal);
  auto& objects = engine_.objects;
  if (index > engine_.highestObject) {
    objects.resize(size_t{index} + 1, nullptr);
    engine_.highestObject = index;
  }
  // The metafile is played one page at a time, and objects live on.
  uint8_t* copy = engine_.objectCopies.Store(index, record.bytes(), record.size());
  objects[index] = copy;
  // A new object under the index is read afresh when it is selected.
  auto& patterns = engine_.patterns;
  if (index >= patterns.size()) patterns.resize(size_t{index} + 1);
  patterns[index].reset();
  engine_.objectCopies.Sweep(engine_.state, engine_.stack, field_.fontRecord);
  return copy;
}

void PdfExporter::DeleteObjectRecord(const EmfRecord& record) {
  const uint32_t index = record.U32(kIndex);
  if (index > engine_.highestObject) return;
  const uint8_t* deleted = engine_.objects[index];
  engine_.objects[index] = nullptr;
  if (deleted == nullptr) return;
  const uint8_t** slot = SlotFor(engine_.state, EmfRecord(deleted).type());
  if (slot != nullptr && *slot == deleted) *slot = nullptr;
  // No later record can select it; a saved state may still restore it.
  engine_.objectCopies.Retire(index);
  engine_.objectCopies.Sweep(engine_.state, engine_.stack, field_.fontRecord);
}

void PdfExporter::SelectObjectRecord(const EmfRecord& record) {
  const uint32_t index = record.U32(kIndex);
  GraphicsState& state = engine_.state;
  if (index & kStockBit) {
    SelectStockObject(state, index & ~kStockBit);
    return;
  }
  if (index > engine_.highestObject) RaiseError(kErrorInternal);
  const uint8_t* object = engine_.objects[index];
  if (object == nullptr) return;
  const EmfRecord created(object);
  // A DIB pattern brush only sets how the translucent fills paint: a 1-bit
  // pattern their density, one of colours their colour. The solid brush
  // stays selected.
  if (created.type() == emr::kCreateDibPatternBrushPt) {
    // A large pattern is read once, however often it is selected.
    std::optional<PatternPaint>& paint = engine_.patterns[index];
    if (!paint) paint = ReadPatternPaint(created);
    // A pattern whose bitmap lies outside its record is malformed.
    if (!paint->density) RaiseError(kErrorInternal);
    engine_.patternDensity = *paint->density;
    engine_.colourPattern = paint->colours;
    engine_.patternColour = paint->meanColour.value_or(kNoColour);
    return;
  }
  if (const uint8_t** slot = SlotFor(state, created.type())) *slot = object;
}
