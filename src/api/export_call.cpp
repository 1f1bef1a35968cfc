// The export and import entry points. Every failure inside an export is an
// exception; only here is it turned into the status the host sees.
#include <new>

#include "core/pdf_exporter.h"
#include "platform/kernel.h"
#include "support/error.h"
#include "zq_pdf.h"

#define ZQ_EXPORTED extern "C" __attribute__((visibility("default")))

ZQ_EXPORTED uint16_t ZQ_Export(void* metafile, void* output, void** memoryBlock, const void* settings,
                               uint32_t* byteCount) {
  uint16_t status = ZQ_OK;
  // Held outside the handlers, so that what the host learns about a missed
  // time stamp can be read after a failure too; destroyed on every way out.
  std::unique_ptr<PdfExporter> exporter;
  // There is no structured-exception translator on this system: the
  // filter's own checks of every outside size and pointer take its place.
  try {
    exporter = PdfExporter::Create(static_cast<HENHMETAFILE>(metafile), output,
                                   reinterpret_cast<HGLOBAL*>(memoryBlock), settings, byteCount);
    exporter->Run();
  } catch (const vk::exception& failure) {
    status = static_cast<uint16_t>(failure.code() == kErrorSystemException ? kErrorInternal : failure.code());
  } catch (const std::bad_alloc&) {
    status = ZQ_ERR_NO_MEMORY;
  } catch (...) {
    status = ZQ_ERR_INTERNAL;
  }
  // Why a time stamp was not obtained goes to the thread's last error once
  // the exporter is gone (its release calls may set the last error too).
  const uint32_t timestampCause = exporter ? exporter->timestamp_state().missed : 0;
  exporter.reset();
  if (timestampCause != 0) SetLastError(timestampCause);
  return status;
}

ZQ_EXPORTED uint16_t ZQ_Import(void*, void*, void*, void*, void*) { return ZQ_ERR_IMPORT_UNSUPPORTED; }
