// Writes the seed corpora of the fuzz targets from the host builders:
// zq_fuzz_seeds DIRECTORY (the fuzz/corpus folder).
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/emf_builder.h"
#include "host/settings_builder.h"

namespace {

using zq::host::Bytes;
using zq::host::EmfBuilder;

void WriteSeed(const std::filesystem::path& folder, const std::string& name, const Bytes& bytes) {
  std::filesystem::create_directories(folder);
  std::ofstream(folder / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                       static_cast<std::streamsize>(bytes.size()));
}

// The records of a metafile without its header and end-of-file record: the
// export target adds those itself.
Bytes RecordsOf(const EmfBuilder& builder) {
  const Bytes all = builder.Finish();
  return Bytes(all.begin() + zq::host::kEmfHeaderSize, all.end() - zq::host::kEmfEofSize);
}

void AppendBlock(Bytes& out, const Bytes& block) {
  out.push_back(static_cast<uint8_t>(block.size() & 0xFF));
  out.push_back(static_cast<uint8_t>(block.size() >> 8));
  out.insert(out.end(), block.begin(), block.end());
}

Bytes Utf16(const std::u16string& text) {
  Bytes bytes(text.size() * 2 + 2, 0);
  std::memcpy(bytes.data(), text.data(), text.size() * 2);
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: zq_fuzz_seeds CORPUS-FOLDER\n");
    return 2;
  }
  const std::filesystem::path corpus(argv[1]);

  const std::filesystem::path metafiles = corpus / "export_metafile";
  WriteSeed(metafiles, "one_page", RecordsOf(EmfBuilder().PageStart(0, 0, 0, 0).PageEnd()));
  WriteSeed(metafiles, "two_pages_states",
            RecordsOf(EmfBuilder()
                          .PageStart(0, 0, 12240, 15840)
                          .SaveDc()
                          .SetTextColor(0x0000FF)
                          .SetBkMode(1)
                          .RestoreDc()
                          .PageEnd()
                          .PageStart(100, 100, 11000, 9000)
                          .PageEnd()));
  WriteSeed(metafiles, "open_page", RecordsOf(EmfBuilder().PageStart(0, 0, 0, 0).SaveDc()));

  const std::filesystem::path settings = corpus / "settings_record";
  zq::host::SettingsBuilder record;
  record.SetPageSize(12240, 15840).SetBackground(0x00FFEEDD).SetFlags(0x80 | 0x2000000);
  Bytes seed(record.data(), record.data() + ZQ_SETTINGS_MIN_SIZE);
  AppendBlock(seed, Utf16(u"A title"));
  Bytes information;
  for (const std::u16string& text :
       {std::u16string(u"2024-05-06T10:15:30Z"), std::u16string(u"2024-05-07"), std::u16string(u"Author"),
        std::u16string(u"Subject"), std::u16string(u"Creator"), std::u16string(u"one\ttwo")}) {
    const Bytes piece = Utf16(text);
    information.insert(information.end(), piece.begin(), piece.end());
  }
  AppendBlock(seed, information);
  AppendBlock(seed, zq::host::BuildSignatureEntryBlock({{reinterpret_cast<const void*>(0x1000), u"Field", u""}}));
  AppendBlock(seed, {});
  AppendBlock(seed, Utf16(u"https://example.test/docs/"));
  AppendBlock(seed, Utf16(u"app.alert('x');"));
  WriteSeed(settings, "full", seed);
  WriteSeed(settings, "empty", Bytes(ZQ_SETTINGS_MIN_SIZE, 0));
  std::printf("seeds written to %s\n", corpus.c_str());
  return 0;
}
