/*
 * Checks parseTrackMaterials against a small two-material table: reading it back, the limits on
 * counts and sizes, and the errors. The tests write twoMaterials to bytes and overwrite one count
 * at a time, each case starting from a good copy. Changing a property, texture or material in
 * twoMaterials moves the later fields and with them the offsets in the cases.
 */
#include "gamedata/track_materials.h"

#include "tests/support/byte_writer.h"
#include "tests/support/corrupt_copies.h"
#include "tests/support/parse_error_text.h"
#include "tests/support/track_materials.h"

#include <gtest/gtest.h>

namespace {

using testing_support::parseErrorText;
using testing_support::writeTrackMaterials;

// Offsets: count 0; material 0 at 4 (type, property count 8, size 12, 3 bytes, texture count 19,
// one index); material 1 at 27 (property count 31, texture count 35); remap count 39.
assets::TrackMaterials twoMaterials() {
    assets::TrackMaterials out;
    // Three property bytes put the next count at 19, so the fields after it are read without any
    // alignment. The second material is as small as one gets: a type and two zero counts, 12
    // bytes.
    out.materials = {{3, {{'a', 'b', 'c'}}, {7}}, {9, {}, {}}};
    out.remap = {1, 0, -1};
    return out;
}

TEST(TrackMaterials, ReadsMaterialsAndRemap) {
    const auto read = assets::parseTrackMaterials(writeTrackMaterials(twoMaterials()), "r.d8m");
    ASSERT_EQ(read.materials.size(), 2u);
    EXPECT_EQ(read.materials[0].type, 3u);
    ASSERT_EQ(read.materials[0].properties.size(), 1u);
    EXPECT_EQ(read.materials[0].properties[0], (std::vector<unsigned char>{'a', 'b', 'c'}));
    EXPECT_EQ(read.materials[0].textures, (std::vector<std::int32_t>{7}));
    EXPECT_EQ(read.materials[1].type, 9u);
    EXPECT_TRUE(read.materials[1].textures.empty());
    // Number 2 keeps -1: the default material.
    EXPECT_EQ(read.remap, (std::vector<std::int32_t>{1, 0, -1}));
}

TEST(TrackMaterials, LimitsAndRefusals) {
    auto sixteen = twoMaterials();
    sixteen.materials[1].textures.assign(16, 0);
    EXPECT_EQ(assets::parseTrackMaterials(writeTrackMaterials(sixteen), "m").materials[1].textures.size(), 16u);
    auto seventeen = sixteen;
    // The second material's texture count is at 35 and read up to 39, which is where one texture
    // too many is reported.
    seventeen.materials[1].textures.push_back(0);
    EXPECT_EQ(parseErrorText([&] { assets::parseTrackMaterials(writeTrackMaterials(seventeen), "m"); }),
              "m at offset 39: implausible texture count");

    const auto good = writeTrackMaterials(twoMaterials());
    struct Case {
        std::size_t offset;
        std::uint32_t value;
        std::string expected;
    };
    // 65536 materials pass the limit but at 12 bytes each need 786432, and 55 - 4 = 51 are left.
    // In the same way a remap count of 4 needs 16 bytes where three entries leave 12.
    const Case cases[] = {
        {0, 65537, "m at offset 4: implausible material count"},
        {0, 65536, "m at offset 4: needs 786432 more bytes but only 51 remain"},
        {8, 65, "m at offset 12: implausible property count"},
        {12, 4097, "m at offset 16: implausible property size"},
        {39, 65537, "m at offset 43: implausible remap count"},
        {39, 4, "m at offset 43: needs 16 more bytes but only 12 remain"},
    };
    for (const auto& c : cases) {
        auto bytes = good;
        testing_support::overwriteU32(bytes, c.offset, c.value);
        EXPECT_EQ(parseErrorText([&] { assets::parseTrackMaterials(bytes, "m"); }), c.expected) << c.offset;
    }
    auto trailing = good;
    trailing.push_back(0);
    EXPECT_EQ(parseErrorText([&] { assets::parseTrackMaterials(trailing, "m"); }),
              "m at offset 55: unexpected data after the remap table");
}

TEST(TrackMaterials, DamagedCopiesThrowOrRead) {
    testing_support::expectCorruptCopiesParseOrThrow(writeTrackMaterials(twoMaterials()),
                                                     [](const auto& b) { assets::parseTrackMaterials(b, "m"); });
}

}  // namespace
