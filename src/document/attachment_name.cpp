#include "document/attachment_name.h"

bool NormaliseAttachmentName(std::u16string& name, const std::u16string& location, const Uri& locationUri) {
  for (int pass = 0; pass < 2; ++pass) {
    const Uri uri = Uri::Parse(name);
    switch (uri.kind) {
      case Uri::kDrivePath:
        // C:/dir/a.doc becomes /C/dir/a.doc.
        if (name.size() > 2 && name[2] == u'/') {
          name.erase(1, 1);
        } else {
          name[1] = u'/';
        }
        name.insert(0, 1, u'/');
        return true;
      case Uri::kUncPath:
      case Uri::kUrl:
        return true;
      case Uri::kRelative:
        if (name[0] == u'/') {
          if (uri.pathLength != 0 && name.find(u':') == std::u16string::npos) name.insert(0, 1, u'/');
          return true;
        }
        if (pass == 0 && locationUri.kind != Uri::kNone &&
            (name[0] == u'.' || name.find(u'/') != std::u16string::npos)) {
          Uri::Resolve(name, location, locationUri);
          continue;  // the resolved name is normalised once more
        }
        return true;
      default:
        return false;
    }
  }
  return true;
}
