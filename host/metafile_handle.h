// Owner of an enhanced-metafile handle of the platform.
#pragma once

#include "platform/metafile.h"

namespace zq::host {

class MetafileHandle {
 public:
  MetafileHandle() = default;
  explicit MetafileHandle(HENHMETAFILE handle) : handle_(handle) {}
  ~MetafileHandle();
  MetafileHandle(MetafileHandle&& other) noexcept;
  MetafileHandle& operator=(MetafileHandle&& other) noexcept;
  MetafileHandle(const MetafileHandle&) = delete;
  MetafileHandle& operator=(const MetafileHandle&) = delete;

  HENHMETAFILE get() const { return handle_; }
  // Gives the handle up, e.g. to the filter, which deletes the metafiles
  // that its page callback delivers.
  HENHMETAFILE release();
  explicit operator bool() const { return handle_ != nullptr; }

 private:
  HENHMETAFILE handle_ = nullptr;
};

}  // namespace zq::host
