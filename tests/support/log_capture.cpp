/*
 * Hooks into the log on construction and stores the lines it is passed in a list that tests query,
 * with one mutex held around each access.
 */
#include "tests/support/log_capture.h"

namespace testing_support {

LogCapture::LogCapture() {
    core::setLogObserver([this](core::LogLevel level, const std::string& text) {
        std::lock_guard guard(lock_);
        lines_.emplace_back(level, text);
    });
}

// The observer captured this object's address, so it has to be unset before the members go.
LogCapture::~LogCapture() { core::setLogObserver({}); }

std::vector<std::pair<core::LogLevel, std::string>> LogCapture::lines() const {
    std::lock_guard guard(lock_);
    return lines_;
}

int LogCapture::count(const std::string& text, core::LogLevel level) const {
    std::lock_guard guard(lock_);
    int found = 0;
    for (const auto& [lineLevel, line] : lines_)
        if ((level < 0 || lineLevel == level) && line.find(text) != std::string::npos)
            ++found;
    return found;
}

void LogCapture::clear() {
    std::lock_guard guard(lock_);
    lines_.clear();
}

}  // namespace testing_support
