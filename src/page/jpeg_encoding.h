// The image quality handed to the JPEG encoder for a compression hint's
// quality: q / 100 for 1 to 99, else the best (a hint without a quality
// asks for the highest).
#pragma once

#include <cstdint>

float JpegQualityValue(uint32_t quality);
