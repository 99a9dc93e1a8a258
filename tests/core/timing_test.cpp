#include "core/timing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace {

TEST(Timing, SectionsAreFoundByExactName) {
    core::Section& first = core::section("test: exact name");
    EXPECT_EQ(&core::section("test: exact name"), &first);
    EXPECT_NE(&core::section("TEST: exact name"), &first);
    EXPECT_EQ(first.name, "test: exact name");
    EXPECT_EQ(first.nanoseconds.load(), 0u);
    EXPECT_EQ(first.count.load(), 0u);
    // Many later registrations do not move the first record.
    for (int i = 0; i < 1000; ++i)
        core::section("test: filler " + std::to_string(i));
    EXPECT_EQ(&core::section("test: exact name"), &first);

    // Each name is listed once, in the order of its first request.
    const std::vector<std::string> names = core::sectionNames();
    const auto at = [&](const std::string& name) {
        return std::find(names.begin(), names.end(), name) - names.begin();
    };
    EXPECT_EQ(std::count(names.begin(), names.end(), "test: exact name"), 1);
    EXPECT_LT(at("test: exact name"), at("TEST: exact name"));
    EXPECT_LT(at("TEST: exact name"), at("test: filler 0"));
    EXPECT_EQ(at("test: filler 999") - at("test: filler 0"), 999);
}

TEST(Timing, TakeReportsLargestFirstAndResets) {
    core::takeSections();
    EXPECT_TRUE(core::takeSections().empty());

    core::Section& small = core::section("test: small");
    core::Section& large = core::section("test: large");
    core::Section& idle = core::section("test: idle");
    small.nanoseconds += 2000;
    small.count += 1;
    large.nanoseconds += 1500000;
    large.count += 1;
    idle.nanoseconds += 99;  // time without a pass gives no row but is reset

    const std::vector<core::SectionTime> rows = core::takeSections();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].name, "test: large");
    EXPECT_DOUBLE_EQ(rows[0].microseconds, 1500.0);
    EXPECT_EQ(rows[0].count, 1u);
    EXPECT_EQ(rows[1].name, "test: small");
    EXPECT_DOUBLE_EQ(rows[1].microseconds, 2.0);
    EXPECT_EQ(idle.nanoseconds.load(), 0u);
    EXPECT_TRUE(core::takeSections().empty());
}

// A process-wide worker like the audio feeder: made before any section, joined when its static
// goes at exit, and timing its last piece of work while that happens.
class LateWorker {
public:
    LateWorker()
        : thread_([this] {
              std::unique_lock lock(mutex_);
              wake_.wait(lock, [this] { return stopping_; });
              core::section("test: at exit").count += 1;
          }) {}
    ~LateWorker() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::thread thread_;
};

TEST(TimingDeathTest, SectionsOutliveTheStaticsTornDownAtExit) {
    // A fresh process, so that the worker is made before the first section.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            static LateWorker worker;
            core::section("test: before exit").count += 1;
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
