/*
 * Checks what reaches the log file, how early lines are held until a file opens, how the size cap
 * ends a file, and what an observer sees. The open file, the held lines and the observer belong to
 * the whole process, so one test's leftovers can reach the next; tests drain held lines into
 * another file first, or compare only the end of the content. Pointing the log at a folder that
 * doesn't exist closes the current file, and error lines are then held for the next file that
 * opens.
 */
#include "core/log.h"

#include "tests/support/log_capture.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using testing_support::readFileText;

// Opens `file` as the log once any lines held from before (logged by whatever ran earlier in this
// process while no log was open) have gone to a file of their own.
bool openFreshLog(const testing_support::TempDir& dir, const std::filesystem::path& file) {
    core::setLogFile((dir.path() / "before.log").string());
    return core::setLogFile(file.string());
}

TEST(Log, OnlyErrorsAreWrittenAndEarlyLinesComeFirst) {
    testing_support::TempDir dir;
    core::setLogFile((dir.path() / "no-such-folder" / "x.log").string());  // closes any open file
    core::log(3, "before");
    core::log(2, "warning");
    core::log(1, "info");
    const auto file = dir.path() / "tarnvale.log";
    ASSERT_TRUE(core::setLogFile(file.string()));
    core::log(3, "after");
    const std::string content = readFileText(file);
    // Lines held from earlier tests may stand ahead of these two, so only the ending is compared.
    EXPECT_TRUE(content.ends_with("error: before\nerror: after\n")) << content;
    EXPECT_EQ(content.find("warning"), std::string::npos);
}

TEST(Log, TheFormerRunsLogIsKeptBesideTheNewOne) {
    testing_support::TempDir dir;
    const auto file = dir.path() / "tarnvale.log";
    const auto previous = dir.path() / "tarnvale-previous.log";
    EXPECT_EQ(core::previousLogPath(file.string()), previous.string());
    ASSERT_TRUE(openFreshLog(dir, file));
    core::log(3, "first run");
    // Opening the same path again first moves the old content to the previous log, then starts an
    // empty file.
    ASSERT_TRUE(core::setLogFile(file.string()));
    core::log(3, "second run");
    EXPECT_EQ(readFileText(file), "error: second run\n");
    EXPECT_EQ(readFileText(previous), "error: first run\n");
    // An empty log keeps the one before it.
    ASSERT_TRUE(core::setLogFile((dir.path() / "other.log").string()));
    // The log has moved on to other.log, so this file can be emptied from outside. Reopening it
    // must not replace a useful previous log with an empty one.
    std::filesystem::resize_file(file, 0);
    ASSERT_TRUE(core::setLogFile(file.string()));
    EXPECT_EQ(readFileText(previous), "error: first run\n");
}

TEST(Log, CapCutsTheLineThatPassesItAndStops) {
    testing_support::TempDir dir;
    const auto file = dir.path() / "tarnvale.log";
    ASSERT_TRUE(openFreshLog(dir, file));
    // 1,048,000 bytes of whole lines ("error: " + 993 + "\n" = 1,001 bytes a line)...
    const std::string text(993, 'x');
    for (int i = 0; i < 1046; ++i)
        core::log(3, text);
    // 1,046 lines of 1,001 bytes make 1,047,046; this one adds 7 + 946 + 1 = 954.
    core::log(3, std::string(946, 'y'));  // brings the file to exactly 1,048,000
    ASSERT_EQ(std::filesystem::file_size(file), 1048000u);
    // ...then a 1,000-byte line keeps its first 576 bytes and gets the closing line.
    core::log(3, std::string(992, 'z'));
    core::log(3, "dropped");
    const std::string content = readFileText(file);
    // The closing line comes on top of the 1,048,576 bytes, so the file ends 46 bytes over the
    // cap.
    EXPECT_EQ(content.size(), 1048576u + 46u);
    EXPECT_EQ(content.substr(content.size() - 46), "\n(the log stops here: it is kept under 1 MiB)\n");
    EXPECT_EQ(content.find("dropped"), std::string::npos);

    // A new file allows another 1 MiB.
    const auto second = dir.path() / "second.log";
    ASSERT_TRUE(core::setLogFile(second.string()));
    core::log(3, "fresh");
    EXPECT_EQ(readFileText(second), "error: fresh\n");
}

