// The per-export object: owns every piece of state of one ZQ_Export call
// and the output writer through which all PDF bytes pass. Its member
// functions are defined in the files of the subsystem that owns them.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/export_settings.h"
#include "core/exporter_flags.h"
#include "core/stream_pipeline.h"
#include "data/pdf_names.h"
#include "fonts/pdf_font.h"
#include "fonts/text_shaper.h"
#include "page/text_drawing.h"
#include "document/document_objects.h"
#include "page/emf_record.h"
#include "page/form_field_state.h"
#include "page/hyperlinks.h"
#include "page/image_entry.h"
#include "page/image_lookup.h"
#include "page/page_engine.h"
#include "page/page_record.h"
#include "picture/picture_object_table.h"
#include "platform/fonts.h"
#include "platform/types.h"
#include "security/signature_field_names.h"
#include "security/signature_records.h"
#include "security/signature_signer.h"
#include "security/standard_security.h"
#include "security/timestamp_state.h"
#include "support/byte_buffer.h"
#include "support/date_time.h"
#include "support/digest.h"
#include "support/global_block.h"
#include "support/system_api.h"

// String modes of the string writers.
namespace StringMode {
constexpr uint32_t kUtf16 = 0x1;
constexpr uint32_t kNeverEncrypt = 0x2;
}  // namespace StringMode

// Bits of the information-presence word.
namespace InfoPresence {
constexpr uint32_t kCreationDate = 0x1;
constexpr uint32_t kModificationDate = 0x2;
constexpr uint32_t kAuthor = 0x4;
constexpr uint32_t kSubject = 0x8;
constexpr uint32_t kCreator = 0x10;
constexpr uint32_t kKeywords = 0x20;
constexpr uint32_t kTitle = 0x40;
}  // namespace InfoPresence

void ReplaceTabsWithCommas(std::u16string& text);

class PdfExporter {
 public:
  // Output positions are limited to what ten-digit cross-reference offsets
  // can address.
  static constexpr uint64_t kMaxOutputBytes = 9999999999ull;
  static constexpr uint32_t kOutputInitialCapacity = 100000;
  static constexpr uint32_t kOutputReserve = 1000;
  static constexpr size_t kPrintfScratchSize = 2048;
  static constexpr uint32_t kWorkBufferInitial = 32000;
  static constexpr uint32_t kPageContentSize = 16000;
  static constexpr uint32_t kPageContentLimit = 15000;
  static constexpr int32_t kDefaultPageWidth = 11906;
  static constexpr int32_t kDefaultPageHeight = 16837;
  static constexpr uint32_t kNoBackground = 0x80000000u;

  static std::unique_ptr<PdfExporter> Create(HENHMETAFILE metafile, HANDLE output, HGLOBAL* memoryBlock,
                                             const void* settings, uint32_t* byteCount);
  PdfExporter(HENHMETAFILE metafile, HANDLE output, HGLOBAL* memoryBlock, const void* settings,
              uint32_t* byteCount);
  PdfExporter(const PdfExporter&) = delete;
  PdfExporter& operator=(const PdfExporter&) = delete;
  ~PdfExporter();

  // ---- Lifecycle (exporter lifecycle) ----
  void Run();
  void BeginDocument();
  void ReadDocumentInfo();
  void SetPdfVersion(uint32_t level);
  void SetPdfA(bool on);
  HDC CreateDefaultPrinterDC();
  void HandOver();

