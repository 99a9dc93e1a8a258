/*
 * Drives audio::Mixer by hand, one block at a time, and compares the interleaved stereo floats it
 * writes. No device or second thread takes part: time passes only when mix is called, so the block
 * lengths belong to what is tested, as gains glide across a block and a voice's end is noticed
 * while mixing one. Sources are constant or count upwards, which lets an output value name the
 * gain or the source frame behind it. A 16-bit sample comes out divided by 32768, so 8192 reads as
 * 0.25, and output runs at 48000 frames per second unless a test changes it. In the MixerStream
 * tests the test itself fills the ring that a decoder would feed.
 */
#include "platform/audio_mixer.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

using Samples = std::vector<std::int16_t>;

// Frame k holds k modulo `modulo`, which keeps long ramps inside 16 bits: with the default, frame
// 24000 reads 4000.
Samples ramp(std::size_t frames, int modulo = 20000) {
    Samples s(frames);
    for (std::size_t k = 0; k < frames; ++k)
        s[k] = static_cast<std::int16_t>(k % modulo);
    return s;
}

// The buffer starts at 123 so that a mix which added to it, or left part of it untouched, would
// show. Silence has to be written as zeros.
std::vector<float> mixBlock(audio::Mixer& mixer, std::size_t frames) {
    std::vector<float> out(2 * frames, 123.0f);
    mixer.mix(out.data(), frames);
    return out;
}

// Up to 0.8 the value passes unchanged; above it the rest is squeezed by tanh into the remaining
// 0.2, so the result approaches 1 without a jump at the joint. An input of 1 gives 0.8 + 0.2 *
// tanh(1), about 0.952. The sign is put back at the end.
float expectedClip(float x) {
    const float w = 1.0f - 0.8f;
    return std::fabs(x) <= 0.8f ? x : std::copysign(0.8f + w * std::tanh((std::fabs(x) - 0.8f) / w), x);
}

TEST(Mixer, IdsCountFromOneAndFailuresAreZero) {
    audio::Mixer mixer;
    EXPECT_EQ(mixer.createSound({1, 2}, 48000, 1), 1u);
    // An empty sound still takes an id, though it cannot be played. Sounds and streams draw from
    // one sequence, voices from another.
    EXPECT_EQ(mixer.createSound({}, 48000, 1), 2u);
    EXPECT_EQ(mixer.createStream(std::make_shared<audio::Stream>(0.1), false), 3u);
    EXPECT_EQ(mixer.play(1, {}), 1u);
    EXPECT_EQ(mixer.play(2, {}), 0u);   // no samples
    EXPECT_EQ(mixer.play(99, {}), 0u);  // unknown
    EXPECT_EQ(mixer.play(3, {}), 2u);   // a stream without a format yet still gets a voice
    EXPECT_TRUE(mixer.playing(1));
    EXPECT_TRUE(mixer.playing(2));
    EXPECT_FALSE(mixer.playing(0));
    // The two refused plays used up no voice id, so only voices 1 and 2 exist.
    EXPECT_FALSE(mixer.playing(3));

    // Ids are never reused.
    mixer.stop(1);
    mixer.destroySound(1);
    EXPECT_EQ(mixer.createSound({1}, 48000, 1), 4u);
    EXPECT_EQ(mixer.play(4, {}), 3u);
}

TEST(Mixer, StartPositionIsAFractionOfTheSound) {
    // A start of 0.5 in 48000 frames is frame 24000. Values outside the range, and 1 itself, which
    // would leave nothing to play, begin at frame 0.
    const struct {
        float start;
        int firstFrame;
    } cases[] = {{0.5f, 24000}, {1.0f, 0}, {0.0f, 0}, {-3.0f, 0}, {0.25f, 12000}};
    for (const auto& c : cases) {
        // A new mixer for each case, since voices left from an earlier one would add to the sum.
        audio::Mixer mixer;
        const auto sound = mixer.createSound(ramp(48000), 48000, 1);
        audio::VoiceParams params;
        params.start = c.start;
        ASSERT_NE(mixer.play(sound, params), 0u);
        const auto out = mixBlock(mixer, 4);
        EXPECT_FLOAT_EQ(out[0], (c.firstFrame % 20000) / 32768.0f) << c.start;
        EXPECT_FLOAT_EQ(out[1], out[0]) << c.start;
        EXPECT_FLOAT_EQ(out[2], ((c.firstFrame + 1) % 20000) / 32768.0f) << c.start;
    }
}

