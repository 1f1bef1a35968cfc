// The resident memory of this process from /proc: the current size, the
// peak, and the peak's reset (so that one export's peak can be read after
// the document was generated).
#pragma once

#include <cstdint>

namespace zq::bench {

// A field of /proc/self/status in KiB ("VmRSS", "VmHWM"); 0 when missing.
uint64_t StatusKib(const char* field);
// Sets the peak back to the current size (clear_refs 5); false when the
// kernel refuses, and the peak then covers the whole process life.
bool ResetPeak();

}  // namespace zq::bench
