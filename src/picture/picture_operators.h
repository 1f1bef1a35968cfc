// Operator lines of picture content: operands in six-decimal fixed notation
// separated by single blanks, a blank, the operator and a line feed. Picture
// coordinates are twips and are written divided by 20 (points).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "picture/picture_numbers.h"

// The operator alone: "h", "S", "q", ... then a line feed.
void AppendOperator(std::string& content, const char* op);

void AppendMoveTo(std::string& content, float x, float y);
void AppendLineTo(std::string& content, float x, float y);
void AppendCurveTo(std::string& content, float x1, float y1, float x2, float y2, float x3, float y3);
// "re" from x, y, width, height in twips.
void AppendRectangle(std::string& content, float x, float y, float width, float height);
// "re" from left, top, right, bottom in twips (the extent taken in 64 bits).
void AppendBoxRectangle(std::string& content, int32_t left, int32_t top, int32_t right, int32_t bottom);

// "cm" with the linear terms as they are and the translation in points.
void AppendMatrix(std::string& content, float m11, float m12, float m21, float m22, float dx, float dy);
// "cm" with the six operands as they are (the translation already in points).
void AppendMatrixOperands(std::string& content, const std::array<float, 6>& operands);
void AppendTransform(std::string& content, const PictureMatrix& m);

// Fill colour "rg" from a COLORREF (red in the low byte) or an ARGB value
// (blue in the low byte; its alpha is not part of the colour).
void AppendFillColour(std::string& content, uint32_t colourRef);
void AppendFillColourArgb(std::string& content, uint32_t argb);
