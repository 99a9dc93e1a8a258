#include "tests/support/tone_search.h"

#include "tests/support/temp_dir.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace testing_support {
namespace {

constexpr std::size_t kWaveHeader = 44;
constexpr double kWindow = 0.01;  // seconds
// Frames either side of the first sounds' offset that matchSound also tries: a first sample that
// lies within the tolerance of the silence's bound is silent in one stream and not in the other.
constexpr std::ptrdiff_t kAlignmentSlack = 8;

bool silent(float value, float tolerance) { return std::fabs(value) <= tolerance; }

// A stream's first sample that is not silent; its size when there is none.
std::size_t firstSound(const std::vector<float>& stereo, float tolerance) {
    const auto sound = std::find_if(stereo.begin(), stereo.end(),
                                    [tolerance](float value) { return !silent(value, tolerance); });
    return static_cast<std::size_t>(sound - stereo.begin());
}

// The streams compared with the played one starting `offset` frames later (earlier when negative):
// the frames either skips count as silence to compare.
SoundMatch compareAt(const std::vector<float>& played, const std::vector<float>& mixed, float tolerance,
                     std::ptrdiff_t offset) {
    SoundMatch match;
    match.playedStart = std::min(played.size(), 2 * static_cast<std::size_t>(std::max<std::ptrdiff_t>(offset, 0)));
    match.mixedStart = std::min(mixed.size(), 2 * static_cast<std::size_t>(std::max<std::ptrdiff_t>(-offset, 0)));
    for (std::size_t i = 0; i < match.playedStart; ++i)
        match.differing += silent(played[i], tolerance) ? 0 : 1;
    for (std::size_t i = 0; i < match.mixedStart; ++i)
        match.differing += silent(mixed[i], tolerance) ? 0 : 1;
    match.compared = std::min(played.size() - match.playedStart, mixed.size() - match.mixedStart);
    for (std::size_t i = 0; i < match.compared; ++i)
        match.differing += std::fabs(played[match.playedStart + i] - mixed[match.mixedStart + i]) > tolerance ? 1 : 0;
    return match;
}

}  // namespace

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
        if (!heard && span.start >= 0) {
            span.end = at;
            return span;
        }
    }
    if (span.start >= 0)
        span.end = static_cast<double>(frames) / rate;
    return span;
}

SoundMatch matchSound(const std::vector<float>& played, const std::vector<float>& mixed, float tolerance) {
    // The offset of the first sounds, else the nearby one that matches best. A stream without
    // sound is compared from its start, so that it matches only silence.
    const std::size_t playedSound = firstSound(played, tolerance);
    const std::size_t mixedSound = firstSound(mixed, tolerance);
    const bool bothSound = playedSound < played.size() && mixedSound < mixed.size();
    const std::ptrdiff_t offset =
        bothSound ? static_cast<std::ptrdiff_t>(playedSound / 2) - static_cast<std::ptrdiff_t>(mixedSound / 2) : 0;
    SoundMatch best = compareAt(played, mixed, tolerance, offset);
    for (std::ptrdiff_t step = 1; step <= kAlignmentSlack && best.differing > 0; ++step)
        for (const std::ptrdiff_t near : {offset - step, offset + step}) {
            const SoundMatch match = compareAt(played, mixed, tolerance, near);
            if (match.differing < best.differing)
                best = match;
        }
    return best;
}

}  // namespace testing_support
