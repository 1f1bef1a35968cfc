// The document information handed over in the settings record: the title
// block and the block of dates, author, subject, creator and keywords.
#include <optional>

#include "core/pdf_exporter.h"
#include "support/global_block.h"
#include "support/host_memory.h"

namespace {

// The zero-terminated string at `unit` of a block of `units` UTF-16 units;
// none when its terminator does not lie inside the block or it cannot be read.
std::optional<std::u16string> StringInBlock(const char16_t* block, size_t units, size_t unit) {
  if (unit >= units) return std::nullopt;
  const int64_t length = SafeWcsnlen(block + unit, units - unit);
  if (length < 0 || static_cast<size_t>(length) >= units - unit) return std::nullopt;
  return std::u16string(block + unit, static_cast<size_t>(length));
}

}  // namespace

// The host separates keywords by tabs, the PDF by commas.
void ReplaceTabsWithCommas(std::u16string& text) {
  for (char16_t& unit : text)
    if (unit == u'\t') unit = u',';
}

void PdfExporter::ReadDocumentInfo() {
  const ExportSettings& record = *settings_;
  if ((settingsFlags_ & ZQ_FLAG_TITLE) && record.TitleBlock() != nullptr) {
    const size_t bytes = GetGlobalSize(record.TitleBlock());
    if (bytes > 2) {
      GlobalBlock block;
      block.Attach(record.TitleBlock(), GlobalBlock::kBorrowed);
      if (auto title = StringInBlock(reinterpret_cast<const char16_t*>(block.Lock()), bytes / 2, 0)) {
        title_ = *title;
        infoPresence_ |= InfoPresence::kTitle;
      }
    }
  }

  if (!(settingsFlags_ & ZQ_FLAG_INFORMATION) || record.InformationBlock() == nullptr) return;
  const size_t bytes = GetGlobalSize(record.InformationBlock());
  if (bytes <= 14) return;
  GlobalBlock block;
  block.Attach(record.InformationBlock(), GlobalBlock::kBorrowed);
  auto* units = reinterpret_cast<const char16_t*>(block.Lock());
  const size_t count = bytes / 2;

  struct Target {
    std::u16string* text;
    DateTime* date;
    uint32_t presence;
  };
  const Target targets[6] = {
      {nullptr, &creationDate_, InfoPresence::kCreationDate},
      {nullptr, &modificationDate_, InfoPresence::kModificationDate},
      {&author_, nullptr, InfoPresence::kAuthor},
      {&subject_, nullptr, InfoPresence::kSubject},
      {&creator_, nullptr, InfoPresence::kCreator},
      {&keywords_, nullptr, InfoPresence::kKeywords},
  };
  size_t position = 0;
  for (const Target& target : targets) {
    std::optional<std::u16string> text = StringInBlock(units, count, position);
    if (!text) break;
    position += text->size() + 1;
    if (text->empty()) continue;
    if (target.date != nullptr) {
      if (target.date->Parse(*text, DateTime::kAssumeUtc)) infoPresence_ |= target.presence;
    } else {
      *target.text = *text;
      infoPresence_ |= target.presence;
    }
  }
  ReplaceTabsWithCommas(keywords_);
}
