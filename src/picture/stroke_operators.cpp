/*
 * Turns pen settings into PDF graphics-state lines appended to the content string. Lengths come in
 * as twips and go out divided by 20, as points; colour channels go out as fractions of 255. The
 * GDI style word is read in separate bit fields, 0x0F for the dash, 0xF00 for the cap and 0xF000
 * for the join. The cap and join lookups write nothing themselves: they return the PDF number that
 * AppendLineCap and AppendLineJoin take.
 */
#include "picture/stroke_operators.h"

#include <cmath>

#include "core/number_format.h"
#include "picture/picture_numbers.h"

namespace {

void AppendFixedOperands(std::string& content, std::initializer_list<float> values, const char* op) {
  for (float value : values) {
    content += FormatFixed(value);
    content += ' ';
  }
  content += op;
  content += '\n';
}

float Channel(uint32_t colour, int shift) { return static_cast<float>((colour >> shift) & 0xFF) / 255.0f; }

void AppendPdfNumber(std::string& content, int32_t value, int32_t divisor) {
  char text[24];
  content.append(text, FormatPdfNumber(value, text, divisor));
}

}  // namespace

void AppendStrokeColour(std::string& content, uint32_t colour) {
  for (int shift : {0, 8, 16}) {
    AppendPdfNumber(content, static_cast<int32_t>((colour >> shift) & 0xFF), 255);
    content += ' ';
  }
  content += "RG\n";
}

void AppendStrokeColourArgb(std::string& content, uint32_t argb) {
  // ARGB keeps red at bit 16 and blue at bit 0, the reverse of a COLORREF. The alpha byte is left
  // out, since RG takes three components.
  AppendFixedOperands(content, {Channel(argb, 16), Channel(argb, 8), Channel(argb, 0)}, "RG");
}

// A negative width (which PDF does not take) draws as its size.
void AppendLineWidth(std::string& content, float twips) {
  AppendFixedOperands(content, {std::fabs(twips) / 20.0f}, "w");
}

void AppendLineCap(std::string& content, int32_t cap) {
  AppendPdfNumber(content, cap, 1);
  content += " J\n";
}

void AppendLineJoin(std::string& content, int32_t join) {
  AppendPdfNumber(content, join, 1);
  content += " j\n";
}

void AppendAlphaState(std::string& content, uint32_t k) {
  content += "/GS";
  // The number has to match a name in the picture's resources, where alpha states count from 10.
  AppendPdfNumber(content, static_cast<int32_t>(k), 1);
  content += " gs\n";
}

std::optional<int32_t> CapFromPenStyle(uint32_t style) {
  if (style == 0) return 1;
  // GDI and PDF number the caps differently: 0x00010200 masks to 0x200, flat, which is 0 in PDF.
  switch (style & 0xF00) {
    case 0x000: return 1;  // PS_ENDCAP_ROUND
    case 0x100: return 2;  // PS_ENDCAP_SQUARE
    case 0x200: return 0;  // PS_ENDCAP_FLAT
    default: return std::nullopt;
  }
}

std::optional<int32_t> JoinFromPenStyle(uint32_t style) {
  // A plain solid pen joins mitred, unlike its round cap.
  if (style == 0) return 0;
  // Only a style of exactly 0 leaves above; a geometric solid pen, 0x00010000, masks to 0 here and
  // joins round.
  switch (style & 0xF000) {
    case 0x0000: return 1;  // PS_JOIN_ROUND
    case 0x1000: return 2;  // PS_JOIN_BEVEL
    case 0x2000: return 0;  // PS_JOIN_MITER
    default: return std::nullopt;
  }
}

namespace {

// Dash arrays of long (3 widths) and short (1 width) pieces. A dash array
// of zeros is not allowed in PDF, so a zero-width pen (one device pixel
// wide) dashes as a pen of one twip.
void AppendDashArray(std::string& content, std::initializer_list<bool> longPieces, float width) {
  // A width of 40 twips gives short pieces of 2 and long ones of 6, so dash-dot becomes 6 2 2 2.
  // NaN and infinity also fall back to 1.
  const float w = std::isfinite(width) && width != 0.0f ? std::fabs(width) : 1.0f;
  const float shortPiece = w / 20.0f;
  const float longPiece = w * 3.0f / 20.0f;
  content += '[';
  bool first = true;
  for (bool isLong : longPieces) {
    if (!first) content += ' ';
    content += FormatFixed(isLong ? longPiece : shortPiece);
    first = false;
  }
  content += "] 0 d\n";
}

}  // namespace

bool WritePenDash(uint32_t style, float width, std::string& content) {
  switch (style & 0x0F) {
    case 1: AppendDashArray(content, {true, false}, width); return true;                        // PS_DASH
    // One entry serves as both dash and gap, because PDF cycles through the array.
    case 2: AppendDashArray(content, {false}, width); return true;                              // PS_DOT
    case 3: AppendDashArray(content, {true, false, false, false}, width); return true;          // PS_DASHDOT
    case 4: AppendDashArray(content, {true, false, false, false, false, false}, width); return true;  // PS_DASHDOTDOT
    // The empty array is written so that a dash set by an earlier pen does not carry over.
    default: content += "[] 0 d\n"; return false;
  }
}

void WriteEmfPlusDash(uint32_t lineStyle, float width, std::string& content) {
  switch (lineStyle) {
    case 1: AppendDashArray(content, {true, false}, width); break;
    case 2: AppendDashArray(content, {false, false}, width); break;
    case 3: AppendDashArray(content, {true, false, false, false}, width); break;
    case 4: AppendDashArray(content, {true, false, false, false, false, false}, width); break;
    default: content += "[] 0 d\n"; break;
  }
}