TEST(Mixer, VoiceWithoutLoopEndsWithinTheBlockThatPassesItsEnd) {
    audio::Mixer mixer;
    const auto sound = mixer.createSound(Samples(1000, 8192), 48000, 1);
    const auto voice = mixer.play(sound, {});
    // Index 1199 is the right side of frame 599, the last of the block.
    EXPECT_FLOAT_EQ(mixBlock(mixer, 600)[1199], 0.25f);
    EXPECT_TRUE(mixer.playing(voice));
    const auto out = mixBlock(mixer, 600);
    // 600 of the 1000 frames are gone, so 400 remain and frame 399 of this block is the last to
    // sound.
    EXPECT_FLOAT_EQ(out[2 * 399], 0.25f);
    EXPECT_FLOAT_EQ(out[2 * 400], 0.0f);  // the rest of the block is silent
    EXPECT_FALSE(mixer.playing(voice));

    // An end exactly on a block boundary is found by the next block.
    const auto exact = mixer.createSound(Samples(1200, 8192), 48000, 1);
    const auto second = mixer.play(exact, {});
    mixBlock(mixer, 600);
    mixBlock(mixer, 600);
    EXPECT_TRUE(mixer.playing(second));
    // After two blocks all 1200 frames are used but the voice still counts as playing; this third
    // block finds nothing left, ends it and stays silent.
    const auto after = mixBlock(mixer, 600);
    EXPECT_FALSE(mixer.playing(second));
    EXPECT_FLOAT_EQ(after[0], 0.0f);
}

TEST(Mixer, LoopingAndResamplingInterpolateBetweenFrames) {
    audio::Mixer mixer;
    // Four frames at half the output rate: each source frame spans two output frames, and the
    // last one blends into the first when looping.
    const auto sound = mixer.createSound({0, 4096, 8192, 12288}, 24000, 1);
    audio::VoiceParams looping;
    looping.loop = true;
    mixer.play(sound, looping);
    const auto out = mixBlock(mixer, 10);
    // The place moves by 24000 / 48000 = 0.5 per output frame. Output frame 7 stands at 3.5,
    // between 12288 and the first frame's 0, and gives 6144; frame 8 is back at the start.
    const float expected[] = {0, 2048, 4096, 6144, 8192, 10240, 12288, 6144, 0, 2048};
    for (int i = 0; i < 10; ++i)
        EXPECT_FLOAT_EQ(out[2 * i], expected[i] / 32768.0f) << i;

    // Without the loop the last frame holds until the end.
    audio::Mixer once;
    once.play(once.createSound({0, 4096, 8192, 12288}, 24000, 1), {});
    // Four source frames last eight output frames. Frame 7 stands at 3.5 with nothing after it to
    // blend with, so it keeps 12288, and frame 8 is silent.
    const auto held = mixBlock(once, 9);
    EXPECT_FLOAT_EQ(held[2 * 7], 12288 / 32768.0f);
    EXPECT_FLOAT_EQ(held[2 * 8], 0.0f);

    // Pitch 2 at the same rate skips every other frame; pitch 0 stands still.
    audio::Mixer pitched;
    audio::VoiceParams fast;
    fast.pitch = 2;
    pitched.play(pitched.createSound(ramp(100), 48000, 1), fast);
    audio::VoiceParams still;
    // A negative pitch is held at 0, so the voice repeats its first frame instead of running
    // backwards.
    still.pitch = -1;
    still.pan = 1;  // right only, to tell the two apart
    pitched.play(pitched.createSound(ramp(100), 48000, 1), still);
    const auto both = mixBlock(pitched, 3);
    // Index 4 is the left side of output frame 2, where the fast voice has reached source frame 4.
    // At pitch 1 the other voice would have added 2 on the right and made it 6.
    EXPECT_FLOAT_EQ(both[4], 4 / 32768.0f);
    EXPECT_FLOAT_EQ(both[5], 4 / 32768.0f);  // the standing voice adds 0 (frame 0)
}

