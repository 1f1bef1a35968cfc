// The page lifecycle: a page-start comment makes the page record and opens
// its content; the page end (a comment, the next page start, or the end of
// the metafile) closes everything that belongs to the page.
#include <limits>

#include "core/pdf_exporter.h"

namespace {

constexpr uint32_t kPageRect = 8;
constexpr uint32_t kPageStartSize = 24;

}  // namespace

void PdfExporter::BeginPage(const uint8_t* data, uint32_t size) {
  if (openPage_ != 0) EndPage();
  if (size < kPageStartSize) return;  // a short page start only ends the open page

  TwipsRect box{ReadChecked<int32_t>(data, size, kPageRect), ReadChecked<int32_t>(data, size, kPageRect + 4),
                ReadChecked<int32_t>(data, size, kPageRect + 8), ReadChecked<int32_t>(data, size, kPageRect + 12)};
  // An empty rectangle means the document's page size.
  if (box.left >= box.right || box.top >= box.bottom) box = {0, 0, pageWidth_, pageHeight_};
  const int64_t width = int64_t{box.right} - box.left;
  const int64_t height = int64_t{box.bottom} - box.top;
  // A page must have an area, and its size must fit the page's numbers.
  if (width <= 0 || height <= 0 || width > std::numeric_limits<int32_t>::max() ||
      height > std::numeric_limits<int32_t>::max())
    RaiseError(kErrorInternal);

  PageRecord page;
  page.pageObject = ReserveObjects(3);
  page.fontDictObject = page.pageObject + 1;
  page.resourcesObject = page.pageObject + 2;
  page.box[0] = box.left;
  page.box[1] = box.top;
  page.box[2] = box.right;
  page.box[3] = box.bottom;
  page.height = static_cast<int32_t>(height);

  engine_.box = box;
  engine_.boxWidth = static_cast<int32_t>(width);
  engine_.boxHeight = static_cast<int32_t>(height);
  engine_.clip = {0, 0, box.right, box.bottom};

  pages_.push_back(std::move(page));
  currentPage_ = static_cast<int64_t>(pages_.size()) - 1;
  ++pagesBegun_;
  openPage_ = pagesBegun_;

  BeginPageContent();
  ResumeHyperlink();
}

void PdfExporter::EndPage() {
  if (openPage_ == 0) return;
  EndFormField(false);
  PopAllGraphicsStates();
  SuspendHyperlink();
  // Images point into the metafile bits, which exist until the page ends.
  WritePendingImages();
  ForgetFillColour();
  openPage_ = 0;
  currentPage_ = -1;
}
