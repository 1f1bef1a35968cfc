// Document-level JavaScript: the host's scripts, collected at the start and
// written at the end as JavaScript actions in a name tree whose keys sort in
// script order.
#include "core/pdf_exporter.h"
#include "document/name_tree.h"
#include "support/format_wide.h"
#include "support/host_memory.h"

void PdfExporter::CollectJavaScript() {
  if (!settings_) return;
  const char16_t* script = settings_->JavaScriptList();
  if (script == nullptr) return;
  for (;;) {
    const int64_t length = SafeWcslen(script);
    if (length < 0) {
      // A list that cannot be read to its end is not trusted in part.
      javaScripts_.clear();
      return;
    }
    if (length == 0) return;
    javaScripts_.emplace_back(script, static_cast<size_t>(length));
    script += length + 1;
  }
}

void PdfExporter::WriteDocumentJavaScript() {
  const size_t n = javaScripts_.size();
  // Names are zero-padded to the digits of the count, so they sort in
  // script order.
  int width = 1;
  for (size_t rest = n; rest >= 10; rest /= 10) ++width;

  std::vector<NameTreeEntry> entries;
  entries.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    NameTreeEntry entry;
    FormatToWide(entry.key, "%0*zu", width, i);
    entry.object = BeginNewObject();
    WriteDictBegin();
    WriteKeyNameInline(PdfName::S, PdfName::JavaScript);
    WriteNewline();
    WriteKeySpace(PdfName::JS);
    WriteTextString(javaScripts_[i], 0);
    WriteNewline();
    WriteDictEnd();
    EndObject();
    entries.push_back(std::move(entry));
  }
  NameTreeNode root;
  if (WriteNameTree(root, entries, 0)) javaScriptTree_ = root.object;
}
