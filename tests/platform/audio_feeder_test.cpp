/*
 * Runs scripted sources through audio::Feeder and a real file through play::streamFile, and checks
 * what arrives in the stream at the other end. A source is moved into the feeder, so a test keeps
 * its own pointer to the source's Shared block to learn when the feeder has let go of it. Decoding
 * happens on the feeder's thread, which is why stream state is polled with waitUntil. A stream's
 * ring is bounded, so something has to empty it for a long source to finish: drain does this
 * directly, a Mixer voice does it in the file test.
 */
#include "platform/audio_feeder.h"
#include "platform/audio_mixer.h"
#include "platform/stream_file.h"

#include "tests/support/log_capture.h"
#include "tests/support/media_files.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_until.h"

#include <gtest/gtest.h>

namespace {


// Counts up from 0 in every channel; `frames` of -1 never ends.
class CountingSource : public audio::StreamSource {
public:
    // Outlives the source, which the feeder destroys when it chooses. The fields are atomic
    // because the feeder's thread writes them while a test reads them.
    struct Shared {
        std::atomic<bool> destroyed{false};
        std::atomic<std::uint64_t> framesRead{0};
    };

    // Rate, channels and `opens` are merely what open will report, so a test can let open succeed
    // with an unusable rate of 0.
    CountingSource(std::shared_ptr<Shared> shared, unsigned rate, int channels, std::int64_t frames, bool opens = true)
        : shared_(std::move(shared)), rate_(rate), channels_(channels), left_(frames), opens_(opens) {}
    ~CountingSource() override { shared_->destroyed = true; }

    bool open(unsigned& rate, int& channels) override {
        rate = rate_;
        channels = channels_;
        return opens_;
    }

    // Gives fewer frames than asked once the count runs out: with 100 left and 1000 wanted it
    // returns 100, then 0. A negative `left_` skips the limit and is never reduced.
    std::uint64_t read(short* out, std::uint64_t frames) override {
        std::uint64_t n = frames;
        if (left_ >= 0) {
            n = std::min<std::uint64_t>(frames, static_cast<std::uint64_t>(left_));
            left_ -= static_cast<std::int64_t>(n);
        }
        // The counter moves once per frame, not per sample, so stereo output runs 0, 0, 1, 1, 2,
        // 2.
        for (std::uint64_t f = 0; f < n; ++f, ++next_)
            for (int c = 0; c < channels_; ++c)
                *out++ = static_cast<short>(next_);
        shared_->framesRead += n;
        return n;
    }

private:
    std::shared_ptr<Shared> shared_;
    unsigned rate_;
    int channels_;
    std::int64_t left_;
    bool opens_;
    std::uint64_t next_ = 0;
};

// Drains a stream on this thread until it has ended and is empty.
std::vector<short> drain(audio::Stream& stream) {
    std::vector<short> all;
    std::vector<short> chunk(2 * 1000);
    testing_support::waitUntil([&] {
        // The end is looked up before reading. Asked afterwards, the feeder could add its last
        // frames and end between an empty read and the question, and those frames would be lost.
        const bool ended = stream.ended();
        const auto got = stream.read(chunk.data(), 1000);
        // `got` counts frames, so it is scaled by the channel count. A stream that failed to open
        // has 0 channels and adds nothing.
        all.insert(all.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(got * stream.channels()));
        return ended && got == 0;
    });
    return all;
}

TEST(Feeder, FillsTheRingFromItsSourceUntilTheEnd) {
    audio::Feeder feeder;
    auto shared = std::make_shared<CountingSource::Shared>();
    // More than the ring holds, so the feeder must wait for room.
    auto stream = feeder.start(std::make_unique<CountingSource>(shared, 22050, 2, 30000), 0.1);
    ASSERT_TRUE(stream);
    const auto samples = drain(*stream);
    // Rate and channels are known only after the feeder has opened the source, so they are
    // compared after draining.
    EXPECT_EQ(stream->rate(), 22050u);
    EXPECT_EQ(stream->channels(), 2);
    EXPECT_FALSE(stream->failed());
    ASSERT_EQ(samples.size(), 60000u);
    // Sample k belongs to frame k / 2: samples 6 and 7 must both be 3. A lost, repeated or swapped
    // chunk breaks the count.
    for (std::size_t k = 0; k < samples.size(); ++k)
        ASSERT_EQ(samples[k], static_cast<short>(k / 2)) << k;
    // The feeder may drop the source a moment after the stream reports its end, hence the wait.
    EXPECT_TRUE(testing_support::waitUntil([&] { return shared->destroyed.load(); }));
}

TEST(Feeder, SourcesThatCannotOpenEndTheirStreamAsFailed) {
    audio::Feeder feeder;
    auto shared = std::make_shared<CountingSource::Shared>();
    // Two ways to fail: open returns false, or it returns true with a rate of 0.
    auto refused = feeder.start(std::make_unique<CountingSource>(shared, 48000, 2, 100, false), 0.1);
    auto noRate = feeder.start(std::make_unique<CountingSource>(shared, 0, 2, 100), 0.1);
    for (auto* stream : {refused.get(), noRate.get()}) {
        ASSERT_TRUE(testing_support::waitUntil([&] { return stream->ended(); }));
        EXPECT_TRUE(stream->failed());
        // Stays 0 even for the second source, which reported 2 channels: a refused format never
        // reaches the stream.
        EXPECT_EQ(stream->channels(), 0);
    }

    // Its mixer voice finishes at once.
    audio::Mixer mixer;
    const auto voice = mixer.play(mixer.createStream(refused, false), {});
    std::vector<float> out(64);
    mixer.mix(out.data(), 32);
    EXPECT_FALSE(mixer.playing(voice));
}

// A decoder of a damaged file: it throws while opening or after some chunks, or reports a channel
// count the feeder cannot hold.
class DamagedSource : public audio::StreamSource {
public:
    enum Fault { throwsOnOpen, throwsOnRead, sixChannels };
    explicit DamagedSource(Fault fault) : fault_(fault) {}

