// The EMF+ comments of a picture, played on the picture converter: its
// content, object numbers, alpha states and resource lists are the EMF+
// records' canvas.
#include <algorithm>
#include <iterator>
#include <memory>

#include "core/pdf_exporter.h"
#include "page/emf_record.h"
#include "picture/emf_plus_records.h"
#include "picture/emfplus_picture.h"
#include "picture/picture_converter.h"
#include "picture/picture_objects.h"
#include "picture/picture_operators.h"

extern const bool kEmfPlusRecordsPlayed = true;

namespace {

class ConverterCanvas : public emfplus::Canvas {
 public:
  explicit ConverterCanvas(PictureConverter& picture) : picture_(picture) {}

  std::string& content() override { return picture_.content(); }
  uint32_t ReserveObject() override { return picture_.ReserveObject(); }
  void SelectAlphaState(uint32_t alpha) override { ::SelectAlphaState(picture_, alpha); }
  bool WriteGdiplusPath(GpPath* path, std::string& out) override {
    // One EMF+ comment may hold many drawings: each path is a point where
    // the picture's content may go to its compressor.
    picture_.DrainContent();
    return PictureConverter::WriteGdiplusPathTo(out, path);
  }
  int32_t EmfPolyFillMode() const override { return picture_.state().polyFillMode; }
  void AddShading(const emfplus::ShadingTile& t) override {
    picture_.resources().shadings.push_back({t.objectNumber, t.x0, t.y0, t.x1, t.y1, t.ramp});
  }
  void AddPattern(const emfplus::PatternTile& t) override {
    ShadingPattern pattern;
    pattern.objectNumber = t.objectNumber;
    pattern.hasMatrix = t.hasMatrix;
    std::copy(std::begin(t.matrix), std::end(t.matrix), pattern.matrix);
    pattern.x0 = t.x0;
    pattern.y0 = t.y0;
    pattern.x1 = t.x1;
    pattern.y1 = t.y1;
    pattern.ramp = t.ramp;
    picture_.resources().patterns.push_back(pattern);
  }
  void AddForm(emfplus::TileForm form) override {
    GradientForm entry;
    entry.objectNumber = form.objectNumber;
    entry.content = std::move(form.content);
    entry.bounds[0] = form.bounds.X;
    entry.bounds[1] = form.bounds.Y;
    entry.bounds[2] = form.bounds.Width;
    entry.bounds[3] = form.bounds.Height;
    entry.pattern = form.pattern;
    picture_.resources().forms.push_back(std::move(entry));
  }
  bool Spend(uint64_t bytes) override { return picture_.budget().Spend(bytes); }
  bool SpendOnClip(uint64_t bytes) override { return picture_.budget().SpendOnClip(bytes); }
  void SetEmfRecordsResumed(bool resumed) override { picture_.emf_plus().resumed = resumed; }

 private:
  PictureConverter& picture_;
};

}  // namespace

void PlayEmfPlusComment(PictureConverter& picture, const EmfRecord& comment) {
  std::unique_ptr<EmfPlusPicture>& state = picture.emf_plus_picture();
  if (state == nullptr) state = std::make_unique<EmfPlusPicture>(std::make_unique<ConverterCanvas>(picture));
  // The comment's data: its size at 8, the identifier at 12, the records after it.
  const uint32_t size = comment.U32(8);
  if (size < 4 || !comment.Holds(12, size)) return;
  state->PlayComment(std::span<const uint8_t>(comment.bytes() + 16, size - 4));
}

void FinishEmfPlus(PictureConverter& picture) {
  if (picture.emf_plus_picture() != nullptr) picture.emf_plus_picture()->Finish();
}
