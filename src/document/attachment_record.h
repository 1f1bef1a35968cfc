// One embedded file of the host's attachment block, as the filter keeps it
// from reading the block to writing the file's objects.
#pragma once

#include <cstdint>
#include <string>

#include "platform/types.h"
#include "support/date_time.h"

struct AttachmentRecord {
  const uint8_t* data = nullptr;          // inline bytes inside the host block, or null
  HANDLE file = INVALID_HANDLE_VALUE;     // the host's file (inline data: the invalid handle)
  uint64_t filePosition = 0;              // where the file's bytes begin
  std::u16string name;                    // the normalised file name
  std::string pdfDocName;                 // in PDFDocEncoding, "." for what has no code
  std::u16string description;
  std::string relationship = "Unspecified";  // escaped PDF name
  std::string mimeSubtype;                // escaped PDF name
  DateTime created;
  DateTime modified;
  uint32_t size = 0;
  uint32_t filespecObject = 0;
  bool nameFitsPdfDoc = false;

  // UTF-8 of the MIME type as an escaped PDF name ("text/plain" gives
  // text#2fplain); false, with the field emptied, when the type cannot be
  // converted or is empty.
  bool SetMimeSubtype(const std::u16string& mimeType);
};
