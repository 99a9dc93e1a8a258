/*
 * Checks how engine sound rows are split into blocks and how a curve is evaluated. Rows written to
 * memory are parsed and compared, buffers of chosen sizes must give exact error texts, and
 * EngineCurve::at is called on hand-filled points.
 */
#include "gamedata/engine_sound_tables.h"

#include "core/byte_reader.h"
#include "tests/support/engine_sound_tables.h"
#include "tests/support/parse_error_text.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

using testing_support::EngineCurveRow;
using testing_support::EngineRevRow;

std::string messageOf(const std::vector<unsigned char>& rev, const std::vector<unsigned char>& vol) {
    return testing_support::parseErrorText([&] { assets::parseEngineSoundTables(rev, vol, "audio/cars/v8/v8"); });
}

TEST(EngineSoundTables, ReadsThreeBlocksOfRowsPerBand) {
    std::vector<EngineRevRow> revs;
    std::vector<EngineCurveRow> curves;
    for (int i = 0; i < 6; ++i) {
        const float f = static_cast<float>(i);
        revs.push_back({f, 1000 * f, 2000 + f});
        curves.push_back({f, f + 0.25f, f + 0.5f, f + 0.75f, 0, 100 * f, 200 * f, 300 * f});
    }
    const auto tables = assets::parseEngineSoundTables(testing_support::writeEngineRev(revs),
                                                       testing_support::writeEngineVol(curves), "bank");
    EXPECT_EQ(tables.bands, 2);
    for (int block = 0; block < 3; ++block) {
        ASSERT_EQ(tables.revs[block].size(), 2u);
        ASSERT_EQ(tables.curves[block].size(), 2u);
        for (int row = 0; row < 2; ++row) {
            // Rows lie block after block: with two bands, block 2, row 1 is input row 2 * 2 + 1 =
            // 5.
            const int i = block * 2 + row;
            EXPECT_EQ(tables.revs[block][row].values, revs[i]) << i;
            const auto& c = tables.curves[block][row];
            // A curve row holds its four y values first, then its four x values, so x[3] comes
            // from column 7.
            EXPECT_EQ(c.y[1], curves[i][1]) << i;
            EXPECT_EQ(c.x[3], curves[i][7]) << i;
        }
    }
}

TEST(EngineSoundTables, BadSizesFailThroughTheNamedReader) {
    // A .rev band takes 3 * 12 = 36 bytes and a .vol band 3 * 32 = 96, so 72 and 192 agree on two
    // bands, while 40 is no multiple of 36.
    const std::vector<unsigned char> rev72(72), vol192(192), vol96(96), rev40(40);
    EXPECT_EQ(messageOf(rev72, vol192), "no error");
    EXPECT_EQ(messageOf(rev72, vol96), "audio/cars/v8/v8.vol at offset 0: does not match the .rev's 2 bands");
    EXPECT_EQ(messageOf({}, vol192), "audio/cars/v8/v8.rev at offset 0: not three blocks of rows");
    EXPECT_EQ(messageOf(rev40, vol192), "audio/cars/v8/v8.rev at offset 0: not three blocks of rows");
}

TEST(EngineCurve, InterpolatesBetweenClampedPoints) {
    assets::EngineCurve curve;
    curve.y = {0, 1, 1, 0};
    curve.x = {0, 1000, 2000, 3000};
    const struct {
        float at, expected;
    } cases[] = {{500, 0.5f}, {1500, 1}, {2500, 0.5f}, {5000, 0}, {-10, 0}, {1000, 1}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(curve.at(c.at), c.expected) << c.at;

    // Not a number compares with nothing and gives the last point's value.
    curve.y[3] = 7;
    EXPECT_EQ(curve.at(std::nanf("")), 7);

    assets::EngineCurve flat;
    flat.y = {3, 4, 5, 6};
    // The first two points share x = 10, a segment without width; the result must be the first
    // point's y, not a division by zero.
    flat.x = {10, 10, 20, 30};
    EXPECT_EQ(flat.at(10), 3);
}

}  // namespace
