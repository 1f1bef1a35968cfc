#include "document/attachment_record.h"

#include "document/pdf_name_escape.h"
#include "support/utf16_to_utf8.h"

bool AttachmentRecord::SetMimeSubtype(const std::u16string& mimeType) {
  mimeSubtype.clear();
  std::string utf8;
  if (!Utf16ToUtf8(mimeType, utf8) || utf8.empty()) return false;
  EscapePdfName(utf8, mimeSubtype);
  return true;
}
