// Link targets made relative to the document's location where both share a
// root (drive, UNC host, or scheme and host), so that a moved folder keeps
// its links; other targets get one canonical absolute form.
#pragma once

#include <cstddef>
#include <string>

#include "support/uri.h"

// Rewrites `target` against the location text `location` (normalised by a
// base-mode parse into `locationUri`); answers the new length (0: the target
// names nothing).
size_t MakeRelativeTarget(std::u16string& target, const std::u16string& location, const Uri& locationUri);
