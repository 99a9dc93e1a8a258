/*
 * Checks the D8M mesh reader on both file layouts, by writing meshes built in memory and parsing
 * the bytes back. The first layout gives each group its own vertices and declaration, while the
 * second shares one vertex block between strip groups. Further tests cover how the opening bytes
 * pick the layout, the exact text and offset of each refusal, and the helpers that turn groups
 * into triangle lists and positions. The offsets in the refusal table follow from the sizes of
 * twoGroupMesh and layoutBMesh, so a change to either means working them out again.
 */
#include "gamedata/d8m_mesh.h"

#include "tests/support/byte_writer.h"
#include "tests/support/corrupt_copies.h"
#include "tests/support/d8m_mesh.h"
#include "tests/support/parse_error_text.h"

#include <gtest/gtest.h>

namespace {

using assets::Primitive;
using testing_support::makeD8mGroup;
using testing_support::parseErrorText;
using testing_support::writeD8mLayoutA;
using testing_support::writeD8mLayoutB;
using Indices = std::vector<std::uint16_t>;

// The corners of a unit square in the y = 0 plane, ordered so that the strip 0, 1, 2, 3 covers it
// with two triangles.
const std::vector<std::array<float, 3>> kQuad = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}};

// A list group of two triangles and a strip group over the same four corners.
assets::D8mMesh twoGroupMesh() {
    assets::D8mMesh mesh;
    // The first six indices belong to the list group and the last four to the strip. The group
    // counts 6 and 4 must add up to these ten or the reader refuses the file.
    mesh.indices = {0, 1, 2, 2, 1, 3, 0, 1, 2, 3};
    auto list = makeD8mGroup("body", Primitive::list, 6, kQuad);
    list.rangeStart = 5.0f;
    list.rangeEnd = 100.0f;
    list.flags = 2;
    // Ten different numbers, so a shifted or swapped header field shows up in the comparison.
    list.header = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    mesh.groups = {list, makeD8mGroup("glass", Primitive::strip, 4, kQuad)};
    for (int i = 0; i < 10; ++i)
        mesh.header[i] = 0.5f * i;
    return mesh;
}

