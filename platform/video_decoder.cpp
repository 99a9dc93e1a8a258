#include "platform/video_decoder.h"

#include "core/log.h"
#include "core/timing.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avstring.h>
#include <libavutil/avutil.h>
#include <libavutil/error.h>
#include <libavutil/mem.h>
#include <libswscale/swscale.h>
}

namespace video {

namespace {

// A frame without a timestamp is taken to follow the previous one at 25 frames a second.
constexpr double kUntimedFrameStep = 0.04;
// Lengths from this many seconds up mean "to the end of the file".
constexpr double kWholeFile = 1e11;
// A jump in timestamps larger than a tenth of a second moves the sample position.
constexpr std::int64_t kGapDivisor = 10;
constexpr std::uint64_t kDecodeChunkFrames = 4096;

// The demuxers of the containers the game's movies, music, speech and sounds come in, and raw
// H.264 as the test movies without timestamps use; a file probed as anything else is refused.
constexpr const char* kFormats = "aac,asf,bink,flac,matroska,mov,mp3,ogg,wav,h264";
// Bounds on what a damaged file can make the demuxer read and hold while it looks for streams.
constexpr const char* kProbeBytes = "1048576";
constexpr const char* kAnalyseMicroseconds = "2000000";
constexpr unsigned kFormatProbeBytes = 1 << 20;
// No single packet, picture or header table of the game's media comes near this; a header
// field claiming more (a chunk length of gigabytes in a few bytes) fails to allocate instead.
constexpr std::size_t kLargestAllocation = std::size_t{64} << 20;

// Every FFmpeg open and close in the process happens under this lock; it lives for the whole
// run so that readers destroyed at exit can still take it.
std::mutex& ffmpegLock() {
    static std::mutex* lock = new std::mutex;
    return *lock;
}

void logFailure(const std::string& step, const std::string& path, int code = 0) {
    std::string line = "ffmpeg: " + step + " failed for " + path;
    if (code < 0) {
        char text[64] = {};
        av_strerror(code, text, sizeof text);
        line += ": " + std::string(text);
    }
    core::log(2, line);
}

// The demuxer FFmpeg would pick for the file, probed from its first bytes; null when none fits
// or the file cannot be read.
const AVInputFormat* probeFormat(const std::string& url) {
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    AVIOContext* io = nullptr;
    const int opened = avio_open2(&io, url.c_str(), AVIO_FLAG_READ, nullptr, &options);
    av_dict_free(&options);
    if (opened < 0)
        return nullptr;
    const AVInputFormat* format = nullptr;
    av_probe_input_buffer2(io, &format, url.c_str(), nullptr, 0, kFormatProbeBytes);
    avio_closep(&io);
    return format;
}

// Opens the file through the file protocol only and with the game's demuxers only, so that a
// crafted game or mod file cannot make FFmpeg reach out to other protocols or into parsers the
// game never needs; what probing and the header may take is bounded. Logs the failed step.
// Under the decoder lock.
AVFormatContext* openInput(const std::string& path) {
    static const bool bounded = [] {
        av_log_set_level(AV_LOG_ERROR);
        av_max_alloc(kLargestAllocation);
        return true;
    }();
    (void)bounded;
    const std::string url = "file:" + path;
    const AVInputFormat* probed = probeFormat(url);
    if (probed && av_match_list(probed->name, kFormats, ',') <= 0) {
        core::log(2, "ffmpeg: opening failed for " + path + ": the format " + probed->name + " is not one the game uses");
        return nullptr;
    }
    AVFormatContext* format = nullptr;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    av_dict_set(&options, "format_whitelist", kFormats, 0);
    av_dict_set(&options, "probesize", kProbeBytes, 0);
    av_dict_set(&options, "analyzeduration", kAnalyseMicroseconds, 0);
    const int opened = avformat_open_input(&format, url.c_str(), probed, &options);
    av_dict_free(&options);
    if (opened < 0) {
        logFailure("opening", path, opened);
        return nullptr;
    }
    const int found = avformat_find_stream_info(format, nullptr);
    if (found < 0) {
        logFailure("reading streams", path, found);
        avformat_close_input(&format);
        return nullptr;
    }
    return format;
}

class FfmpegDecoder : public Decoder {
public:
    explicit FfmpegDecoder(std::string path) : path_(std::move(path)) {}
    ~FfmpegDecoder() override {
        std::lock_guard<std::mutex> guard(ffmpegLock());
        close();
    }

