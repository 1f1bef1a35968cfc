// Hostile pictures: for each shape whose small records make earlier work
// repeat, exports of growing sizes, each in a child process of its own,
// and the worst of them as output bytes per input byte, seconds per input
// megabyte and peak memory growth per input byte.
//
//   zq_bench_amplification [--scale F] [--only NAME]
//
// --scale multiplies every size (0.1 for a quick look); --only runs one
// shape (its name as printed, blanks as '-').

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/child_process.h"
#include "bench/export_run.h"
#include "bench/flate_floor.h"
#include "host/amplifying_pictures.h"
#include "zq_pdf.h"

namespace {

using namespace zq::bench;
using zq::host::Amplification;

// Sizes in repeated pieces: the largest takes seconds at a quadratic cost.
std::vector<uint32_t> SizesOf(Amplification kind) {
  switch (kind) {
    case Amplification::kRepaintedPaths: return {25, 100};
    case Amplification::kGradientRects: return {10000, 100000};
    case Amplification::kSavedStates: return {50000, 200000};
    case Amplification::kStringTabs: return {20000, 80000};
    case Amplification::kStringBreaks: return {20000, 80000};
    case Amplification::kWidening: return {500, 2000};
    case Amplification::kGlyphOutlines: return {2000, 10000, 100000};
    case Amplification::kPictureContent: return {100, 500};
    case Amplification::kPatternSelections: return {2000, 10000};
  }
  return {};
}

struct Result {
  int ok = 0;
  uint16_t status = 0;
  uint64_t inputBytes = 0;
  uint64_t outputBytes = 0;
  uint64_t contentBytes = 0;  // the output's Flate streams inflated
  double seconds = 0;
  uint64_t growthKib = 0;
  int peakReset = 0;
};

Result Measure(Amplification kind, uint32_t units) {
  Result result;
  Document document;
  document.metafile = zq::host::AmplifyingMetafile(kind, units);
  result.inputBytes = document.metafile.size();
  const std::string path = std::string(ZQ_BENCH_OUTPUT_DIR) + "/amplification.pdf";
  const ExportRun run = ExportToFile(document, path);
  result.status = run.status;
  result.outputBytes = run.outputBytes;
  result.seconds = run.seconds;
  result.growthKib = run.GrowthKib();
  result.peakReset = run.peakReset ? 1 : 0;
  document = {};
  std::ifstream in(path, std::ios::binary);
  const std::string pdf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  result.contentBytes = InflateFlateStreams(pdf).totalBytes;
  result.ok = 1;
  return result;
}

std::string Dashed(std::string name) {
  std::replace(name.begin(), name.end(), ' ', '-');
  return name;
}

}  // namespace

int main(int argc, char** argv) {
  setenv("FONTCONFIG_FILE", ZQ_BENCH_FONTS_CONF, 0);
  double scale = 1;
  std::string only;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--scale" && i + 1 < argc) {
      scale = std::strtod(argv[++i], nullptr);
    } else if (arg == "--only" && i + 1 < argc) {
      only = argv[++i];
    } else {
      std::fprintf(stderr, "usage: %s [--scale F] [--only NAME]\n", argv[0]);
      return 2;
    }
  }
  if (!(scale > 0 && scale <= 100)) {
    std::fprintf(stderr, "the scale must lie in (0, 100]\n");
    return 2;
  }

  std::printf("Hostile pictures: one letter page holding one picture of N repeated pieces, file output, each\n"
              "export in a child process. out/in: output bytes per input byte; s/MB: seconds per input\n"
              "megabyte; content/in: the output's Flate streams inflated, per input byte;\n"
              "growth/in: the rise of resident memory during the export per input byte.\n\n");
  std::printf("%-20s %8s %10s %12s %8s %9s %9s %10s %10s\n", "shape", "pieces", "input KB", "output KB", "seconds",
              "out/in", "s/MB", "content/in", "growth/in");
  bool failed = false;
  for (const zq::host::AmplificationShape& shape : zq::host::AmplificationShapes()) {
    if (!only.empty() && only != Dashed(shape.name)) continue;
    double worstRatio = 0, worstSeconds = 0, worstContent = 0, worstGrowth = 0;
    for (uint32_t size : SizesOf(shape.kind)) {
      const auto units = std::max<uint32_t>(1, static_cast<uint32_t>(size * scale));
      const Result r = InChild<Result>([&] { return Measure(shape.kind, units); });
      if (!r.ok || r.status != ZQ_OK) {
        std::printf("%-20s %8u  failed (status %u)\n", shape.name, units, r.status);
        failed = true;
        continue;
      }
      const double input = static_cast<double>(r.inputBytes);
      const double ratio = static_cast<double>(r.outputBytes) / input;
      const double perMb = r.seconds / (input / 1e6);
      const double content = static_cast<double>(r.contentBytes) / input;
      const double growth = static_cast<double>(r.growthKib) * 1024 / input;
      worstRatio = std::max(worstRatio, ratio);
      worstSeconds = std::max(worstSeconds, perMb);
      worstContent = std::max(worstContent, content);
      worstGrowth = std::max(worstGrowth, growth);
      std::printf("%-20s %8u %10.1f %12.1f %8.3f %9.1f %9.2f %10.1f %10.1f%s\n", shape.name, units, input / 1e3,
                  static_cast<double>(r.outputBytes) / 1e3, r.seconds, ratio, perMb, content, growth,
                  r.peakReset ? "" : " (peak over the process life)");
    }
    std::printf("%-20s %8s %10s %12s %8s %9.1f %9.2f %10.1f %10.1f\n", shape.name, "worst", "", "", "", worstRatio,
                worstSeconds, worstContent, worstGrowth);
  }
  return failed ? 1 : 0;
}
