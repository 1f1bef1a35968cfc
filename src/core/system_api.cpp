// The exporter's use of the run-time loaded system functions: loading and
// freeing them, and the default printer from the print spooler.
#include <cstring>
#include <memory>
#include <new>

#include "core/pdf_exporter.h"
#include "platform/gdi.h"

namespace {

// The default printer, then the local ones.
constexpr DWORD kDefaultAndLocalPrinters = PRINTER_ENUM_DEFAULT | PRINTER_ENUM_LOCAL;
// No printer list of the system comes near this.
constexpr DWORD kMaxPrinterList = 16u << 20;

const char* TextOrEmpty(const char* text) { return text != nullptr ? text : ""; }

}  // namespace

void PdfExporter::LoadSystemLibraries() { systemApi_.LoadSystemLibraries(); }

void PdfExporter::FreeLibraries() { systemApi_.FreeLibraries(); }

HDC PdfExporter::CreateSpoolerPrinterDC() {
  try {
    if (!systemApi_.LoadModule(SystemLibrary::kWinspool)) return nullptr;
    DWORD needed = 0;
    DWORD returned = 0;
    systemApi_.EnumPrintersA(kDefaultAndLocalPrinters, nullptr, 2, nullptr, 0, &needed, &returned);
    if (needed < sizeof(PRINTER_INFO_2A) || needed > kMaxPrinterList) return nullptr;
    // Aligned for the records at the start of the list.
    std::unique_ptr<uint64_t[]> list(new uint64_t[(needed + 7) / 8]);
    auto* bytes = reinterpret_cast<BYTE*>(list.get());
    if (!systemApi_.EnumPrintersA(kDefaultAndLocalPrinters, nullptr, 2, bytes, needed, &needed, &returned) ||
        returned == 0)
      return nullptr;
    PRINTER_INFO_2A first;
    std::memcpy(&first, bytes, sizeof first);
    return CreateDCA(TextOrEmpty(first.pDriverName), TextOrEmpty(first.pPrinterName), TextOrEmpty(first.pPortName),
                     nullptr);
  } catch (...) {
    return nullptr;
  }
}
