#include "fonts/font_face.h"

#include FT_ADVANCES_H
#include FT_TRUETYPE_TABLES_H

#include "fonts/font_state.h"

namespace zq::platform {

namespace {

constexpr uint16_t kMinUnitsPerEm = 16;
constexpr uint16_t kMaxUnitsPerEm = 16384;
constexpr size_t kHeadSize = 54;
constexpr size_t kHheaSize = 36;
constexpr size_t kPostSize = 32;
constexpr size_t kOs2Version0Size = 78;
constexpr size_t kOs2Version1Size = 86;
constexpr size_t kOs2Version2Size = 96;
constexpr uint16_t kEnglishUs = 0x409;
constexpr uint32_t kSymbolCodeBase = 0xF000;

enum NameId : uint16_t { kFamily = 1, kStyle = 2, kUnique = 3, kFull = 4 };

// A name record's text: UTF-16BE for the Windows and Unicode platforms,
// one byte per character for Macintosh Roman (the names read here are
// ASCII in practice).
std::u16string DecodeName(std::span<const uint8_t> text, uint16_t platform) {
  std::u16string result;
  if (platform == 1) {
    for (uint8_t byte : text) result.push_back(byte);
  } else {
    for (size_t i = 0; i + 1 < text.size(); i += 2) result.push_back(static_cast<char16_t>(text[i] << 8 | text[i + 1]));
  }
  return result;
}

}  // namespace

std::shared_ptr<FontFace> FontFace::Open(std::shared_ptr<const FontFile> file, uint32_t index) {
  FT_Library library = FreeTypeLibrary();
  if (file == nullptr || library == nullptr) return nullptr;
  std::shared_ptr<FontFace> face(new FontFace);
  face->file_ = file;
  face->index_ = index;
  const std::span<const uint8_t> bytes = face->bytes();
  uint64_t start = 0;
  if (auto members = ReadCollectionOffsets(bytes)) {
    if (index >= members->size()) return nullptr;
    start = (*members)[index];
    face->inCollection_ = true;
  } else if (index != 0) {
    return nullptr;
  }
  auto tables = ReadTableDirectory(bytes, start);
  if (!tables) return nullptr;
  face->tables_ = std::move(*tables);
  if (!face->ReadValues()) return nullptr;
  if (FT_New_Memory_Face(library, bytes.data(), static_cast<FT_Long>(bytes.size()), static_cast<FT_Long>(index),
                         &face->face_) != 0) {
    face->face_ = nullptr;
    return nullptr;
  }
  if (!FT_IS_SFNT(face->face_) || !FT_IS_SCALABLE(face->face_)) return nullptr;
  // Unicode first; a symbol font answers through its (3,0) subtable.
  if (FT_Select_Charmap(face->face_, FT_ENCODING_UNICODE) != 0) {
    face->values_.symbolCmap = FT_Select_Charmap(face->face_, FT_ENCODING_MS_SYMBOL) == 0;
  }
  face->ReadNames();
  if (face->family_.empty()) return nullptr;
  if (face->values_.averageWidth <= 0) {
    // Without OS/2 the mean of the advances stands for xAvgCharWidth.
    int64_t sum = 0;
    int64_t count = 0;
    const FT_Long glyphs = face->face_->num_glyphs;
    for (FT_Long g = 0; g < glyphs && g < 0x10000; ++g) {
      const int32_t advance = face->AdvanceOf(static_cast<uint32_t>(g));
      if (advance > 0) {
        sum += advance;
        ++count;
      }
    }
    face->values_.averageWidth = count == 0 ? face->values_.unitsPerEm / 2 : static_cast<int32_t>(sum / count);
  }
  return face;
}

FontFace::~FontFace() {
  if (face_ != nullptr) {
    std::lock_guard lock(FontLock());
    FT_Done_Face(face_);
  }
}

bool FontFace::ReadValues() {
  const std::span<const uint8_t> file = bytes();
  FaceValues& v = values_;

  const auto head = FindTable(file, tables_, TagValue("head"));
  if (head.size() < kHeadSize) return false;
  v.unitsPerEm = ReadU16(head, 18);
  if (v.unitsPerEm < kMinUnitsPerEm || v.unitsPerEm > kMaxUnitsPerEm) return false;
  v.xMin = ReadI16(head, 36);
  v.yMin = ReadI16(head, 38);
  v.xMax = ReadI16(head, 40);
  v.yMax = ReadI16(head, 42);
  v.macStyle = ReadU16(head, 44);
  v.lowestRecPpem = ReadU16(head, 46);

  const auto hhea = FindTable(file, tables_, TagValue("hhea"));
  if (hhea.size() >= kHheaSize) {
    v.ascender = ReadI16(hhea, 4);
    v.descender = ReadI16(hhea, 6);
    v.lineGap = ReadI16(hhea, 8);
    v.advanceWidthMax = ReadU16(hhea, 10);
    v.caretSlopeRise = ReadI16(hhea, 18);
    v.caretSlopeRun = ReadI16(hhea, 20);
  } else {
    v.ascender = v.yMax;
    v.descender = v.yMin;
  }

  const auto os2 = FindTable(file, tables_, TagValue("OS/2"));
  if (os2.size() >= kOs2Version0Size) {
    v.hasOs2 = true;
    v.os2Version = ReadU16(os2, 0);
    v.averageWidth = ReadI16(os2, 2);
    v.weightClass = ReadU16(os2, 4);
    v.fsType = ReadU16(os2, 8);
    for (int i = 0; i < 4; ++i) {
      v.subscript[i] = ReadI16(os2, 10 + 2 * static_cast<size_t>(i));
      v.superscript[i] = ReadI16(os2, 18 + 2 * static_cast<size_t>(i));
    }
    v.strikeoutSize = ReadI16(os2, 26);
    v.strikeoutPosition = ReadI16(os2, 28);
    v.familyClass = ReadI16(os2, 30);
    for (size_t i = 0; i < 10; ++i) v.panose[i] = os2[32 + i];
    v.fsSelection = ReadU16(os2, 62);
    v.firstChar = ReadU16(os2, 64);
    v.lastChar = ReadU16(os2, 66);
    v.typoAscender = ReadI16(os2, 68);
    v.typoDescender = ReadI16(os2, 70);
    v.typoLineGap = ReadI16(os2, 72);
    v.winAscent = ReadU16(os2, 74);
    v.winDescent = ReadU16(os2, 76);
    if (v.os2Version >= 1 && os2.size() >= kOs2Version1Size) {
      v.codePages1 = ReadU32(os2, 78);
      v.codePages2 = ReadU32(os2, 82);
    }
    if (v.os2Version >= 2 && os2.size() >= kOs2Version2Size) {
      v.xHeight = ReadI16(os2, 86);
      v.capHeight = ReadI16(os2, 88);
      v.defaultChar = ReadU16(os2, 90);
      v.breakChar = ReadU16(os2, 92);
    }
  } else {
    v.typoAscender = v.ascender;
    v.typoDescender = v.descender;
    v.typoLineGap = v.lineGap;
    v.weightClass = (v.macStyle & 1) ? 700 : 400;
    if (v.macStyle & 2) v.fsSelection |= 1;
  }
  if (v.winAscent == 0 && v.winDescent == 0) {
    v.winAscent = static_cast<uint16_t>(v.ascender > 0 ? v.ascender : 0);
    v.winDescent = static_cast<uint16_t>(v.descender < 0 ? -v.descender : 0);
  }

  const auto post = FindTable(file, tables_, TagValue("post"));
  if (post.size() >= kPostSize) {
    v.italicAngle = static_cast<int32_t>(ReadU32(post, 4));
    v.underlinePosition = ReadI16(post, 8);
    v.underlineThickness = ReadI16(post, 10);
    v.fixedPitch = ReadU32(post, 12) != 0;
  }
  if (v.panose[0] == 2 && v.panose[3] == 9) v.fixedPitch = true;

  v.trueTypeOutlines = !FindTable(file, tables_, TagValue("glyf")).empty();
  v.cffOutlines =
      !FindTable(file, tables_, TagValue("CFF ")).empty() || !FindTable(file, tables_, TagValue("CFF2")).empty();
  return v.trueTypeOutlines || v.cffOutlines;
}

void FontFace::ReadNames() {
  const auto name = FindTable(bytes(), tables_, TagValue("name"));
  const uint32_t count = ReadU16(name, 2);
  const uint32_t storage = ReadU16(name, 4);
  // Per name: the rank of the record taken so far (lower is better).
  int rank[5] = {99, 99, 99, 99, 99};
  std::u16string* targets[5] = {nullptr, &family_, &style_, &uniqueName_, &fullName_};
  for (uint32_t i = 0; i < count; ++i) {
    const size_t at = 6 + 12 * static_cast<size_t>(i);
    if (at + 12 > name.size()) break;
    const uint16_t platform = ReadU16(name, at);
    const uint16_t encoding = ReadU16(name, at + 2);
    const uint16_t language = ReadU16(name, at + 4);
    const uint16_t id = ReadU16(name, at + 6);
    const uint64_t length = ReadU16(name, at + 8);
    const uint64_t offset = static_cast<uint64_t>(storage) + ReadU16(name, at + 10);
    if (id < kFamily || id > kFull || offset > name.size() || length > name.size() - offset) continue;
    int r;
    if (platform == 3 && (encoding == 1 || encoding == 0 || encoding == 10))
      r = language == kEnglishUs ? 0 : 1;
    else if (platform == 0)
      r = 2;
    else if (platform == 1 && encoding == 0)
      r = 3;
    else
      continue;
    if (r >= rank[id]) continue;
    rank[id] = r;
    *targets[id] = DecodeName(name.subspan(offset, length), platform);
  }
  if (family_.empty() && face_ != nullptr && face_->family_name != nullptr) {
    for (const char* c = face_->family_name; *c != '\0'; ++c) family_.push_back(static_cast<unsigned char>(*c));
  }
}

uint32_t FontFace::GlyphFor(uint32_t code) const {
  if (face_ == nullptr || code > 0x10FFFF) return 0;
  FT_UInt glyph = FT_Get_Char_Index(face_, code);
  if (glyph == 0 && values_.symbolCmap && code < 0x100) glyph = FT_Get_Char_Index(face_, kSymbolCodeBase + code);
  return glyph;
}

int32_t FontFace::AdvanceOf(uint32_t glyph) const {
  if (face_ == nullptr || glyph >= static_cast<uint64_t>(face_->num_glyphs)) return 0;
  FT_Fixed advance = 0;
  if (FT_Get_Advance(face_, glyph, FT_LOAD_NO_SCALE, &advance) != 0) return 0;
  return advance < 0 ? 0 : static_cast<int32_t>(advance > 0xFFFF ? 0xFFFF : advance);
}

}  // namespace zq::platform