    // Under the lock.
    bool openLocked() {
        format_ = openInput(path_);
        if (!format_)
            return false;
        const AVCodec* codec = nullptr;
        const int best = av_find_best_stream(format_, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
        if (best < 0 || !codec) {
            logFailure("finding a video stream", path_, best);
            return false;
        }
        stream_ = best;
        context_ = avcodec_alloc_context3(codec);
        if (!context_ || avcodec_parameters_to_context(context_, format_->streams[stream_]->codecpar) < 0) {
            logFailure("setting up the decoder", path_);
            return false;
        }
        const int opened = avcodec_open2(context_, codec, nullptr);
        if (opened < 0) {
            logFailure("opening the decoder", path_, opened);
            return false;
        }
        packet_ = av_packet_alloc();
        decoded_ = av_frame_alloc();
        kept_ = av_frame_alloc();
        if (!packet_ || !decoded_ || !kept_)
            return false;

        const AVStream* stream = format_->streams[stream_];
        secondsPerTick_ = static_cast<double>(stream->time_base.num) / stream->time_base.den;
        if (stream->duration >= 1)
            length_ = static_cast<double>(stream->duration) * secondsPerTick_;
        else if (format_->duration > 0)
            length_ = static_cast<double>(format_->duration) / 1000000.0;
        return true;
    }

    // Under the lock; safe to call twice.
    void close() {
        sws_freeContext(scaler_);
        scaler_ = nullptr;
        av_frame_free(&decoded_);
        av_frame_free(&kept_);
        av_packet_free(&packet_);
        avcodec_free_context(&context_);
        if (format_)
            avformat_close_input(&format_);
    }

    int width() const override { return context_->width; }
    int height() const override { return context_->height; }
    double seconds() const override { return length_; }

    bool frameAt(double t, Frame& frame) override {
        [[maybe_unused]] static core::Section& decoding = core::section("movie: decode");
        [[maybe_unused]] static core::Section& converting = core::section("movie: convert");
        if (t < current_) {
            // Raw streams without timestamps cannot seek by time; they go back to their first
            // byte instead, where their data begins.
            if (av_seek_frame(format_, stream_, 0, AVSEEK_FLAG_BACKWARD) < 0)
                av_seek_frame(format_, stream_, 0, AVSEEK_FLAG_BYTE);
            avcodec_flush_buffers(context_);
            current_ = -1;
            pendingValid_ = false;
            inputEnded_ = false;
        }
        bool took = false;
        for (;;) {
            if (!pendingValid_) {
                if (!decodeNext())
                    break;
                const std::int64_t stamp = decoded_->best_effort_timestamp;
                // Frames without a time follow the last picture; the first one starts the movie
                // at 0 rather than at the "no picture yet" mark.
                if (stamp != AV_NOPTS_VALUE)
                    pendingTime_ = static_cast<double>(stamp) * secondsPerTick_;
                else
                    pendingTime_ = current_ < 0 ? 0.0 : current_ + kUntimedFrameStep;
                pendingValid_ = true;
            }
            if (pendingTime_ > t && (current_ >= 0 || took))
                break;
            av_frame_unref(kept_);
            av_frame_move_ref(kept_, decoded_);
            current_ = pendingTime_;
            pendingValid_ = false;
            took = true;
        }
        if (!took)
            return false;
        return convert(frame);
    }

private:
    // The next decoded picture into decoded_; false at the end or on a decoder error.
    bool decodeNext() {
        for (;;) {
            const int received = avcodec_receive_frame(context_, decoded_);
            if (received == 0)
                return true;
            if (received != AVERROR(EAGAIN) || inputEnded_)
                return false;
            for (;;) {
                if (av_read_frame(format_, packet_) < 0) {
                    avcodec_send_packet(context_, nullptr);
                    inputEnded_ = true;
                    break;
                }
                const bool ours = packet_->stream_index == stream_;
                if (ours)
                    avcodec_send_packet(context_, packet_);
                av_packet_unref(packet_);
                if (ours)
                    break;
            }
        }
    }

    bool convert(Frame& frame) {
        const int w = kept_->width, h = kept_->height;
        scaler_ = sws_getCachedContext(scaler_, w, h, static_cast<AVPixelFormat>(kept_->format), w, h,
                                       AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
        if (!scaler_ || w <= 0 || h <= 0)
            return false;
        frame.width = w;
        frame.height = h;
        frame.pixels.resize(static_cast<std::size_t>(w) * h * 4);
        std::uint8_t* planes[4] = {frame.pixels.data(), nullptr, nullptr, nullptr};
        const int strides[4] = {w * 4, 0, 0, 0};
        sws_scale(scaler_, kept_->data, kept_->linesize, 0, h, planes, strides);
        return true;
    }

    std::string path_;
    AVFormatContext* format_ = nullptr;
    AVCodecContext* context_ = nullptr;
    SwsContext* scaler_ = nullptr;
    AVPacket* packet_ = nullptr;
    AVFrame* decoded_ = nullptr;
    AVFrame* kept_ = nullptr;
    int stream_ = -1;
    double secondsPerTick_ = 0;
    double length_ = 0;
    double current_ = -1;
    double pendingTime_ = 0;
    bool pendingValid_ = false;
    bool inputEnded_ = false;
};

// One decoded sample as a float from -1 to 1, whatever the decoder's sample format.
float sampleAt(const AVFrame* frame, bool planar, int bytes, int channelCount, int channel, int index) {
    const std::uint8_t* at = planar ? frame->extended_data[channel] + static_cast<std::size_t>(index) * bytes
                                    : frame->extended_data[0] +
                                          (static_cast<std::size_t>(index) * channelCount + channel) * bytes;
    switch (av_get_packed_sample_fmt(static_cast<AVSampleFormat>(frame->format))) {
    case AV_SAMPLE_FMT_S16: {
        std::int16_t v;
        std::memcpy(&v, at, 2);
        return static_cast<float>(v) * (1.0f / 32768.0f);
    }
    case AV_SAMPLE_FMT_S32: {
        std::int32_t v;
        std::memcpy(&v, at, 4);
        return static_cast<float>(static_cast<double>(v) * (1.0 / 2147483648.0));
    }
    case AV_SAMPLE_FMT_FLT: {
        float v;
        std::memcpy(&v, at, 4);
        return v;
    }
    case AV_SAMPLE_FMT_DBL: {
        double v;
        std::memcpy(&v, at, 8);
        return static_cast<float>(v);
    }
    default:
        return 0;  // unsigned 8-bit and 64-bit integers are not the decoders' output here
    }
}

std::int16_t toSample(float x) {
    if (x < -1.0f)
        return -32767;
    if (!(x == x))
        return 0;  // not a number from a broken float stream
    return static_cast<std::int16_t>(std::lroundf(std::min(x, 1.0f) * 32767.0f));
}

class FfmpegAudioReader : public AudioReader {
public:
    explicit FfmpegAudioReader(std::string path) : path_(std::move(path)) {}
    ~FfmpegAudioReader() override {
        std::lock_guard<std::mutex> guard(ffmpegLock());
        close();
    }

    // Under the lock. Returns false with or without a logged line, as the failure asks.
    bool openLocked(double start, double length, int track) {
        format_ = openInput(path_);
        if (!format_)
            return false;
        const AVCodec* codec = nullptr;
        const int best = av_find_best_stream(format_, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
        if (best < 0 || !codec)
            return false;
        stream_ = best;
        if (track >= 0) {
            int audioStreams = 0, chosen = -1;
            for (unsigned i = 0; i < format_->nb_streams; ++i) {
                const AVStream* s = format_->streams[i];
                if (s->codecpar->codec_type != AVMEDIA_TYPE_AUDIO)
                    continue;
                ++audioStreams;
                if (s->id == track)
                    chosen = static_cast<int>(i);
            }
            if (audioStreams >= 2) {
                if (chosen < 0)
                    return false;
                stream_ = chosen;
                codec = avcodec_find_decoder(format_->streams[stream_]->codecpar->codec_id);
            }
        }
        context_ = codec ? avcodec_alloc_context3(codec) : nullptr;
        if (!context_ || avcodec_parameters_to_context(context_, format_->streams[stream_]->codecpar) < 0 ||
            avcodec_open2(context_, codec, nullptr) < 0) {
            logFailure("opening the audio decoder", path_);
            return false;
        }
        packet_ = av_packet_alloc();
        frame_ = av_frame_alloc();
        if (!packet_ || !frame_)
            return false;

        rate_ = context_->sample_rate > 0 ? static_cast<std::uint32_t>(context_->sample_rate) : 0;
        channels_ = context_->ch_layout.nb_channels < 2 ? 1 : 2;
        timeBase_ = format_->streams[stream_]->time_base;
        if (start > 0) {
            // Decoding starts up to a second early at a key frame; the timestamps then place
            // the samples and the range cuts them exactly.
            const double from = std::max(start - 1.0, 0.0);
            const auto ticks = static_cast<std::int64_t>(from / av_q2d(timeBase_));
            av_seek_frame(format_, stream_, ticks, AVSEEK_FLAG_BACKWARD);
        }
        startSample_ = std::llround(static_cast<double>(rate_) * start);
        endSample_ = length >= kWholeFile ? std::numeric_limits<std::int64_t>::max()
                                          : startSample_ + std::llround(length * rate_);
        started_ = start <= 0;
        return true;
    }

    void close() {
        av_frame_free(&frame_);
        av_packet_free(&packet_);
        avcodec_free_context(&context_);
        if (format_)
            avformat_close_input(&format_);
    }

    unsigned rate() const override { return rate_; }
    int channels() const override { return channels_; }

    std::uint64_t read(short* out, std::uint64_t frames) override {
        std::uint64_t written = 0;
        while (written < frames) {
            if (handed_ * channels_ >= ready_.size()) {
                ready_.clear();
                handed_ = 0;
                if (done_ || !decode())
                    break;
            }
            const std::uint64_t left = ready_.size() / channels_ - handed_;
            const std::uint64_t n = std::min(left, frames - written);
            std::memcpy(out + written * channels_, ready_.data() + handed_ * channels_,
                        n * channels_ * sizeof(short));
            handed_ += n;
            written += n;
        }
        return written;
    }

private:
    // Fills ready_ with samples in range; false when the sound is over.
    bool decode() {
        for (;;) {
            while (!done_ && avcodec_receive_frame(context_, frame_) == 0) {
                take(frame_);
                av_frame_unref(frame_);
            }
            if (!ready_.empty())
                return true;
            if (done_ || inputEnded_) {
                done_ = true;
                return false;
            }
            if (av_read_frame(format_, packet_) < 0) {
                avcodec_send_packet(context_, nullptr);
                inputEnded_ = true;
                continue;
            }
            if (packet_->stream_index == stream_)
                avcodec_send_packet(context_, packet_);
            av_packet_unref(packet_);
        }
    }

    void take(const AVFrame* frame) {
        const std::int64_t stamp = frame->best_effort_timestamp;
        if (stamp == AV_NOPTS_VALUE) {
            if (!started_)
                return;
        } else {
            const auto index = std::llround(static_cast<double>(rate_) * av_q2d(timeBase_) * static_cast<double>(stamp));
            if (!started_ || index > position_ + static_cast<std::int64_t>(rate_) / kGapDivisor)
                position_ = index;
            started_ = true;
        }

        const int sourceChannels = frame->ch_layout.nb_channels;
        const int h = frame->nb_samples;
        if (sourceChannels <= 0 || h <= 0)
            return;
        const auto format = static_cast<AVSampleFormat>(frame->format);
        const bool planar = av_sample_fmt_is_planar(format) != 0;
        const int bytes = av_get_bytes_per_sample(format);
        converted_.resize(static_cast<std::size_t>(h) * channels_);
        for (int i = 0; i < h; ++i)
            for (int c = 0; c < channels_; ++c)
                converted_[static_cast<std::size_t>(i) * channels_ + c] =
                    toSample(sampleAt(frame, planar, bytes, sourceChannels, std::min(c, sourceChannels - 1), i));

        const std::int64_t first = std::clamp<std::int64_t>(startSample_ - position_, 0, h);
        const std::int64_t last = std::clamp<std::int64_t>(endSample_ - position_, first, h);
        ready_.insert(ready_.end(), converted_.begin() + first * channels_, converted_.begin() + last * channels_);
        position_ += h;
        if (position_ >= endSample_)
            done_ = true;
    }

    std::string path_;
    AVFormatContext* format_ = nullptr;
    AVCodecContext* context_ = nullptr;
    AVPacket* packet_ = nullptr;
    AVFrame* frame_ = nullptr;
    int stream_ = -1;
    AVRational timeBase_{1, 1};
    std::uint32_t rate_ = 0;
    int channels_ = 1;
    std::int64_t startSample_ = 0;
    std::int64_t endSample_ = 0;
    std::int64_t position_ = 0;
    bool started_ = false;
    bool inputEnded_ = false;
    bool done_ = false;
    std::vector<std::int16_t> converted_;
    std::vector<std::int16_t> ready_;
    std::uint64_t handed_ = 0;
};

}  // namespace

std::unique_ptr<Decoder> open(const std::string& path) {
    auto decoder = std::make_unique<FfmpegDecoder>(path);
    {
        std::lock_guard<std::mutex> guard(ffmpegLock());
        if (decoder->openLocked())
            return decoder;
        decoder->close();
    }
    return nullptr;
}

std::unique_ptr<AudioReader> openAudio(const std::string& path, double startSeconds, double lengthSeconds, int track) {
    auto reader = std::make_unique<FfmpegAudioReader>(path);
    {
        std::lock_guard<std::mutex> guard(ffmpegLock());
        if (reader->openLocked(startSeconds, lengthSeconds, track))
            return reader;
        reader->close();
    }
    return nullptr;
}

DecodedAudio decodeAudio(const std::string& path, double startSeconds, double lengthSeconds, int track) {
    auto reader = openAudio(path, startSeconds, lengthSeconds, track);
    if (!reader)
        return {};
    DecodedAudio audio;
    audio.rate = reader->rate();
    audio.channels = reader->channels();
    for (;;) {
        const std::size_t at = audio.samples.size();
        audio.samples.resize(at + kDecodeChunkFrames * audio.channels);
        const std::uint64_t got = reader->read(reinterpret_cast<short*>(audio.samples.data() + at), kDecodeChunkFrames);
        audio.samples.resize(at + got * audio.channels);
        if (got < kDecodeChunkFrames)
            break;
    }
    if (audio.samples.empty()) {
        core::log(2, "ffmpeg: no sound decoded from " + path);
        return {};
    }
    return audio;
}

bool available() { return true; }

}  // namespace video
