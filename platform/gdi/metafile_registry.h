// What the object-type query needs to know about metafile handles.
#pragma once

#include <cstdint>

#pragma GCC visibility push(hidden)

namespace zq::platform {

// True when the value names a metafile that has not been deleted; the
// value is not read.
bool IsLiveMetafile(uintptr_t value);

}  // namespace zq::platform

#pragma GCC visibility pop
