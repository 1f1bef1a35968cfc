// The start of an export: producer text, identifiers, the settings record,
// the metafile and output checks, the reference device context, the buffers
// and the first bytes of the file.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "api/module_state.h"
#include "api/module_version.h"
#include "core/number_format.h"
#include "core/pdf_exporter.h"
#include "platform/gdi.h"
#include "platform/kernel.h"
#include "platform/metafile.h"
#include "support/error.h"
#include "support/host_memory.h"

namespace {

// Background values that stand for something other than a colour.
constexpr uint32_t kBackgroundWindow = 0x40000000u;
constexpr uint32_t kBackgroundNone1 = 0x50000000u;
constexpr uint32_t kBackgroundNone2 = 0x80000000u;
constexpr uint32_t kBackgroundNone3 = 0xFF000000u;

// The smallest version whose number is shown after the producer name.
constexpr uint32_t kFirstShownMajorVersion = 24;

void MarkAsVersion4Uuid(uint8_t id[16]) {
  id[6] = static_cast<uint8_t>((id[6] & 0x0F) | 0x40);
  id[8] = static_cast<uint8_t>((id[8] & 0x3F) | 0x80);
}

std::string Hex(const uint8_t* bytes, size_t n) {
  std::string text(2 * n, '0');
  BytesToHex(text.data(), bytes, n, false);
  return text;
}

}  // namespace

void PdfExporter::BeginDocument() {
  ComputeIdentifiers();
  LoadScriptProperties();

  // An unreadable record is not an error: the export runs with the defaults.
  if (settings_ && !IsReadableRange(settings_->data(), ExportSettings::kMinSize)) settings_.reset();
  if (settings_) ReadSettingsRecord();

  // Metafile.
  if (metafile_ != nullptr) {
    if (GetObjectType(reinterpret_cast<HGDIOBJ>(metafile_)) != OBJ_ENHMETAFILE) RaiseError(kErrorNoPages);
  } else {
    flags_ |= ExporterFlags::kOwnsMetafiles;
    if (!NextPageMetafile()) RaiseError(kErrorNoPages);
  }

  // Output.
  if (toMemory_) {
    if (!IsWritableRange(memoryBlockOut_, sizeof(HGLOBAL))) {
      memoryBlockOut_ = nullptr;
      RaiseError(kErrorWrite);
    }
  } else {
    SetEndOfFile(output_);
    flags_ |= ExporterFlags::kStraightToFile;
  }

  if (settings_) BuildHostSignatureEntries();
  LoadSystemLibraries();
  if (flags_ & ExporterFlags::kSign) PrepareSignature(false, std::u16string());
  if (pdfaPart_ == 0) {
    // PDF/A allows neither encryption nor document scripts.
    SetupEncryption();
    CollectJavaScript();
  }
  SetUpReferenceDc();
  AllocateBuffers();
  WriteHeaderObjects();
  if (flags_ & ExporterFlags::kSign) firstSignatureObject_ = ReserveObjects(6);
  if (attachmentCount_ != 0) WriteAttachments();
}

void PdfExporter::ComputeIdentifiers() {
  producer_ = "zq_pdf";
  uint32_t version[4];
  if (GetModuleFileVersion(ModuleHandle(), version) && version[0] >= kFirstShownMajorVersion) {
    std::snprintf(printfScratch_, sizeof printfScratch_, " %u.%u.%u.%u", version[0], version[1], version[2],
                  version[3]);
    producer_ += printfScratch_;
  }

  // The identifier digests the moment of creation together with whatever
  // the version text left in the scratch.
  SYSTEMTIME now;
  if (creationTime_.ToSystemTime(now)) std::memcpy(printfScratch_, &now, sizeof now);
  auto* scratch = reinterpret_cast<const uint8_t*>(printfScratch_);
  md5_.Compute(documentId_, scratch, kPrintfScratchSize);
  MarkAsVersion4Uuid(documentId_);
  documentIdHex_ = Hex(documentId_, sizeof documentId_);

  std::memcpy(printfScratch_ + 16, documentId_, sizeof documentId_);
  md5_.Compute(secondDigest_, scratch, kPrintfScratchSize);
  secondDigestHex_ = Hex(secondDigest_, sizeof secondDigest_);
  SeedSubsetTag(secondDigest_);  // the subset tags are seeded here
}