TEST(Mixer, StereoSourcesKeepTheirSidesAndMonoFeedsBoth) {
    audio::Mixer mixer;
    mixer.play(mixer.createSound({4096, -8192, 4096, -8192}, 48000, 2), {});
    const auto stereo = mixBlock(mixer, 1);
    EXPECT_FLOAT_EQ(stereo[0], 0.125f);
    EXPECT_FLOAT_EQ(stereo[1], -0.25f);

    audio::Mixer other;
    // Taken literally, 7 channels would need more samples than the two given here for even one
    // frame.
    other.play(other.createSound({4096, 4096}, 48000, 7), {});  // anything but 2 is mono
    const auto mono = mixBlock(other, 2);
    EXPECT_FLOAT_EQ(mono[0], 0.125f);
    EXPECT_FLOAT_EQ(mono[1], 0.125f);
    EXPECT_FLOAT_EQ(mono[3], 0.125f);
}

TEST(Mixer, PanIsLinearAndKeepsTheNearSideFull) {
    // Panning lowers only the far side: at 0.25 the left gets 0.5 * (1 - 0.25) = 0.375 and the
    // right keeps 0.5. A pan of 7 acts as 1 and a volume of -2 as 0.
    const struct {
        float pan, volume, left, right;
    } cases[] = {
        {1, 0.5f, 0, 0.5f}, {0, 0.5f, 0.5f, 0.5f}, {-1, 0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0.5f, 0.25f},
        {0.25f, 0.5f, 0.375f, 0.5f}, {7, 0.5f, 0, 0.5f}, {0, -2, 0, 0},
    };
    for (const auto& c : cases) {
        audio::Mixer mixer;
        audio::VoiceParams params;
        params.pan = c.pan;
        params.volume = c.volume;
        mixer.play(mixer.createSound(Samples(10, 16384), 48000, 1), params);
        const auto out = mixBlock(mixer, 2);
        // The source sample is 0.5, so the table's gains are halved: pan 0.25 gives 0.1875 on the
        // left.
        EXPECT_FLOAT_EQ(out[2], 0.5f * c.left) << c.pan;
        EXPECT_FLOAT_EQ(out[3], 0.5f * c.right) << c.pan;
    }
}

TEST(Mixer, GainChangesGlideOverOneBlock) {
    audio::Mixer mixer;
    const auto sound = mixer.createSound(Samples(48000, 16384), 48000, 1);
    audio::VoiceParams params;
    params.volume = 0;
    const auto voice = mixer.play(sound, params);
    EXPECT_FLOAT_EQ(mixBlock(mixer, 100)[0], 0.0f);

    params.volume = 1;
    mixer.set(voice, params);
    const auto ramped = mixBlock(mixer, 100);
    // Frame i of the 100 has gain i / 100, so frame 99 reaches only 0.99 and the full gain arrives
    // with the next block.
    for (int i : {0, 1, 50, 99})
        EXPECT_NEAR(ramped[2 * i], 0.5f * i / 100.0f, 1e-6f) << i;
    EXPECT_FLOAT_EQ(mixBlock(mixer, 100)[0], 0.5f);

    // The master volume ramps the same way; a new voice starts at its gain at once.
    mixer.setMasterVolume(-1);
    const auto down = mixBlock(mixer, 100);
    EXPECT_FLOAT_EQ(down[0], 0.5f);
    EXPECT_NEAR(down[2 * 50], 0.25f, 1e-6f);
    mixer.setMasterVolume(1);
    // The output is thrown away; this block only carries the glide back to full volume, so that
    // the pause below starts from a settled gain.
    mixBlock(mixer, 100);
    audio::Mixer fresh;
    fresh.play(fresh.createSound(Samples(100, 16384), 48000, 1), {});
    EXPECT_FLOAT_EQ(mixBlock(fresh, 10)[0], 0.5f);

    // A paused voice keeps its place and comes back at its gain without a ramp.
    params.paused = true;
    mixer.set(voice, params);
    EXPECT_FLOAT_EQ(mixBlock(mixer, 100)[0], 0.0f);
    EXPECT_TRUE(mixer.playing(voice));
    params.paused = false;
    // The volume changes along with the resume. A first frame of exactly 0.25 shows that the voice
    // glides neither from silence nor from its old gain of 1.
    params.volume = 0.5f;
    mixer.set(voice, params);
    EXPECT_FLOAT_EQ(mixBlock(mixer, 100)[0], 0.25f);
}

