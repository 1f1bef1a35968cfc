// The font objects written at the document end: for every font used in
// text its program, descriptor, simple font, ToUnicode map, CIDFont and
// Type0 font; for every font used in a form field whose program is embedded
// a non-embedded WinAnsi twin.
#include <cstring>

#include "core/pdf_exporter.h"
#include "fonts/font_descriptor.h"
#include "fonts/pdf_font.h"
#include "support/error.h"

namespace {

constexpr size_t kProgramSizeAt = 80;  // the file size within the program key
constexpr uint32_t kFirstWinAnsi = 32;
constexpr uint32_t kLastWinAnsi = 255;
constexpr int32_t kIdentityKind = 7;

struct Collection {
  const char* ordering;  // written after /Ordering
  const char* cmap;      // written after /Encoding
};
constexpr Collection kCollections[] = {{"(Japan1)/Supplement 4", "UniJIS-UCS2-H"},
                                       {"(GB1)/Supplement 4", "UniGB-UCS2-H"},
                                       {"(Korea1)/Supplement 1", "UniKS-UCS2-H"},
                                       {"(CNS1)/Supplement 3", "UniCNS-UCS2-H"},
                                       {"(Identity)/Supplement 0", "Identity-H"}};

// Kinds 3 to 7 map to entries 0 to 4, so kind 5 is Korea1 and kind 7 Identity. Any other kind has
// no composite font and gives null.
const Collection* CollectionOf(int32_t kind) {
  return kind >= 3 && kind <= kIdentityKind ? &kCollections[kind - 3] : nullptr;
}

}  // namespace

// The field twin of a record comes first, because WriteSimpleFont may give the record the tag
// under which its embedded program is then written. The last program's font is still selected
// after the loop, hence the final deselection.
void PdfExporter::WriteFonts() {
  for (PdfFont& font : fonts_) {
    if (font.flags & PdfFont::kUsedInField) WriteSimpleFont(font);
    if (font.flags & PdfFont::kUsedInText) WriteEmbeddedFont(font);
  }
  SelectGdiObject(nullptr);
}

void PdfExporter::WriteSimpleFont(PdfFont& font) {
  // Without an embedded program the text font needs no twin. PDF/A requires embedded fonts, so the
  // twin is left out there too.
  if (!(font.program.flags & FontProgramInfo::kEmbed) || pdfaPart_ != 0) return;
  // The field font is named without prefix and suffix.
  std::string prefix = std::move(font.subsetPrefix), suffix = std::move(font.styleSuffix);
  // A moved-from string has no guaranteed content, so both are cleared before the name is composed
  // from them.
  font.subsetPrefix.clear();
  font.styleSuffix.clear();
  font.ComposeName();
  if (font.fieldFont.object != 0) {
    const uint32_t descriptor = WriteFontDescriptor(font, 0, 0);
    WriteWinAnsiFont(font, font.fieldFont.object, kFirstWinAnsi, kLastWinAnsi, descriptor);
  }
  // The text font written afterwards needs its prefix and suffix back.
  font.subsetPrefix = std::move(prefix);
  font.styleSuffix = std::move(suffix);
  font.ComposeName();
  // The whole program written next carries a tag; a subset gets its own there.
  if (!(font.program.flags & FontProgramInfo::kSubset)) font.NextSubsetTag();
}

// Returns the number of the stream object, or 0 when the program is not to be embedded. `*subset`
// tells the caller whether the stream holds a subset, which decides on the CIDSet.
uint32_t PdfExporter::WriteFontProgram(PdfFont& font, bool* subset) {
  *subset = false;
  FontProgramInfo& program = font.program;
  if (!(program.flags & FontProgramInfo::kEmbed)) return 0;
  SelectGdiObject(font.font);
  uint64_t size = 0;
  const bool cff = (program.flags & FontProgramInfo::kCffProgram) != 0;
  if (cff) {
    size = font.CffProgramBytes(scratchBuffer_);
  } else {
    if (program.flags & FontProgramInfo::kSubset) {
      // The first call only asks for the size, the second fills the buffer. If the size is 0 or
      // the two calls disagree, `*subset` stays false and the whole program is embedded instead.
      const uint32_t wanted = font.BuildSubset(nullptr, 0);
      if (wanted != 0) {
        uint8_t* bytes = scratchBuffer_.Reserve(wanted, ByteBuffer::kFill);
        if (font.BuildSubset(bytes, wanted) == wanted) {
          *subset = true;
          size = wanted;
          font.NextSubsetTag();
        }
      }
    }
    if (!*subset) {
      // A member of a collection is assembled into a font file of its own; other programs are read
      // whole from offset 0.
      if (program.flags & FontProgramInfo::kCollection) {
        font.LocateCollectionMember();
        size = AssembleSfnt(font);
      } else {
        uint32_t whole;
        std::memcpy(&whole, program.key + kProgramSizeAt, sizeof whole);
        if (whole == 0 || whole == GDI_ERROR) RaiseError(kErrorInternal);
        uint8_t* bytes = scratchBuffer_.Reserve(whole, ByteBuffer::kFill);
        if (!font.ReadFontDataExact(0, 0, bytes, whole)) RaiseError(kErrorInternal);
        size = whole;
      }
    }
  }
  // Deflate is about to read `size` bytes from the scratch buffer, so an empty program or a size
  // beyond the buffer ends the export here.
  if (size == 0 || size > scratchBuffer_.size()) RaiseError(kErrorInternal);

  const uint8_t* plain = scratchBuffer_.data();
  const bool compressed = Deflate(plain, static_cast<size_t>(size));
  const uint8_t* bytes = compressed ? CompressedData() : plain;
  // Length counts the bytes stored in the file and Length1 those of the plain program: 90000 bytes
  // deflated to 50000 give 50000 and 90000. When Deflate reports failure the plain bytes go out
  // without a filter and both are equal.
  const size_t written = compressed ? CompressedLength() : static_cast<size_t>(size);
  const uint32_t object = BeginNewObject();
  WriteRaw("<<");
  if (cff) {
    WriteKeyName(PdfName::Subtype, PdfName::CIDFontType0C);
  }
  if (compressed) WriteRaw("/Filter/FlateDecode");
  WriteName(PdfName::Length);
  Printf(" %zu", written);
  WriteName(PdfName::Length1);
  Printf(" %llu>>\n", static_cast<unsigned long long>(size));
  WriteStream(bytes, written);
  EndObject();
  return object;
}

