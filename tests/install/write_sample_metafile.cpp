// Writes the metafiles the installed example hosts are run on: the built-in
// sample document's page metafile, or with --plain a metafile as a drawing
// program writes one (a filled rectangle, no host comments).
#include <cstdio>
#include <cstring>

#include "host/emf_builder.h"
#include "host/sample_document.h"

namespace {

zq::host::Bytes PlainMetafile() {
  zq::host::EmfBuilder emf;
  emf.SetFrame({0, 0, 5000, 5000});
  emf.CreateBrush(1, 0, 0x0000FF).SelectObject(1);
  emf.BitBlt({100, 100, 2000, 2000}, 0x00F00021);  // PATCOPY
  return emf.Finish();
}

}  // namespace

int main(int argc, char** argv) {
  const bool plain = argc == 3 && std::strcmp(argv[1], "--plain") == 0;
  if (argc != 2 && !plain) {
    std::fprintf(stderr, "usage: %s [--plain] OUTPUT.emf\n", argv[0]);
    return 2;
  }
  const char* path = argv[argc - 1];
  const zq::host::Bytes bits = plain ? PlainMetafile() : zq::host::BuildSampleDocument();
  std::FILE* file = std::fopen(path, "wb");
  if (file == nullptr) {
    std::perror(path);
    return 1;
  }
  const bool written = std::fwrite(bits.data(), 1, bits.size(), file) == bits.size();
  if (std::fclose(file) != 0 || !written) {
    std::perror(path);
    return 1;
  }
  return 0;
}
