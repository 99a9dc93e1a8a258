/*
 * Checks the ring that carries 16-bit samples from a writer to a reader. Its capacity is counted
 * in samples, while write, read, skip, space and available count frames, so the channel count
 * given to setFormat decides how the two relate. The tests fill and drain one stream on a single
 * thread and compare the counts along the way.
 */
#include "platform/audio_stream.h"

#include <gtest/gtest.h>
#include <numeric>

namespace {

TEST(AudioStream, RingSizeIsAPowerOfTwoForTheSeconds) {
    // 0.1 seconds and less, zero and negatives included, give the smallest ring of 16384 samples,
    // while 0.2 gives the next power of two, 32768.
    const struct {
        double seconds;
        std::size_t samples;
    } cases[] = {{2, 262144}, {0, 16384}, {0.05, 16384}, {0.1, 16384}, {-5, 16384}, {0.2, 32768}, {1, 131072}};
    for (const auto& c : cases)
        EXPECT_EQ(audio::Stream(c.seconds).capacity(), c.samples) << c.seconds;
}

TEST(AudioStream, NothingMovesWithoutAFormat) {
    audio::Stream stream(0.1);
    const short data[4] = {1, 2, 3, 4};
    short out[4] = {};
    EXPECT_EQ(stream.channels(), 0);
    EXPECT_EQ(stream.space(), 0u);
    EXPECT_EQ(stream.write(data, 2), 0u);
    EXPECT_EQ(stream.available(), 0u);
    EXPECT_EQ(stream.read(out, 2), 0u);
    EXPECT_EQ(stream.skip(2), 0u);

    stream.setFormat(22050, 6);
    EXPECT_EQ(stream.channels(), 1);  // anything but 2 is mono
    EXPECT_EQ(stream.rate(), 22050u);
    EXPECT_EQ(stream.space(), 16384u);
}

TEST(AudioStream, WritesWholeFramesUpToTheSpace) {
    audio::Stream stream(2);
    stream.setFormat(48000, 2);
    // 262144 samples hold 131072 stereo frames.
    EXPECT_EQ(stream.space(), 131072u);
    std::vector<short> frames(2 * 3000);
    std::iota(frames.begin(), frames.end(), 0);
    EXPECT_EQ(stream.write(frames.data(), 3000), 3000u);
    EXPECT_EQ(stream.available(), 3000u);

    // Fill until only 1000 frames are free, then a write of 3000 copies 1000.
    std::vector<short> filler(2 * 127072);
    EXPECT_EQ(stream.write(filler.data(), 127072), 127072u);
    EXPECT_EQ(stream.space(), 1000u);
    EXPECT_EQ(stream.write(frames.data(), 3000), 1000u);
    EXPECT_EQ(stream.space(), 0u);

    std::vector<short> out(2 * 3000);
    EXPECT_EQ(stream.read(out.data(), 3000), 3000u);
    EXPECT_EQ(out, frames);
    // 131072 frames were held and 3000 read, so a skip of 200000 stops at the 128072 left.
    EXPECT_EQ(stream.skip(200000), 128072u);
    EXPECT_EQ(stream.available(), 0u);
    EXPECT_EQ(stream.space(), 131072u);
}

TEST(AudioStream, CountersWrapPast32Bits) {
    // The counters start 100 samples short of the wrap, and the ring's index wraps too.
    audio::Stream stream(0.1, 0xFFFFFFFFu - 99);
    stream.setFormat(48000, 1);
    short next = 0, expected = 0;
    std::vector<short> chunk(5000), out(5000);
    // 20 rounds pass 100000 samples through a ring of 16384; next and expected are both shorts, so
    // they wrap in step.
    for (int round = 0; round < 20; ++round) {
        for (auto& v : chunk)
            v = next++;
        ASSERT_EQ(stream.write(chunk.data(), 5000), 5000u);
        ASSERT_EQ(stream.available(), 5000u);
        ASSERT_EQ(stream.space(), 16384u - 5000u);
        ASSERT_EQ(stream.read(out.data(), 3000), 3000u);
        ASSERT_EQ(stream.skip(2000), 2000u);
        for (int k = 0; k < 3000; ++k)
            ASSERT_EQ(out[k], expected++) << round;
        expected = static_cast<short>(expected + 2000);
    }
}

TEST(AudioStream, EndAndAbandonFlags) {
    audio::Stream stream(0.1);
    EXPECT_FALSE(stream.ended());
    // The argument marks the end as a failure; abandoning is a separate flag.
    stream.end(true);
    EXPECT_TRUE(stream.ended());
    EXPECT_TRUE(stream.failed());
    EXPECT_FALSE(stream.abandoned());
    stream.setAbandoned();
    EXPECT_TRUE(stream.abandoned());
}

}  // namespace
