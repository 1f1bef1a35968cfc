// The process's error mode. No call of the layer shows a dialog, so the
// mode changes nothing; it is kept so that callers can restore it.
#include <atomic>

#include "platform/kernel.h"

namespace {
std::atomic<UINT> errorMode{0};
}

extern "C" UINT SetErrorMode(UINT mode) { return errorMode.exchange(mode); }
