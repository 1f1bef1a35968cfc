// Named destinations: jump targets the host announces on its pages, looked
// up by internal links and published in the document's /Dests name tree.
#pragma once

#include <cstdint>
#include <map>
#include <string>

struct NamedDestination {
  uint32_t object = 0;      // the destination object once written
  uint32_t pageObject = 0;
  int32_t x = 0;            // twips from the page box's left edge
  int32_t y = 0;            // twips from the page box's bottom edge
};

// Ordered by UTF-16 code units, a prefix first: the order of the name
// tree's keys.
using DestinationMap = std::map<std::u16string, NamedDestination>;
