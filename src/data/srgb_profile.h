// The built-in sRGB display profile of the PDF/A output intent, stored as
// the zlib stream that the ICC profile object holds.
#pragma once

#include <cstddef>
#include <cstdint>

const uint8_t* SrgbProfileCompressed();
size_t SrgbProfileCompressedSize();
// The profile's own length once inflated.
size_t SrgbProfileSize();
