// SIGINT, SIGTERM and SIGHUP during an export must not leave the temporary
// output file behind. The handler removes the one path registered here and
// then lets the signal end the process as it would have; only
// async-signal-safe calls run in it, on a path copied beforehand.
#pragma once

#include <string>

namespace zq::cli {

// mkstemp(pattern), the file registered for removal before any of the
// signals can be taken: they wait while it is made. Installs the handlers
// on first use (a signal the process was started ignoring stays ignored).
// Answers the descriptor, or -1 with errno set.
int MakeTemporaryFile(std::string& pattern);
// After the file was renamed or removed: nothing to remove any more.
void KeepOnSignal();

}  // namespace zq::cli
