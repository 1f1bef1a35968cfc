#include "picture/picture_converter.h"

#include <cmath>
#include <cstring>

#include "core/pdf_exporter.h"
#include "page/emf_record.h"
#include "page/image_entry.h"
#include "picture/emf_plus_records.h"
#include "picture/emfplus_picture.h"
#include "picture/gradient_fill.h"
#include "picture/picture_content.h"
#include "picture/picture_images.h"
#include "picture/picture_objects.h"
#include "picture/picture_operators.h"

namespace {

constexpr uint32_t kEmfPlusIdentifier = 0x2B464D45;  // "EMF+"
constexpr uint16_t kEmfPlusHeader = 0x4001;
constexpr uint16_t kEmfPlusDual = 0x0001;

// The bytes a record of the type must hold before the loop acts on it; a
// shorter record is skipped. Counted parts are checked where they are read.
uint32_t PictureRecordMinimum(uint32_t type) {
  switch (type) {
    case emr::kPolyBezier: case emr::kPolygon: case emr::kPolyline: case emr::kPolyBezierTo:
    case emr::kPolylineTo: case emr::kPolyBezier16: case emr::kPolygon16: case emr::kPolyline16:
    case emr::kPolyBezierTo16: case emr::kPolylineTo16: case emr::kPolyDraw: case emr::kPolyDraw16:
      return 28;
    case emr::kPolyPolyline: case emr::kPolyPolygon: case emr::kPolyPolyline16: case emr::kPolyPolygon16:
      return 32;
    case emr::kAngleArc: return 28;
    case emr::kEllipse: case emr::kRectangle: case emr::kIntersectClipRect: return 24;
    case emr::kRoundRect: return 32;
    case emr::kArc: case emr::kChord: case emr::kPie: case emr::kArcTo: return 40;
    case emr::kLineTo: case emr::kMoveToEx: case emr::kSetWindowExtEx: case emr::kSetWindowOrgEx:
    case emr::kSetViewportExtEx: case emr::kSetViewportOrgEx:
      return 16;
    case emr::kSetWorldTransform: return 32;
    case emr::kModifyWorldTransform: return 36;
    case emr::kSetMapperFlags: case emr::kSetMapMode: case emr::kSetBkMode: case emr::kSetPolyFillMode:
    case emr::kSetTextAlign: case emr::kSetTextColor: case emr::kSetBkColor: case emr::kRestoreDc:
    case emr::kSelectObject: case emr::kDeleteObject: case emr::kSetArcDirection: case emr::kSetMiterLimit:
    case emr::kSelectClipPath: case emr::kSetLayout: case emr::kGdiComment:
      return 12;
    case emr::kCreatePen: case emr::kCreateBrushIndirect: case emr::kCreatePalette: case emr::kCreateMonoBrush:
    case emr::kCreateDibPatternBrushPt: case emr::kExtCreatePen: case emr::kExtCreateFontIndirectW:
      return FixedRecordSize(type);
    case emr::kCreateColorSpace: case emr::kCreateColorSpaceW: return 12;
    case emr::kExtTextOutW: return 76;
    default: return 8;
  }
}

PictureMatrix ReadMatrix(const EmfRecord& record, uint32_t offset) {
  PictureMatrix m;
  std::memcpy(&m, record.bytes() + offset, sizeof m);  // the caller checked the size
  return m;
}

// A transform the picture may take: finite and invertible. (The content
// refuses, besides, what its text could not set or undo.)
bool IsUsableTransform(const PictureMatrix& m) { return InvertMatrix(m).has_value(); }

XFORM ToXform(const PictureMatrix& m) { return XFORM{m.m11, m.m12, m.m21, m.m22, m.dx, m.dy}; }

}  // namespace

PictureConverter::PictureConverter(PdfExporter& exporter, PictureExportState& shared, const ImageEntry& entry,
                                   PictureResources& resources, PictureContent& content)
    : exporter_(exporter),
      shared_(shared),
      entry_(entry),
      resources_(resources),
      stream_(content),
      content_(content.window()) {}