  // ---- Output writer and object numbering ----
  void Write(const void* bytes, size_t n);
  void MakeRoom() { Write(nullptr, 0); }
  void Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void WriteRaw(const char* text);
  void WriteRepeated(size_t n, uint8_t byte);
  void WriteHex(const uint8_t* bytes, size_t n);
  uint32_t NewObject();
  uint32_t ReserveObjects(uint32_t n);
  uint32_t RgbColourSpaceObject() const { return rgbColourSpaceObject_; }
  void BeginObject(uint32_t number);
  uint32_t BeginNewObject();
  void EndObject();
  void BeginStream();
  void EndStream();
  // The caller's bytes are never changed, also when they are encrypted.
  void WriteStream(const uint8_t* bytes, size_t n);
  uint8_t* ReserveCompressBuffer(size_t n);
  uint8_t* ReserveWorkBuffer(size_t n);
  bool Deflate(const uint8_t* bytes, size_t n);
  // A stream object holding the bytes, Flate-compressed (with the flag only
  // when that makes them smaller); answers its number.
  uint32_t WriteFlateStreamObject(const uint8_t* bytes, size_t n, bool onlyWhenSmaller);
  // A stream object over the bytes, Flate-compressed (raw when zlib
  // fails): its number is taken now; its body is compressed here, or on the
  // worker threads while the export goes on, and the object written in its
  // place. `dictionary` writes the entries between "<<" and ">>".
  uint32_t WriteDeflatedObject(const uint8_t* bytes, size_t n, bool newlineAfterDict,
                               StreamDictionaryWriter dictionary);
  // The worker threads for the pages (when the host allows them), and the
  // wait for every stream still out before the document end.
  void StartStreamPipeline();
  void StopStreamPipeline();
  // Writes every stream still out into its place, so that what follows
  // can leave the output buffer (a stream written in pieces).
  void FillStreamHoles();
  const uint8_t* CompressedData() const { return compressBuffer_.data(); }
  size_t CompressedLength() const { return compressedLength_; }
  uint64_t OutputPosition() const { return flushed_ + static_cast<uint64_t>(cursor_ - start_); }
  uint64_t HeldBytes() const { return static_cast<uint64_t>(cursor_ - start_); }
  // Starts a long reference list under the 128-column rule.
  void BeginLongList() { lineStart_ = OutputPosition(); }
  // Before each item of a long list: breaks the line past 128 columns.
  void BreakLongLine();

  // ---- Syntax writers ----
  void WriteName(PdfName key);
  void WriteKeyLine(PdfName key);
  void WriteKeySpace(PdfName key);
  void WriteKeyUInt(PdfName key, uint32_t value);
  void WriteKeyUIntInline(PdfName key, uint32_t value);
  void WriteKeyInt(PdfName key, int32_t value);
  void WriteKeyIntInline(PdfName key, int32_t value);
  void WriteKeyRef(PdfName key, uint32_t object);
  void WriteKeyRefInline(PdfName key, uint32_t object);
  void WriteKeyNameInline(PdfName key, PdfName value);
  void WriteKeyName(PdfName key, PdfName value);
  void WriteType(PdfName value);
  void WriteSubtype(PdfName value);
  void WriteKeyArrayBegin(PdfName key);
  void WriteKeyDictBegin(PdfName key);
  void WriteKeyIntArray4(PdfName key, int32_t a, int32_t b, int32_t c, int32_t d);
  void WriteKeyRect(PdfName key, int32_t left, int32_t top, int32_t right, int32_t bottom);
  void WriteKeyValueLine(PdfName key, const char* text);
  void WriteFilter(const char* filter);
  void WriteIdentityMatrix();
  void WriteBorderArrayTail(bool visible);
  void WriteDictBegin(bool newline = true);
  void WriteDictEnd();
  void WriteArrayEnd();
  void WriteNewline();
  void WritePdfNumber(int32_t value, int32_t divisor);

  // ---- String writers ----
  // count 0: the text ends at its first zero byte or unit; else bytes.
  void WriteStringLiteral(const void* bytes, size_t count, uint32_t mode);
  size_t EncodeStringLiteral(const void* bytes, size_t count, uint32_t mode);
  void WriteTextString(const std::u16string& text, uint32_t mode);
  void WriteTextStringNewline(const std::u16string& text, uint32_t mode);
  void WriteTextStringLine(const std::u16string& text, uint32_t mode);
  void WriteAnsiString(const std::u16string& text, uint32_t mode);
  const uint8_t* WorkBufferData() const { return workBuffer_.data(); }

