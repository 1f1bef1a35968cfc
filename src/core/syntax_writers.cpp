// Keyed and plain PDF syntax writers. No blank goes between a key and a
// following name ("/Type/Page"); most keyed writers end their line.
#include <cstring>

#include "core/number_format.h"
#include "core/pdf_exporter.h"

void PdfExporter::WriteName(PdfName key) {
  const char* text = PdfNameText(key);
  const size_t length = std::strlen(text);
  char piece[32];
  piece[0] = '/';
  std::memcpy(piece + 1, text, length);
  Write(piece, length + 1);
}

void PdfExporter::WriteKeyLine(PdfName key) {
  WriteName(key);
  WriteNewline();
}

void PdfExporter::WriteKeySpace(PdfName key) {
  WriteName(key);
  WriteRaw(" ");
}

void PdfExporter::WriteKeyUInt(PdfName key, uint32_t value) {
  WriteName(key);
  Printf(" %u\n", value);
}

void PdfExporter::WriteKeyUIntInline(PdfName key, uint32_t value) {
  WriteName(key);
  Printf(" %u", value);
}

void PdfExporter::WriteKeyInt(PdfName key, int32_t value) {
  WriteName(key);
  Printf(" %d\n", value);
}

void PdfExporter::WriteKeyIntInline(PdfName key, int32_t value) {
  WriteName(key);
  Printf(" %d", value);
}

void PdfExporter::WriteKeyRef(PdfName key, uint32_t object) {
  WriteName(key);
  Printf(" %u 0 R\n", object);
}

void PdfExporter::WriteKeyRefInline(PdfName key, uint32_t object) {
  WriteName(key);
  Printf(" %u 0 R", object);
}

void PdfExporter::WriteKeyNameInline(PdfName key, PdfName value) {
  WriteName(key);
  WriteName(value);
}

void PdfExporter::WriteKeyName(PdfName key, PdfName value) {
  WriteKeyNameInline(key, value);
  WriteNewline();
}

void PdfExporter::WriteType(PdfName value) { WriteKeyName(PdfName::Type, value); }

void PdfExporter::WriteSubtype(PdfName value) { WriteKeyName(PdfName::Subtype, value); }

void PdfExporter::WriteKeyArrayBegin(PdfName key) {
  WriteName(key);
  WriteRaw(" [");
}

void PdfExporter::WriteKeyDictBegin(PdfName key) {
  WriteName(key);
  WriteRaw(" <<");
}

void PdfExporter::WriteKeyIntArray4(PdfName key, int32_t a, int32_t b, int32_t c, int32_t d) {
  WriteName(key);
  Printf(" [%d %d %d %d]\n", a, b, c, d);
}

void PdfExporter::WriteKeyRect(PdfName key, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  // Only the right edge is rounded; the others truncate toward zero.
  const int32_t roundedRight = static_cast<int32_t>((int64_t{right} + 10) / 20);
  WriteKeyIntArray4(key, left / 20, bottom / 20, roundedRight, top / 20);
}

void PdfExporter::WriteKeyValueLine(PdfName key, const char* text) {
  WriteKeySpace(key);
  Write(text, std::strlen(text));
  WriteNewline();
}

void PdfExporter::WriteFilter(const char* filter) {
  if (filter == nullptr) return;
  WriteName(PdfName::Filter);
  Printf("/%s", filter);
}

void PdfExporter::WriteIdentityMatrix() {
  WriteName(PdfName::Matrix);
  WriteRaw(" [1 0 0 1 0 0]\n");
}

void PdfExporter::WriteBorderArrayTail(bool visible) {
  WriteName(PdfName::Border);
  WriteRaw(visible ? " [0 0 1]\n" : " [0 0 0]\n");
}

void PdfExporter::WriteDictBegin(bool newline) { WriteRaw(newline ? "<<\n" : "<<"); }

void PdfExporter::WriteDictEnd() { WriteRaw(">>\n"); }

void PdfExporter::WriteArrayEnd() { WriteRaw("]\n"); }

void PdfExporter::WriteNewline() { WriteRaw("\n"); }

void PdfExporter::WritePdfNumber(int32_t value, int32_t divisor) {
  char text[24];
  const size_t length = FormatPdfNumber(value, text, divisor);
  Write(text, length);
}