PictureConverter::~PictureConverter() {
  if (dc_ != nullptr) ::DeleteDC(dc_);
  for (const auto& font : fonts_) ::DeleteObject(font.second);
  for (HFONT font : retiredFonts_) ::DeleteObject(font);
  // A mask is carried only between two records of one picture.
  shared_.mask.Clear();
}

void PictureConverter::Convert() {
  SetUp();
  record_ = entry_.pictureFirst;
  end_ = entry_.pictureEnd;
  while (record_ != nullptr && record_ < end_) {
    // The page interpreter walked these records; a record that does not
    // frame itself still ends the picture instead of being read.
    const auto available = static_cast<uint64_t>(end_ - record_);
    if (available < 8) break;
    const EmfRecord record(record_);
    if (record.size() < 8 || record.size() % 4 != 0 || record.size() > available) break;

    // A pending mask belongs to this record alone.
    const bool maskWasPending = shared_.mask.pending;
    const uint32_t pendingObject = shared_.mask.object;
    if (!kEmfPlusRecordsPlayed || emfPlus_.PlaysEmfRecords()) {
      if (record.size() >= PictureRecordMinimum(record.type())) PlayRecord(record);
    }
    if (kEmfPlusRecordsPlayed && emfPlus_.plusOnly && record.type() == emr::kGdiComment && record.size() >= 16 &&
        record.U32(8) >= 4 && record.Holds(12, record.U32(8)) && record.U32(12) == kEmfPlusIdentifier) {
      PlayEmfPlusComment(*this, record);
    }
    if (maskWasPending && shared_.mask.pending && shared_.mask.object == pendingObject) shared_.mask.Clear();
    record_ += record.size();
    DrainContent();
  }
  record_ = nullptr;
  Finish();
}

const uint8_t* PictureConverter::NextRecord() const {
  if (record_ == nullptr) return nullptr;
  const EmfRecord current(record_);
  const uint8_t* next = record_ + current.size();
  if (next >= end_ || static_cast<uint64_t>(end_ - next) < 8) return nullptr;
  const EmfRecord record(next);
  if (record.size() < 8 || record.size() % 4 != 0 || record.size() > static_cast<uint64_t>(end_ - next))
    return nullptr;
  return next;
}

void PictureConverter::DrainContent() { stream_.Drain(); }

uint32_t PictureConverter::ReserveObject() { return exporter_.ReserveObjects(1); }

void PictureConverter::SetUp() {
  shared_.mask.Clear();
  if (entry_.pictureFirst != nullptr && entry_.pictureEnd > entry_.pictureFirst)
    shared_.budget.AddPicture(static_cast<uint64_t>(entry_.pictureEnd - entry_.pictureFirst));
  dc_ = ::CreateCompatibleDC(nullptr);
  if (dc_ != nullptr) ::SetGraphicsMode(dc_, GM_ADVANCED);
  state_ = PictureState{};

  const TwipsRect& frame = entry_.pictureRect;
  const auto width = static_cast<float>(int64_t{frame.right} - frame.left);
  const auto height = static_cast<float>(int64_t{frame.bottom} - frame.top);
  // The frame's top-left corner goes to (0, height) and the y axis turns
  // upwards: the frame fills the form's box from (0, 0) to (width, height).
  AppendMatrix(content_, 1, 0, 0, 1, static_cast<float>(-int64_t{frame.left}), static_cast<float>(frame.top));
  AppendMatrix(content_, 1, 0, 0, -1, 0, height);
  // The picture's own starting pen, as a fresh context selects it: the
  // stroke state (and opacity) the page left around the form is not the
  // picture's.
  ApplySelectedObject(*this, stock::kBlackPen);
  // Every picture starts on white.
  AppendFillColour(content_, 0x00FFFFFF);
  AppendRectangle(content_, static_cast<float>(frame.left), static_cast<float>(frame.top), width, height);
  AppendOperator(content_, state_.FillOperator());
}

