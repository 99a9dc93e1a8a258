#include "gamedata/track_textures.h"

#include "gamedata/ddt_texture.h"
#include "tests/support/byte_writer.h"
#include "tests/support/corrupt_copies.h"
#include "tests/support/ddt_texture.h"
#include "tests/support/parse_error_text.h"
#include "tests/support/track_textures.h"

#include <gtest/gtest.h>

namespace {

using assets::DdtFormat;
using testing_support::makeDdtTexture;
using testing_support::overwriteU32;
using testing_support::parseErrorText;
using testing_support::writeDdt;

// Two runs: an 8 x 8 DXT1 with four levels (56 bytes), then after a gap of 16 a 4 x 4 ARGB with
// three levels (84 bytes) and a 4 x 4 DXT5 (16 bytes). The directory is 180 bytes: header 12,
// run 0 at 12 (its size at 16), run 1 at 72.
testing_support::PooledTextures twoRuns() {
    return testing_support::writeTextureDirectory(
        {{0, {writeDdt(makeDdtTexture(DdtFormat::dxt1, 8, 8, 4))}},
         {16,
          {writeDdt(makeDdtTexture(DdtFormat::argb32, 4, 4, 3)), writeDdt(makeDdtTexture(DdtFormat::dxt5, 4, 4, 1))}}});
}

TEST(TrackTextures, PlacesEachTextureInThePool) {
    const auto pooled = twoRuns();
    const auto textures = assets::parseTrackTextures(pooled.directory, "r.d8w");
    ASSERT_EQ(textures.size(), 3u);
    EXPECT_EQ(textures[0].offset, 0u);
    EXPECT_EQ(textures[0].size, 56u);
    EXPECT_EQ(textures[0].run, 0);
    // The gap puts the second run 16 bytes after the end of the first run's data.
    EXPECT_EQ(textures[1].offset, 72u);
    EXPECT_EQ(textures[1].run, 1);
    EXPECT_EQ(textures[2].offset, 156u);
    EXPECT_EQ(textures[2].size, 16u);

    // Header and pool bytes joined make the texture again.
    const auto original = makeDdtTexture(DdtFormat::argb32, 4, 4, 3);
    std::vector<unsigned char> joined(textures[1].header.begin(), textures[1].header.end());
    joined.insert(joined.end(), pooled.pool.begin() + textures[1].offset,
                  pooled.pool.begin() + textures[1].offset + textures[1].size);
    const auto ddt = assets::parseDdt(joined, "joined");
    ASSERT_EQ(ddt.levels.size(), 3u);
    EXPECT_EQ(ddt.levels[2].bytes, original.levels[2].bytes);
}

TEST(TrackTextures, RefusesDirectoriesThatDoNotAddUp) {
    const auto good = twoRuns().directory;
    struct Case {
        std::size_t offset;
        std::uint32_t value;
        std::string expected;
    };
    const Case cases[] = {
        {0, 4097, "d at offset 8: implausible texture directory"},
        {4, 257, "d at offset 8: implausible texture directory"},
        {16, 55, "d at offset 72: texture sizes do not add up to the run size"},
        // Fewer entries than announced are found once every run is read ...
        {0, 4, "d at offset 180: texture count does not match the runs"},
        // ... more as soon as a run passes the count.
        {0, 2, "d at offset 84: texture count does not match the runs"},
        {20, 1000, "d at offset 24: texture count does not match the runs"},
    };
    for (const auto& c : cases) {
        auto bytes = good;
        overwriteU32(bytes, c.offset, c.value);
        EXPECT_EQ(parseErrorText([&] { assets::parseTrackTextures(bytes, "d"); }), c.expected) << c.offset;
    }
}

TEST(TrackTextures, ReadsShadowSetsAfterTheDirectory) {
    auto bytes = twoRuns().directory;
    const auto sets = testing_support::writeShadowSets({{"noon", {1, -2, 3}}, {"dusk", {4, 5, 6}}});
    bytes.insert(bytes.end(), sets.begin(), sets.end());

    const auto read = assets::parseShadowSets(bytes, 3, "r.d8w");
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].name, "noon");
    EXPECT_EQ(read[0].values, (std::vector<std::int32_t>{1, -2, 3}));
    EXPECT_EQ(read[1].values, (std::vector<std::int32_t>{4, 5, 6}));

    // Asked for no values, each set still has its name read; bytes after the sets are ignored.
    auto empty = twoRuns().directory;
    const auto emptySets = testing_support::writeShadowSets({{"a", {}}, {"b", {}}});
    empty.insert(empty.end(), emptySets.begin(), emptySets.end());
    empty.push_back(9);
    const auto names = assets::parseShadowSets(empty, 0, "r.d8w");
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[1].name, "b");
    EXPECT_TRUE(names[1].values.empty());

    EXPECT_EQ(parseErrorText([&] { assets::parseShadowSets(bytes, 1000, "r"); }),
              "r at offset 216: needs 4000 more bytes but only 56 remain");
    EXPECT_EQ(parseErrorText([&] { assets::parseShadowSets(bytes, ~std::size_t{0}, "r"); }),
              "r at offset 216: needs 18446744073709551615 more bytes but only 56 remain");
    auto many = bytes;
    overwriteU32(many, 180, 17);
    EXPECT_EQ(parseErrorText([&] { assets::parseShadowSets(many, 3, "r"); }),
              "r at offset 184: implausible shadow set count");
}

TEST(TrackTextures, DamagedCopiesThrowOrRead) {
    auto bytes = twoRuns().directory;
    const auto sets = testing_support::writeShadowSets({{"noon", {1, 2}}});
    bytes.insert(bytes.end(), sets.begin(), sets.end());
    testing_support::expectCorruptCopiesParseOrThrow(bytes, [](const auto& b) {
        assets::parseTrackTextures(b, "d");
        assets::parseShadowSets(b, 2, "d");
    });
}

}  // namespace
