// Collects the log's lines, quiet levels included, while it lives: tests check what a reader or
// a screen said through it.
#pragma once

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "core/log.h"

namespace testing_support {

class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::pair<core::LogLevel, std::string>> lines() const;
    // How many lines hold `text` (at `level`, or at any level when it is -1).
    int count(const std::string& text, core::LogLevel level = -1) const;
    bool has(const std::string& text, core::LogLevel level = -1) const { return count(text, level) > 0; }
    void clear();

private:
    mutable std::mutex lock_;
    std::vector<std::pair<core::LogLevel, std::string>> lines_;
};

}  // namespace testing_support