  // ---- Document end ----
  void EndDocument();
  uint32_t UseAlphaState(uint32_t alpha);
  // The document-wide graphics state of the alpha (reserved at first use),
  // for content that names it by its own resource name (pictures).
  uint32_t AlphaStateObject(uint32_t alpha);
  void WriteAlphaStates();
  void WriteNamesDictionary();
  void WritePageObjects(size_t index);
  void WritePagesTree();
  void WriteCatalog();
  void WriteDocumentInformation();
  void WriteEncryptionDictionary();
  void PairSignatureEntries();
  void WriteIncrementalSignature(HostSignatureEntry& entry);
  void WriteSignaturePlaceholders();
  void WritePageResources(const PageRecord& page);
  void WriteTrailerReferences();
  uint32_t ImageObject(int32_t index);
  uint32_t ImageColourSpace(int32_t index);
  void CompleteOutput();
  void WriteXrefAndTrailer();
  void WriteIncrementalXref();

  // ---- Settings record ----
  void BuildHostSignatureEntries();

  // ---- Page conversion (src/page): the page interpreter, host comments and
  // page lifecycle, graphics state and the page content stream ----
  // Interpreter (page_interpreter.cpp, page_metafiles.cpp).
  void ConvertPageRecords();
  void LoadPageMetafile();
  bool NextPageMetafile();
  void ReleasePageMetafile();
  void PlayRecord(uint8_t* record);
  bool IsIdentityMapping() const;
  // Object table (object_table.cpp).
  uint8_t* StoreObjectRecord(const EmfRecord& record);  // answers the table's copy
  void DeleteObjectRecord(const EmfRecord& record);
  void SelectObjectRecord(const EmfRecord& record);
  // Exclusions (exclusions.cpp).
  void ExcludeClipRect(const EmfRecord& record);
  bool PopExclusionLevel();
  bool SubtractExclusions(const TwipsRect& rect);
  size_t TopExclusionIndex();
  // Raster fills (raster_fills.cpp).
  void PaintBitBlt(const EmfRecord& record);
  void PaintStretchBlt(uint8_t* record);
  void PaintAlphaBlend(const EmfRecord& record);
  void PaintRasterFill(uint32_t rop, const TwipsRect& destination, const TwipsRect& bounds);
  bool TransparencyAllowed() const;
  // Host comments and the page lifecycle (host_comments.cpp, page_lifecycle.cpp,
  // picture_bracket.cpp).
  void HandleHostComment(const EmfRecord& record);
  void SetImageHint(const uint8_t* data, uint32_t size);
  void BeginSignatureRegion(const uint8_t* data, uint32_t size);
  void BeginPage(const uint8_t* data, uint32_t size);
  void EndPage();
  void BeginPicture(const uint8_t* data, uint32_t size);
  PageRecord* CurrentPage() { return currentPage_ < 0 ? nullptr : &pages_[static_cast<size_t>(currentPage_)]; }
  // Content writers (content_buffer.cpp, content_writers.cpp, text_object.cpp).
  void AllocatePageContent();
  void AppendContent(const char* bytes, size_t n);
  void AppendContent(const char* text);
  void CheckContentLimit() {
    if (engine_.content.cursor >= engine_.content.limit) FlushContent();
  }
  void WriteNumber(int32_t value, int32_t divisor);
  void WriteColour(uint32_t colour);
  void SetFillColour(uint32_t colour);
  void ForgetFillColour() { engine_.lastFill = kNoColour; }
  void WriteRectangle(int64_t x, int64_t y, int64_t width, int64_t height);
  void WriteBoxRectangle(const TwipsRect& rect);
  void FillRectangle(const TwipsRect& rect, bool piecesReady);
  void WriteAlphaState(uint32_t alpha);
  void BeginTextObject(uint32_t fontResource, int32_t size, int32_t x, int32_t y, uint32_t style);
  void EndTextObject();
  void OpenTextString();
  void CloseTextString();
  void FlushContent();
  void WriteContentStream();
  void FreeStreamBuffers();
  // The form field's scratch buffer: answers the page cursor to return to.
  uint8_t* SwitchToFieldContent();
  void ReturnToPageContent(uint8_t* savedCursor);
  // State levels (saved_states.cpp).
  void PushState(uint32_t kind);
  void SaveState();
  void RestoreState(const EmfRecord* record = nullptr);
  void WriteRestoreOperator();
  void BeginPageContent();
  void PopAllGraphicsStates();

