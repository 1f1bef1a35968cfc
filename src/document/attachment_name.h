// The file name of an embedded file in the form the file specification
// uses: drive paths as /C/dir/a.doc, UNC paths and URLs as parsed, relative
// names resolved against the document location when one is known.
#pragma once

#include <string>

#include "support/uri.h"

// False when the name is no location at all (the parser gives no kind).
bool NormaliseAttachmentName(std::u16string& name, const std::u16string& location, const Uri& locationUri);
