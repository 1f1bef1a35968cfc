// The metafile's drawing state as the page interpreter keeps it: selected
// objects, colours, modes, the mapping and the exclusion clip. Saved copies
// of it make the state stack.
#pragma once

#include <cstdint>
#include <optional>

// A rectangle in twips: left, top, right, bottom (y grows downwards).
struct TwipsRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;

  bool operator==(const TwipsRect&) const = default;
};

// A position computed in 64 bits, held to what 32 bits can write.
int32_t ClampToInt32(int64_t value);

// The colour value that stands for "no colour".
constexpr uint32_t kNoColour = 0x80000000u;

struct GraphicsState {
  // Why an entry was pushed on the state stack.
  enum Kind : uint32_t { kSaved = 0, kExclusion = 1 };

  uint32_t kind = kSaved;
  // Selected objects: the creating record inside the metafile bits, a
  // built-in stock record, or null.
  const uint8_t* font = nullptr;
  const uint8_t* brush = nullptr;
  const uint8_t* pen = nullptr;
  const uint8_t* palette = nullptr;
  uint32_t textColour = 0;
  uint32_t backgroundColour = kNoColour;
  uint32_t textAlign = 24;      // TA_BASELINE
  uint32_t backgroundMode = 1;  // TRANSPARENT
  uint32_t mapMode = 1;         // MM_TEXT
  int32_t windowOrigin[2] = {0, 0};
  int32_t viewportOrigin[2] = {0, 0};
  int32_t windowExtent[2] = {1, 1};
  int32_t viewportExtent[2] = {1, 1};
  TwipsRect exclusion;  // all zeros: none
  TwipsRect previousExclusion;
  uint8_t covering = 0;  // the exclusion contains the previous one
  uint8_t previousCovering = 0;

  // A fresh state: the initial values above, text in the system's window
  // text colour.
  void Init();

  bool IsIdentityMapping() const;

  // Logical to device position on one axis (0 = x, 1 = y): viewport origin +
  // (value - window origin) * viewport extent / window extent, truncated.
  // Empty when the window extent is 0 or the result leaves 32 bits.
  std::optional<int32_t> MapPosition(int axis, int32_t value) const;
  // A length on one axis, rounded as MulDiv rounds; empty as above.
  std::optional<int32_t> MapLength(int axis, int32_t length) const;
};