  // Reached by the other page subsystems and by the tests.
  PageEngine engine_;
  std::vector<ImageEntry> images_;

  // ---- Page images (src/page/page_images.cpp, image_xobjects.cpp,
  // jpeg_encoding.cpp): bitmaps placed on pages, mask pairs, image XObjects ----
  // The SRCCOPY bitmap of an EMR_STRETCHBLT, rewritten into the layout of
  // EMR_STRETCHDIBITS and placed.
  void PlaceStretchBltBitmap(uint8_t* record);
  void DrawBitmapRecord(const uint8_t* record);
  bool TakeMaskPair(ImageEntry& entry);
  // The list index of an equal bitmap, or of the entry appended.
  size_t AddImage(const ImageEntry& entry, bool shareable);
  void WriteBitmapImage(ImageEntry& entry);
  void WriteSoftMask(ImageEntry& entry);
  void GiveImageToSignatureField(size_t index);
  // The prepared pixels (top row first, width × 3 bytes a row) as a JPEG
  // file in the compression scratch; false (scratch empty) on any failure.
  bool EncodeJpeg(const uint8_t* pixels, int32_t width, int32_t height, uint32_t quality);
  // A picture entry as a Form XObject (src/picture/picture_form.cpp).
  void WritePictureForm(ImageEntry& entry);
  // What pictures keep for the whole export: the objects their records
  // create and the mask carried between two bitmap records.
  PictureExportState picture_;
  ImageLookup imageLookup_;

  // ---- Entry points of subsystems not in the build yet (pending_subsystems.cpp) ----
  void DrawTextA(uint8_t* record);
  void DrawText(uint8_t* record);
  void PlaceBitmap(uint8_t* record);
  void WritePendingImages();
  void WriteSignatureFieldWidget(SignatureFieldRecord& record);
  void WriteSignatureObjects();
  void PrepareSignature(bool useGiven, const std::u16string& server);
  void FinishSignature();
  void ReleaseSignatureResources();

  // ---- Form fields (src/page/form_field_*): regions the host marks as
  // fields are captured with their text and written as AcroForm fields ----
  void BeginFormField(const uint8_t* data, uint32_t size);
  void EndFormField(bool force);
  // Text drawing inside a field: the font record the run uses.
  const uint8_t* FieldTextPosition(const int32_t* point, const uint8_t* fontRecord);
  void CaptureCheckBoxGlyph();
  void CaptureFieldText(PdfFont& font);
  // Widens a check box or choice to its content; the selected item or -1.
  int32_t MeasureField(const LOGFONTW& font, bool onlyListed);
  void WriteFormField();
  uint32_t WriteCheckBoxAppearance(uint32_t resource, int32_t size, int32_t scaling, uint32_t code);
  uint32_t WriteFieldAppearance(const std::string& da, bool winAnsiText);
  uint32_t WriteDateActions();
  // Saved states popped inside a field (saved_states.cpp reports them).
  void NoteFieldStateLevel() {
    if (engine_.stack.size() < field_.lowestLevels) field_.lowestLevels = engine_.stack.size();
  }
  FormFieldState field_;

  // ---- Hyperlinks and named destinations (src/page/hyperlink*,
  // link_annotations.cpp, named_destinations.cpp, relative_targets.cpp) ----
  // The link comments and the page lifecycle.
  void BeginHyperlink(const uint8_t* data, uint32_t size);
  void EndHyperlink();
  void SuspendHyperlink();
  void ResumeHyperlink();
  // Text drawing reports each piece of text drawn while a link is open
  // (metafile twips).
  void AddHyperlinkRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
  // Rewrites an external target against the document location; its length.
  size_t MakeRelativeTarget(std::u16string& target);
  void AddNamedDestination(const uint8_t* data, uint32_t size);
  // At the document end.
  void WriteNamedDestinations();
  bool WriteLinkAnnotations(PageRecord& page);
  bool WriteExternalLink(LinkRecord& record);
  bool WriteInternalLink(LinkRecord& record);
  void WriteAnnotationRefs(PageRecord& page);
  uint32_t FileSpecObject(const std::u16string& target);
  void WriteLinkAnnotationHead(const LinkRecord& record);
  LinkState links_;