TEST(Mixer, TheSumIsSoftClippedAboveFourFifths) {
    // The sample -32768 is exactly -1, so each gain is also the level that reaches the clipper.
    // 0.5 and 0.8 pass unchanged, 0.9 comes out near 0.892, and volumes above 1 are accepted.
    const float gains[] = {0.5f, 0.8f, 0.9f, 1.0f, 2.0f, 5.0f};
    for (float g : gains) {
        audio::Mixer mixer;
        audio::VoiceParams params;
        params.volume = g;
        mixer.play(mixer.createSound(Samples(4, -32768), 48000, 1), params);
        const auto out = mixBlock(mixer, 2);
        EXPECT_FLOAT_EQ(out[0], expectedClip(-g)) << g;
    }

    // Two full-scale voices in phase sum to 2, which comes out just short of 1.
    audio::Mixer mixer;
    const auto sound = mixer.createSound(Samples(4, -32768), 48000, 1);
    mixer.play(sound, {});
    mixer.play(sound, {});
    const auto out = mixBlock(mixer, 1);
    // 0.8 + 0.2 * tanh((2 - 0.8) / 0.2) = 0.8 + 0.2 * tanh(6), about 0.9999975, negative like the
    // input.
    EXPECT_NEAR(out[0], -0.9999975f, 1e-6f);
    EXPECT_NEAR(out[1], -0.9999975f, 1e-6f);
}

TEST(Mixer, StoppingAndDestroyingVoicesAndSounds) {
    audio::Mixer mixer;
    const auto a = mixer.createSound(Samples(100, 100), 48000, 1);
    const auto b = mixer.createSound(Samples(100, 100), 48000, 1);
    const auto va = mixer.play(a, {});
    const auto vb = mixer.play(b, {});
    const auto vb2 = mixer.play(b, {});
    // Destroying a sound ends every voice playing it, here two, and leaves voices on other sounds
    // alone.
    mixer.destroySound(b);
    EXPECT_TRUE(mixer.playing(va));
    EXPECT_FALSE(mixer.playing(vb));
    EXPECT_FALSE(mixer.playing(vb2));
    EXPECT_EQ(mixer.play(b, {}), 0u);

    mixer.stopAll();
    EXPECT_FALSE(mixer.playing(va));
    EXPECT_NE(mixer.play(a, {}), 0u);  // the sound stays

    // Unknown ids are ignored.
    mixer.stop(999);
    mixer.set(999, {});
    mixer.destroySound(999);
    mixer.setSound(999, a);

    auto stream = std::make_shared<audio::Stream>(0.1);
    const auto s = mixer.createStream(stream, false);
    mixer.destroySound(s);
    // Destroying the sound marks its stream as abandoned even while someone else holds a pointer
    // to it, which tells the feeding side to stop.
    EXPECT_TRUE(stream->abandoned());
}

