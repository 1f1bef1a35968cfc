// The classic cross-reference table with its trailer, and the incremental
// sections appended by further signatures.
#include "core/pdf_exporter.h"
#include "support/error.h"

void PdfExporter::WriteIdentifierLine() {
  Printf("/ID[<%s><%s>]\n", documentIdHex_.c_str(), documentIdHex_.c_str());
}

void PdfExporter::WriteXrefAndTrailer() {
  Printf("xref\n0 %u\n0000000000 65535 f \n", lastObject_ + 1);
  for (uint32_t number = 1; number <= lastObject_; ++number) {
    // A reserved number that was never written would point readers at the
    // file's first byte.
    if (offsets_[number] == 0) RaiseError(kErrorInternal);
    Printf("%010llu 00000 n \n", static_cast<unsigned long long>(offsets_[number]));
  }
  WriteRaw("trailer\n<<\n");
  WriteTrailerReferences();
  Printf(">>\nstartxref\n%llu\n%%%%EOF\n", static_cast<unsigned long long>(xrefPosition_));
}

// Every trailer, incremental ones included, repeats how to decrypt the file
// and its identifier, so that an update of an encrypted file stays readable.
void PdfExporter::WriteTrailerReferences() {
  Printf("/Size %u\n", lastObject_ + 1);
  Printf("/Root %u 0 R\n", rootObject_);
  Printf("/Info %u 0 R\n", infoObject_);
  if (flags_ & ExporterFlags::kEncrypt) {
    Printf("/Encrypt %u 0 R\n", encryptObject_);
    WriteIdentifierLine();
  } else if (pdfaPart_ != 0) {
    WriteIdentifierLine();
  }
}

void PdfExporter::WriteIncrementalXref() {
  // The whole document is in memory while signatures are pending, so the
  // bytes held are the section's position in the file.
  xrefPosition_ = HeldBytes();
  Printf("xref\n%u 1\n%010llu 00000 n \n", incrementalWidget_,
         static_cast<unsigned long long>(offsets_.at(incrementalWidget_)));
  Printf("%u 1\n%010llu 00000 n \n", incrementalSignature_,
         static_cast<unsigned long long>(offsets_.at(incrementalSignature_)));
  WriteRaw("trailer\n<<\n");
  WriteTrailerReferences();
  Printf("/Prev %llu\n", static_cast<unsigned long long>(prevXref_));
  Printf(">>\nstartxref\n%llu\n%%%%EOF\n", static_cast<unsigned long long>(xrefPosition_));
}
