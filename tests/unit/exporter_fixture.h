// Drives one exporter through its phases in-process. Pages are added the way
// the page lifecycle numbers them, so that whole documents can be written
// before metafile records are played.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "core/pdf_exporter.h"
#include "host/emf_builder.h"
#include "platform/kernel.h"
#include "platform/testing.h"
#include "support/release_guards.h"

class ExporterFixture {
 public:
  ExporterFixture() {
    SYSTEMTIME fixed{2026, 3, 0, 14, 15, 9, 26, 535};
    ZqTestSetFixedTime(&fixed);
    metafile_.Reset(zq::host::EmfBuilder().ToHandle());
  }
  ~ExporterFixture() {
    exporter_.reset();
    if (block_ != nullptr) GlobalFree(block_);
    ZqTestSetFixedTime(nullptr);
  }

  // Memory output unless a file handle is given.
  PdfExporter& Begin(const void* settings = nullptr, HANDLE output = INVALID_HANDLE_VALUE) {
    exporter_ = PdfExporter::Create(metafile_.get(), output, &block_, settings, &count_);
    exporter_->BeginDocument();
    return *exporter_;
  }
  PdfExporter& exporter() { return *exporter_; }

  // A page of the given box in twips, numbered as the page lifecycle does.
  PageRecord& AddPage(int32_t left = 0, int32_t top = 0, int32_t right = 11906, int32_t bottom = 16837) {
    PdfExporter& e = *exporter_;
    PageRecord page;
    page.pageObject = e.ReserveObjects(1);
    page.fontDictObject = e.ReserveObjects(1);
    page.resourcesObject = e.ReserveObjects(1);
    page.box[0] = left;
    page.box[1] = top;
    page.box[2] = right;
    page.box[3] = bottom;
    page.height = bottom - top;
    e.pages_.push_back(page);
    ++e.pagesBegun_;
    return e.pages_.back();
  }

  // A compressed content stream for the last page.
  void AddContent(const std::string& operators) {
    PdfExporter& e = *exporter_;
    ASSERT_TRUE(e.Deflate(reinterpret_cast<const uint8_t*>(operators.data()), operators.size()));
    const uint32_t object = e.BeginNewObject();
    e.Printf("<</Length %zu/Filter/FlateDecode>>\n", e.CompressedLength());
    std::string copy(reinterpret_cast<const char*>(e.CompressedData()), e.CompressedLength());
    e.WriteStream(reinterpret_cast<uint8_t*>(copy.data()), copy.size());
    e.EndObject();
    e.pages_.back().contents.push_back(object);
  }

  // Ends the document and answers the PDF (memory output).
  std::string Finish() {
    exporter_->EndDocument();
    exporter_->HandOver();
    return Output();
  }

  std::string Output() const {
    if (block_ == nullptr) return {};
    const size_t size = count_;
    auto* bytes = static_cast<const char*>(GlobalLock(block_));
    std::string pdf(bytes, size);
    GlobalUnlock(block_);
    return pdf;
  }

  // Bytes written since an output position (memory output, before hand-over).
  std::string Since(uint64_t position) const {
    const PdfExporter& e = *exporter_;
    return std::string(reinterpret_cast<const char*>(e.output_start()) + position,
                       static_cast<size_t>(e.HeldBytes() - position));
  }

  HGLOBAL block() const { return block_; }
  uint32_t count() const { return count_; }

 private:
  EnhMetaFileGuard metafile_;
  HGLOBAL block_ = nullptr;
  uint32_t count_ = 0;
  std::unique_ptr<PdfExporter> exporter_;
};
