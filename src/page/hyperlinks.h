// The exporter's state for hyperlinks: the open link on the current page,
// the link carried over a page break, the Filespec objects of file targets
// and the named destinations.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "page/named_destinations.h"
#include "page/page_record.h"
#include "support/uri.h"

struct LinkState {
  // The open link is the last record of the current page's links.
  bool open = false;
  LinkRecord carried;  // continues on the next page (ExporterFlags::kLinkCarried)
  std::map<std::u16string, uint32_t> fileSpecs;  // target text -> Filespec object
  DestinationMap destinations;
};

// A file link target as a PDF file specification string: '/' separators,
// no colons, a drive path as /C/dir/a.pdf.
std::u16string MakeFileSpecPath(std::u16string target, const Uri& parsed);

// How a link target is served, after its rewriting against the document
// location: the action (a PdfName number, -1 when the target is dropped)
// and, for GoToR, the destination in the other file. `target` becomes the
// text the action carries.
struct LinkAction {
  int32_t action = -1;
  std::u16string destination;
};
LinkAction ClassifyLinkTarget(std::u16string& target, bool locationIsUrl, bool pdfA);