    bool open(unsigned& rate, int& channels) override {
        if (fault_ == throwsOnOpen)
            throw std::runtime_error("bad header");
        rate = 22050;
        channels = fault_ == sixChannels ? 6 : 1;
        return true;
    }
    std::uint64_t read(short* out, std::uint64_t frames) override {
        // The count rises only for the read fault, and the throw comes on the second call, so
        // exactly one chunk gets through first.
        if (fault_ == throwsOnRead && reads_++ == 1)
            throw std::runtime_error("bad packet");
        std::fill(out, out + frames, short{7});
        return frames;
    }

private:
    Fault fault_;
    int reads_ = 0;
};

TEST(Feeder, DamagedDecodersEndTheirStreamAndTheFeederGoesOn) {
    testing_support::LogCapture log;
    audio::Feeder feeder;
    // `frames` is compared with a sample count, which works because the one case that delivers
    // anything is mono. A throw while reading leaves `failed` false: the stream had opened, so it
    // ends after the 2048 frames already decoded.
    const struct {
        DamagedSource::Fault fault;
        bool failed;
        std::uint64_t frames;
        const char* logged;
    } cases[] = {
        {DamagedSource::throwsOnOpen, true, 0, "audio stream: cannot open: bad header"},
        {DamagedSource::throwsOnRead, false, 2048, "audio stream: decoding failed: bad packet"},
        {DamagedSource::sixChannels, true, 0, "audio stream: 6 channels; only mono and stereo play"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.logged);
        auto stream = feeder.start(std::make_unique<DamagedSource>(c.fault), 0.5);
        const auto samples = drain(*stream);
        EXPECT_EQ(stream->failed(), c.failed);
        EXPECT_EQ(samples.size(), c.frames);
        EXPECT_TRUE(log.has(c.logged, 3));
    }
    // The thread still feeds the next stream.
    auto shared = std::make_shared<CountingSource::Shared>();
    auto healthy = feeder.start(std::make_unique<CountingSource>(shared, 22050, 2, 100), 0.1);
    EXPECT_EQ(drain(*healthy).size(), 200u);
}

TEST(Feeder, UnwantedStreamsStopDecoding) {
    audio::Feeder feeder;
    auto released = std::make_shared<CountingSource::Shared>();
    auto abandoned = std::make_shared<CountingSource::Shared>();
    auto first = feeder.start(std::make_unique<CountingSource>(released, 48000, 2, -1), 0.1);
    auto second = feeder.start(std::make_unique<CountingSource>(abandoned, 48000, 1, -1), 0.1);
    // Both sources must be open before their owners go, so that the test stops feeds that are
    // already running.
    ASSERT_TRUE(testing_support::waitUntil([&] { return first->channels() != 0 && second->channels() != 0; }));

    // Dropping the last outside owner, or the mixer's sound, ends the feed at the next pass.
    audio::Mixer mixer;
    const auto sound = mixer.createStream(second, false);
    second.reset();
    // The mixer's sound still holds this stream, so dropping the test's pointer alone must not end
    // its feed.
    EXPECT_FALSE(abandoned->destroyed);
    first.reset();
    mixer.destroySound(sound);
    EXPECT_TRUE(testing_support::waitUntil([&] { return released->destroyed && abandoned->destroyed; }));
}

TEST(Feeder, StoppingDropsFeedsNotYetTaken) {
    auto shared = std::make_shared<CountingSource::Shared>();
    std::shared_ptr<audio::Stream> stream;
    {
        audio::Feeder feeder;
        stream = feeder.start(std::make_unique<CountingSource>(shared, 48000, 2, -1), 0.1);
    }
    // No wait here: the feeder's destructor must have released the source by the time it returns,
    // although the test still holds the stream and the source never ends.
    EXPECT_TRUE(shared->destroyed);
}

TEST(StreamFile, StreamsAFileRangeThroughTheMixer) {
    testing_support::TempDir folder;
    // Sample n of the file has the 16-bit value n modulo 16384, so a value heard tells its place
    // in the file. At 3 s the file reaches past both ends of the range played.
    const auto path = testing_support::makeMedia(folder.path(), "ramp.wav",
                                                 "-f lavfi -i \"aevalsrc='mod(n\\,16384)/32768':s=48000:d=3\" "
                                                 "-c:a pcm_s16le")
                          .string();
    auto stream = play::streamFile(path, 1, 0.5, -1);
    ASSERT_TRUE(stream);
    audio::Mixer mixer;
    const auto voice = mixer.play(mixer.createStream(stream, false), {});

    // Mix in blocks until the voice finishes. Each block waits for the decoder to be a block
    // ahead (or done): a device would hear a gap where a busy machine held the decoder back.
    std::vector<float> heard;
    std::vector<float> block(2 * 512);
    ASSERT_TRUE(testing_support::waitUntil([&] {
        // Returning false without mixing makes waitUntil try again later. Once the stream has
        // ended no more frames will come, so what is left is mixed however little it is.
        if (!stream->ended() && stream->available() < 512 + 2)
            return false;
        mixer.mix(block.data(), 512);
        for (std::size_t i = 0; i < block.size(); i += 2)
            heard.push_back(block[i]);
        return !mixer.playing(voice);
    }));
    // Skips silence mixed before the first decoded frame. The range begins on 15232, so its first
    // frame cannot be mistaken for silence; the ramp next passes 0 at frame 1152 of the range.
    const auto first = std::find_if(heard.begin(), heard.end(), [](float v) { return v != 0; });
    ASSERT_NE(first, heard.end());
    // The range starts at sample 48000 (48000 modulo 16384 = 15232) and keeps counting; the
    // voice ends one frame short of the 24000 frames, which it cannot interpolate past.
    const std::size_t offset = static_cast<std::size_t>(first - heard.begin());
    ASSERT_GE(heard.size(), offset + 23999);
    for (std::size_t k = 0; k < 23999; ++k)
        ASSERT_FLOAT_EQ(heard[offset + k], ((48000 + k) % 16384) / 32768.0f) << k;
}

TEST(StreamFile, AMissingFileGivesAFailedStream) {
    testing_support::TempDir folder;
    auto stream = play::streamFile((folder.path() / "missing.ogg").string(), 0, 1e12, -1);
    ASSERT_TRUE(testing_support::waitUntil([&] { return stream->ended(); }));
    // The failure shows on the stream once it has ended, not as a null pointer from streamFile.
    EXPECT_TRUE(stream->failed());
}

}  // namespace
