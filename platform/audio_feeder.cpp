#include "platform/audio_feeder.h"

#include "core/timing.h"

#include <chrono>

namespace audio {

namespace {

// The thread wakes when a stream is added and at least this often.
constexpr auto kWakeInterval = std::chrono::milliseconds(20);
// Rings are topped up in chunks of this many frames (8192 bytes of stereo).
constexpr std::uint64_t kChunkFrames = 2048;

}  // namespace

Feeder::Feeder()
    : chunk_(2 * kChunkFrames, 0),
      thread_([this] { run(); }, core::CoreUse::Sound, core::kThreadStackBytes) {}

Feeder::~Feeder() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
    added_.clear();
}

std::shared_ptr<Stream> Feeder::start(std::unique_ptr<StreamSource> source, double seconds) {
    auto stream = std::make_shared<Stream>(seconds);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        added_.push_back(Feed{stream, std::move(source), false});
    }
    wake_.notify_one();
    return stream;
}

void Feeder::run() {
    // The thread's own list; nothing else touches it.
    std::vector<Feed> feeds;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            const auto deadline = std::chrono::steady_clock::now() + kWakeInterval;
            wake_.wait_until(lock, deadline, [this] { return stopping_ || !added_.empty(); });
            if (stopping_)
                break;
            for (Feed& feed : added_)
                feeds.push_back(std::move(feed));
            added_.clear();
        }
        for (std::size_t i = 0; i < feeds.size();) {
            if (feed(feeds[i])) {
                ++i;
            } else {
                feeds.erase(feeds.begin() + static_cast<std::ptrdiff_t>(i));
            }
        }
    }
}

bool Feeder::feed(Feed& feed) {
    Stream& stream = *feed.stream;
    // Dropped by the mixer, or by every owner but this one.
    if (stream.abandoned() || feed.stream.use_count() == 1)
        return false;
    if (!feed.opened) {
        unsigned rate = 0;
        int channels = 0;
        if (!feed.source->open(rate, channels) || rate == 0) {
            stream.end(true);
            return false;
        }
        stream.setFormat(rate, channels);
        feed.opened = true;
    }
    for (;;) {
        if (stream.space() < kChunkFrames)
            return true;  // full enough until the next pass
        [[maybe_unused]] static core::Section& decoding = core::section("audio: decoding streams (feeder)");
        const std::uint64_t got = feed.source->read(chunk_.data(), kChunkFrames);
        stream.write(chunk_.data(), got);
        if (got < kChunkFrames) {
            stream.end(false);
            return false;
        }
    }
}

Feeder& feeder() {
    static Feeder instance;
    return instance;
}

}  // namespace audio
