// Finds tones in recorded sound: what SDL's disk audio driver wrote (interleaved stereo floats)
// or a 16-bit stereo WAV file, searched by frequency in short windows; and matches what a device
// played with what was mixed for it.
#pragma once

#include <cstddef>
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

// An interleaved stereo stream's first frame that holds a sample other than 0; its number of
// frames when none does.
std::size_t firstSoundFrame(const std::vector<float>& stereo);

struct SoundMatch {
    // The first sample compared in each stream: what lies before it is the stream's own leading
    // silence.
    std::size_t playedStart = 0;
    std::size_t mixedStart = 0;
    std::size_t compared = 0;  // samples compared, from the starts to the end of the shorter stream
    // Compared samples that are not equal.
    std::size_t differing = 0;
};

// Lines two interleaved stereo streams of the same samples up at their first frame that is not
// silent (a sample other than 0) and compares them from there to the end of the shorter, sample
// by sample. A device's thread runs on its own clock, so it may have played some silence before
// the mix was recorded, or the other way round: only that leading silence may differ. Any other
// difference counts: a changed sample, a dropped or added block, another rate. A device's output
// is compared with a 16-bit recording once rounded as the recording rounds it.
SoundMatch matchSound(const std::vector<float>& played, const std::vector<float>& mixed);

}  // namespace testing_support
