#include "core/huge_page_allocator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// Blocks below and above the huge-page size both hold what is written and free cleanly
// (the sanitizers check the pairing of allocation and release).
TEST(HugePageAllocator, SmallAndLargeBlocksHoldTheirValues) {
    for (std::size_t count : {std::size_t(10), std::size_t(3) << 20}) {
        std::vector<std::uint32_t, core::HugePageAllocator<std::uint32_t>> values(count);
        for (std::size_t i = 0; i < count; ++i)
            values[i] = static_cast<std::uint32_t>(i * 2654435761u);
        values.resize(count + 1000);  // moves into a new block
        for (std::size_t i = 0; i < count; i += 4099)
            ASSERT_EQ(values[i], static_cast<std::uint32_t>(i * 2654435761u)) << count;
        if (count > 100) {
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(values.data()) % (std::uintptr_t(2) << 20), 0u);
        }
    }
}

}  // namespace
