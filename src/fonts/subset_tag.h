// The six-letter tags in front of the names of subset fonts. One counter
// lives for the whole process: seeded by the first export, advanced for
// every tagged font of every export, never reset. Exports run one at a time,
// so it is not locked.
#pragma once

#include <cstdint>
#include <string>

// Seeds the process counter from a document digest, unless it is seeded.
void SeedSubsetTag(const uint8_t digest[16]);

namespace SubsetTag {
constexpr size_t kLetters = 6;
// A counter of letters T0..T5 (T0 changes fastest); all 0 until seeded.
void Seed(uint8_t counter[kLetters], const uint8_t digest[16]);
// The tag "T5T4T3T2T1T0+" of the counter, which then advances.
std::string Take(uint8_t counter[kLetters]);
}  // namespace SubsetTag
