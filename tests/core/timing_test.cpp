#include "core/timing.h"

#include <gtest/gtest.h>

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

}  // namespace
