/*
 * Checks the intro camera parser by writing shots to bytes and reading them back. Further cases
 * probe the limits on shots and keys, leftover bytes and truncated input by exact error text. The
 * last test runs damaged copies through the parser, which may either read them or throw.
 */
#include "gamedata/intro_camera.h"

#include "tests/support/byte_writer.h"
#include "tests/support/corrupt_copies.h"
#include "tests/support/intro_camera.h"
#include "tests/support/parse_error_text.h"

#include <gtest/gtest.h>

namespace {

using testing_support::makeIntroKey;
using testing_support::parseErrorText;
using testing_support::writeIntroCamera;

// The key's index becomes its x, so a test can tell from x whether the keys kept their order.
assets::IntroShot shotOf(std::size_t keys) {
    assets::IntroShot shot{0.5f, {}};
    for (std::size_t i = 0; i < keys; ++i)
        shot.keys.push_back(makeIntroKey(1.0f, static_cast<float>(i), 2, 3));
    return shot;
}

TEST(IntroCamera, ReadsShotsAndKeys) {
    auto key = makeIntroKey(2.5f, 1, 2, 3);
    key.lens = 0.8f;
    key.rotation = {0.1f, 0.2f, 0.3f, 0.9f};
    key.extra = {4, 5};
    const auto read = assets::parseIntroCamera(writeIntroCamera({{1.5f, {key}}, shotOf(3)}), "docks_intro.cam");
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].hold, 1.5f);
    ASSERT_EQ(read[0].keys.size(), 1u);
    const auto& k = read[0].keys[0];
    EXPECT_EQ(k.duration, 2.5f);
    EXPECT_EQ(k.lens, 0.8f);
    EXPECT_EQ(k.x, 1.0f);
    EXPECT_EQ(k.z, 3.0f);
    EXPECT_EQ(k.rotation, key.rotation);
    EXPECT_EQ(k.extra, key.extra);
    EXPECT_EQ(read[1].keys.size(), 3u);
    EXPECT_EQ(read[1].keys[2].x, 2.0f);

    // A file with no shots is valid and gives an empty list, unlike a shot with no keys, which is
    // refused below.
    EXPECT_TRUE(assets::parseIntroCamera(writeIntroCamera({}), "c").empty());
}

TEST(IntroCamera, CountLimitsAndLeftovers) {
    // A shot takes 1 to 64 keys, so both neighbours of that range, 0 and 65, must fail.
    EXPECT_EQ(assets::parseIntroCamera(writeIntroCamera({shotOf(64)}), "c")[0].keys.size(), 64u);
    EXPECT_EQ(parseErrorText([] { assets::parseIntroCamera(writeIntroCamera({shotOf(65)}), "c"); }),
              "c: 65 keys in a shot");
    EXPECT_EQ(parseErrorText([] { assets::parseIntroCamera(writeIntroCamera({shotOf(0)}), "c"); }),
              "c: 0 keys in a shot");
    EXPECT_EQ(assets::parseIntroCamera(writeIntroCamera(std::vector<assets::IntroShot>(64, shotOf(1))), "c").size(),
              64u);
    // 65 shots fail on the count alone.
    std::vector<unsigned char> count;
    // The buffer is only these four bytes, so the limit has to be checked before the remaining
    // size, or the message would differ.
    testing_support::appendU32(count, 65);
    EXPECT_EQ(parseErrorText([&] { assets::parseIntroCamera(count, "c"); }), "c: 65 shots");

    auto trailing = writeIntroCamera({shotOf(2)});
    trailing.push_back(0);
    EXPECT_EQ(parseErrorText([&] { assets::parseIntroCamera(trailing, "c"); }), "c: 1 bytes left over");
    // Three shots are within the limit but need at least 8 bytes apiece, so 24 bytes are missing
    // after the count at offset 4.
    testing_support::overwriteU32(count, 0, 3);
    EXPECT_EQ(parseErrorText([&] { assets::parseIntroCamera(count, "c"); }),
              "c at offset 4: needs 24 more bytes but only 0 remain");
}

TEST(IntroCamera, DamagedCopiesThrowOrRead) {
    testing_support::expectCorruptCopiesParseOrThrow(writeIntroCamera({shotOf(2), shotOf(1)}),
                                                     [](const auto& b) { assets::parseIntroCamera(b, "c"); });
}

}  // namespace
