// Named destinations: the destination comments (the first definition of a
// name wins), their destination objects and the /Dests name tree.
#include "page/named_destinations.h"

#include <algorithm>
#include <vector>

#include "core/pdf_exporter.h"
#include "document/name_tree.h"
#include "page/emf_record.h"
#include "page/hyperlinks_payload.h"

namespace {

constexpr uint32_t kDestinationX = 8;
constexpr uint32_t kDestinationY = 12;
constexpr uint32_t kDestinationName = 16;
constexpr uint32_t kDestinationMinSize = 18;

}  // namespace

void PdfExporter::AddNamedDestination(const uint8_t* data, uint32_t size) {
  const PageRecord* page = CurrentPage();
  if (size < kDestinationMinSize || page == nullptr) return;
  std::optional<std::u16string> name = ReadCommentText(data, size, kDestinationName);
  if (!name || links_.destinations.contains(*name)) return;
  const int64_t x = ReadChecked<int32_t>(data, size, kDestinationX);
  const int64_t y = ReadChecked<int32_t>(data, size, kDestinationY);

  // Clamped to the page box and measured in the frame of the page content:
  // from the box's left and bottom edges.
  const int64_t left = page->box[0];
  const int64_t top = page->box[1];
  const int64_t right = page->box[2];
  const int64_t bottom = page->box[3];
  NamedDestination destination;
  destination.pageObject = page->pageObject;
  destination.x = static_cast<int32_t>(std::clamp(x, left, right) - left);
  destination.y = static_cast<int32_t>(bottom - std::clamp(y, top, bottom));
  links_.destinations.emplace(std::move(*name), destination);
}

void PdfExporter::WriteNamedDestinations() {
  if (links_.destinations.empty()) return;
  std::vector<NameTreeEntry> entries;
  entries.reserve(links_.destinations.size());
  for (auto& [name, destination] : links_.destinations) {
    destination.object = BeginNewObject();
    WriteDictBegin();
    WriteKeySpace(PdfName::D);
    Printf("[%u 0 R /XYZ %d %d null]\n", destination.pageObject, destination.x / 20, destination.y / 20);
    WriteDictEnd();
    EndObject();
    entries.push_back(NameTreeEntry{destination.object, name});
  }
  NameTreeNode root;
  if (WriteNameTree(root, entries, StringMode::kUtf16)) destsTree_ = root.object;
}
