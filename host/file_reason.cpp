#include "host/file_reason.h"

#include <cctype>
#include <cstring>

namespace zq::host {

std::string FileReason(int error) {
  std::string reason = std::strerror(error);
  // "No such file or directory", but an abbreviation such as "I/O error"
  // keeps its capitals.
  if (reason.size() > 1 && std::isupper(static_cast<unsigned char>(reason[0])) &&
      std::islower(static_cast<unsigned char>(reason[1])))
    reason[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(reason[0])));
  return reason;
}

}  // namespace zq::host
