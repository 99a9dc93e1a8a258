/*
 * Checks the byte map, a grid of codes that is stored as cells of 64 x 64 samples. A cell is
 * either one code or a reference into a tree of quarters that ends in 8 x 8 blocks. The tests
 * build a map, write it out and read it back, then ask for codes by column and row or for values
 * by world position. The world lookup clamps the position, applies scale and offset to the code,
 * and divides by 255.
 */
#include "gamedata/byte_map.h"

#include "tests/support/byte_map.h"
#include "tests/support/byte_writer.h"
#include "tests/support/corrupt_copies.h"
#include "tests/support/parse_error_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using testing_support::makeByteMap;
using testing_support::parseErrorText;
using testing_support::writeByteMap;

// Sends the map through its file form, so the tests look at what the parser made of the bytes and
// not at the fields they set themselves.
assets::ByteMap reread(const assets::ByteMap& map) { return assets::ByteMap(writeByteMap(map), "m.sqh"); }

// 128 x 128 samples: cells 0 and 40 in the band at maxZ, then a split cell and 200. The split
// cell's tree: node 0 (quarters 10, node 1, 0, 0), node 1 (20, node 2, 0, 0), node 2 (30,
// block 0, 0, 0).
assets::ByteMap splitMap() {
    auto map = makeByteMap(128, 128, 0, 0, 128, 128, 0);
    // Numbers below 255 are codes, and from 255 up they are references to entry (number - 255). In
    // a cell, 255 is node 0. In a node, 256 is node 1 and 257 is node 2, while on the last level
    // 255 is block 0.
    map.cells = {0, 40, 255, 200};
    map.nodes = {{10, 256, 0, 0}, {20, 257, 0, 0}, {30, 255, 0, 0}};
    // Each number is one row of eight samples with two bits each, lowest bits first. 0x00e4 is 11
    // 10 01 00 in binary, so that row starts 0, 1, 2, 3.
    map.blocks = {{0x0000, 0x5555, 0xaaaa, 0xffff, 0x00e4, 0, 0, 0}};
    return map;
}

TEST(ByteMap, UniformCellAnswersEverywhere) {
    // 64 x 64 samples make exactly one cell, so a single code answers for the whole map, and for
    // positions far outside it too.
    const auto map = reread(makeByteMap(64, 64, -50, -50, 50, 50, 7));
    EXPECT_EQ(map.width, 64);
    EXPECT_EQ(map.maxY, 10.0f);
    for (auto [column, row] : {std::pair{0, 0}, {63, 63}, {17, 40}})
        EXPECT_EQ(map.code(column, row), 7);
    for (auto [x, z] : {std::pair{0.0f, 0.0f}, {-1e6f, 1e6f}, {1e30f, -1e30f}})
        EXPECT_FLOAT_EQ(map.sample(x, z), 7.0f / 255.0f) << x << " " << z;
}

