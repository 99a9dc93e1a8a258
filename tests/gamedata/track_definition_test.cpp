/*
 * Checks that parseTdf reads back what writeTdf wrote and refuses counts over its limits, counts
 * larger than the data and bytes after the end. trackWithRoutes makes the input, two files to a
 * route, and the tests change it before writing or patch the bytes afterwards. The expected
 * offsets follow from the record sizes: a 36-byte header, 36 bytes to open a route and 40 for a
 * file.
 */
#include "gamedata/track_definition.h"

#include "tests/support/byte_writer.h"
#include "tests/support/corrupt_copies.h"
#include "tests/support/parse_error_text.h"
#include "tests/support/track_definition.h"

#include <gtest/gtest.h>

namespace {

using testing_support::parseErrorText;
using testing_support::writeTdf;

assets::TrackDefinition trackWithRoutes(std::size_t count) {
    assets::TrackDefinition track;
    track.name = "Docks";
    for (std::size_t i = 0; i < count; ++i)
        track.routes.push_back({"Route" + std::to_string(i) + ".rte", {{1, 2, "a.lyr"}, {4, 0, "b.dlh"}}});
    return track;
}

TEST(TrackDefinition, ReadsRoutesAndTheirFiles) {
    auto track = trackWithRoutes(2);
    // Thirty-two characters leave no room for a terminating zero, so the reader must stop at the
    // field's width.
    track.routes[1].files.push_back({0xffffffff, 8, std::string(32, 'n')});  // a name filling its field
    const auto read = assets::parseTdf(writeTdf(track), "docks.tdf");
    EXPECT_EQ(read.name, "Docks");
    ASSERT_EQ(read.routes.size(), 2u);
    EXPECT_EQ(read.routes[1].name, "Route1.rte");
    ASSERT_EQ(read.routes[1].files.size(), 3u);
    EXPECT_EQ(read.routes[0].files[0].excludeMask, 1u);
    EXPECT_EQ(read.routes[0].files[0].secondMask, 2u);
    EXPECT_EQ(read.routes[0].files[1].name, "b.dlh");
    EXPECT_EQ(read.routes[1].files[2].excludeMask, 0xffffffffu);
    EXPECT_EQ(read.routes[1].files[2].name, std::string(32, 'n'));
}

TEST(TrackDefinition, RouteAndFileLimits) {
    EXPECT_EQ(assets::parseTdf(writeTdf(trackWithRoutes(64)), "t").routes.size(), 64u);
    EXPECT_EQ(parseErrorText([] { assets::parseTdf(writeTdf(trackWithRoutes(65)), "t"); }),
              "t at offset 36: implausible route count");

    auto files = trackWithRoutes(1);
    files.routes[0].files.assign(256, {0, 0, "x.lyr"});
    EXPECT_EQ(assets::parseTdf(writeTdf(files), "t").routes[0].files.size(), 256u);
    // The 257th file. The error comes at 72, after the header and the route's own 36 bytes, before
    // a file is read.
    files.routes[0].files.emplace_back();
    EXPECT_EQ(parseErrorText([&] { assets::parseTdf(writeTdf(files), "t"); }),
              "t at offset 72: implausible file count");

    // A count within the limit but past the file's end is refused before reserving.
    auto bytes = writeTdf(trackWithRoutes(0));
    // Three routes at 36 bytes each need 108.
    testing_support::overwriteU32(bytes, 32, 3);
    EXPECT_EQ(parseErrorText([&] { assets::parseTdf(bytes, "t"); }),
              "t at offset 36: needs 108 more bytes but only 0 remain");

    auto trailing = writeTdf(trackWithRoutes(1));
    // 36 + 36 + 2 x 40 = 152, the offset of the extra byte.
    trailing.push_back(0);
    EXPECT_EQ(parseErrorText([&] { assets::parseTdf(trailing, "t"); }),
              "t at offset 152: unexpected data after the last route");
}

TEST(TrackDefinition, DamagedCopiesThrowOrRead) {
    testing_support::expectCorruptCopiesParseOrThrow(writeTdf(trackWithRoutes(2)),
                                                     [](const auto& bytes) { assets::parseTdf(bytes, "t"); });
}

}  // namespace
