/*
 * Loads recorded sound as interleaved stereo floats, then searches it for a tone or compares it
 * with another stream. findTone steps through the sound in short windows and asks toneAmplitude
 * about each; matchSound uses firstSoundFrame to line two streams up first. Positions are counted
 * in frames for tones and in samples, two per frame, for matches.
 */
#include "tests/support/tone_search.h"

#include "tests/support/temp_dir.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace testing_support {
namespace {

constexpr std::size_t kWaveHeader = 44;
constexpr double kWindow = 0.01;  // seconds
}  // namespace

// Halving the sample index gives the frame for either channel: sample 5, the right channel of
// frame 2, gives 2.
std::size_t firstSoundFrame(const std::vector<float>& stereo) {
    const auto sound = std::find_if(stereo.begin(), stereo.end(), [](float value) { return value != 0; });
    return static_cast<std::size_t>(sound - stereo.begin()) / 2;
}

std::vector<float> readDiskAudio(const std::filesystem::path& path) {
    const auto bytes = readFileBytes(path);
    std::vector<float> values(bytes.size() / 4);
    if (!values.empty())  // an empty file: nothing written yet
        std::memcpy(values.data(), bytes.data(), values.size() * 4);
    return values;
}

std::vector<float> readWaveAudio(const std::filesystem::path& path) {
    const auto bytes = readFileBytes(path);
    std::vector<float> values;
    // Sample data is taken to start right after a 44-byte header, which is not parsed. Bytes are
    // little-endian: 0x00 0xC0 becomes -16384 and so -0.5.
    for (std::size_t i = kWaveHeader; i + 1 < bytes.size(); i += 2) {
        const auto sample = static_cast<std::int16_t>(bytes[i] | (bytes[i + 1] << 8));
        values.push_back(static_cast<float>(sample) / 32768.0f);
    }
    return values;
}

double toneAmplitude(const std::vector<float>& stereo, std::size_t first, std::size_t frames, double rate,
                     double frequency) {
    // Correlation with a sine and a cosine of the frequency: the amplitude of that component.
    double re = 0, im = 0;
    std::size_t n = 0;
    for (std::size_t i = first; i < first + frames && 2 * i < stereo.size(); ++i, ++n) {
        const double phase = 2 * M_PI * frequency * static_cast<double>(i) / rate;
        re += stereo[2 * i] * std::cos(phase);
        im += stereo[2 * i] * std::sin(phase);
    }
    // Over whole periods a sine of amplitude A sums to A * n / 2, hence the factor 2 / n. Taking
    // both sums makes the result independent of the tone's phase.
    return n == 0 ? 0 : 2 * std::sqrt(re * re + im * im) / static_cast<double>(n);
}

ToneSpan findTone(const std::vector<float>& stereo, double rate, double frequency, double level, double from) {
    const auto window = static_cast<std::size_t>(rate * kWindow);
    const std::size_t frames = stereo.size() / 2;
    ToneSpan span;
    for (auto first = static_cast<std::size_t>(from * rate); first + window <= frames; first += window) {
        const bool heard = toneAmplitude(stereo, first, window, rate, frequency) >= level;
        const double at = static_cast<double>(first) / rate;
        if (heard && span.start < 0)
            span.start = at;
        // The end is the start of the first window without the tone: heard at 0.02 and 0.03 but
        // not at 0.04 gives 0.02 to 0.04.
        if (!heard && span.start >= 0) {
            span.end = at;
            return span;
        }
    }
    // The tone was still heard in the last full window, so it is taken to last to the stream's
    // end.
    if (span.start >= 0)
        span.end = static_cast<double>(frames) / rate;
    return span;
}

SoundMatch matchSound(const std::vector<float>& played, const std::vector<float>& mixed) {
    // A stream without sound is compared from its start, so that it matches only silence.
    const std::size_t playedSound = firstSoundFrame(played);
    const std::size_t mixedSound = firstSoundFrame(mixed);
    const bool bothSound = 2 * playedSound < played.size() && 2 * mixedSound < mixed.size();
    SoundMatch match;
    if (bothSound) {
        // The stream with more silence before its sound starts where the other's silence ends.
        const std::size_t lead = std::min(playedSound, mixedSound);
        // With sound at frame 100 in played and 40 in mixed, lead is 40, playedStart 120 and
        // mixedStart 0; both then have 40 silent frames left.
        match.playedStart = 2 * (playedSound - lead);
        match.mixedStart = 2 * (mixedSound - lead);
    }
    match.compared = std::min(played.size() - match.playedStart, mixed.size() - match.mixedStart);
    for (std::size_t i = 0; i < match.compared; ++i)
        match.differing += played[match.playedStart + i] != mixed[match.mixedStart + i] ? 1 : 0;
    return match;
}

}  // namespace testing_support
