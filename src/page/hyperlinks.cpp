// Hyperlinks on the pages: the link comments, the rectangles of the text
// drawn inside a link (one record per line of linked text) and links that
// run over a page break.
#include "page/hyperlinks.h"

#include <algorithm>
#include <limits>

#include "core/pdf_exporter.h"
#include "page/emf_record.h"
#include "page/hyperlinks_payload.h"

namespace {

constexpr uint32_t kLinkKind = 8;
constexpr uint32_t kLinkTarget = 10;
constexpr uint32_t kLinkMinSize = 12;
constexpr uint32_t kExternalLink = 1;
constexpr uint32_t kInternalLink = 2;

int32_t Saturate(int64_t value) {
  return static_cast<int32_t>(
      std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

}  // namespace

void PdfExporter::BeginHyperlink(const uint8_t* data, uint32_t size) {
  if (CurrentPage() == nullptr) return;
  if (links_.open) EndHyperlink();
  if (size < kLinkMinSize) return;
  const uint16_t kind = ReadChecked<uint16_t>(data, size, kLinkKind);
  if (kind != kExternalLink && kind != kInternalLink) return;
  std::optional<std::u16string> text = ReadCommentText(data, size, kLinkTarget);
  if (!text) return;

  LinkRecord record;
  record.kind = kind;
  record.target = std::move(*text);
  if (kind == kExternalLink) {
    MakeRelativeTarget(record.target);
    const LinkAction action =
        ClassifyLinkTarget(record.target, (flags_ & ExporterFlags::kLocationIsUrl) != 0, pdfaPart_ != 0);
    if (action.action < 0) return;
    record.action = action.action;
    record.destination = action.destination;
  }
  CurrentPage()->links.push_back(std::move(record));
  links_.open = true;
}

void PdfExporter::EndHyperlink() {
  PageRecord* page = CurrentPage();
  if (links_.open && page != nullptr && !page->links.empty()) {
    LinkRecord& link = page->links.back();
    int32_t* r = link.rect;
    if (r[2] > r[0]) {
      // The frame of the page content: from the page box's left and bottom.
      const int64_t left = page->box[0];
      const int64_t bottom = page->box[3];
      r[0] = Saturate(r[0] - left);
      r[1] = Saturate(bottom - r[1]);
      r[2] = Saturate(r[2] - left);
      r[3] = Saturate(bottom - r[3]);
    } else {
      // No text was drawn inside the link (or none with a width).
      page->links.pop_back();
    }
  }
  links_.open = false;
}

void PdfExporter::AddHyperlinkRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  PageRecord* page = CurrentPage();
  if (!links_.open || page == nullptr || page->links.empty() || right <= 0) return;
  LinkRecord& link = page->links.back();
  int32_t* r = link.rect;
  if (r[2] == 0) {
    r[0] = left;
    r[1] = top;
    r[2] = right;
    r[3] = bottom;
    return;
  }
  if (left >= r[2] && top < r[3] && r[1] < bottom) {
    r[2] = right;
    r[1] = std::min(r[1], top);
    r[3] = std::max(r[3], bottom);
    return;
  }
  // The text went on to another line: one more record with the same target.
  LinkRecord next;
  next.kind = link.kind;
  next.action = link.action;
  next.target = link.target;
  next.destination = link.destination;
  next.rect[0] = left;
  next.rect[1] = top;
  next.rect[2] = right;
  next.rect[3] = bottom;
  EndHyperlink();
  page->links.push_back(std::move(next));
  links_.open = true;
}

void PdfExporter::SuspendHyperlink() {
  if (!links_.open) return;
  PageRecord* page = CurrentPage();
  if (page != nullptr && !page->links.empty()) {
    const LinkRecord& link = page->links.back();
    links_.carried = LinkRecord{};
    links_.carried.kind = link.kind;
    links_.carried.action = link.action;
    links_.carried.target = link.target;
    links_.carried.destination = link.destination;
    flags_ |= ExporterFlags::kLinkCarried;
  }
  EndHyperlink();
}

void PdfExporter::ResumeHyperlink() {
  if (!(flags_ & ExporterFlags::kLinkCarried)) return;
  flags_ &= ~ExporterFlags::kLinkCarried;
  PageRecord* page = CurrentPage();
  if (page == nullptr) return;
  page->links.push_back(std::move(links_.carried));
  links_.carried = LinkRecord{};
  links_.open = true;
}
