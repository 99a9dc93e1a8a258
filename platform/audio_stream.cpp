/*
 * Passes 16-bit samples from one writing thread to one reading thread through a power-of-two ring,
 * without a lock. The writer advances one running count and the reader another; each side stores
 * its own with release once it has finished with the samples, and the other loads it with acquire
 * before touching them. Until a format is set, all transfers move 0 frames.
 */
#include "platform/audio_stream.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace audio {

namespace {

// Rings are sized for stereo at the mixers' rate.
constexpr double kRingRate = 48000;
constexpr double kShortestRing = 0.1;
// Keeps the ring's index within the 32-bit counters; far beyond any stream's need.
constexpr std::uint64_t kLargestRing = std::uint64_t(1) << 30;

// One second asks for 96000 samples and gets 131072; anything under 0.1 s asks for 9600 and gets
// 16384.
std::size_t ringSamples(double seconds) {
    const double wanted = 2 * std::trunc(std::max(seconds, kShortestRing) * kRingRate);
    std::uint64_t n = 1;
    while (n < wanted && n < kLargestRing)
        n <<= 1;
    return static_cast<std::size_t>(n);
}

}  // namespace

// The mask needs a power-of-two size; 2^32 is then a multiple of it, so indexes stay continuous
// when a count wraps.
Stream::Stream(double seconds, std::uint32_t startCount)
    : buffer_(ringSamples(seconds), 0),
      mask_(static_cast<std::uint32_t>(buffer_.size() - 1)),
      writeCount_(startCount),
      readCount_(startCount) {}

void Stream::setFormat(std::uint32_t rate, int channels) {
    rate_.store(rate, std::memory_order_release);
    // Stored after the rate, so a reader that sees channels also sees the rate.
    channels_.store(channels == 2 ? 2 : 1, std::memory_order_release);
}

std::uint64_t Stream::space() const {
    const int c = channels();
    if (c == 0)
        return 0;
    // Unsigned subtraction survives the wrap: 5 written against 4294967290 read gives 11 held.
    const std::uint32_t held = writeCount_.load(std::memory_order_relaxed) - readCount_.load(std::memory_order_acquire);
    return (buffer_.size() - held) / c;
}

std::uint64_t Stream::write(const short* data, std::uint64_t frames) {
    const int c = channels();
    if (c == 0)
        return 0;
    const std::uint64_t n = std::min(frames, space());
    if (n == 0)
        return 0;
    const std::uint32_t at = writeCount_.load(std::memory_order_relaxed);
    const std::size_t samples = static_cast<std::size_t>(n) * c;
    // Split at the ring's end: 10 samples at index 16380 of 16384 go 4 there and 6 at the start.
    const std::size_t first = std::min<std::size_t>(samples, buffer_.size() - (at & mask_));
    std::memcpy(buffer_.data() + (at & mask_), data, first * sizeof(short));
    std::memcpy(buffer_.data(), data + first, (samples - first) * sizeof(short));
    writeCount_.store(at + static_cast<std::uint32_t>(samples), std::memory_order_release);
    return n;
}

void Stream::end(bool failed) {
    failed_.store(failed, std::memory_order_release);
    // Stored last, so whoever sees the end also sees whether it failed.
    ended_.store(true, std::memory_order_release);
}

std::uint64_t Stream::available() const {
    const int c = channels();
    if (c == 0)
        return 0;
    const std::uint32_t held = writeCount_.load(std::memory_order_acquire) - readCount_.load(std::memory_order_relaxed);
    return held / c;
}

std::uint64_t Stream::read(short* out, std::uint64_t frames) {
    const int c = channels();
    if (c == 0)
        return 0;
    const std::uint64_t n = std::min(frames, available());
    if (n == 0)
        return 0;
    const std::uint32_t at = readCount_.load(std::memory_order_relaxed);
    const std::size_t samples = static_cast<std::size_t>(n) * c;
    const std::size_t first = std::min<std::size_t>(samples, buffer_.size() - (at & mask_));
    std::memcpy(out, buffer_.data() + (at & mask_), first * sizeof(short));
    std::memcpy(out + first, buffer_.data(), (samples - first) * sizeof(short));
    readCount_.store(at + static_cast<std::uint32_t>(samples), std::memory_order_release);
    return n;
}

std::uint64_t Stream::skip(std::uint64_t frames) {
    const std::uint64_t n = std::min(frames, available());
    readCount_.fetch_add(static_cast<std::uint32_t>(n * channels()), std::memory_order_release);
    return n;
}

}  // namespace audio
