// SIGINT, SIGTERM and SIGHUP during an export must not leave the temporary
// output file behind. The handler removes the one path registered here and
// then lets the signal end the process as it would have; only
// async-signal-safe calls run in it, on a path copied beforehand.
#pragma once

namespace zq::cli {

// Installs the handlers on first use (a signal the process was started
// ignoring stays ignored) and registers the file; false when the path is
// too long to hold, which a path the system opened never is.
bool RemoveOnSignal(const char* path);
// After the file was renamed or removed: nothing to remove any more.
void KeepOnSignal();

}  // namespace zq::cli