void PictureConverter::Finish() {
  FinishEmfPlus(*this);
  // Saved states still open are closed, so the form's q and Q pair up.
  for (size_t i = 0; i < stack_.size(); ++i) AppendOperator(content_, "Q");
  stack_.clear();
  for (size_t i = 0; i < resources_.alphaStates.size(); ++i) {
    resources_.resourceText += "/GS";
    AppendUnsigned(resources_.resourceText, 10 + i);
    resources_.resourceText += ' ';
    AppendUnsigned(resources_.resourceText, resources_.alphaStates[i]);
    resources_.resourceText += " 0 R\n";
  }
  if (!content_.empty() && content_.back() == '\n') content_.pop_back();
  shared_.mask.Clear();
}

void PictureConverter::PlayRecord(const EmfRecord& record) {
  switch (record.type()) {
    case emr::kPolyBezier: case emr::kPolygon: case emr::kPolyline: case emr::kPolyBezierTo:
    case emr::kPolylineTo: case emr::kPolyPolyline: case emr::kPolyPolygon: case emr::kAngleArc:
    case emr::kRectangle: case emr::kRoundRect: case emr::kArc: case emr::kChord: case emr::kPie:
    case emr::kLineTo: case emr::kArcTo: case emr::kPolyDraw: case emr::kPolyBezier16: case emr::kPolygon16:
    case emr::kPolyline16: case emr::kPolyBezierTo16: case emr::kPolylineTo16: case emr::kPolyPolyline16:
    case emr::kPolyPolygon16: case emr::kPolyDraw16:
      PlayShape(record);
      break;
    case emr::kFillPath: PaintHeldPath(PaintMode::kFill); break;
    case emr::kStrokeAndFillPath: PaintHeldPath(PaintMode::kClosedShape); break;
    case emr::kStrokePath: PaintHeldPath(PaintMode::kStroke); break;
    case emr::kEllipse: PlayEllipse(record); break;
    case emr::kSetMapperFlags: ::SetMapperFlags(dc_, record.U32(8)); break;
    case emr::kSetMapMode: ::SetMapMode(dc_, record.I32(8)); break;
    // The context's window and viewport write nothing; their direction
    // keeps text upright in a mapping whose y runs upwards.
    case emr::kSetWindowExtEx: ::SetWindowExtEx(dc_, record.I32(8), record.I32(12), nullptr); break;
    case emr::kSetWindowOrgEx: ::SetWindowOrgEx(dc_, record.I32(8), record.I32(12), nullptr); break;
    case emr::kSetViewportExtEx: ::SetViewportExtEx(dc_, record.I32(8), record.I32(12), nullptr); break;
    case emr::kSetViewportOrgEx: ::SetViewportOrgEx(dc_, record.I32(8), record.I32(12), nullptr); break;
    case emr::kSetBkMode: ::SetBkMode(dc_, record.I32(8)); break;
    case emr::kSetPolyFillMode:
      state_.polyFillMode = record.I32(8);
      ::SetPolyFillMode(dc_, record.I32(8));
      break;
    case emr::kSetTextAlign: ::SetTextAlign(dc_, record.U32(8)); break;
    case emr::kSetTextColor:
      state_.textColour = record.U32(8);
      ::SetTextColor(dc_, record.U32(8));
      break;
    case emr::kSetBkColor:
      state_.backgroundColour = record.U32(8);
      ::SetBkColor(dc_, record.U32(8));
      break;
    case emr::kMoveToEx:
      // The scratch context keeps the position: the next shape's path
      // starts there. Writing a move here would leave a path open.
      ::MoveToEx(dc_, record.I32(8), record.I32(12), nullptr);
      break;
    case emr::kIntersectClipRect: IntersectClipRect(record); break;
    case emr::kSaveDc: SaveDc(); break;
    case emr::kRestoreDc: RestoreDc(record); break;
    case emr::kSetWorldTransform: SetWorldTransform(record); break;
    case emr::kModifyWorldTransform: ModifyWorldTransform(record); break;
    case emr::kSelectObject: SelectObject(record); break;
    case emr::kCreatePen: case emr::kCreateBrushIndirect: case emr::kCreatePalette: case emr::kCreateMonoBrush:
    case emr::kCreateDibPatternBrushPt: case emr::kExtCreatePen: case emr::kCreateColorSpace:
    case emr::kCreateColorSpaceW:
      StoreObject(record);
      break;
    case emr::kExtCreateFontIndirectW: CreateFont(record); break;
    case emr::kDeleteObject: DeleteObject(record); break;
    case emr::kSetArcDirection: ::SetArcDirection(dc_, record.I32(8)); break;
    case emr::kSetMiterLimit: SetMiterLimit(record); break;
    case emr::kBeginPath: BeginPathBracket(); break;
    case emr::kEndPath: EndPathBracket(); break;
    case emr::kCloseFigure: ::CloseFigure(dc_); break;
    case emr::kSelectClipPath: SelectClipPath(record); break;
    case emr::kAbortPath: AbortPathBracket(); break;
    case emr::kGdiComment: DetectEmfPlus(record); break;
    case emr::kBitBlt: case emr::kStretchBlt: case emr::kStretchDiBits: DrawPictureBitmap(*this, record); break;
    case emr::kExtTextOutW: DrawText(record); break;
    case emr::kSetLayout: ::SetLayout(dc_, record.U32(8)); break;
    case emr::kGradientFill: DrawGradientFill(*this, record); break;
    default:
      // Pixels, flood fills, regions, ANSI and poly text draw nothing in a
      // picture; headers, palettes, the scaling of windows and viewports,
      // and the other raster records are not acted on.
      break;
  }
}

