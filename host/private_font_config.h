// Points fontconfig at a private configuration, so that the fonts a run sees
// do not depend on the machine.
#pragma once

#include <string>

namespace zq::host {

// Copies the configuration file `config` into `workDir` with its relative
// font folder named by the absolute `fontsDir` (fontconfig leaks a little
// when it resolves relative folders), written atomically since parallel
// processes start at once, and sets FONTCONFIG_FILE to the copy. Call before
// the first font call of the process.
bool UsePrivateFontConfig(const std::string& config, const std::string& fontsDir, const std::string& workDir);

}  // namespace zq::host
