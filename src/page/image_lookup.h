// The exporter's index of the bitmaps in the image list, so that an equal
// bitmap is found without walking the whole list: list positions by the
// first bytes of the pixel digest, ascending within each key.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "page/image_entry.h"

// Equal bitmaps are written once: same source height, sizes, compression
// hint and digests of header, pixels and mask. Pictures are equal only to
// themselves.
bool ImagesEqual(const ImageEntry& listed, const ImageEntry& added);

struct ImageLookup {
  std::unordered_map<uint64_t, std::vector<size_t>> byDigest;

  static uint64_t Key(const ImageEntry& entry) {
    uint64_t key;
    std::memcpy(&key, entry.bitsDigest, sizeof key);
    return key;
  }
};
