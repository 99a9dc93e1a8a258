// Movie and sound file decoding: the picture of a movie at a given time as RGBA, and one audio
// stream of a file, limited to a time range, as interleaved 16-bit samples.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace video {

// One picture: RGBA, rows top first, no gap between rows.
struct Frame {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> pixels;
};

class Decoder {
public:
    virtual ~Decoder() = default;
    virtual int width() const = 0;
    virtual int height() const = 0;
    // The movie's length in seconds, 0 when unknown.
    virtual double seconds() const = 0;
    // True when a new picture was taken for `seconds` and written into `frame`; false when the
    // picture for that time is the one already given, or nothing could be decoded. An earlier
    // time than the last seeks back to the start.
    virtual bool frameAt(double seconds, Frame& frame) = 0;
};

class AudioReader {
public:
    virtual ~AudioReader() = default;
    virtual unsigned rate() const = 0;
    // 1 or 2.
    virtual int channels() const = 0;
    // Interleaved frames written; fewer than asked only at the end.
    virtual std::uint64_t read(short* out, std::uint64_t frames) = 0;
};

struct DecodedAudio {
    std::uint32_t rate = 0;
    int channels = 0;
    std::vector<std::int16_t> samples;
};

// Null on any failure (logged).
std::unique_ptr<Decoder> open(const std::string& path);
// A length of 1e11 seconds or more means the rest of the file. `track` picks the audio stream
// whose container id it is when the file has several; -1 takes the best audio stream.
std::unique_ptr<AudioReader> openAudio(const std::string& path, double startSeconds, double lengthSeconds, int track);
// The whole range read at once; an empty record when nothing could be decoded.
DecodedAudio decodeAudio(const std::string& path, double startSeconds, double lengthSeconds, int track);
bool available();

}  // namespace video