TEST(ByteMap, CodesDescendThroughNodesToBlocks) {
    const auto map = reread(splitMap());
    struct Case {
        int column, row, expected;
    };
    // Take (56, 67). It lies in cell 2 at column 56, row 3. Column 56 is in the right half of 64,
    // leaving 24, then in the right half of 32, leaving 8, then in the right half of 16, leaving
    // 0. That leads through nodes 0, 1 and 2 to block 0, where row 3 is 0xffff and gives 3.
    const Case cases[] = {
        {5, 5, 0},      {100, 0, 40},   {100, 100, 200}, {0, 64, 10},  {40, 64, 20},
        {48, 64, 30},   {10, 100, 0},   {56, 67, 3},     {57, 65, 1},  {58, 66, 2},
        {56, 68, 0},    {57, 68, 1},    {58, 68, 2},     {59, 68, 3},  {63, 71, 0},
        {-1, 0, 0},     {128, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(map.code(c.column, c.row), c.expected) << c.column << ", " << c.row;

    // References past the node or block table answer 0.
    auto dangling = splitMap();
    // 300 would be node 45 of three, and 290 below would be block 35 of one.
    dangling.cells[3] = 300;
    dangling.nodes[2][1] = 290;
    const auto read = reread(dangling);
    EXPECT_EQ(read.code(100, 100), 0);
    EXPECT_EQ(read.code(56, 67), 0);
    auto empty = makeByteMap(64, 64, 0, 0, 1, 1, 255);
    EXPECT_EQ(reread(empty).code(3, 3), 0);
}

TEST(ByteMap, SamplesWorldPositionsWithRowZeroAtMaxZ) {
    auto map = makeByteMap(128, 128, 0, 0, 128, 128, 0);
    map.cells = {1, 2, 3, 4};
    const auto read = reread(map);
    struct Case {
        float x, z;
        int expected;
    };
    // z 120 lies just under maxZ, so it falls in the upper cells 1 and 2, and z 10 in the lower 3
    // and 4. A NaN ends at column 0. Turning NaN or infinity into an int is undefined in C++, so
    // they have to be dealt with while still floats.
    const Case cases[] = {
        {10, 120, 1}, {100, 120, 2}, {10, 10, 3}, {100, 10, 4},
        {-1000, -1000, 3}, {1000, 1000, 2},  // outside: the nearest edge sample
        {std::numeric_limits<float>::quiet_NaN(), 120, 1},
        {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(), 4},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(read.sample(c.x, c.z), c.expected / 255.0f) << c.x << ", " << c.z;
}

TEST(ByteMap, ScaleAndOffsetRoundAndClamp) {
    auto blockOfThrees = makeByteMap(64, 64, 0, 0, 64, 64, 255);
    // Each quarter on each level leads on to block 0, so any position ends at a code of 3.
    blockOfThrees.nodes = {{256, 256, 256, 256}, {257, 257, 257, 257}, {255, 255, 255, 255}};
    blockOfThrees.blocks = {{0xffff, 0xffff, 0xffff, 0xffff, 0xffff, 0xffff, 0xffff, 0xffff}};
    blockOfThrees.scale = 2.0f;
    blockOfThrees.offset = 10;
    // 3 / 2 = 1.5 rounds away from zero to 2, plus 10.
    EXPECT_FLOAT_EQ(reread(blockOfThrees).sample(30, 30), 12.0f / 255.0f);

    auto below = makeByteMap(64, 64, 0, 0, 64, 64, 5);
    // 5 - 20 is -15 and stops at 0. The map above it in range, 250 + 10 = 260, stops at 255, which
    // is 1.0.
    below.offset = -20;
    EXPECT_EQ(reread(below).sample(1, 1), 0.0f);
    auto above = makeByteMap(64, 64, 0, 0, 64, 64, 250);
    above.offset = 10;
    EXPECT_EQ(reread(above).sample(1, 1), 1.0f);
    // A tiny scale overflows the quotient; the value still ends at 1.
    auto tiny = makeByteMap(64, 64, 0, 0, 64, 64, 200);
    // 200 / 1e-30 is 2e32, far beyond an int, so the clamp has to come before any conversion.
    tiny.scale = 1e-30f;
    EXPECT_EQ(reread(tiny).sample(1, 1), 1.0f);
}

TEST(ByteMap, RefusesWhatCannotBeAByteMap) {
    // Each case spoils one thing in an otherwise good map, so the refusal can be traced to it.
    // Width 96 is positive but not a multiple of 64. The errors share offset 60 because the whole
    // header is read before it is judged.
    const std::pair<const char*, void (*)(assets::ByteMap&)> cases[] = {
        {"width 96", [](assets::ByteMap& m) { m.width = 96; }},
        {"width 0", [](assets::ByteMap& m) { m.width = 0; }},
        {"height -64", [](assets::ByteMap& m) { m.height = -64; }},
        {"scale 0", [](assets::ByteMap& m) { m.scale = 0; }},
        {"scale NaN", [](assets::ByteMap& m) { m.scale = std::numeric_limits<float>::quiet_NaN(); }},
        {"negative node count", [](assets::ByteMap& m) { m.nodes.clear(); }},
        {"negative block count", [](assets::ByteMap& m) { m.blocks.clear(); }},
        {"no width", [](assets::ByteMap& m) { m.maxX = m.minX; }},
        {"no depth", [](assets::ByteMap& m) { m.minZ = m.maxZ; }},
        {"a sample narrower than any float", [](assets::ByteMap& m) { m.minX = 0, m.maxX = 1e-40f; }},
        {"NaN bound", [](assets::ByteMap& m) { m.minX = std::numeric_limits<float>::quiet_NaN(); }},
        {"infinite bound", [](assets::ByteMap& m) { m.maxZ = std::numeric_limits<float>::infinity(); }},
        {"NaN height bound", [](assets::ByteMap& m) { m.maxY = std::numeric_limits<float>::quiet_NaN(); }},
    };
    for (const auto& [what, change] : cases) {
        auto map = makeByteMap(64, 64, 0, 0, 64, 64, 1);
        change(map);
        auto bytes = writeByteMap(map);
        // A vector cannot have a negative size, so these two counts are written straight into the
        // finished bytes, at 52 for nodes and 56 for blocks.
        if (std::string(what) == "negative node count")
            testing_support::overwriteU32(bytes, 52, static_cast<std::uint32_t>(-1));
        if (std::string(what) == "negative block count")
            testing_support::overwriteU32(bytes, 56, static_cast<std::uint32_t>(-1));
        EXPECT_EQ(parseErrorText([&] { assets::ByteMap(bytes, "m.sqh"); }), "m.sqh at offset 60: not a byte map")
            << what;
    }

    // Tables longer than the file fail before anything is reserved.
    auto huge = writeByteMap(makeByteMap(64, 64, 0, 0, 64, 64, 1));
    // 0x7fffffc0 is a multiple of 64 and passes the header check. It gives 33554431 cells a side,
    // and their square times four bytes is the number in the message, so the size must be worked
    // out in 64 bits.
    testing_support::overwriteU32(huge, 0, 0x7fffffc0);
    testing_support::overwriteU32(huge, 4, 0x7fffffc0);
    EXPECT_EQ(parseErrorText([&] { assets::ByteMap(huge, "m"); }),
              "m at offset 60: needs 4503599358935044 more bytes but only 4 remain");
}

TEST(ByteMap, DamagedCopiesThrowOrRead) {
    testing_support::expectCorruptCopiesParseOrThrow(writeByteMap(splitMap()), [](const auto& b) {
        const assets::ByteMap map(b, "m");
        for (float x : {-10.0f, 5.0f, 60.0f, 127.0f, 500.0f})
            for (float z : {-10.0f, 5.0f, 60.0f, 127.0f, 500.0f}) {
                const float value = map.sample(x, z);
                // A NaN fails both comparisons, so this also catches a value that is not a number.
                // The positions include some outside the 0 to 128 area, where clamping applies.
                ASSERT_TRUE(value >= 0.0f && value <= 1.0f);
            }
    });
}

}  // namespace
