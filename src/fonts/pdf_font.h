// One entry of the exporter's font list, made from a logical font of the
// metafile: the GDI font made at a height of 1000 units, its metrics and
// widths, the names and descriptor values of its PDF font, the resources
// that will represent it, the style simulation text drawing applies, and the
// program info of the font file behind it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "fonts/font_program_info.h"
#include "fonts/subset_tag.h"
#include "platform/fonts.h"
#include "platform/shaping.h"

class PdfExporter;
class TextShaper;

class PdfFont {
 public:
  // Flags.
  enum : uint32_t {
    kUsedInText = 0x1,
    kUsedInField = 0x2,
    kSingleByteWidthsUsed = 0x4,
    kOutlineMetrics = 0x8,
    kTrueTypeOutlines = 0x10,
    kCffOutlines = 0x20,
    kProgramExamined = 0x40,  // program usable: matched by its key, no style suffix
    kNeedsScreenDc = 0x80,    // font data only through an own screen context
    kStrict = 0x100,          // PDF/A: what cannot be embedded is an error
    kSymbolFont = 0x200,
  };
  // Options.
  enum : uint32_t { kOptionEmbed = 0x1, kOptionSubset = 0x2, kOptionFaceSubstituted = 0x4 };
  // Simulation bits.
  enum : uint32_t { kSimulateBold = 0x1, kSimulateItalic = 0x2, kSimulateScale = 0x4 };
  // Release parts.
  enum : uint32_t { kReleaseScreenDc = 0x1, kReleaseFont = 0x2, kReleaseProgram = 0x4, kReleaseAll = 0x7 };

  struct ResourcePair {
    uint32_t resource = 0;  // "/F" and this number; 0 until first use
    uint32_t object = 0;
  };
  struct WidthRange {
    uint16_t first = 0;
    uint16_t last = 0;
    int32_t width = 0;
  };
  struct UsedCodes {
    uint16_t first = 0xFFFF;
    uint16_t last = 0;
    uint16_t highestBelow256 = 0;
  };
  // Descriptor values, thousandths of an em; the angle in tenths of a degree.
  struct Descriptor {
    uint32_t flags = 0;
    int32_t ascent = 0, descent = 0, capHeight = 0, stemV = 0, italicAngle = 0;
    int32_t bboxLeft = 0, bboxTop = 0, bboxRight = 0, bboxBottom = 0;
  };
  // What complex-script shaping needs of the font's script properties.
  struct Kashida {
    uint16_t glyph = 0;
    int32_t width = 0;
  };

  explicit PdfFont(PdfExporter* owner);
  // Moves take the handles over; the source keeps only its reference context.
  PdfFont(PdfFont&& other) noexcept;
  PdfFont& operator=(PdfFont&& other) noexcept;
  PdfFont(const PdfFont&) = delete;
  PdfFont& operator=(const PdfFont&) = delete;
  ~PdfFont();

  // ---- Record lifecycle ----
  // Takes the font over; answers 0 or the 1-based number of a record whose
  // program this record now shares.
  uint32_t InitFromGdiFont(HDC referenceDc, HFONT gdiFont, const LOGFONTW& logicalFont, int32_t scale, int32_t natural,
                           uint32_t fontOptions);
  void Release(uint32_t what);
  // GetFontData through the right context.
  DWORD ReadFontData(DWORD tag, DWORD offset, void* buffer, DWORD size);
  bool ReadFontDataExact(DWORD tag, DWORD offset, void* buffer, DWORD size);
  bool strict() const { return (flags & kStrict) != 0; }

  // ---- Font program ----
  uint32_t ReadProgramInfo();
  uint32_t ReadTables();
  int32_t FindSharedProgram();
  bool ComputeProgramKey();
  void KeepCffProgram(const ByteBuffer& cff);
  void LocateCollectionMember();

  // ---- Table parsers (the table's bytes; nothing past them is read) ----
  void ParseOs2(std::span<const uint8_t> table);
  void ParseCmap(std::span<const uint8_t> table);
  void ParseHead(std::span<const uint8_t> table);
  void ParseHhea(std::span<const uint8_t> table);
  void ParseHmtx(std::span<const uint8_t> table);
  void ParseMaxp(std::span<const uint8_t> table);
  void ParseName(std::span<const uint8_t> table);
  void ParsePost(std::span<const uint8_t> table);
  // Against glyf: a loca whose offsets leave it keeps the program from
  // being subset.
  void CheckLoca(std::span<const uint8_t> loca, uint64_t glyfSize);