  // ---- Text drawing and the text shaper (src/page/text_drawing*,
  // src/fonts/text_*): EMR_EXTTEXTOUTW/A records become text objects ----
  // Writes the shaper's glyph records as TJ strings from `x`; answers the
  // running x after the last advance.
  int32_t WriteTextGlyphs(uint32_t resource, int32_t x, int32_t y, uint32_t style);
  // Text is drawn only in the identity mapping and not when its bounds lie
  // wholly above or below the page.
  bool TextRecordOnPage(const EmfRecord& record) const;
  TextShaper shaper_;
  TextDrawingState textDrawing_;

  // ---- Font services (src/fonts): font records over the logical fonts of
  // the metafile, their programs and tables, the reference context's selection ----
  // The font handler of EMR_EXTCREATEFONTINDIRECTW, in the exporter's copy
  // of the metafile bits (it rewrites the record's ihFont field).
  void CreateFontRecord(uint8_t* record, uint32_t size);
  uint32_t RunFontPass(const LOGFONTW& logical, int32_t width, int32_t scale, int32_t natural);
  // 1-based number of the committed record from `first` on that serves the
  // font (width as a percentage; any height, underline and strikeout), or 0.
  uint32_t FindFontRecord(const LOGFONTW& font, size_t first) const;
  bool CreateMeasureFont(LOGFONTW& font, int32_t scale, HFONT* measure, uint32_t* record);
  int32_t GetFontTextMetric(const LOGFONTW& font);
  // Selects into the reference context, remembering what it had selected
  // first; null selects that first object back.
  void SelectGdiObject(HGDIOBJ object);
  // Selects the first object back when `object` is the one selected.
  void DeselectGdiObject(HGDIOBJ object);
  // A collection member as a stand-alone sfnt in the scratch buffer; its size.
  uint32_t AssembleSfnt(PdfFont& font);
  std::vector<PdfFont>& fonts() { return fonts_; }
  const ByteBuffer& scratch_buffer() const { return scratchBuffer_; }
  HDC reference_dc() const { return referenceDc_; }
  std::vector<PdfFont> fonts_;

  // ---- Complex-script shaping (src/fonts/complex_shaping*): the shaping
  // services' script-properties table, taken at the start of the export ----
  void LoadScriptProperties();
  const SCRIPT_PROPERTIES** scriptProperties_ = nullptr;
  int scriptPropertyCount_ = 0;

  // ---- Font objects (src/fonts/font_objects*, font_descriptor*, cid_set*,
  // tounicode*): programs, descriptors, widths, ToUnicode and CID sets at the
  // document end ----
  void WriteFonts();
  void WriteSimpleFont(PdfFont& font);
  void WriteEmbeddedFont(PdfFont& font);
  // The program stream's object (0 when not embedded); `subset` tells
  // whether a subset was written.
  uint32_t WriteFontProgram(PdfFont& font, bool* subset);
  uint32_t WriteFontDescriptor(const PdfFont& font, uint32_t fontFile, uint32_t cidSet);
  void WriteWinAnsiFont(const PdfFont& font, uint32_t object, uint32_t first, uint32_t last, uint32_t descriptor);
  void WriteCidFontWidths(const PdfFont& font);
  uint32_t WriteCidSet(const PdfFont& font);
  uint32_t WriteToUnicode(const PdfFont& font);

