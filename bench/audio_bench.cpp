// Benchmarks of the sound path: the mixer's cost per second of sound.
#include "platform/audio_mixer.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>

namespace {

constexpr std::uint32_t kOutputRate = 48000;
constexpr std::size_t kBlockFrames = 512;
constexpr double kSoundSeconds = 10;

std::vector<std::int16_t> tone(std::size_t frames, int channels, double cycles) {
    std::vector<std::int16_t> samples(frames * channels);
    for (std::size_t f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c)
            samples[f * channels + c] = static_cast<std::int16_t>(8000 * std::sin(cycles * f * 6.2831853 / frames + c));
    return samples;
}

// 32 voices (16 looping sample sounds and 16 streams, at rates other than the output's, with
// pitch, pan and a volume that changes every block) mixed into 10 s of 48 kHz stereo. Only the
// time inside `mix` counts; the counter "fraction" is that time over the 10 s of sound.
void mixThirtyTwoVoices(benchmark::State& state) {
    audio::Mixer mixer;
    std::vector<std::uint32_t> voices;
    std::vector<audio::VoiceParams> params;
    for (int i = 0; i < 16; ++i) {
        const int channels = 1 + i % 2;
        const std::uint32_t rate = i % 3 == 0 ? 22050 : 44100;
        const auto sound = mixer.createSound(tone(rate, channels, 220 + 10 * i), rate, channels);
        audio::VoiceParams p;
        p.loop = true;
        p.pitch = 0.8f + 0.03f * i;
        p.pan = -1.0f + i / 8.0f;
        p.volume = 0.05f;
        voices.push_back(mixer.play(sound, p));
        params.push_back(p);
    }
    std::vector<std::shared_ptr<audio::Stream>> streams;
    std::vector<std::vector<std::int16_t>> sources;
    for (int i = 0; i < 16; ++i) {
        auto stream = std::make_shared<audio::Stream>(2);
        const int channels = 2 - i % 2;
        stream->setFormat(i % 2 ? 22050 : 44100, channels);
        sources.push_back(tone(4096, channels, 37 + i));
        streams.push_back(stream);
        audio::VoiceParams p;
        p.pitch = 0.9f + 0.02f * i;
        p.pan = 0.9f - i / 9.0f;
        p.volume = 0.05f;
        voices.push_back(mixer.play(mixer.createStream(stream, i % 4 == 0), p));
        params.push_back(p);
    }

    std::vector<float> out(2 * kBlockFrames);
    const auto blocks = static_cast<std::size_t>(kSoundSeconds * kOutputRate / kBlockFrames);
    double mixing = 0;
    for (auto _ : state) {
        double seconds = 0;
        for (std::size_t b = 0; b < blocks; ++b) {
            // The feeder's and the owner's work, not timed: top the rings up, move the gains.
            for (std::size_t s = 0; s < streams.size(); ++s) {
                const auto& source = sources[s];
                const std::uint64_t frames = source.size() / streams[s]->channels();
                while (streams[s]->space() >= frames)
                    streams[s]->write(source.data(), frames);
            }
            for (std::size_t v = 0; v < voices.size(); ++v) {
                params[v].volume = 0.03f + 0.02f * static_cast<float>((b + v) % 8) / 8.0f;
                mixer.set(voices[v], params[v]);
            }
            const auto start = std::chrono::steady_clock::now();
            mixer.mix(out.data(), kBlockFrames);
            seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            benchmark::DoNotOptimize(out.data());
        }
        state.SetIterationTime(seconds);
        mixing += seconds;
    }
    state.counters["fraction"] = mixing / (kSoundSeconds * static_cast<double>(state.iterations()));
}
BENCHMARK(mixThirtyTwoVoices)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
