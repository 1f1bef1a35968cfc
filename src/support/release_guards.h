// Release helpers for system handles: no-ops on null, else the call's result.
#pragma once

#include "platform/types.h"

int DeleteDcSafe(HDC dc);
int DeleteEnhMetaFileSafe(HENHMETAFILE metafile);

// Owns a metafile handle and deletes it exactly once.
class EnhMetaFileGuard {
 public:
  EnhMetaFileGuard() = default;
  explicit EnhMetaFileGuard(HENHMETAFILE metafile) : metafile_(metafile) {}
  EnhMetaFileGuard(const EnhMetaFileGuard&) = delete;
  EnhMetaFileGuard& operator=(const EnhMetaFileGuard&) = delete;
  ~EnhMetaFileGuard() { Release(); }

  int Release();
  void Reset(HENHMETAFILE metafile) { Release(); metafile_ = metafile; }
  HENHMETAFILE get() const { return metafile_; }
  HENHMETAFILE Forget() { HENHMETAFILE m = metafile_; metafile_ = nullptr; return m; }

 private:
  HENHMETAFILE metafile_ = nullptr;
};
