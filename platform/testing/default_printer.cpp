// The default printer a test can give the system, so that the printer path
// of the reference device context can be reached.
#include <mutex>

#include "platform/testing.h"
#include "testing/hooks.h"

namespace {

struct DefaultPrinterState {
  std::mutex mutex;
  bool set = false;
  zq::platform::PrinterSetting printer;
};

DefaultPrinterState& State() {
  static auto* state = new DefaultPrinterState;
  return *state;
}

}  // namespace

namespace zq::platform {

bool DefaultPrinter(PrinterSetting* printer) {
  DefaultPrinterState& state = State();
  std::lock_guard lock(state.mutex);
  if (!state.set) return false;
  try {
    *printer = state.printer;
  } catch (...) {
    return false;
  }
  return true;
}

}  // namespace zq::platform

extern "C" void ZqTestSetDefaultPrinter(const char* deviceDriverPort, int dpi) {
  DefaultPrinterState& state = State();
  std::lock_guard lock(state.mutex);
  state.set = false;
  if (deviceDriverPort == nullptr) return;
  try {
    state.printer.profile = deviceDriverPort;
    state.printer.device = state.printer.profile.substr(0, state.printer.profile.find(','));
    state.printer.dpi = dpi;
    state.set = true;
  } catch (...) {
    // Left unset: the test sees no printer.
  }
}
