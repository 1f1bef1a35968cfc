// Our subsetter against `hb-subset --retain-gids` on the same glyph set: a
// page of European text in DejaVu Sans and a page of Chinese text in the
// first member of WenQuanYi Zen Hei. Ours is timed in process over the font
// held in memory (closure, size pass, write pass, as the export runs it);
// hb-subset is timed per subset from its own repetitions (-n), so that its
// process start and font loading are left out, and once as a whole run.
//
//   zq_bench_subset [--runs N]
#include <ft2build.h>
#include FT_FREETYPE_H
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "bench/sfnt_file.h"
#include "fonts/subset.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

struct FontCase {
  const char* label;
  const char* path;
  uint32_t member;
  std::vector<uint32_t> text;  // code points of the page
};

double Seconds(Clock::time_point from, Clock::time_point to) { return std::chrono::duration<double>(to - from).count(); }

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

std::vector<uint32_t> EuropeanPage() {
  std::vector<uint32_t> text;
  for (uint32_t c = 0x20; c <= 0x7E; ++c) text.push_back(c);     // Basic Latin
  for (uint32_t c = 0xC0; c <= 0xFF; ++c) text.push_back(c);     // accented letters (composites)
  for (uint32_t c = 0x391; c <= 0x3C9; ++c) text.push_back(c);   // Greek
  for (uint32_t c = 0x410; c <= 0x44F; ++c) text.push_back(c);   // Cyrillic
  for (uint32_t c : {0x2013u, 0x2014u, 0x2018u, 0x2019u, 0x201Cu, 0x201Du, 0x2022u, 0x2026u, 0x20ACu})
    text.push_back(c);
  return text;
}

// 500 different ideographs spread over the unified block, with the ASCII
// and the punctuation of Chinese text.
std::vector<uint32_t> ChinesePage() {
  std::vector<uint32_t> text;
  for (uint32_t c = 0x20; c <= 0x7E; ++c) text.push_back(c);
  for (uint32_t c = 0x3000; c <= 0x3011; ++c) text.push_back(c);
  for (uint32_t c = 0xFF01; c <= 0xFF1F; ++c) text.push_back(c);
  for (uint32_t i = 0; i < 500; ++i) text.push_back(0x4E00 + (i * 7919u) % (0x9FA5 - 0x4E00));
  return text;
}

// The glyphs of the text by the font's cmap, with .notdef.
std::vector<uint32_t> GlyphsOf(const FontCase& font, uint32_t* missing) {
  FT_Library library;
  FT_Face face;
  if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, font.path, font.member, &face) != 0) {
    std::fprintf(stderr, "cannot open %s\n", font.path);
    std::exit(2);
  }
  std::set<uint32_t> glyphs{0};
  *missing = 0;
  for (uint32_t c : font.text) {
    const FT_UInt glyph = FT_Get_Char_Index(face, c);
    if (glyph == 0) ++*missing;
    glyphs.insert(glyph);
  }
  FT_Done_Face(face);
  FT_Done_FreeType(library);
  return {glyphs.begin(), glyphs.end()};
}

// Closure and both passes of the subsetter; answers the subset's size.
uint32_t OurSubset(const zq::bench::SfntFile& file, const SubsetSource& source, const std::vector<uint32_t>& glyphs,
                   std::vector<uint8_t>& out) {
  std::vector<uint32_t> used(file.numGlyphs(), 0);
  for (uint32_t glyph : glyphs)
    if (glyph < used.size()) used[glyph] = kGlyphUsedWithoutCode;
  CloseCompositeGlyphs(file.Table(kTableLoca), file.Table(kTableGlyf), file.numGlyphs(), file.longLoca(), used);
  const uint32_t size = BuildSubsetSfnt(source, used, nullptr, 0);
  out.resize(size);
  if (size == 0 || BuildSubsetSfnt(source, used, out.data(), out.size()) != size) return 0;
  return size;
}

