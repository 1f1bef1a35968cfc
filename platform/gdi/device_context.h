// Device contexts as the layer keeps them: the device's capabilities and
// the mapping state with its saved levels.
#pragma once

#include <vector>

#include "kernel/handle_registry.h"
#include "platform/gdi.h"

#pragma GCC visibility push(hidden)

namespace zq::platform {

struct DeviceCaps {
  int dpiX = 96;
  int dpiY = 96;
  int horzRes = 0;  // pixels
  int vertRes = 0;
  int horzSize = 0;  // millimetres
  int vertSize = 0;
};

struct MappingState {
  int mode = MM_TEXT;
  POINT windowOrigin{0, 0};
  POINT viewportOrigin{0, 0};
  SIZE windowExtent{1, 1};
  SIZE viewportExtent{1, 1};
};

enum class DeviceKind { Screen, Printer, Memory };

struct DeviceContext {
  DeviceKind kind = DeviceKind::Screen;
  DeviceCaps caps;
  MappingState mapping;
  std::vector<MappingState> saved;  // level n is saved[n - 1]
  uintptr_t font = 0;               // the selected font's handle value; 0 is the stock font
};

HandleRegistry<DeviceContext>& DeviceContexts();

// OBJ_DC or OBJ_MEMDC for a live context, else 0; the value is not read.
DWORD DeviceContextType(uintptr_t value);

}  // namespace zq::platform

#pragma GCC visibility pop