  // ---- Document-level objects (src/document, src/support/uri*): the
  // document location and URI strings, name trees, document JavaScript, the
  // AcroForm dictionary, XMP metadata and PDF/A identification with the ICC
  // profile and output intent, embedded files ----
  void ParseDocumentLocation();
  // The catalog's base URI: UTF-8, percent-encoded, without user information.
  void WriteBaseUri(const std::u16string& location);
  // A URI as an 8-bit literal: UTF-8, then percent-encoded.
  void WriteUriString(const std::u16string& text, uint32_t mode);
  // Writes the node objects over entries sorted by key; the root's number is
  // left in `root`. `mode` is the text-string mode of every key.
  bool WriteNameTree(NameTreeNode& root, const std::vector<NameTreeEntry>& entries, uint32_t mode);
  void CollectJavaScript();
  void WriteDocumentJavaScript();
  uint32_t WriteAcroForm();
  // A host rdf:Description fragment for the packet; false: refused.
  bool AddCustomXmp(const std::u16string& fragment);
  uint32_t WriteXmpMetadata();
  void WriteIccProfile();
  void WriteOutputIntents();
  void ReadAttachments(HGLOBAL block);
  void WriteAttachments();
  uint32_t attachment_count() const { return attachmentCount_; }
  const std::vector<AttachmentRecord>& attachments() const { return docObjects_.attachments; }
  const std::vector<std::u16string>& java_scripts() const { return javaScripts_; }
  const std::u16string& document_location() const { return documentLocation_; }
  const Uri& document_location_uri() const { return docObjects_.locationUri; }
  const std::string& custom_xmp() const { return docObjects_.customXmp; }
  uint32_t embedded_files_names() const { return embeddedFilesNames_; }
  DocumentObjects docObjects_;

  // ---- Accessors used by the tests and the other subsystems ----
  uint32_t flags() const { return flags_; }
  uint32_t last_object() const { return lastObject_; }
  uint32_t rgb_colour_space_object() const { return rgbColourSpaceObject_; }
  uint64_t compress_buffer_size() const { return compressBuffer_.size(); }
  uint32_t current_object() const { return currentObject_; }
  const std::vector<uint64_t>& offsets() const { return offsets_; }
  const uint8_t* output_start() const { return start_; }
  uint64_t flushed() const { return flushed_; }
  uint64_t capacity() const { return capacity_; }
  const std::string& producer() const { return producer_; }
  const std::string& document_id_hex() const { return documentIdHex_; }
  const std::u16string& title() const { return title_; }
  uint32_t info_presence() const { return infoPresence_; }
  int32_t page_width() const { return pageWidth_; }
  int32_t page_height() const { return pageHeight_; }
  uint32_t background() const { return background_; }
  uint32_t pdf_version() const { return pdfVersion_; }
  uint32_t pdfa_part() const { return pdfaPart_; }
  const std::vector<HostSignatureEntry>& host_signature_entries() const { return hostSignatures_; }
  std::vector<PageRecord>& pages() { return pages_; }
  const std::optional<ExportSettings>& settings() const { return settings_; }

  // State reached by the page lifecycle and the tests that stand in for it.
  uint32_t pagesBegun_ = 0;
  uint32_t openPage_ = 0;
  int64_t currentPage_ = -1;
  std::vector<PageRecord> pages_;
  std::vector<SignatureFieldRecord> signatureFields_;
  std::vector<uint32_t> acroFormFields_;

 private:
  void WriteIdentifierLine();
  void AllocateBuffers();
  void WriteHeaderObjects();
  void SetUpReferenceDc();
  void ComputeIdentifiers();
  void ReadSettingsRecord();
  void GrowOutput(uint64_t needed);
  void WriteHeldToFile();
  void WriteStreamObject(uint32_t object, bool compressed, const uint8_t* data, size_t n, bool newlineAfterDict,
                         const StreamDictionaryWriter& dictionary);
  void FillOldestHole();
  void FlushBeforeFirstHole();

  // Export arguments.
  HENHMETAFILE metafile_;
  HANDLE output_;
  HGLOBAL* memoryBlockOut_;
  std::optional<ExportSettings> settings_;
  uint32_t* byteCountOut_;
  bool toMemory_;

