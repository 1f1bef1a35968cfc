// Name trees: leaves of at most about 32 keys, levels of kids above them,
// and a root that holds only /Names (small trees) or /Kids.
#include "document/name_tree.h"

#include "core/pdf_exporter.h"
#include "support/error.h"

namespace {

// How many groups a level of n items forms: full groups of 32, the rest
// joining the last one unless it holds two or more items of its own.
size_t GroupCount(size_t n) { return n / kNameTreeFanOut + (n % kNameTreeFanOut >= 2 ? 1 : 0); }

void WriteLimits(PdfExporter& e, const std::vector<NameTreeEntry>& entries, uint32_t first, uint32_t last,
                 uint32_t mode) {
  e.BeginLongList();
  e.WriteRaw("/Limits [");
  e.WriteTextString(entries[first].key, mode);
  e.WriteTextString(entries[last].key, mode);
  e.WriteArrayEnd();
}

}  // namespace

bool PdfExporter::WriteNameTree(NameTreeNode& root, const std::vector<NameTreeEntry>& entries, uint32_t mode) {
  root = NameTreeNode{};
  if (entries.size() > UINT32_MAX) RaiseError(kErrorInternal);
  const auto n = static_cast<uint32_t>(entries.size());

  auto writeNames = [&](uint32_t first, uint32_t end) {
    BeginLongList();
    WriteRaw("/Names [");
    for (uint32_t i = first; i < end; ++i) {
      BreakLongLine();
      WriteTextString(entries[i].key, mode);
      Printf(" %u 0 R", entries[i].object);
    }
    WriteArrayEnd();
  };
  auto writeKids = [&](const std::vector<NameTreeNode>& kids) {
    BeginLongList();
    WriteRaw("/Kids [");
    for (const NameTreeNode& kid : kids) {
      BreakLongLine();
      Printf(" %u 0 R", kid.object);
    }
    WriteArrayEnd();
  };

  if (n <= kNameTreeFanOut) {
    root.object = BeginNewObject();
    WriteDictBegin();
    writeNames(0, n);
    WriteDictEnd();
    EndObject();
    root.last = n == 0 ? 0 : n - 1;
    return true;
  }

  // Leaves.
  std::vector<NameTreeNode> level(GroupCount(n));
  for (size_t i = 0; i < level.size(); ++i) {
    NameTreeNode& leaf = level[i];
    leaf.first = static_cast<uint32_t>(i * kNameTreeFanOut);
    const uint32_t end = i + 1 == level.size() ? n : leaf.first + kNameTreeFanOut;
    leaf.last = end - 1;
    leaf.object = BeginNewObject();
    WriteDictBegin();
    WriteLimits(*this, entries, leaf.first, leaf.last, mode);
    writeNames(leaf.first, end);
    WriteDictEnd();
    EndObject();
  }

  // Intermediate levels until at most 33 nodes remain.
  while (level.size() > kNameTreeFanOut + 1) {
    std::vector<NameTreeNode> above(GroupCount(level.size()));
    for (size_t g = 0; g < above.size(); ++g) {
      const size_t begin = g * kNameTreeFanOut;
      const size_t end = g + 1 == above.size() ? level.size() : begin + kNameTreeFanOut;
      NameTreeNode& node = above[g];
      node.kids.assign(std::make_move_iterator(level.begin() + static_cast<ptrdiff_t>(begin)),
                       std::make_move_iterator(level.begin() + static_cast<ptrdiff_t>(end)));
      node.first = node.kids.front().first;
      node.last = node.kids.back().last;
      node.object = BeginNewObject();
      WriteDictBegin();
      WriteLimits(*this, entries, node.first, node.last, mode);
      writeKids(node.kids);
      WriteDictEnd();
      EndObject();
    }
    level.swap(above);
  }

  // The top-level node; above a level of several nodes, one more object,
  // the root, holds it as its only kid.
  NameTreeNode top;
  top.first = 0;
  top.last = n - 1;
  top.kids.swap(level);
  top.object = BeginNewObject();
  WriteDictBegin();
  if (top.kids.size() > 1) WriteLimits(*this, entries, 0, n - 1, mode);
  writeKids(top.kids);
  WriteDictEnd();
  EndObject();
  if (top.kids.size() == 1) {
    root = std::move(top);
    return true;
  }

  root.first = 0;
  root.last = n - 1;
  root.kids.push_back(std::move(top));
  root.object = BeginNewObject();
  WriteDictBegin();
  writeKids(root.kids);
  WriteDictEnd();
  EndObject();
  return true;
}
