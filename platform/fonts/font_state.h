// The process-wide state behind the font calls: one lock, the FreeType
// library, and the cache of opened files and faces, so that a font used on
// every page is read and parsed once.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <memory>
#include <mutex>
#include <string>

#pragma GCC visibility push(hidden)

namespace zq::platform {

class FontFace;

// Held around every use of FreeType, fontconfig and the caches. Recursive,
// because a face released under it closes its FreeType face under it too.
std::recursive_mutex& FontLock();

// Null when FreeType cannot be initialised. Call with the lock held.
FT_Library FreeTypeLibrary();

// Member `index` of the file at `path`, from the cache or opened now;
// null when the file cannot be read or is not a usable font. Call with the
// lock held.
std::shared_ptr<FontFace> OpenFace(const std::string& path, uint32_t index);

}  // namespace zq::platform

#pragma GCC visibility pop