void PdfExporter::ReadSettingsRecord() {
  const ExportSettings& record = *settings_;
  settingsFlags_ = record.Flags();
  if (settingsFlags_ & ZQ_FLAG_PDFA) SetPdfA(true);
  ReadAttachments(record.AttachmentBlock());

  if (record.PageWidth() != 0) pageWidth_ = record.PageWidth();
  if (record.PageHeight() != 0) pageHeight_ = record.PageHeight();

  const uint32_t background = record.Background();
  if (background == kBackgroundWindow)
    background_ = GetSysColor(COLOR_WINDOW);
  else if (background == kBackgroundNone1 || background == kBackgroundNone2 || background == kBackgroundNone3)
    background_ = kNoBackground;
  else
    background_ = background & 0x00FFFFFFu;

  ReadDocumentInfo();

  if (const void* certificate = record.SigningCertificate()) {
    signer_ = certificate;
    flags_ |= ExporterFlags::kSign;
  }

  const char16_t* location = record.DocumentLocation();
  if (location != nullptr) {
    const int64_t length = SafeWcslen(location);
    if (length > 0) {
      documentLocation_.assign(location, static_cast<size_t>(length));
      ParseDocumentLocation();
    }
  }
}

void PdfExporter::SetUpReferenceDc() {
  if (settings_ && settings_->DeviceContext() != nullptr) {
    referenceDc_ = settings_->DeviceContext();
    flags_ |= ExporterFlags::kHostDc;
  } else if ((referenceDc_ = CreateDefaultPrinterDC()) != nullptr) {
    flags_ |= ExporterFlags::kCreatedDc;
  } else if ((referenceDc_ = GetDC(nullptr)) != nullptr) {
    flags_ |= ExporterFlags::kScreenDc;
  }
  const int dpiX = referenceDc_ ? std::max(GetDeviceCaps(referenceDc_, LOGPIXELSX), 96) : 96;
  const int dpiY = referenceDc_ ? std::max(GetDeviceCaps(referenceDc_, LOGPIXELSY), 96) : 96;
  if (referenceDc_ == nullptr) return;
  // Twips map to the context's pixels.
  SaveDC(referenceDc_);
  SetMapMode(referenceDc_, MM_ANISOTROPIC);
  SetWindowOrgEx(referenceDc_, 0, 0, nullptr);
  SetViewportOrgEx(referenceDc_, 0, 0, nullptr);
  SetWindowExtEx(referenceDc_, 1440, 1440, nullptr);
  SetViewportExtEx(referenceDc_, dpiX, dpiY, nullptr);
}

HDC PdfExporter::CreateDefaultPrinterDC() {
  char profile[260] = {};
  if (GetProfileStringA("windows", "device", "", profile, sizeof profile) == 0) return CreateSpoolerPrinterDC();
  // "device,driver,port": blanks after each comma are skipped.
  char* fields[3] = {profile, nullptr, nullptr};
  char* cursor = profile;
  for (int i = 1; i < 3; ++i) {
    char* comma = std::strchr(cursor, ',');
    if (comma == nullptr) break;
    *comma = '\0';
    cursor = comma + 1;
    while (*cursor == ' ') ++cursor;
    fields[i] = cursor;
  }
  return CreateDCA(fields[1] ? fields[1] : "", fields[0], fields[2] ? fields[2] : "", nullptr);
}

void PdfExporter::AllocateBuffers() {
  workBuffer_.Reserve(kWorkBufferInitial, ByteBuffer::kFill);
  outputBlock_.Allocate(kOutputInitialCapacity, GMEM_MOVEABLE);
  capacity_ = kOutputInitialCapacity;
  start_ = cursor_ = outputBlock_.Lock();
  limit_ = start_ + capacity_ - reserve_;
  AllocatePageContent();
  offsets_.reserve(100);
  offsets_.assign(1, 0);
  fonts_.reserve(20);
  shaper_.ReserveScriptItems(8);
}

void PdfExporter::WriteHeaderObjects() {
  static constexpr uint8_t kHeader[15] = {'%', 'P', 'D', 'F', '-', '1', '.', '7', 0x0D,
                                          '%', 0xE2, 0xE3, 0xCF, 0xD3, 0x0D};
  Write(kHeader, sizeof kHeader);

  defaultGsObject_ = BeginNewObject();
  WriteDictBegin();
  WriteType(PdfName::ExtGState);
  WriteRaw("/SA false\n/SM 0.02\n");
  if (pdfaPart_ == 0) WriteRaw("/TR2 /Default\n");
  WriteDictEnd();
  EndObject();

  rgbColourSpaceObject_ = BeginNewObject();
  WriteRaw("[");
  WriteName(PdfName::DeviceRGB);
  WriteArrayEnd();
  EndObject();
}