TEST(Mixer, SetSoundKeepsThePlaceWithinTheNewSound) {
    audio::Mixer mixer;
    const auto first = mixer.createSound(ramp(1000), 48000, 1);
    const auto second = mixer.createSound(ramp(300, 300), 48000, 1);
    const auto empty = mixer.createSound({}, 48000, 1);
    const auto voice = mixer.play(first, {});
    // Moves the voice to frame 700, beyond the end of the 300-frame sound it is switched to.
    mixBlock(mixer, 700);
    mixer.setSound(voice, empty);  // ignored
    mixer.setSound(voice, second);
    EXPECT_FLOAT_EQ(mixBlock(mixer, 1)[0], 100 / 32768.0f);  // 700 modulo 300

    // A voice on a stream is never switched.
    auto stream = std::make_shared<audio::Stream>(0.1);
    stream->setFormat(48000, 1);
    const short values[] = {5000, 5000, 5000, 5000};
    stream->write(values, 4);
    const auto streamVoice = mixer.play(mixer.createStream(stream, false), {});
    // The other voice has to go first, or its samples would be added to the value checked below.
    mixer.stop(voice);
    mixer.setSound(streamVoice, first);
    // Had the switch been accepted, the first frame of the ramp, 0, would be heard instead of
    // 5000.
    EXPECT_FLOAT_EQ(mixBlock(mixer, 1)[0], 5000 / 32768.0f);
}

TEST(Mixer, OutputRateAndTap) {
    audio::Mixer mixer;
    // A rate of 0 is ignored and the 48000 in force stays.
    mixer.setOutputRate(0);
    EXPECT_EQ(mixer.outputRate(), 48000u);
    mixer.setOutputRate(24000);
    EXPECT_EQ(mixer.outputRate(), 24000u);
    mixer.play(mixer.createSound(ramp(100), 48000, 1), {});

    std::vector<float> tapped;
    // `count` is in frames, so the tap copies twice as many floats. It has to copy them to compare
    // them after the mix call.
    mixer.setTap([&](const float* frames, std::size_t count) { tapped.assign(frames, frames + 2 * count); });
    const auto out = mixBlock(mixer, 3);
    EXPECT_FLOAT_EQ(out[2], 2 / 32768.0f);  // twice the source rate's step
    EXPECT_EQ(tapped, out);

    mixer.setTap({});
    mixBlock(mixer, 3);
    // An empty function removes the tap: another block was mixed, yet the copy still holds the
    // first one.
    EXPECT_EQ(tapped, out);
}

// A stream ring filled by hand: the values count up, so any gap or repeat shows.
struct CountingStream {
    std::shared_ptr<audio::Stream> stream = std::make_shared<audio::Stream>(0.5);
    // Carries on from one add to the next, so separately added pieces join without a step.
    short next = 0;
    void add(std::uint64_t frames) {
        std::vector<short> values(frames);
        for (auto& v : values)
            v = next++;
        // The whole piece must fit into the ring's free room. A short write would leave a gap in
        // the count that looks like a mixer error.
        ASSERT_EQ(stream->write(values.data(), frames), frames);
    }
};

TEST(MixerStream, PlaysTheRingInStepAcrossBlocks) {
    audio::Mixer mixer;
    CountingStream source;
    source.stream->setFormat(48000, 1);
    const auto voice = mixer.play(mixer.createStream(source.stream, false), {});
    source.add(5000);
    std::vector<float> all;
    // Takes 4000 of the 5000 frames, leaving 1000 in the ring for the ending below.
    for (int block = 0; block < 4; ++block) {
        const auto out = mixBlock(mixer, 1000);
        for (std::size_t i = 0; i < out.size(); i += 2)
            all.push_back(out[i]);
    }
    for (std::size_t i = 0; i < all.size(); ++i)
        ASSERT_FLOAT_EQ(all[i], static_cast<float>(i) / 32768.0f) << i;

    // When the ring ends the voice plays out what it holds, up to the last frame it can
    // interpolate from, and finishes.
    source.stream->end(false);
    const auto last = mixBlock(mixer, 1000);
    // Frames 4000 to 4999 remain. The last has no successor to blend with, so 4998 at block frame
    // 998 is the final sound, unlike a fixed sound, which plays its last frame too.
    EXPECT_FLOAT_EQ(last[2 * 998], 4998 / 32768.0f);
    EXPECT_FLOAT_EQ(last[2 * 999], 0.0f);
    EXPECT_FALSE(mixer.playing(voice));
}