  // ---- Lookups and widths ----
  // Glyph of a code point through the cmap (format 12, else format 4); a
  // glyph id at or above the glyph count answers 0.
  uint16_t GlyphForCode(uint32_t codePoint) const;
  // Glyph of a variation sequence: the selector's own glyph, the base's
  // glyph for a default sequence, 0 when the font has none.
  uint16_t GlyphForVariation(uint32_t base, uint32_t selector) const;
  int32_t CodeWidth(uint32_t codePoint) const;
  int32_t GlyphWidth(uint32_t glyph);
  void CharWidths(uint32_t first, uint32_t last, int32_t* widths);

  // ---- Names and descriptor ----
  void SetBaseName(const char16_t* text, size_t count, bool dropBlanks);
  void ComposeName();
  void ComputeDescriptor();
  void SetStyleSuffix();

  // ---- Text runs (text_encoding_runs.cpp) ----
  // Codes, widths and displacements of the shaper's glyphs; decides the
  // font's encoding kind at its first use. False for an empty shaper.
  bool EncodeTextRun(TextShaper& shaper);
  uint16_t CjkCidForChar(uint32_t codePoint, int32_t encodingKind) const;

  // ---- Font objects, subsetting and ToUnicode (font_objects*, subset*,
  // subset_tag*, tounicode*) ----
  // The subset sfnt's size; with a buffer writable over `capacity` it is
  // zeroed and the subset written. 0 when the program may not be subset or
  // a read or a bound fails.
  uint32_t BuildSubset(uint8_t* out, uint64_t capacity);
  void CloseComposites();
  // The process counter's tag becomes the subset prefix; the counter advances.
  void NextSubsetTag();
  // The CMap text of an Identity-H font into `out`; its length, 0 for none.
  uint32_t BuildToUnicode(ByteBuffer& out) const;
  // Non-zero when a kashida glyph is known (kashida filled).
  uint32_t FindKashida();
  // The exporter's script-properties table into *table; its count.
  int GetScriptProperties(const SCRIPT_PROPERTIES*** table) const;
  // Makes `scratch` share the CFF program's bytes; their count.
  uint64_t CffProgramBytes(ByteBuffer& scratch) const;

  PdfExporter* owner = nullptr;
  std::string fullName, baseName, subsetPrefix, styleSuffix;
  LOGFONTW logfont{};
  HDC dataDc = nullptr;
  HDC referenceDc = nullptr;
  HDC screenDc = nullptr;
  HFONT font = nullptr;
  HGDIOBJ screenPrevious = nullptr;
  uint32_t flags = 0;
  uint32_t options = 0;
  uint32_t simulation = 0;
  int32_t horizontalScale = 100;
  int32_t naturalWidth = 0;
  uint32_t substitute = 0;
  int32_t kind = 0;
  ResourcePair simpleFont, compositeFont, fieldFont;
  OUTLINETEXTMETRICW metrics{};
  int32_t singleByteWidths[256] = {};
  int32_t winAnsiWidths[256] = {};
  int32_t defaultWidth = 0;
  Descriptor descriptor;
  std::vector<WidthRange> widthRanges;
  UsedCodes usedCodes;
  FontProgramInfo program;
  Kashida kashida;

 private:
  // Opens the own screen context for a read when the record needs one;
  // answers whether it was opened here (and must be closed again).
  bool OpenScreenDc();
  int32_t AdvanceWidth(uint32_t glyph) const;
  void TakeOver(PdfFont& other) noexcept;
};

// Compares GDI's face name for the font selected into the context with the
// given one (at most 32 units, ASCII letters without regard to case); on a
// match GDI's name, in its own case, replaces the given one.
bool FaceNameMatches(HDC dc, char16_t* face);

// Keeps a page's (resource, object) list sorted by resource number.
namespace SortedCodeList {
void Insert(std::vector<std::pair<uint32_t, uint32_t>>& list, std::pair<uint32_t, uint32_t> pair);
}  // namespace SortedCodeList
