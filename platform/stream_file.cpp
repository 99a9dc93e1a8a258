/*
 * Adapts a sound file's decoder to the feeder's source interface: streamFile only stores the
 * request, open() creates the decoder, and read() pulls samples from it.
 */
#include "platform/stream_file.h"

#include "platform/audio_feeder.h"
#include "platform/video_decoder.h"

namespace play {

namespace {

// About 2.7 s of stereo or 5.5 s of mono at 48000 Hz.
constexpr double kRingSeconds = 2;

class FileSource : public audio::StreamSource {
public:
    FileSource(std::string path, double start, double length, int track)
        : path_(std::move(path)), start_(start), length_(length), track_(track) {}

    bool open(unsigned& rate, int& channels) override {
        reader_ = video::openAudio(path_, start_, length_, track_);
        // Also the result when several audio streams exist and none has the id track_; rate and
        // channels then stay unset.
        if (!reader_)
            return false;
        rate = reader_->rate();
        channels = reader_->channels();
        return true;
    }

    // Gives 0 before a successful open(); a short count means the sound is over. `out` needs
    // frames * channels values, so 4096 stereo frames take 8192.
    std::uint64_t read(short* out, std::uint64_t frames) override { return reader_ ? reader_->read(out, frames) : 0; }

private:
    std::string path_;
    double start_;
    double length_;
    int track_;
    std::unique_ptr<video::AudioReader> reader_;
};

}  // namespace

std::shared_ptr<audio::Stream> streamFile(const std::string& path, double start, double length, int track) {
    return audio::feeder().start(std::make_unique<FileSource>(path, start, length, track), kRingSeconds);
}

}  // namespace play
