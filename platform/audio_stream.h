// Streamed sound: the lock-free ring of 16-bit samples between the feeder thread (its one
// producer) and a mixer (its one consumer), and the decoder interface the feeder runs.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace audio {

class Stream {
public:
    // Room for `seconds` of stereo at 48000 Hz (at least 0.1 s), rounded up to a power of two
    // samples. The counters start at `startCount`; only tests start them elsewhere than 0, to
    // check their wrap.
    explicit Stream(double seconds, std::uint32_t startCount = 0);
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    // The ring's size in samples.
    std::size_t capacity() const { return buffer_.size(); }

    // Producer side (the feeder thread). The format is set once, before the first write.
    void setFormat(std::uint32_t rate, int channels);
    std::uint64_t space() const;
    std::uint64_t write(const short* data, std::uint64_t frames);
    void end(bool failed);

    // Consumer side (the mixer, under its own mutex).
    std::uint64_t available() const;
    std::uint64_t read(short* out, std::uint64_t frames);
    std::uint64_t skip(std::uint64_t frames);

    std::uint32_t rate() const { return rate_.load(std::memory_order_acquire); }
    // 0 until the format is set.
    int channels() const { return channels_.load(std::memory_order_acquire); }
    bool ended() const { return ended_.load(std::memory_order_acquire); }
    bool failed() const { return failed_.load(std::memory_order_acquire); }
    bool abandoned() const { return abandoned_.load(std::memory_order_acquire); }
    void setAbandoned() { abandoned_.store(true, std::memory_order_release); }

private:
    std::vector<short> buffer_;
    std::uint32_t mask_ = 0;
    std::atomic<std::uint32_t> rate_{0};
    std::atomic<int> channels_{0};
    // Running sample counts, wrapping modulo 2^32; only their difference matters.
    std::atomic<std::uint32_t> writeCount_{0};
    std::atomic<std::uint32_t> readCount_{0};
    std::atomic<bool> ended_{false};
    std::atomic<bool> failed_{false};
    std::atomic<bool> abandoned_{false};
};

// A decoder run on the feeder thread.
class StreamSource {
public:
    virtual ~StreamSource() = default;
    // Opens the source and reports its format; false on failure.
    virtual bool open(unsigned& rate, int& channels) = 0;
    // Up to `frames` interleaved frames; fewer means the source is exhausted.
    virtual std::uint64_t read(short* out, std::uint64_t frames) = 0;
};

}  // namespace audio
