// Points fontconfig at the test configuration (the fixture fonts and the
// Debian fonts of scripts/install-deps), so that text records of a fuzzed
// metafile reach real font programs, the same ones everywhere. The copy
// names the fixture folder by its absolute path: fontconfig's own
// resolution of a relative folder leaks.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace zq::fuzz {

inline void UseFixtureFonts() {
  std::ifstream in(ZQ_FIXTURES_DIR "/fonts.conf");
  std::stringstream text;
  text << in.rdbuf();
  std::string config = text.str();
  const std::string relative = "<dir prefix=\"relative\">fonts</dir>";
  if (const size_t at = config.find(relative); at != std::string::npos)
    config.replace(at, relative.size(), "<dir>" ZQ_FIXTURES_DIR "/fonts</dir>");
  // Written under a private name and renamed, as parallel jobs start at once.
  const std::string path = ZQ_FUZZ_WORK_DIR "/fonts.conf";
  const std::string temporary = path + "." + std::to_string(getpid());
  {
    std::ofstream out(temporary, std::ios::trunc);
    out << config;
  }
  if (std::rename(temporary.c_str(), path.c_str()) == 0) setenv("FONTCONFIG_FILE", path.c_str(), 1);
}

}  // namespace zq::fuzz