// The program has to be written first: doing so can change the tag, which is part of the name in
// the descriptor and in both fonts. One descriptor serves the simple font and the CIDFont.
void PdfExporter::WriteEmbeddedFont(PdfFont& font) {
  bool subset = false;
  const uint32_t fontFile = WriteFontProgram(font, &subset);
  const uint32_t cidSet = subset ? WriteCidSet(font) : 0;
  const uint32_t descriptor = WriteFontDescriptor(font, fontFile, cidSet);

  if ((font.flags & PdfFont::kSingleByteWidthsUsed) && font.simpleFont.object != 0) {
    // Codes beyond 255 cannot appear in a simple font, so a first code of 300 falls back to 0 and
    // a highest code out of range to 255. A range that ends before it starts shrinks to one code.
    const uint32_t first = font.usedCodes.first <= kLastWinAnsi ? font.usedCodes.first : 0;
    uint32_t last = font.usedCodes.highestBelow256 <= kLastWinAnsi ? font.usedCodes.highestBelow256 : kLastWinAnsi;
    if (last < first) last = first;
    WriteWinAnsiFont(font, font.simpleFont.object, first, last, descriptor);
  }

  const Collection* collection = CollectionOf(font.kind);
  // Without its reserved number nothing refers to the composite font.
  if (collection == nullptr || font.compositeFont.object == 0) return;
  // The other encodings take UCS-2 codes, which are Unicode already; only Identity-H needs a map
  // back to text.
  const uint32_t toUnicode = font.kind == kIdentityKind ? WriteToUnicode(font) : 0;

  const std::string name = PdfFontName(font);
  const uint32_t cidFont = BeginNewObject();
  WriteDictBegin();
  WriteType(PdfName::Font);
  WriteName(PdfName::Subtype);
  Printf("/%s%u\n", PdfNameText(PdfName::CIDFontType), (font.flags & PdfFont::kTrueTypeOutlines) ? 2u : 0u);
  WriteName(PdfName::BaseFont);
  Printf("/%s\n", name.c_str());
  WriteKeyRef(PdfName::FontDescriptor, descriptor);
  WriteName(PdfName::CIDSystemInfo);
  WriteRaw(" <<");
  WriteName(PdfName::Registry);
  WriteRaw("(Adobe)");
  WriteName(PdfName::Ordering);
  WriteRaw(collection->ordering);
  WriteRaw(">>\n");
  // The map belongs to TrueType programs, so a CFF program goes without it.
  if (font.kind == kIdentityKind && !(font.program.flags & FontProgramInfo::kCffProgram))
    WriteKeyName(PdfName::CIDToGIDMap, PdfName::Identity);
  WriteCidFontWidths(font);
  WriteDictEnd();
  EndObject();

  // This object uses the number reserved earlier, which other objects may already refer to. The
  // CIDFont could take a fresh number because its reference is written just below.
  BeginObject(font.compositeFont.object);
  WriteDictBegin();
  WriteType(PdfName::Font);
  WriteSubtype(PdfName::Type0);
  WriteName(PdfName::BaseFont);
  Printf("/%s\n", name.c_str());
  WriteName(PdfName::Encoding);
  Printf("/%s\n", collection->cmap);
  WriteKeyArrayBegin(PdfName::DescendantFonts);
  Printf(" %u 0 R]\n", cidFont);
  if (toUnicode != 0) WriteKeyRef(PdfName::ToUnicode, toUnicode);
  WriteDictEnd();
  EndObject();
}