bool PictureConverter::ReplaceTransform(const PictureMatrix& to) {
  // The undo is of what the content has set, not of the floats tracked.
  if (!state_.written.Replace(content_, to)) return false;
  state_.transform = to;
  return true;
}

void PictureConverter::SetWorldTransform(const EmfRecord& record) {
  const PictureMatrix m = ReadMatrix(record, 8);
  // A singular or non-finite transform is refused by the context as well,
  // and one whose text is singular could never be undone: it is skipped.
  if (!IsUsableTransform(m) || !ReplaceTransform(m)) return;
  const XFORM xform = ToXform(m);
  ::SetWorldTransform(dc_, &xform);
}

void PictureConverter::ModifyWorldTransform(const EmfRecord& record) {
  const PictureMatrix m = ReadMatrix(record, 8);
  const uint32_t mode = record.U32(32);
  const XFORM xform = ToXform(m);
  switch (mode) {
    case MWT_IDENTITY:
      if (!state_.written.Reset(content_)) return;
      ::ModifyWorldTransform(dc_, &xform, mode);
      state_.transform = PictureMatrix{};
      break;
    case MWT_LEFTMULTIPLY: {
      const PictureMatrix product = MultiplyMatrix(m, state_.transform);
      if (!IsUsableTransform(m) || !IsUsableTransform(product) || !state_.written.Prepend(content_, m)) return;
      ::ModifyWorldTransform(dc_, &xform, mode);
      state_.transform = product;
      break;
    }
    case MWT_RIGHTMULTIPLY: {
      const PictureMatrix product = MultiplyMatrix(state_.transform, m);
      if (!IsUsableTransform(m) || !IsUsableTransform(product) || !ReplaceTransform(product)) return;
      ::ModifyWorldTransform(dc_, &xform, mode);
      break;
    }
    case MWT_SET:
      if (!IsUsableTransform(m) || !ReplaceTransform(m)) return;
      ::ModifyWorldTransform(dc_, &xform, mode);
      break;
    default:
      ::ModifyWorldTransform(dc_, &xform, mode);
      break;
  }
}

