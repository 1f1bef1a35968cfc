// Why a file could not be used, worded as every message of the host words
// it: the system's reason in lower case ("no such file or directory"), for
// inputs, scripts, attachments, certificates, keys and the output alike.
#pragma once

#include <string>

namespace zq::host {

std::string FileReason(int error);

}  // namespace zq::host
