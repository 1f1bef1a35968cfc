// State of the document-level objects that the exporter holds for the
// whole export: the embedded files, the host's XMP fragments and the parsed
// document location.
#pragma once

#include <string>
#include <vector>

#include "document/attachment_record.h"
#include "document/name_tree.h"
#include "support/global_block.h"
#include "support/uri.h"

struct DocumentObjects {
  // The host's attachment block stays locked (borrowed) to the end: inline
  // file data is read from it when the streams are written.
  GlobalBlock attachmentBlock;
  std::vector<AttachmentRecord> attachments;
  bool allNamesFitPdfDoc = true;
  // Accepted rdf:Description fragments in UTF-8, each ending a line.
  std::string customXmp;
  // The document location as parsed in base mode.
  Uri locationUri;
};