TEST(MixerStream, StreamsWithoutFormatWaitAndFailedOnesFinish) {
    audio::Mixer mixer;
    auto waiting = std::make_shared<audio::Stream>(0.1);
    auto failed = std::make_shared<audio::Stream>(0.1);
    const auto w = mixer.play(mixer.createStream(waiting, false), {});
    const auto f = mixer.play(mixer.createStream(failed, false), {});
    // Ended before any format was set, so this voice finishes in its first block, while the other
    // stream has not ended and its voice waits in silence.
    failed->end(true);
    const auto out = mixBlock(mixer, 100);
    EXPECT_FLOAT_EQ(out[0], 0.0f);
    EXPECT_TRUE(mixer.playing(w));
    EXPECT_FALSE(mixer.playing(f));
}

TEST(MixerStream, AStarvedMovieSoundSkipsWhatItMissed) {
    for (bool keepTime : {true, false}) {
        audio::Mixer mixer;
        CountingStream source;
        source.stream->setFormat(48000, 1);
        mixer.play(mixer.createStream(source.stream, keepTime), {});
        // 100 ms with nothing in the ring.
        for (int block = 0; block < 10; ++block)
            mixBlock(mixer, 480);
        source.add(10000);
        const auto out = mixBlock(mixer, 480);
        // Ten blocks of 480 frames pass with an empty ring. Keeping time, the voice drops those
        // 4800 frames once they arrive and goes on at 4800; otherwise it begins with frame 0, late
        // but complete.
        const int first = keepTime ? 4800 : 0;
        EXPECT_FLOAT_EQ(out[0], first / 32768.0f) << keepTime;
        EXPECT_FLOAT_EQ(out[2 * 479], (first + 479) / 32768.0f) << keepTime;
    }
}

TEST(MixerStream, StereoStreamsAtAnotherRateResample) {
    audio::Mixer mixer;
    auto stream = std::make_shared<audio::Stream>(0.1);
    stream->setFormat(24000, 2);
    std::vector<short> values;
    // The sides mirror each other, so swapped or mixed channels would show in the sign.
    for (short k = 0; k < 100; ++k) {
        values.push_back(static_cast<short>(100 * k));
        values.push_back(static_cast<short>(-100 * k));
    }
    stream->write(values.data(), 100);
    mixer.play(mixer.createStream(stream, false), {});
    const auto out = mixBlock(mixer, 40);
    for (int i = 0; i < 40; ++i) {
        // Each output frame moves half a source frame, and source frames lie 100 apart, so the
        // left rises by 50: output frame 3 blends 100 and 200 into 150.
        EXPECT_FLOAT_EQ(out[2 * i], 50.0f * i / 32768.0f) << i;
        EXPECT_FLOAT_EQ(out[2 * i + 1], -50.0f * i / 32768.0f) << i;
    }
}

TEST(MixerStream, ExtremePitchesStayBounded) {
    // A huge, infinite or undefined pitch must neither hang the mix nor carry the place outside
    // the samples. Both kinds of source are played, the stream one keeping time, and just finite
    // output is asked for, as no particular value is expected.
    for (float pitch : {1e30f, INFINITY, NAN, 0.0f}) {
        audio::Mixer mixer;
        CountingStream source;
        source.stream->setFormat(48000, 1);
        source.add(1000);
        audio::VoiceParams params;
        params.pitch = pitch;
        mixer.play(mixer.createStream(source.stream, true), params);
        mixer.play(mixer.createSound(ramp(100), 48000, 1), params);
        const auto out = mixBlock(mixer, 256);
        for (float v : out)
            ASSERT_TRUE(std::isfinite(v)) << pitch;
    }
}

}  // namespace
