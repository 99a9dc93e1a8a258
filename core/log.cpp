/*
 * Sends error lines to standard error and to a size-capped log file, while an optional observer
 * sees the messages of every level. With a file open, an error line goes through `waiting` and is
 * written and flushed at once. Without one it is kept in `early`, which setLogFile writes out
 * first when it opens a file. One mutex guards the file state and another the observer, and the
 * two are not held together.
 */
#include "core/log.h"

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <mutex>
#include <vector>

namespace core {
namespace {

constexpr unsigned long long kLogCap = 1048576;
constexpr std::size_t kEarlyLines = 1000;
const char* const kClosingLine = "\n(the log stops here: it is kept under 1 MiB)\n";

std::mutex logLock;
std::unique_ptr<std::ofstream> logFile;
unsigned long long written = 0;
std::string waiting;
std::vector<std::string> early;
std::atomic<bool> diagnostics{false};

std::mutex observerLock;
std::shared_ptr<const LogObserver> observer;

// Runs with logLock held.
void writeWaiting() {
    if (!logFile || waiting.empty())
        return;
    if (written >= kLogCap) {
        waiting.clear();
        return;
    }
    // Only the bytes that still fit are kept: with 1048570 written, a 20-byte line gives 6 bytes
    // and then the closing line. That takes `written` past the cap, so later lines are dropped
    // above.
    if (written + waiting.size() > kLogCap) {
        waiting.resize(kLogCap - written);
        waiting += kClosingLine;
    }
    logFile->write(waiting.data(), static_cast<std::streamsize>(waiting.size()));
    logFile->flush();
    written += waiting.size();
    waiting.clear();
}

// Destroyed before `early` and `waiting` at exit, so whatever waits still reaches the file.
struct FlushAtExit {
    ~FlushAtExit() {
        std::lock_guard lock(logLock);
        writeWaiting();
    }
} flushAtExit;

}  // namespace

std::string previousLogPath(const std::string& path) {
    const std::filesystem::path file(path);
    std::filesystem::path previous = file;
    previous.replace_filename(file.stem().string() + "-previous" + file.extension().string());
    return previous.string();
}

void log(LogLevel level, const std::string& text) {
    std::shared_ptr<const LogObserver> watching;
    {
        std::lock_guard lock(observerLock);
        // The copied pointer keeps the observer alive if another thread replaces it during the
        // call, and calling it unlocked lets it call setLogObserver itself.
        watching = observer;
    }
    if (watching)
        (*watching)(level, text);
    if (level != 3)
        return;
    std::string line = "error: " + text + "\n";
    std::cerr << line << std::flush;
    std::lock_guard lock(logLock);
    if (logFile) {
        waiting += line;
        writeWaiting();
    } else if (early.size() < kEarlyLines) {
        early.push_back(std::move(line));
    }
}

bool setLogFile(const std::string& path) {
    std::lock_guard lock(logLock);
    if (logFile) {
        writeWaiting();
        logFile.reset();
    }
    // The log a player is asked to attach after a failure must outlive the next start: the
    // former run's file is kept beside the new one (only a file; a folder there stays).
    std::error_code error;
    // An empty file is not moved, so it cannot replace a useful former log. `error` is tested last
    // because a failed file_size returns a huge value that would pass the test above 0.
    if (std::filesystem::is_regular_file(std::filesystem::symlink_status(path, error)) &&
        std::filesystem::file_size(path, error) > 0 && !error)
        std::filesystem::rename(path, previousLogPath(path), error);
    // Binary mode keeps newlines untranslated, so `written` matches the bytes in the file.
    auto file = std::make_unique<std::ofstream>(path, std::ios::out | std::ios::trunc | std::ios::binary);
    written = 0;
    if (!file->is_open())
        return false;
    logFile = std::move(file);
    for (const std::string& line : early)
        waiting += line;
    early.clear();
    writeWaiting();
    return true;
}

void setLogObserver(LogObserver next) {
    std::lock_guard lock(observerLock);
    if (next)
        observer = std::make_shared<const LogObserver>(std::move(next));
    else
        observer.reset();
}

void flushLog() {
    std::lock_guard lock(logLock);
    writeWaiting();
}

void flushLogIfDue() {}

void setDiagnostics(bool on) { diagnostics.exchange(on); }

bool diagnosticsEnabled() { return diagnostics.load(); }

}  // namespace core