TEST(Log, LowerLevelsProduceNothing) {
    testing_support::TempDir dir;
    const auto file = dir.path() / "tarnvale.log";
    ASSERT_TRUE(openFreshLog(dir, file));
    testing::internal::CaptureStderr();
    for (core::LogLevel level : {0, 1, 2})
        core::log(level, "quiet");
    // After a flush, a line still waiting in a buffer would show up in the file and fail the
    // check.
    core::flushLog();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(readFileText(file), "");
}

TEST(Log, LineThatFillsTheCapExactlyIsWrittenWhole) {
    testing_support::TempDir dir;
    const auto file = dir.path() / "tarnvale.log";
    ASSERT_TRUE(openFreshLog(dir, file));
    const std::string text(993, 'x');
    for (int i = 0; i < 1047; ++i)
        core::log(3, text);  // 1,048,047 bytes
    core::log(3, std::string(521, 'y'));  // 529 more: exactly 1,048,576
    core::log(3, "dropped");
    const std::string content = readFileText(file);
    // Reaching the cap exactly cuts nothing, and no closing line follows even after `dropped` is
    // refused.
    EXPECT_EQ(content.size(), 1048576u);
    EXPECT_TRUE(content.ends_with("y\n"));
}

TEST(Log, OnlyTheFirstThousandEarlyLinesAreHeld) {
    testing_support::TempDir dir;
    // Held lines are drained first so that the count below starts from zero; the next call closes
    // the file and holding begins.
    ASSERT_TRUE(openFreshLog(dir, dir.path() / "first.log"));
    core::setLogFile((dir.path() / "no-such-folder" / "x.log").string());
    testing::internal::CaptureStderr();
    for (int i = 1; i <= 1001; ++i)
        core::log(3, "held " + std::to_string(i));
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_NE(printed.find("error: held 1001\n"), std::string::npos);
    const auto file = dir.path() / "tarnvale.log";
    ASSERT_TRUE(core::setLogFile(file.string()));
    const std::string content = readFileText(file);
    // When the hold is full the newest line is dropped, not the oldest: 1 to 1,000 remain.
    EXPECT_EQ(std::count(content.begin(), content.end(), '\n'), 1000);
    EXPECT_TRUE(content.ends_with("error: held 1000\n"));
}

TEST(Log, LinesWaitForAFileThatCanBeOpened) {
    testing_support::TempDir dir;
    EXPECT_FALSE(core::setLogFile((dir.path() / "no-such-folder" / "x.log").string()));
    core::log(3, "held");
    const auto file = dir.path() / "late.log";
    ASSERT_TRUE(core::setLogFile(file.string()));
    EXPECT_TRUE(readFileText(file).ends_with("error: held\n"));
}

}  // namespace

TEST(LogObserver, SeesEveryLevelUntilRemoved) {
    {
        testing_support::LogCapture capture;
        core::log(0, "detail");
        core::log(2, "warning");
        core::log(3, "failure");
        const std::vector<std::pair<core::LogLevel, std::string>> expected = {
            {0, "detail"}, {2, "warning"}, {3, "failure"}};
        EXPECT_EQ(capture.lines(), expected);
        // Text and level must match on the same line: a level 3 line exists, but its text is
        // `failure`.
        EXPECT_TRUE(capture.has("warn", 2));
        EXPECT_FALSE(capture.has("warn", 3));
    }
    testing_support::LogCapture later;
    // Removing the observer by hand leaves `later` alive but cut off from new lines.
    core::setLogObserver({});
    core::log(1, "unseen");
    EXPECT_TRUE(later.lines().empty());
}
