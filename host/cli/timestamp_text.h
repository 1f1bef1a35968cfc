// What a time stamp that was not obtained means to the user of zq-export:
// the servers asked, and the cause the filter leaves in the thread's last
// error (zq_pdf.h, ZQ_TSA_*).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "host/cli/options.h"

namespace zq::cli {

// The time-stamp servers of the command's signatures, "A" or "A or B".
std::string TimestampServers(const Options& options);

// The cause in words; none for a value that is not a time-stamp cause.
std::optional<std::string> TimestampCause(uint32_t lastError);

}  // namespace zq::cli
