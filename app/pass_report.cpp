/*
 * Keeps running totals of the loop's passes and turns them into a four-line text that can be read
 * back. Each call of `passed` adds to the totals first and only then, if a path was given, writes
 * them out, so the counts hold even while reporting is off. The parser takes the lines in whatever
 * order they come.
 */
#include "app/pass_report.h"

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "core/text.h"

namespace play {

std::string formatPassCounts(const PassCounts& counts) {
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.6f", counts.seconds);
    return "passes " + std::to_string(counts.passes) + "\nkeys " + std::to_string(counts.keyEvents) + "\nseconds " +
           seconds + "\nwindow " + counts.window + "\n";
}

std::optional<PassCounts> parsePassCounts(std::string_view text) {
    PassCounts counts;
    int found = 0;
    bool whole = true;
    core::forEachLine(text, [&](std::string_view line, int) {
        const auto [key, value] = core::splitFirstWord(line);
        const char* end = value.data() + value.size();
        if (key == "passes") {
            // from_chars stops at the first character that cannot belong to the number: "12x"
            // leaves ptr before `end`, and &= keeps that failure whatever the later lines hold.
            whole &= std::from_chars(value.data(), end, counts.passes).ptr == end;
        } else if (key == "keys") {
            whole &= std::from_chars(value.data(), end, counts.keyEvents).ptr == end;
        } else if (key == "seconds") {
            whole &= std::from_chars(value.data(), end, counts.seconds).ptr == end;
        } else if (key == "window") {
            counts.window = std::string(value);
        } else {
            return;
        }
        ++found;
    });
    if (!whole || found != 4)
        return std::nullopt;
    return counts;
}

PassReport::PassReport(const char* path) : path_(path ? path : "") {}

void PassReport::passed(int keyEvents, float dt, const std::string& window) {
    ++counts_.passes;
    counts_.keyEvents += static_cast<std::uint64_t>(keyEvents);
    counts_.seconds += static_cast<double>(dt);
    counts_.window = window;
    if (!on())
        return;
    // Written beside the file and renamed over it, so a reader never sees half a report. Nothing
    // is synced: the report only lives as long as the test that reads it.
    const std::string next = path_ + ".new";
    {
        // The inner block closes the stream, which flushes it, before the rename moves the file.
        std::ofstream out(next, std::ios::binary | std::ios::trunc);
        out << formatPassCounts(counts_);
        if (!out)
            return;
    }
    std::error_code ignored;
    // The error_code form does not throw; if the rename fails, the next pass writes and tries
    // again.
    std::filesystem::rename(next, path_, ignored);
}

}  // namespace play
