// The operators that set stroke state in picture content: stroke colours,
// line width, cap, join, the alpha graphics state and the dash patterns of
// GDI and GDI+ pen styles. Each appends one line. (Fill colours and the
// miter limit are written with the other picture operators.)
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Stroke colour from a COLORREF (red in the low byte), components as
// truncated decimals: " RG"; from an ARGB value in fixed notation.
void AppendStrokeColour(std::string& content, uint32_t colour);
void AppendStrokeColourArgb(std::string& content, uint32_t argb);
// A width in twips, its absolute value: " w".
void AppendLineWidth(std::string& content, float twips);
void AppendLineCap(std::string& content, int32_t cap);
void AppendLineJoin(std::string& content, int32_t join);
// "/GS" k " gs": the picture's k-th alpha graphics state.
void AppendAlphaState(std::string& content, uint32_t k);

// The cap and join a GDI pen style asks for; empty for a value outside
// the known ones (no operator is written then).
std::optional<int32_t> CapFromPenStyle(uint32_t style);
std::optional<int32_t> JoinFromPenStyle(uint32_t style);

// The dash pattern of a GDI pen style (style & 0x0F) for a width in twips;
// true when the style is dashed, false (and a solid "[] 0 d") otherwise.
bool WritePenDash(uint32_t style, float width, std::string& content);
// The dash pattern of a GDI+ line style.
void WriteEmfPlusDash(uint32_t lineStyle, float width, std::string& content);
