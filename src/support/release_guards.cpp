/*
 * Puts a null test before the system's delete calls; Release empties the guard first, so a second
 * call answers 0.
 */
#include "support/release_guards.h"

#include "platform/gdi.h"
#include "platform/metafile.h"

int DeleteDcSafe(HDC dc) { return dc != nullptr ? DeleteDC(dc) : 0; }

int DeleteEnhMetaFileSafe(HENHMETAFILE metafile) {
  return metafile != nullptr ? DeleteEnhMetaFile(metafile) : 0;
}

int EnhMetaFileGuard::Release() {
  HENHMETAFILE metafile = metafile_;
  metafile_ = nullptr;
  return DeleteEnhMetaFileSafe(metafile);
}
