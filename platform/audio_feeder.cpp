#include "platform/audio_feeder.h"

#include "core/log.h"
#include "core/timing.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <string>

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
    // A damaged file may make its decoder throw: that ends its stream, never the thread. A
    // source that cannot open ends as failed; one that fails while decoding ends as at its end.
    if (!feed.opened) {
        unsigned rate = 0;
        int channels = 0;
        bool opened = false;
        try {
            opened = feed.source->open(rate, channels);
        } catch (const std::exception& error) {
            core::log(3, std::string("audio stream: cannot open: ") + error.what());
        }
        if (opened && rate != 0 && channels != 1 && channels != 2) {
            // The chunk buffer holds two channels a frame; more would overrun it.
            core::log(3, "audio stream: " + std::to_string(channels) + " channels; only mono and stereo play");
            opened = false;
        }
        if (!opened || rate == 0) {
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
        std::uint64_t got = 0;
        try {
            got = std::min(feed.source->read(chunk_.data(), kChunkFrames), kChunkFrames);
        } catch (const std::exception& error) {
            core::log(3, std::string("audio stream: decoding failed: ") + error.what());
            stream.end(false);
            return false;
        }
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