assets::D8mMesh layoutBMesh() {
    assets::D8mMesh mesh;
    mesh.header = {2.5f, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    mesh.indices = {0, 1, 2, 3, 3, 2, 1};
    // The groups get no vertices of their own, because this layout has one shared block that is
    // handed to writeD8mLayoutB separately. Their counts, 4 and 3, cover the seven indices above.
    auto first = makeD8mGroup("road", Primitive::strip, 4, {});
    auto second = makeD8mGroup("kerb", Primitive::strip, 3, {});
    mesh.groups = {first, second};
    return mesh;
}

TEST(D8mMesh, ReadsTheFirstLayout) {
    const auto mesh = twoGroupMesh();
    const auto read = assets::parseD8m(writeD8mLayoutA(mesh), "m.d8m");
    EXPECT_EQ(read.indices, mesh.indices);
    EXPECT_EQ(read.header, mesh.header);
    ASSERT_EQ(read.groups.size(), 2u);
    const auto& body = read.groups[0];
    EXPECT_EQ(body.name, "body");
    EXPECT_EQ(body.material, 0x79646f62);  // "body" as a little-endian number
    EXPECT_EQ(body.primitive, Primitive::list);
    EXPECT_EQ(body.firstIndex, 0u);
    EXPECT_EQ(body.indexCount, 6u);
    EXPECT_EQ(body.header, mesh.groups[0].header);
    EXPECT_TRUE(body.hasRange);
    EXPECT_EQ(body.rangeStart, 5.0f);
    EXPECT_EQ(body.rangeEnd, 100.0f);
    EXPECT_EQ(body.flags, 2u);
    // The declaration's end marker is dropped.
    ASSERT_EQ(body.elements.size(), 4u);
    EXPECT_EQ(body.elements[3].offset, 28);
    EXPECT_EQ(body.elements[3].usage, 5);
    EXPECT_EQ(body.stride, 36u);
    EXPECT_EQ(body.vertexCount, 4u);
    EXPECT_EQ(body.vertices, mesh.groups[0].vertices);
    // The second group starts right after the six indices of the first.
    EXPECT_EQ(read.groups[1].firstIndex, 6u);
    EXPECT_EQ(read.groups[1].primitive, Primitive::strip);
}

TEST(D8mMesh, ReadsTheSecondLayoutAsStripsOverSharedVertices) {
    const auto mesh = layoutBMesh();
    const auto vertices = testing_support::packVertices(kQuad);
    const auto read = assets::parseD8m(writeD8mLayoutB(mesh, vertices), "m.d8m");
    EXPECT_EQ(read.header, mesh.header);
    EXPECT_EQ(read.indices, mesh.indices);
    ASSERT_EQ(read.groups.size(), 2u);
    for (const auto& group : read.groups) {
        EXPECT_EQ(group.primitive, Primitive::strip);
        EXPECT_FALSE(group.hasRange);
        EXPECT_EQ(group.flags, 0u);
        EXPECT_EQ(group.stride, 36u);
        EXPECT_EQ(group.vertexCount, 4u);
        EXPECT_EQ(group.vertices, vertices);
        ASSERT_EQ(group.elements.size(), 4u);
        EXPECT_EQ(group.elements[2].type, 4);
        EXPECT_EQ(group.elements[2].usage, 10);
    }
    EXPECT_TRUE(read.groups[1].vertices.shares(read.groups[0].vertices));  // one block, not a copy each
    EXPECT_EQ(read.groups[1].name, "kerb");
    EXPECT_EQ(read.groups[1].firstIndex, 4u);
    // Three strip indices from position 4 give one triangle, kept in its stored order because the
    // first triangle of a strip is not flipped.
    EXPECT_EQ(assets::triangleList(read, read.groups[1]), (Indices{3, 2, 1}));
    EXPECT_EQ(assets::groupPositions(read.groups[0]).size(), 12u);
}

TEST(D8mMesh, LayoutIsChosenByTheOpeningBytes) {
    // Under 48 bytes the first layout is read whatever the float at offset 12 says.
    std::vector<unsigned char> small(40, 0);
    // Read as an integer this is over a thousand million, far more indices than 40 bytes can hold,
    // so the error shows that the first layout's count check ran.
    testing_support::overwriteU32(small, 0, 0x40000000);
    testing_support::overwriteF32(small, 12, 1.0f);
    EXPECT_EQ(parseErrorText([&] { assets::parseD8m(small, "m.d8m"); }),
              "m.d8m at offset 4: index count larger than the file");

    // A second-layout file whose first number could be an index count is read as the first.
    auto bytes = writeD8mLayoutB(layoutBMesh(), testing_support::packVertices(kQuad));
    // Three passes as an index count, so the reader commits to the first layout and throws there;
    // it does not fall back to the second.
    testing_support::overwriteU32(bytes, 0, 3);
    EXPECT_THROW(assets::parseD8m(bytes, "m.d8m"), core::ParseError);
}

TEST(D8mMesh, RefusalsNameTheFileAndPlace) {
    const auto mesh = twoGroupMesh();
    const auto good = writeD8mLayoutA(mesh);
    // Ten 16-bit indices take the 20 bytes, so the first group starts at 28.
    const std::size_t group0 = 4 + 20 + 4;  // after the index list and the group count

    auto indexCount = good;
    testing_support::overwriteU32(indexCount, 0, 1000);
    auto groupCount = good;
    testing_support::overwriteU32(groupCount, 24, 1001);
    auto primitive = good;
    // The field lies at 28 + 40 = 68, yet the refusal names 116, because the whole 88-byte group
    // header is read before the value is checked: 28 + 88 = 116.
    testing_support::overwriteU32(primitive, group0 + 40, 2);
    auto notAddingUp = mesh;
    // 6 + 3 leaves one of the ten indices without a group. The totals can be compared only after
    // the last group, hence the late offset of 620.
    notAddingUp.groups[1].indexCount = 3;
    auto trailing = good;
    trailing.push_back(0);
    auto pastVertices = mesh;
    // This is the last index of the strip group, whose four vertices are numbered 0 to 3.
    pastVertices.indices[9] = 4;
    auto zeroStride = mesh;
    // Each group takes 296 bytes here, so the second starts at 28 + 296 = 324. Its declaration is
    // judged 152 bytes in, at 476; the bad element in the first group below is caught at the same
    // point, 28 + 152 = 180.
    zeroStride.groups[1].stride = 0;
    zeroStride.groups[1].vertices.clear();
    auto outsideStride = mesh;
    // The last element normally starts at 28 and ends inside the 36-byte stride. Starting it at 30
    // takes its end past the vertex.
    outsideStride.groups[0].elements[3].offset = 30;
    auto layoutBPast = layoutBMesh();
    layoutBPast.indices[6] = 4;

    // The count alone is refused, before any element (end markers included) is read.
    assets::D8mMesh seventeen;
    seventeen.groups = {makeD8mGroup("g", Primitive::list, 0, kQuad)};
    auto tooManyElements = writeD8mLayoutA(seventeen);
    // Without indices the element count sits at 4 + 4 + 88 + 12 = 108, so a refusal at 112 comes
    // straight after its four bytes.
    testing_support::overwriteU32(tooManyElements, 4 + 4 + 88 + 12, 17);

    struct Case {
        std::vector<unsigned char> bytes;
        std::string message;
    } cases[] = {
        {indexCount, "m.d8m at offset 4: index count larger than the file"},
        {groupCount, "m.d8m at offset 28: implausible group count"},
        {primitive, "m.d8m at offset 116: unknown primitive type 2"},
        {tooManyElements, "m.d8m at offset 112: implausible vertex declaration"},
        {writeD8mLayoutA(notAddingUp), "m.d8m at offset 620: group index counts do not add up"},
        {trailing, "m.d8m at offset 664: unexpected data after the mesh"},
        {writeD8mLayoutA(pastVertices), "m.d8m at offset 620: group 'glass' uses vertex 4 of only 4"},
        {writeD8mLayoutA(zeroStride), "m.d8m at offset 476: implausible vertex declaration"},
        {writeD8mLayoutA(outsideStride), "m.d8m at offset 180: implausible vertex declaration"},
        {writeD8mLayoutB(layoutBPast, testing_support::packVertices(kQuad)),
         "m.d8m at offset 406: group 'kerb' uses vertex 4 of only 4"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseErrorText([&] { assets::parseD8m(c.bytes, "m.d8m"); }), c.message);
}

TEST(D8mMesh, TriangleListsExpandStripsAndTrimLists) {
    // Every second strip triangle has its first two corners swapped to keep the winding, so 1, 2,
    // 3 comes out as 2, 1, 3. Triangles with a repeated corner are dropped but still count for the
    // alternation: in 0, 1, 1, 2, 3 the third triangle is in an unswapped place and stays 1, 2, 3.
    // A list loses the leftover indices that do not fill a triangle.
    struct Case {
        Indices indices;
        Primitive primitive;
        Indices triangles;
    } cases[] = {
        {{0, 1, 2, 3, 4}, Primitive::strip, {0, 1, 2, 2, 1, 3, 2, 3, 4}},
        {{0, 1, 1, 2, 3}, Primitive::strip, {1, 2, 3}},
        {{0, 1}, Primitive::strip, {}},
        {{0, 1, 2, 3, 4, 5, 6}, Primitive::list, {0, 1, 2, 3, 4, 5}},
        {{}, Primitive::list, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(assets::triangleList(c.indices.data(), c.indices.size(), c.primitive), c.triangles);
}

TEST(D8mMesh, GroupRangesAreClippedToTheIndexList) {
    assets::D8mMesh mesh;
    mesh.indices = {0, 1, 2, 3, 4};
    assets::D8mGroup group;
    group.primitive = Primitive::list;
    // From 3 on, two of the five indices remain, too few for a triangle; from 2 on there are
    // three. A start of 4000 lies past the end, where an unsigned 5 - 4000 would wrap to a huge
    // length if it were not caught first.
    group.firstIndex = 3;
    group.indexCount = 100;
    EXPECT_TRUE(assets::triangleList(mesh, group).empty());
    group.firstIndex = 2;
    EXPECT_EQ(assets::triangleList(mesh, group), (Indices{2, 3, 4}));
    group.firstIndex = 4000;
    EXPECT_TRUE(assets::triangleList(mesh, group).empty());
}

TEST(D8mMesh, GroupPositionsComeFromThePositionElement) {
    auto group = makeD8mGroup("g", Primitive::list, 0, {{1, 2, 3}, {4, 5, 6}});
    EXPECT_EQ(assets::groupPositions(group), (std::vector<float>{1, 2, 3, 4, 5, 6}));

    // Vertex bytes cut short stop at the last whole position.
    group.vertices.resize(36 + 11);
    EXPECT_EQ(assets::groupPositions(group), (std::vector<float>{1, 2, 3}));

    // A two-float position, or none, gives nothing.
    group.elements[0].type = 1;
    EXPECT_TRUE(assets::groupPositions(group).empty());
    group.elements.clear();
    EXPECT_TRUE(assets::groupPositions(group).empty());
}

TEST(D8mMesh, LayoutAReaderLeavesTheReaderAfterTheMesh) {
    auto bytes = writeD8mLayoutA(twoGroupMesh());
    const std::size_t size = bytes.size();
    // parseD8m refuses a byte after the mesh, but readD8mLayoutA must leave it unread, since an
    // embedded mesh is followed by other data in the same reader.
    bytes.push_back(0x2A);
    core::ByteReader reader(bytes, "embedded");
    const auto mesh = assets::readD8mLayoutA(reader);
    EXPECT_EQ(mesh.groups.size(), 2u);
    EXPECT_EQ(reader.offset(), size);
}

TEST(D8mMesh, CorruptCopiesParseOrThrow) {
    const auto parse = [](const auto& bytes) { assets::parseD8m(bytes, "m.d8m"); };
    // Both layouts serve as starting points, since damage to one arrangement of bytes does not
    // exercise the other.
    testing_support::expectCorruptCopiesParseOrThrow(writeD8mLayoutA(twoGroupMesh()), parse);
    testing_support::expectCorruptCopiesParseOrThrow(
        writeD8mLayoutB(layoutBMesh(), testing_support::packVertices(kQuad)), parse);
}

}  // namespace