  // Document values.
  uint32_t settingsFlags_ = 0;
  int32_t pageWidth_ = kDefaultPageWidth;
  int32_t pageHeight_ = kDefaultPageHeight;
  uint32_t background_ = kNoBackground;
  std::u16string title_, author_, subject_, creator_, keywords_;
  uint32_t infoPresence_ = 0;
  DateTime creationDate_;
  DateTime modificationDate_;
  std::string producer_;
  uint32_t fontOptions_ = 3;  // embed and subset
  DateTime creationTime_;
  uint8_t documentId_[16] = {};
  std::string documentIdHex_;
  uint8_t secondDigest_[16] = {};
  std::string secondDigestHex_;
  DigestContext md5_;
  uint32_t pdfVersion_ = 14;
  uint32_t pdfaPart_ = 0;
  std::u16string documentLocation_;

  // Reference device context.
  HDC referenceDc_ = nullptr;
  HGDIOBJ displacedObject_ = nullptr;
  HGDIOBJ selectedObject_ = nullptr;

  // Output buffer.
  char printfScratch_[kPrintfScratchSize] = {};
  GlobalBlock outputBlock_;
  uint64_t capacity_ = 0;
  uint32_t reserve_ = kOutputReserve;
  uint8_t* start_ = nullptr;
  uint8_t* limit_ = nullptr;
  uint8_t* cursor_ = nullptr;
  uint64_t flushed_ = 0;
  uint64_t lineStart_ = 0;
  ByteBuffer workBuffer_;
  ByteBuffer compressBuffer_;
  size_t compressedLength_ = 0;
  ByteBuffer scratchBuffer_;
  StreamPipeline pipeline_;

  // Object numbering.
  std::vector<uint64_t> offsets_;
  uint32_t lastObject_ = 0;
  uint32_t currentObject_ = 0;

  // Fixed and document-level objects.
  uint32_t defaultGsObject_ = 0;
  uint32_t rgbColourSpaceObject_ = 0;
  uint32_t pagesObject_ = 0;
  uint32_t infoObject_ = 0;
  uint32_t rootObject_ = 0;
  uint32_t encryptObject_ = 0;
  uint32_t namesObject_ = 0;
  uint32_t destsTree_ = 0;
  uint32_t javaScriptTree_ = 0;
  uint32_t acroFormObject_ = 0;
  uint32_t xmpObject_ = 0;
  uint32_t iccProfileObject_ = 0;
  uint32_t firstSignatureObject_ = 0;
  uint32_t embeddedFilesNames_ = 0;
  uint64_t xrefPosition_ = 0;
  uint64_t bodyEnd_ = 0;
  uint64_t prevXref_ = 0;
  uint32_t incrementalWidget_ = 0;
  uint32_t incrementalSignature_ = 0;

  // Alpha registry: alpha -> ExtGState object, created on first use.
  std::vector<uint32_t> alphaObjects_;
  uint32_t alphaCount_ = 0;

  // Attachments, JavaScript, destinations.
  uint32_t attachmentCount_ = 0;
  std::vector<std::u16string> javaScripts_;

  // Signatures.
  const void* signer_ = nullptr;
  std::vector<HostSignatureEntry> hostSignatures_;
  // Bytes of signature contents reserved by the signer, and where the
  // placeholders stand in the held output.
  uint32_t signatureReservation_ = 0;
  uint64_t signatureContentsStart_ = 0;
  uint64_t signatureContentsEnd_ = 0;
  uint64_t signatureByteRangeStart_ = 0;
  uint64_t signatureByteRangeEnd_ = 0;
  uint32_t hostSignatureCount_ = 0;


  uint32_t flags_ = ExporterFlags::kInitial;

