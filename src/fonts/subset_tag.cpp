#include "fonts/subset_tag.h"

#include "fonts/pdf_font.h"
#include "platform/kernel.h"

namespace {
uint8_t gCounter[SubsetTag::kLetters] = {};
}  // namespace

namespace SubsetTag {

void Seed(uint8_t counter[kLetters], const uint8_t digest[16]) {
  if (counter[0] != 0) return;
  for (size_t i = 0; i < kLetters; ++i) {
    const int letter = 'A' + MulDiv(25, digest[i], 255);
    counter[i] = static_cast<uint8_t>(letter > 'Z' ? 'Z' : letter);
  }
}

std::string Take(uint8_t counter[kLetters]) {
  // An unseeded counter (a font written outside an export) starts at A.
  if (counter[0] == 0)
    for (size_t i = 0; i < kLetters; ++i) counter[i] = 'A';
  std::string tag;
  for (size_t i = kLetters; i > 0; --i) tag.push_back(static_cast<char>(counter[i - 1]));
  tag.push_back('+');
  ++counter[0];
  for (size_t i = 0; i + 1 < kLetters; ++i) {
    if (counter[i] > 'Z') {
      counter[i] = 'A';
      ++counter[i + 1];
    }
  }
  if (counter[kLetters - 1] > 'Z')
    for (size_t i = 0; i < kLetters; ++i) counter[i] = 'A';
  return tag;
}

}  // namespace SubsetTag

void SeedSubsetTag(const uint8_t digest[16]) { SubsetTag::Seed(gCounter, digest); }

void PdfFont::NextSubsetTag() {
  subsetPrefix = SubsetTag::Take(gCounter);
  ComposeName();
}
