// What the main loop tells a test that plays the real program, when the environment names a file
// for it: after every pass, how many passes have run, how many key presses and releases the
// window has taken, the seconds the loop has accounted for and the window on top. A test presses
// a key and waits until the program has taken it, and lets time go by in the program's own
// seconds, however slowly either side runs. Without the variable nothing is written.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace play {

// Names the file the report is written to.
inline constexpr char kPassReportVariable[] = "TARNVALE_PASS_REPORT";

struct PassCounts {
    std::uint64_t passes = 0;
    // Key presses and releases the window's polls took; a key's repeats while held are not counted.
    std::uint64_t keyEvents = 0;
    // The frame times the loop handed on (each pass's, capped as the loop caps it), added up.
    double seconds = 0;
    // The front end's top window, or "race" while a race runs.
    std::string window;
};

// "passes N\nkeys N\nseconds S\nwindow NAME\n".
std::string formatPassCounts(const PassCounts& counts);
// Nothing for text that is not a whole report.
std::optional<PassCounts> parsePassCounts(std::string_view text);

class PassReport {
public:
    // Off for null or an empty path (the variable unset).
    explicit PassReport(const char* path);

    // Counts one pass and, when on, replaces the file with the counts.
    void passed(int keyEvents, float dt, const std::string& window);

    bool on() const { return !path_.empty(); }
    const PassCounts& counts() const { return counts_; }

private:
    std::string path_;
    PassCounts counts_;
};

}  // namespace play