  // ---- Run-time loaded system functions and the standard security handler
  // (src/core/system_api.cpp, src/security/standard_security*.cpp) ----
 public:
  void LoadSystemLibraries();
  void FreeLibraries();
  void SetupEncryption();
  void ReleaseSecurity();
  // Encrypts the exporter's own bytes in place with the object's key.
  void EncryptObjectData(uint32_t object, uint8_t* bytes, size_t n);
  void EncryptObjectData(uint8_t* bytes, size_t n) { EncryptObjectData(currentObject_, bytes, n); }
  // Writes the bytes encrypted with the current object's key.
  void WriteEncrypted(const uint8_t* bytes, size_t n);
  // A stream written in pieces while other objects are numbered (a
  // picture's form as its content grows): the object's key is kept from
  // the first piece to the last, and no other encryption may come between.
  void BeginEncryptedPieces(uint32_t object);
  void WriteEncryptedPiece(const uint8_t* bytes, size_t n, bool last);
  void SetRc4Key(const uint8_t* key, size_t length);
  void Rc4Encrypt(uint8_t* bytes, size_t n, bool final);
  void DestroyRc4Key();
  SystemApi& system_api() { return systemApi_; }
  const StandardSecurity& security() const { return security_; }

 private:
  HDC CreateSpoolerPrinterDC();
  void AcquireRc4Provider();
  void SetObjectKey(uint32_t object);

  SystemApi systemApi_;
  StandardSecurity security_;

  // ---- Signatures: DER readers, signer, signature objects and signing
  // (src/security/der_*.cpp, src/security/signature_*.cpp) ----
 public:
  static bool ReadDerHeader(const uint8_t* bytes, uint32_t length, uint8_t& tagByte, uint32_t& tagNumber,
                            uint32_t& headerLength, uint32_t& contentLength);
  // The dotted text with its terminating zero; textLength counts the zero.
  static bool DerOidToText(const uint8_t* bytes, uint32_t length, ByteBuffer& out, uint32_t& textLength);
  bool DecodeDerInteger(const uint8_t* bytes, uint32_t length, int32_t& value);
  bool DecodeDerObject(const char* structType, const uint8_t* bytes, uint32_t length, ByteBuffer& out,
                       uint32_t& size);
  // expectedLength includes the expected text's terminating zero.
  static bool DerOidEquals(const uint8_t* bytes, uint32_t length, const char* expected, uint32_t expectedLength);

  // flags 0x10: release the provider held.
  bool AcquireSigningProvider(uint32_t flags);
  void CollectSignerChain();
  void GrowSignatureReservation(bool incremental);
  // Time stamps (src/security/timestamp_*.cpp).
  void CopyTimeStampTemplate();
  bool PrepareTimeStampRequest();
  // Tries the servers from `index` on; on success `index` names the one
  // that answered and the reply holds its token.
  bool SendTimeStampRequest(size_t& index);
  bool CheckTimeStampResponse();
  // The token's signature against the certificate it carries, which must
  // be meant for time stamping.
  bool VerifyTimeStampToken();
  // Tests and the fuzzer set the request and the answer to check.
  TimestampState& timestamp_state() { return timestamp_; }
  const SignerState& signer_state() const { return signerState_; }
  uint32_t signature_reservation() const { return signatureReservation_; }
  // Lets a test make the room too small, as a signature larger than its
  // size query would.
  void set_signature_reservation(uint32_t reservation) { signatureReservation_ = reservation; }

 private:
  void ReadSignerName(DWORD type, const char* attribute, std::u16string& out);
  // CryptSignMessage with this signature's parameters; the error, or 0.
  DWORD SignMessage(const BYTE* blocks[], DWORD sizes[], DWORD count, BYTE* out, DWORD* outSize);
  void WriteSignatureForm(uint32_t object, int32_t width, const char* xobjects, const char* content);
  bool PostTimeStampRequest(void* session, const std::u16string& host, uint16_t port, const std::u16string& path,
                            uint32_t flags);
  // A time stamp that cannot be had (`cause`, a ZQ_TSA_* value, is kept
  // for the host's last error): error 15 when it is required, else the
  // signature goes without one.
  void MissTimestamp(uint32_t cause);
  bool SplitDerSequence(const uint8_t* bytes, uint32_t length, uint32_t least, std::vector<DerSpan>& elements);

  SignatureFieldNames signatureFieldNames_;
  SignerState signerState_;
  TimestampState timestamp_;
};
