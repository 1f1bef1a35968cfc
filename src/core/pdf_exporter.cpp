// Construction, the run of one export, the hand-over to the host and the
// release of everything the export holds.
#include "core/pdf_exporter.h"

#include <cstring>

#include "platform/fonts.h"
#include "platform/gdi.h"
#include "support/host_memory.h"
#include "support/release_guards.h"

std::unique_ptr<PdfExporter> PdfExporter::Create(HENHMETAFILE metafile, HANDLE output, HGLOBAL* memoryBlock,
                                                 const void* settings, uint32_t* byteCount) {
  return std::make_unique<PdfExporter>(metafile, output, memoryBlock, settings, byteCount);
}

PdfExporter::PdfExporter(HENHMETAFILE metafile, HANDLE output, HGLOBAL* memoryBlock, const void* settings,
                         uint32_t* byteCount)
    : metafile_(metafile),
      output_(output),
      memoryBlockOut_(memoryBlock),
      byteCountOut_(byteCount),
      toMemory_(output == INVALID_HANDLE_VALUE),
      creationTime_(DateTime::Now()) {
  // The record is used only when BeginDocument finds it readable.
  if (settings != nullptr) settings_.emplace(static_cast<const uint8_t*>(settings));
}

PdfExporter::~PdfExporter() {
  // What the filter's first selection displaced goes back into the
  // reference context; then no font record's font is selected anywhere.
  if (referenceDc_ != nullptr && displacedObject_ != nullptr && displacedObject_ != selectedObject_) {
    SelectObject(referenceDc_, displacedObject_);
    selectedObject_ = displacedObject_;
  }
  fonts_.clear();
  ReleaseSecurity();
  FreeLibraries();
  if (referenceDc_ != nullptr) {
    RestoreDC(referenceDc_, -1);
    if (flags_ & ExporterFlags::kCreatedDc)
      DeleteDcSafe(referenceDc_);
    else if (flags_ & ExporterFlags::kScreenDc)
      ReleaseDC(nullptr, referenceDc_);
  }
  SecureZero(printfScratch_, sizeof printfScratch_);
  // Metafiles from the host's callback are ours; the host's own handle is not.
  if (flags_ & ExporterFlags::kOwnsMetafiles) DeleteEnhMetaFileSafe(metafile_);
  metafile_ = nullptr;
}

void PdfExporter::Run() {
  BeginDocument();
  StartStreamPipeline();
  ConvertPageRecords();
  StopStreamPipeline();
  shaper_.Reset();
  FreeStreamBuffers();
  EndDocument();
  HandOver();
}

void PdfExporter::HandOver() {
  if (toMemory_) {
    HGLOBAL block = outputBlock_.handle();
    std::memcpy(memoryBlockOut_, &block, sizeof block);
    outputBlock_.SetBorrowed();
    outputBlock_.Free();  // borrowed: only unlocks
    start_ = limit_ = cursor_ = nullptr;
  }
  if (byteCountOut_ != nullptr && IsWritableRange(byteCountOut_, sizeof(uint32_t))) {
    // Positions never pass ten digits; a count beyond 32 bits is reported as
    // the largest value the host's field can hold.
    const uint32_t count = flushed_ > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(flushed_);
    std::memcpy(byteCountOut_, &count, sizeof count);
  }
}
