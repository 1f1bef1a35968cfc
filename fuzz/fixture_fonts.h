// Points fontconfig at the test configuration (the fixture fonts and the
// Debian fonts of scripts/install-deps), so that text records of a fuzzed
// metafile reach real font programs, the same ones everywhere.
#pragma once

#include "host/private_font_config.h"

namespace zq::fuzz {

inline void UseFixtureFonts() {
  zq::host::UsePrivateFontConfig(ZQ_FIXTURES_DIR "/fonts.conf", ZQ_FIXTURES_DIR "/fonts", ZQ_FUZZ_WORK_DIR);
}

}  // namespace zq::fuzz
