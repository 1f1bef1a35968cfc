// GetObjectType over every kind of handle the layer hands out. The kind is
// read from the value itself, then the owning registry is asked: a value
// is never dereferenced.
#include "fonts/font_objects.h"
#include "gdi/device_context.h"
#include "gdi/metafile_registry.h"
#include "kernel/handle_registry.h"
#include "platform/gdi.h"
#include "platform/kernel.h"

extern "C" DWORD GetObjectType(HGDIOBJ object) {
  using zq::platform::HandleKind;
  using zq::platform::HasKind;
  const auto value = reinterpret_cast<uintptr_t>(object);
  DWORD type = 0;
  if (HasKind(value, HandleKind::DeviceContext)) {
    type = zq::platform::DeviceContextType(value);
  } else if (HasKind(value, HandleKind::Metafile) && zq::platform::IsLiveMetafile(value)) {
    type = OBJ_ENHMETAFILE;
  } else if (zq::platform::IsLiveFont(value)) {
    type = OBJ_FONT;
  }
  if (type == 0) SetLastError(ERROR_INVALID_HANDLE);
  return type;
}
