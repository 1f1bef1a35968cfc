// Entries and nodes of the PDF name trees (document JavaScript, named
// destinations). The writer is PdfExporter::WriteNameTree.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct NameTreeEntry {
  uint32_t object = 0;  // the object the key names
  std::u16string key;
};

struct NameTreeNode {
  std::vector<NameTreeNode> kids;  // the level below; empty in a leaf
  uint32_t object = 0;
  uint32_t first = 0;  // indexes into the entries of the first and last
  uint32_t last = 0;   // key the node covers
};

// Nodes hold at most this many entries or kids; the last node of a level
// takes one more rather than being left with a single one.
constexpr uint32_t kNameTreeFanOut = 32;
