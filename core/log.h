// The program's one diagnostic channel: errors go to the standard error stream and to
// "tarnvale.log" in the user folder, capped at 1 MiB.
#pragma once

#include <string>

namespace core {

// 0 details, 1 information, 2 warnings, 3 errors; only errors are written.
using LogLevel = int;

void log(LogLevel level, const std::string& text);
bool setLogFile(const std::string& path);
void flushLog();
void flushLogIfDue();
void setDiagnostics(bool on);
bool diagnosticsEnabled();

}  // namespace core
