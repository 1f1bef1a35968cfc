#include "picture/picture_operators.h"

#include <initializer_list>

namespace {

void AppendOperands(std::string& content, std::initializer_list<float> operands) {
  for (float operand : operands) {
    AppendFixed(content, operand);
    content += ' ';
  }
}

void AppendPoints(std::string& content, std::initializer_list<float> coordinates, const char* op) {
  for (float coordinate : coordinates) {
    AppendFixed(content, coordinate / 20);
    content += ' ';
  }
  AppendOperator(content, op);
}

void AppendRgb(std::string& content, uint32_t red, uint32_t green, uint32_t blue) {
  AppendOperands(content, {static_cast<float>(red) / 255, static_cast<float>(green) / 255,
                           static_cast<float>(blue) / 255});
  AppendOperator(content, "rg");
}

}  // namespace

void AppendOperator(std::string& content, const char* op) {
  content += op;
  content += '\n';
}

void AppendMoveTo(std::string& content, float x, float y) { AppendPoints(content, {x, y}, "m"); }

void AppendLineTo(std::string& content, float x, float y) { AppendPoints(content, {x, y}, "l"); }

void AppendCurveTo(std::string& content, float x1, float y1, float x2, float y2, float x3, float y3) {
  AppendPoints(content, {x1, y1, x2, y2, x3, y3}, "c");
}

void AppendRectangle(std::string& content, float x, float y, float width, float height) {
  AppendPoints(content, {x, y, width, height}, "re");
}

void AppendBoxRectangle(std::string& content, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  AppendRectangle(content, static_cast<float>(left), static_cast<float>(top),
                  static_cast<float>(int64_t{right} - left), static_cast<float>(int64_t{bottom} - top));
}

void AppendMatrix(std::string& content, float m11, float m12, float m21, float m22, float dx, float dy) {
  AppendMatrixOperands(content, {m11, m12, m21, m22, dx / 20, dy / 20});
}

void AppendMatrixOperands(std::string& content, const std::array<float, 6>& operands) {
  const auto& o = operands;
  AppendOperands(content, {o[0], o[1], o[2], o[3], o[4], o[5]});
  AppendOperator(content, "cm");
}

void AppendTransform(std::string& content, const PictureMatrix& m) {
  AppendMatrix(content, m.m11, m.m12, m.m21, m.m22, m.dx, m.dy);
}

void AppendFillColour(std::string& content, uint32_t colourRef) {
  AppendRgb(content, colourRef & 0xFF, (colourRef >> 8) & 0xFF, (colourRef >> 16) & 0xFF);
}

void AppendFillColourArgb(std::string& content, uint32_t argb) {
  AppendRgb(content, (argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
}
