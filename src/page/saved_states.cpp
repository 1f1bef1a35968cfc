// State levels: SaveDC and RestoreDC, the levels opened by exclusions and
// translucent fills, and how a page's content opens and closes them so that
// every page's "q" and "Q" balance.
#include "core/pdf_exporter.h"

namespace {

constexpr uint32_t kRelative = 8;  // iRelative of EMR_RESTOREDC

}  // namespace

void PdfExporter::PushState(uint32_t kind) {
  engine_.stack.push_back(engine_.state);
  engine_.stack.back().kind = kind;
}

void PdfExporter::SaveState() {
  if (openPage_ == 0) return;
  PushState(GraphicsState::kSaved);
  AppendContent("q\n");
  CheckContentLimit();
}

void PdfExporter::WriteRestoreOperator() {
  // Inside a form field the "Q" is thrown away with the field's content.
  if (flags_ & ExporterFlags::kWritingFieldContent) NoteFieldStateLevel();
  AppendContent("Q\n");
  // "Q" brings back the fill colour of before the level: the one written
  // last inside it no longer holds.
  ForgetFillColour();
}

void PdfExporter::RestoreState(const EmfRecord* record) {
  auto& stack = engine_.stack;
  if (stack.empty() || openPage_ == 0) return;
  int64_t levels = 1;
  if (record != nullptr) {
    const int32_t relative = record->I32(kRelative);
    if (relative >= 0) return;  // absolute levels are not used by the host
    levels = -int64_t{relative};
  }
  while (!stack.empty()) {
    const GraphicsState entry = stack.back();
    stack.pop_back();
    engine_.state = entry;
    WriteRestoreOperator();
    CheckContentLimit();
    if (entry.kind == GraphicsState::kExclusion) {
      // Exclusion levels are closed on the way and do not count.
      engine_.state.exclusion = entry.previousExclusion;
      engine_.state.covering = entry.previousCovering;
      engine_.topExclusion = 0;
      continue;
    }
    if (--levels == 0) break;
  }
  ForgetFillColour();
}

void PdfExporter::BeginPageContent() {
  engine_.content.cursor = engine_.content.start;
  AppendContent("/GS1 gs\n/CS1 cs\n");
  // Levels still open from the previous page of the same metafile.
  for (size_t i = 0; i < engine_.stack.size(); ++i) {
    AppendContent("q\n");
    CheckContentLimit();
  }
  if (background_ != kNoBackground) {
    SetFillColour(background_);
    flags_ &= ~ExporterFlags::kPageLimit;
    FillRectangle(engine_.clip, false);
    flags_ |= ExporterFlags::kPageLimit;
  }
}

void PdfExporter::PopAllGraphicsStates() {
  auto& stack = engine_.stack;
  if (!stack.empty()) {
    if (flags_ & ExporterFlags::kOwnsMetafiles) {
      // One metafile per page: nothing carries over to the next page.
      while (!stack.empty()) RestoreState();
    } else {
      // One metafile for the document: the saved levels stay open in the
      // metafile and are reopened by the next page's prologue.
      for (size_t i = 0; i < stack.size(); ++i) {
        WriteRestoreOperator();
        CheckContentLimit();
      }
      std::erase_if(stack, [](const GraphicsState& entry) { return entry.kind == GraphicsState::kExclusion; });
    }
  }
  engine_.topExclusion = 0;
  engine_.state.exclusion = TwipsRect();
  engine_.state.covering = 0;
  WriteContentStream();
}
