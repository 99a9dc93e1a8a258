// The program's one diagnostic channel: errors go to the standard error stream and to
// "tarnvale.log" in the user folder, capped at 1 MiB.
#pragma once

#include <functional>
#include <string>

namespace core {

// 0 details, 1 information, 2 warnings, 3 errors; only errors are written.
using LogLevel = int;

void log(LogLevel level, const std::string& text);
// Starts an empty log at the path; a log file already there is first moved to
// `previousLogPath`, replacing the one before it.
bool setLogFile(const std::string& path);
// Where the former run's log is kept: "tarnvale.log" gives "tarnvale-previous.log".
std::string previousLogPath(const std::string& path);

// Sees every line with its level, the quiet levels 0-2 included, before the file's own filter.
// Tests install one to check what was said; the program installs none. An empty function
// removes it. The observer runs on the logging thread, outside the log's lock.
using LogObserver = std::function<void(LogLevel, const std::string&)>;
void setLogObserver(LogObserver observer);
void flushLog();
void flushLogIfDue();
void setDiagnostics(bool on);
bool diagnosticsEnabled();

}  // namespace core
