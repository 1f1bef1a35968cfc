// The page metafiles: one handle from the host for the whole document, or
// one metafile after another from the host's callback, each deleted once it
// has been played.
#include "core/pdf_exporter.h"
#include "platform/gdi.h"
#include "platform/metafile.h"
#include "support/release_guards.h"

bool PdfExporter::NextPageMetafile() {
  if (openPage_ != 0) EndPage();
  if (!(flags_ & ExporterFlags::kOwnsMetafiles)) return false;
  DeleteEnhMetaFileSafe(metafile_);
  metafile_ = nullptr;
  if (!settings_) return false;
  const ZQ_MetafileCallback callback = settings_->MetafileCallback();
  if (callback == nullptr) return false;

  HENHMETAFILE next = nullptr;
  try {
    next = static_cast<HENHMETAFILE>(callback(pagesBegun_ + 1, settings_->CallbackValue()));
  } catch (...) {
    next = nullptr;  // a callback that throws delivers no metafile
  }
  metafile_ = next;
  if (metafile_ != nullptr && GetObjectType(reinterpret_cast<HGDIOBJ>(metafile_)) == OBJ_ENHMETAFILE) return true;
  metafile_ = nullptr;
  return false;
}

// The record loop is written by the page interpreter; until then every
// metafile is fetched and released without being played.
void PdfExporter::ConvertPageRecords() {
  while (NextPageMetafile()) {
  }
}
