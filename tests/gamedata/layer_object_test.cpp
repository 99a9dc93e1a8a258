/*
 * Checks the parser for layer objects, which flattens the sections of a file into one list of
 * objects. Sections of three kinds are written, parsed and compared field by field. The refusal
 * tests then change one count or index in a small valid file and expect an exact message with its
 * offset. The last test feeds damaged copies of a track's road file, where reading or throwing is
 * accepted but nothing else.
 */
#include "gamedata/layer_object.h"

#include "tests/support/byte_writer.h"
#include "tests/support/corrupt_copies.h"
#include "tests/support/layer_object.h"
#include "tests/support/parse_error_text.h"
#include "tests/support/small_track.h"

#include <gtest/gtest.h>

namespace {

using testing_support::D8gSection;
using testing_support::makeLayerObject;
using testing_support::parseErrorText;
using testing_support::writeD8g;

// Three vertices allow the indices 0 to 2, which makes 3 the smallest index out of range.
const std::vector<std::array<float, 3>> kTriangle = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};

// One list object of three vertices. Offsets: section kind 4, object count 8, material 12,
// header 16, element count 60, elements 64, stride 96, vertex count 100, vertices 104, index
// count 212, indices 216, instance count 222, instance 226, end 290.
std::vector<unsigned char> oneObject() {
    return writeD8g({{1, {makeLayerObject(1, 7, kTriangle, {0, 1, 2}, {{5, 0, 0}})}}});
}

TEST(LayerObject, ReadsSectionsOfEveryKind) {
    auto strip = makeLayerObject(2, 3, kTriangle, {0, 1, 2, 0}, {{0, 0, 0}, {1, 2, 3}});
    strip.header = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    const std::vector<D8gSection> sections = {
        {1, {makeLayerObject(1, 7, kTriangle, {0, 1, 2}, {{5, 0, 0}})}},
        {2, {strip}},
        {3, {makeLayerObject(3, 9, kTriangle, {}, {}), makeLayerObject(3, 10, kTriangle, {}, {{0, 0, 0}})}},
    };
    const auto read = assets::parseD8g(writeD8g(sections), "road.d8g");
    // Three sections hold 1, 1 and 2 objects, and these come back as four entries in file order,
    // without a trace of the section borders.
    ASSERT_EQ(read.size(), 4u);

    EXPECT_EQ(read[0].material, 7u);
    EXPECT_EQ(read[0].primitive, assets::Primitive::list);
    EXPECT_TRUE(read[0].hasIndices);
    EXPECT_EQ(read[0].indices, (std::vector<std::uint16_t>{0, 1, 2}));
    ASSERT_EQ(read[0].elements.size(), 4u);
    EXPECT_EQ(read[0].elements[1].usage, 3);
    EXPECT_EQ(read[0].stride, 36u);
    EXPECT_EQ(read[0].vertexCount, 3u);
    EXPECT_EQ(read[0].vertices, sections[0].objects[0].vertices);
    ASSERT_EQ(read[0].instances.size(), 1u);
    // The instance offset sits in elements 12 to 14 of the matrix: x = 5 here, and z = 3 in m[14]
    // below.
    EXPECT_EQ(read[0].instances[0].m[12], 5.0f);

    EXPECT_EQ(read[1].primitive, assets::Primitive::strip);
    EXPECT_EQ(read[1].header, strip.header);
    EXPECT_EQ(read[1].indices.size(), 4u);
    EXPECT_EQ(read[1].instances[1].m[14], 3.0f);

    // Kind 3 reads no index count: strips over the vertices in order.
    EXPECT_EQ(read[2].primitive, assets::Primitive::strip);
    EXPECT_FALSE(read[2].hasIndices);
    EXPECT_TRUE(read[2].indices.empty());
    EXPECT_TRUE(read[2].instances.empty());
    EXPECT_EQ(read[3].material, 10u);
    EXPECT_EQ(read[3].instances.size(), 1u);
}

// The count alone is a complete file of 4 bytes, so one more byte is already refused at offset 4.
TEST(LayerObject, ZeroSectionsOnlyWithNothingAfter) {
    EXPECT_TRUE(assets::parseD8g(writeD8g({}), "l").empty());
    auto trailing = writeD8g({});
    trailing.push_back(0);
    EXPECT_EQ(parseErrorText([&] { assets::parseD8g(trailing, "l"); }),
              "l at offset 4: unexpected data after the last section");
}

TEST(LayerObject, RefusalsNameTheFileAndPlace) {
    const auto good = oneObject();
    // The offsets in the table below hold only for this exact layout; a change in what the writer
    // emits has to fail here first.
    ASSERT_EQ(good.size(), 290u);
    struct Case {
        std::size_t offset;
        std::uint32_t value;
        std::string expected;
    };
    // Counts without a limit in the format are weighed against the bytes left before anything
    // is reserved.
    const Case cases[] = {
        {0, 1000, "l at offset 4: needs 8000 more bytes but only 286 remain"},
        {4, 4, "l at offset 8: unknown section kind 4"},
        {4, 0, "l at offset 8: unknown section kind 0"},
        {8, 1000, "l at offset 12: needs 68000 more bytes but only 278 remain"},
        {60, 33, "l at offset 64: implausible vertex declaration"},
        {96, 20, "l at offset 104: implausible vertex declaration"},
        {100, 0x40000000, "l at offset 104: needs 38654705664 more bytes but only 186 remain"},
        {212, 1000, "l at offset 216: needs 2000 more bytes but only 74 remain"},
        {222, 1000, "l at offset 226: needs 64000 more bytes but only 64 remain"},
    };
    for (const auto& c : cases) {
        // A fresh copy for each case keeps one damaged field from hiding the next.
        auto bytes = good;
        testing_support::overwriteU32(bytes, c.offset, c.value);
        EXPECT_EQ(parseErrorText([&] { assets::parseD8g(bytes, "l"); }), c.expected) << c.offset;
    }
    // An index past the object's vertices would have the GPU read outside the vertex buffer.
    auto index = good;
    // The indices start at 216 with two bytes apiece, so 220 is the low byte of the third. The
    // error names 222, where the indices end.
    index[220] = 3;
    EXPECT_EQ(parseErrorText([&] { assets::parseD8g(index, "l"); }),
              "l at offset 222: layer object uses vertex 3 of only 3");
    auto trailing = good;
    trailing.push_back(0);
    EXPECT_EQ(parseErrorText([&] { assets::parseD8g(trailing, "l"); }),
              "l at offset 290: unexpected data after the last section");
}

TEST(LayerObject, DamagedCopiesThrowOrRead) {
    const auto track = testing_support::makeSmallTrack();
    // The road file comes from a generated track, so the damage also reaches data that the single
    // object above does not contain.
    testing_support::expectCorruptCopiesParseOrThrow(track.looseFiles.at("tracks/docks/docks_road.d8g"),
                                                     [](const auto& b) { assets::parseD8g(b, "l"); });
}

}  // namespace
