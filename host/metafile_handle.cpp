#include "host/metafile_handle.h"

#include <utility>

namespace zq::host {

MetafileHandle::~MetafileHandle() {
  if (handle_) DeleteEnhMetaFile(handle_);
}

MetafileHandle::MetafileHandle(MetafileHandle&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)) {}

MetafileHandle& MetafileHandle::operator=(MetafileHandle&& other) noexcept {
  if (this != &other) {
    if (handle_) DeleteEnhMetaFile(handle_);
    handle_ = std::exchange(other.handle_, nullptr);
  }
  return *this;
}

HENHMETAFILE MetafileHandle::release() { return std::exchange(handle_, nullptr); }

}  // namespace zq::host