// Wall time of one hb-subset process.
double RunTool(const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const auto start = Clock::now();
  pid_t child;
  if (posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  waitpid(child, &status, 0);
  const auto end = Clock::now();
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? Seconds(start, end) : -1;
}

uint64_t FileSize(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
}

struct ToolFigures {
  double perSubset = -1;  // seconds, start-up excluded
  double wholeRun = -1;   // seconds of one process with one subset
  uint64_t bytes = 0;
};

ToolFigures HbSubset(const FontCase& font, const std::string& gidsFile, const std::string& output,
                     const std::vector<std::string>& extra, int runs) {
  std::vector<std::string> base{"hb-subset", "--retain-gids", "--gids-file=" + gidsFile,
                                "--face-index=" + std::to_string(font.member), "--output-file=" + output};
  base.insert(base.end(), extra.begin(), extra.end());
  base.push_back(font.path);
  constexpr int kRepeats = 50;
  std::vector<std::string> repeated = base;
  repeated.insert(repeated.begin() + 1, "--num-iterations=" + std::to_string(kRepeats + 1));
  std::vector<double> once, many;
  for (int run = 0; run < std::max(3, runs / 4); ++run) {
    once.push_back(RunTool(base));
    many.push_back(RunTool(repeated));
  }
  ToolFigures figures;
  if (*std::min_element(once.begin(), once.end()) < 0 || *std::min_element(many.begin(), many.end()) < 0)
    return figures;
  figures.wholeRun = Median(once);
  figures.perSubset = std::max(0.0, (Median(many) - figures.wholeRun) / kRepeats);
  RunTool(base);
  figures.bytes = FileSize(output);
  return figures;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 31;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--runs" && i + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++i]));
    } else {
      std::fprintf(stderr, "usage: %s [--runs N]\n", argv[0]);
      return 2;
    }
  }
  const std::vector<FontCase> fonts{
      {"DejaVu Sans, European page", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0, EuropeanPage()},
      {"WenQuanYi Zen Hei, Chinese page", "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc", 0, ChinesePage()},
  };
  const std::string dir = ZQ_BENCH_OUTPUT_DIR;
  std::printf("Subsetting one page's glyph set (glyph ids kept); ours in process, median of %d runs;\n"
              "hb-subset per subset from its --num-iterations (start-up excluded), and one whole run.\n"
              "'same tables' keeps only the nine tables ours writes (cvt fpgm glyf head hhea hmtx loca maxp prep).\n\n",
              runs);
  std::printf("%-32s %7s %9s  %-28s %10s %10s %10s\n", "font", "glyphs", "font KB", "subsetter", "ms/subset",
              "run ms", "bytes");
  int failures = 0;
  for (size_t index = 0; index < fonts.size(); ++index) {
    const FontCase& font = fonts[index];
    uint32_t missing = 0;
    const std::vector<uint32_t> glyphs = GlyphsOf(font, &missing);
    const zq::bench::SfntFile file(font.path, font.member);
    const SubsetSource source = file.Source();
    std::vector<uint8_t> out;
    std::vector<double> times;
    uint32_t size = 0;
    for (int run = 0; run < runs; ++run) {
      const auto start = Clock::now();
      size = OurSubset(file, source, glyphs, out);
      times.push_back(Seconds(start, Clock::now()));
    }
    const std::string stem = dir + "/subset-" + std::to_string(index);
    std::ofstream(stem + "-ours.ttf", std::ios::binary).write(reinterpret_cast<const char*>(out.data()),
                                                               static_cast<std::streamsize>(out.size()));
    std::string gids;
    for (uint32_t glyph : glyphs) gids += std::to_string(glyph) + "\n";
    std::ofstream(stem + ".gids") << gids;

    std::printf("%-32s %7zu %9zu  %-28s %10.3f %10s %10u\n", font.label, glyphs.size(), file.fileSize() / 1024,
                "ours", Median(times) * 1e3, "-", size);
    if (size == 0) ++failures;
    const ToolFigures whole = HbSubset(font, stem + ".gids", stem + "-hb.ttf", {}, runs);
    const ToolFigures same = HbSubset(
        font, stem + ".gids", stem + "-hb-same.ttf",
        {"--drop-tables=*", "--drop-tables-=cvt,fpgm,glyf,head,hhea,hmtx,loca,maxp,prep"}, runs);
    for (const auto& [name, figures] : {std::pair{"hb-subset --retain-gids", whole},
                                        std::pair{"hb-subset, same tables", same}}) {
      if (figures.bytes == 0) {
        std::printf("%-32s %7s %9s  %-28s %10s\n", "", "", "", name, "failed");
        ++failures;
        continue;
      }
      std::printf("%-32s %7s %9s  %-28s %10.3f %10.1f %10llu\n", "", "", "", name, figures.perSubset * 1e3,
                  figures.wholeRun * 1e3, static_cast<unsigned long long>(figures.bytes));
    }
    if (missing != 0) std::printf("%-32s (%u characters of the page are not in the font)\n", "", missing);
  }
  return failures == 0 ? 0 : 1;
}
