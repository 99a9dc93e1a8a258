/*
 * Checks that a Bink movie header yields its frame count, size and frame rate, and that a short or
 * foreign header yields no result instead of an error.
 */
#include "gamedata/movie_info.h"

#include "tests/support/movie_header.h"

#include <gtest/gtest.h>

namespace {

TEST(MovieInfo, ReadsTheHeaderValues) {
    testing_support::BinkHeader header;
    header.frames = 750;
    header.width = 640;
    header.height = 480;
    // The rate stays a fraction, here 30000 / 1001 or about 29.97 frames a second, so no rounding
    // enters.
    header.rateNumerator = 30000;
    header.rateDenominator = 1001;
    const auto info = assets::readMovieInfo(testing_support::writeBinkHeader(header));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->frames, 750u);
    EXPECT_EQ(info->width, 640u);
    EXPECT_EQ(info->height, 480u);
    EXPECT_EQ(info->rateNumerator, 30000u);
    EXPECT_EQ(info->rateDenominator, 1001u);
}

// A zero denominator is passed on, so a caller has to check it before dividing.
TEST(MovieInfo, ZeroRateIsReturnedUnchanged) {
    testing_support::BinkHeader header;
    header.frames = 10;
    header.rateNumerator = 0;
    header.rateDenominator = 0;
    const auto info = assets::readMovieInfo(testing_support::writeBinkHeader(header));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->frames, 10u);
    EXPECT_EQ(info->rateNumerator, 0u);
    EXPECT_EQ(info->rateDenominator, 0u);
}

TEST(MovieInfo, RejectsShortOrForeignHeaders) {
    const auto good = testing_support::writeBinkHeader({});
    EXPECT_TRUE(assets::readMovieInfo(good));

    // One byte less than a full header is already too short, even though the signature still
    // matches.
    auto shortHeader = good;
    shortHeader.pop_back();
    auto lower = good;
    // The signature is compared with its case, so "bik" is refused.
    lower[0] = 'b';
    lower[1] = 'i';
    lower[2] = 'k';
    auto otherRevision = good;
    otherRevision[0] = 'K';
    const std::vector<unsigned char> cases[] = {shortHeader, lower, otherRevision, {}, {'B', 'I', 'K'}};
    for (const auto& bytes : cases)
        EXPECT_FALSE(assets::readMovieInfo(bytes)) << bytes.size() << " bytes";
}

}  // namespace