void PictureConverter::SaveDc() {
  // Past the deepest level a picture may save, SAVEDC fails as the
  // context's own does when it runs out: no level, no "q".
  if (stack_.size() >= kMaxSavedStates) return;
  stack_.push_back(state_);
  AppendOperator(content_, "q");
  ::SaveDC(dc_);
}

void PictureConverter::RestoreDc(const EmfRecord& record) {
  const int32_t relative = record.I32(8);
  // Only relative restores; one past the saved depth restores nothing, so
  // that no "Q" is written without its "q".
  if (relative >= 0) return;
  const uint64_t levels = static_cast<uint64_t>(-int64_t{relative});
  if (levels > stack_.size()) return;
  // The path is no part of a saved level: a bracket open (or closed) now
  // stays so.
  const bool bracket = state_.inPathBracket;
  for (uint64_t i = 0; i < levels; ++i) {
    state_ = stack_.back();
    stack_.pop_back();
    state_.inPathBracket = bracket;
    AppendOperator(content_, "Q");
    ::RestoreDC(dc_, -1);
  }
}

void PictureConverter::SelectObject(const EmfRecord& record) {
  const uint32_t handle = record.U32(8);
  const auto font = fonts_.find(handle);
  if (font != fonts_.end()) ::SelectObject(dc_, font->second);
  state_.RememberObject(handle, shared_.objects);
  ApplySelectedObject(*this, handle);
}

void PictureConverter::StoreObject(const EmfRecord& record) {
  shared_.objects.Store(record.U32(8), record.bytes(), record.size());
}

void PictureConverter::CreateFont(const EmfRecord& record) {
  const uint32_t handle = record.U32(8);
  LOGFONTW logical;
  static_assert(sizeof logical == 92);
  std::memcpy(&logical, record.bytes() + 12, sizeof logical);
  logical.lfFaceName[31] = 0;
  const HFONT font = ::CreateFontIndirectW(&logical);
  if (font != nullptr) {
    auto& slot = fonts_[handle];
    // A font replaced under its handle may still be selected: it is
    // deleted with the context at the end.
    if (slot != nullptr) retiredFonts_.push_back(slot);
    slot = font;
  }
  shared_.objects.Store(handle, record.bytes(), record.size());
}

void PictureConverter::DeleteObject(const EmfRecord& record) {
  const auto font = fonts_.find(record.U32(8));
  if (font == fonts_.end()) return;
  if (::DeleteObject(font->second)) fonts_.erase(font);
}

void PictureConverter::IntersectClipRect(const EmfRecord& record) {
  const TwipsRect clip = record.Rect(8);
  AppendBoxRectangle(content_, clip.left, clip.top, clip.right, clip.bottom);
  AppendOperator(content_, state_.ClipOperator());
}

void PictureConverter::SetMiterLimit(const EmfRecord& record) {
  // The format says an integer; GDI itself writes a float. A value that is
  // no plausible float (its exponent bits are clear) is the integer.
  const uint32_t raw = record.U32(8);
  if ((raw & 0x7F800000u) == 0) {
    if (raw == 0) return;  // PDF needs a limit of at least 1
    AppendUnsigned(content_, raw);
  } else {
    float limit;
    std::memcpy(&limit, &raw, sizeof limit);
    if (!std::isfinite(limit) || limit < 1) return;
    AppendFixed(content_, limit);
  }
  content_ += ' ';
  AppendOperator(content_, "M");
}

void PictureConverter::DetectEmfPlus(const EmfRecord& record) {
  const uint32_t cbData = record.U32(8);
  // Identifier, then an EMF+ record: type, flags, size, data size.
  if (cbData < 16 || !record.Holds(12, cbData)) return;
  if (record.U32(12) != kEmfPlusIdentifier || record.U16(16) != kEmfPlusHeader) return;
  if (record.U16(18) & kEmfPlusDual) {
    emfPlus_.dual = true;
  } else {
    emfPlus_.plusOnly = true;
  }
  emfPlus_.headerSeen = true;
  emfPlus_.resumed = false;
}
