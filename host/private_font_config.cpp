#include "host/private_font_config.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace zq::host {

bool UsePrivateFontConfig(const std::string& config, const std::string& fontsDir, const std::string& workDir) {
  std::ifstream in(config);
  std::stringstream text;
  text << in.rdbuf();
  std::string contents = text.str();
  const std::string relative = "<dir prefix=\"relative\">fonts</dir>";
  if (const size_t at = contents.find(relative); at != std::string::npos)
    contents.replace(at, relative.size(), "<dir>" + fontsDir + "</dir>");
  const std::string path = workDir + "/fonts.conf";
  const std::string temporary = path + "." + std::to_string(getpid());
  {
    std::ofstream out(temporary, std::ios::trunc);
    out << contents;
    if (!out) return false;
  }
  return std::rename(temporary.c_str(), path.c_str()) == 0 && setenv("FONTCONFIG_FILE", path.c_str(), 1) == 0;
}

}  // namespace zq::host
