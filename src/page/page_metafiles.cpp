// The page metafiles: one handle from the host for the whole document, or
// one metafile after another from the host's callback, each deleted once it
// has been played.
#include "core/pdf_exporter.h"
#include "platform/gdi.h"
#include "platform/metafile.h"
#include "support/error.h"
#include "support/release_guards.h"

namespace {

// The object table's capacity per metafile: enough for a page's objects.
constexpr size_t kObjectTableReserve = 1000;

}  // namespace

void PdfExporter::LoadPageMetafile() {
  const UINT size = GetEnhMetaFileBits(metafile_, 0, nullptr);
  if (size == 0) RaiseError(kErrorNoPages);
  // Read in place: only the page being played is copied.
  UINT viewSize = 0;
  const uint8_t* bits = ZqEnhMetaFileView(metafile_, &viewSize);
  if (bits == nullptr) RaiseError(kErrorNoPages);
  if (viewSize != size) RaiseError(kErrorInternal);
  engine_.windows.Open(bits, size);
  engine_.record = nullptr;
  engine_.windows.Next(&engine_.nextRecord, &engine_.bitsEnd);  // the first page's records
  engine_.handleCount = 0;  // set by the header record

  engine_.objects.clear();
  engine_.objects.reserve(kObjectTableReserve);
  engine_.objects.push_back(nullptr);
  engine_.objectCopies.Clear();
  engine_.highestObject = 0;
  engine_.state.Init();
}

void PdfExporter::ReleasePageMetafile() {
  engine_.windows.Close();
  engine_.objects.clear();
  engine_.objectCopies.Clear();
  engine_.highestObject = 0;
  engine_.stack.clear();
  engine_.topExclusion = 0;
  engine_.record = engine_.nextRecord = engine_.bitsEnd = nullptr;
  // Selections pointed into the copies just released.
  engine_.state.Init();
}

bool PdfExporter::NextPageMetafile() {
  if (openPage_ != 0) EndPage();
  ReleasePageMetafile();
  if (!(flags_ & ExporterFlags::kOwnsMetafiles)) return false;
  DeleteEnhMetaFileSafe(metafile_);
  metafile_ = nullptr;
  if (!settings_) return false;
  const ZQ_MetafileCallback callback = settings_->MetafileCallback();
  if (callback == nullptr) return false;

  void* next = nullptr;
  try {
    next = callback(pagesBegun_ + 1, settings_->CallbackValue());
  } catch (...) {
    // Not the end of the document: the host failed to deliver the rest of
    // it, which must not pass for a complete export.
    RaiseError(kErrorNoPages);
  }
  if (next == nullptr) return false;  // the end of the document
  metafile_ = static_cast<HENHMETAFILE>(next);
  if (GetObjectType(reinterpret_cast<HGDIOBJ>(metafile_)) == OBJ_ENHMETAFILE) return true;
  // Not a metafile of ours: never deleted, and, as with a failing callback,
  // the rest of the document is missing.
  metafile_ = nullptr;
  RaiseError(kErrorNoPages);
}
