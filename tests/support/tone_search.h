// Finds tones in recorded sound: what SDL's disk audio driver wrote (interleaved stereo floats)
// or a 16-bit stereo WAV file, searched by frequency in short windows.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace testing_support {

// The disk driver's output file as interleaved stereo floats.
std::vector<float> readDiskAudio(const std::filesystem::path& path);
// A 16-bit stereo WAV file's samples as interleaved stereo floats (x / 32768).
std::vector<float> readWaveAudio(const std::filesystem::path& path);

// The amplitude of one frequency in the left channel of `frames` frames from `first`.
double toneAmplitude(const std::vector<float>& stereo, std::size_t first, std::size_t frames, double rate,
                     double frequency);

struct ToneSpan {
    double start = -1;  // seconds; -1 when the tone was not found
    double end = -1;
};

// The first stretch, from `from` seconds on, of 10 ms windows in which the frequency's
// amplitude is at least `level`.
ToneSpan findTone(const std::vector<float>& stereo, double rate, double frequency, double level, double from = 0);

}  // namespace testing_support
