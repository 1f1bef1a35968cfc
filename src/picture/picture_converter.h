// One embedded picture (the EMF records between the host's picture comments)
// turned into the content of a Form XObject. Shapes are not computed here:
// each shape, arc or text record is replayed into a path bracket of a private
// scratch device context and the path it leaves is read back and written as
// path operators. State records update the picture's own drawing state and
// the matching state of the scratch context.
//
// Between records the content never holds an unpainted path: a shape outside
// a bracket is written and painted at once, and the path of a bracket is held
// here until the record that paints it (or clips with it) arrives, so no
// state operator can fall between a path and its painting operator. The
// picture's other parts (pens and brushes, bitmaps, gradients, EMF+ records)
// append whole operator sequences and keep this so.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "picture/emf_plus_gate.h"
#include "picture/picture_object_table.h"
#include "picture/picture_resources.h"
#include "picture/picture_state.h"
#include "platform/gdi.h"
#include "platform/gdiplus.h"
#include "platform/fonts.h"

class EmfPlusPicture;
class EmfRecord;
class PdfExporter;
class PictureContent;
struct ImageEntry;

// How a replayed shape is painted.
enum class PaintMode { kStroke = 1, kFill = 2, kClosedShape = 3, kNone = 4 };

// A path read back from the scratch context: logical points and GDI types.
struct GdiPathPoints {
  std::vector<POINT> points;
  std::vector<BYTE> types;
  bool empty() const { return points.empty(); }
};

class PictureConverter {
 public:
  // Points one record may hand to the scratch context; larger records are
  // skipped.
  static constexpr uint64_t kMaxRecordPoints = uint64_t{1} << 22;
  // Levels EMR_SAVEDC may save at once; a further one fails. Drawing
  // programs nest a few dozen at most; the bound keeps a run of 8-byte
  // records from holding a copy of the state each (and PDF readers have
  // graphics-state stacks of their own limits).
  static constexpr uint64_t kMaxSavedStates = 1024;

  PictureConverter(PdfExporter& exporter, PictureExportState& shared, const ImageEntry& entry,
                   PictureResources& resources, PictureContent& content);
  ~PictureConverter();
  PictureConverter(const PictureConverter&) = delete;
  PictureConverter& operator=(const PictureConverter&) = delete;

  // The set-up, every record of the picture and the end of the picture.
  void Convert();

  // ---- Reached by the picture's other parts ----
  PdfExporter& exporter() { return exporter_; }
  PictureObjectTable& objects() { return shared_.objects; }
  PendingPictureMask& pending_mask() { return shared_.mask; }
  PictureBudget& budget() { return shared_.budget; }
  PictureState& state() { return state_; }
  PictureResources& resources() { return resources_; }
  std::string& content() { return content_; }
  // Between two operators: a full window of content goes to the compressor.
  void DrainContent();
  HDC dc() const { return dc_; }
  EmfPlusGate& emf_plus() { return emfPlus_; }
  // The EMF+ records' own state, made at the picture's first EMF+ comment.
  std::unique_ptr<EmfPlusPicture>& emf_plus_picture() { return emfPlusPicture_; }
  // The record after the one being played, when a whole record follows
  // inside the picture; else null.
  const uint8_t* NextRecord() const;
  // One object number for a resource the content is about to name.
  uint32_t ReserveObject();

  // The scratch context's path, points [first, end) (clamped), as path
  // operators; nothing when it has no points. Answers whether anything
  // was written.
  bool WriteGdiPath(int64_t first = 0, int64_t end = INT64_MAX);
  // With a mapping, each point goes through it first (logical points of
  // one transform written under another).
  static bool WritePathPoints(std::string& content, const GdiPathPoints& path, int64_t first, int64_t end,
                              const PictureMatrix* mapping = nullptr);
  // A GDI+ path as path operators, from its first point (a move); the
  // static form appends to any content (the forms of gradient pen tiles).
  bool WriteGdiplusPath(GpPath* path);
  static bool WriteGdiplusPathTo(std::string& out, GpPath* path);
  // The painting operator of a closed shape, from the selected pen and brush.
  void WriteClosedShapePaint();

 private:
  void SetUp();
  void PlayRecord(const EmfRecord& record);
  void Finish();

  // State and object records.
  void SetWorldTransform(const EmfRecord& record);
  void ModifyWorldTransform(const EmfRecord& record);
  void SaveDc();
  void RestoreDc(const EmfRecord& record);
  void SelectObject(const EmfRecord& record);
  void StoreObject(const EmfRecord& record);
  void CreateFont(const EmfRecord& record);
  void DeleteObject(const EmfRecord& record);
  void IntersectClipRect(const EmfRecord& record);
  void SetMiterLimit(const EmfRecord& record);
  void DetectEmfPlus(const EmfRecord& record);
  // Writes `to` as the current transform after undoing the one in force;
  // false, writing nothing, when the content cannot take it.
  bool ReplaceTransform(const PictureMatrix& to);

  // Paths and shapes.
  void BeginPathBracket();
  void EndPathBracket();
  void AbortPathBracket();
  void PaintHeldPath(PaintMode mode);
  // The held path, given up by the bracket's state and the context.
  GdiPathPoints TakeHeldPath();
  void DropHeldPath();
  bool WriteHeldPath(const GdiPathPoints& path);
  void SelectClipPath(const EmfRecord& record);
  void PlayShape(const EmfRecord& record);
  void PlayEllipse(const EmfRecord& record);
  // Replays one shape record into the scratch context's open bracket; empty
  // when the record cannot be used.
  std::optional<PaintMode> ReplayPathRecord(const EmfRecord& record);
  // A stroke under a null pen or a fill under a null brush.
  bool PaintsNothing(PaintMode mode) const;
  void Paint(PaintMode mode);
  GdiPathPoints ReadGdiPath() const;

  // Text as glyph outlines.
  void DrawText(const EmfRecord& record);

  PdfExporter& exporter_;
  PictureExportState& shared_;
  const ImageEntry& entry_;
  PictureResources& resources_;
  PictureContent& stream_;
  std::string& content_;  // the stream's window

  HDC dc_ = nullptr;
  PictureState state_;
  std::vector<PictureState> stack_;
  std::map<uint32_t, HFONT> fonts_;
  std::vector<HFONT> retiredFonts_;
  EmfPlusGate emfPlus_;
  std::unique_ptr<EmfPlusPicture> emfPlusPicture_;
  // The path of the last bracket, until it is painted, clipped with or
  // dropped.
  GdiPathPoints heldPath_;
  PictureMatrix heldTransform_;  // the world transform at its ENDPATH
  bool pathHeld_ = false;
  // The record being played and the end of the picture's records.
  const uint8_t* record_ = nullptr;
  const uint8_t* end_ = nullptr;
};
