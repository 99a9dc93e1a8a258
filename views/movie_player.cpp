/*
 * Shares a movie between the calling thread and a decoding thread. advance posts the time to show
 * in `wanted`; decode takes it, decodes into a frame of its own and swaps that into `ready`; a
 * later advance swaps `ready` with `shown` and uploads it. `lock` guards these hand-over fields
 * and `stopping`, while `shown`, the clock and the texture belong to the caller. The caller
 * touches the decoder only while no decoding thread runs, so stop joins the thread before dropping
 * it.
 */
#include "views/movie_player.h"

#include <cmath>
#include <cstdio>

#include "core/game_files.h"
#include "core/log.h"
#include "core/text.h"
#include "core/timing.h"
#include "platform/stream_file.h"

namespace play {
namespace {

// Tried in this order; the game's own movies come last.
const char* const kExtensions[] = {".webm", ".ogv", ".mkv", ".mp4", ".m4v", ".mov", ".bik"};
constexpr unsigned long long kDecoderStack = 1048576;
// A sound length this long means to the end of the file.
constexpr double kWholeSound = 1e12;

}  // namespace

MoviePlayer::MoviePlayer(gfx::Device& device, std::string gameFolder)
    : device(device), gameFolder(std::move(gameFolder)) {}

MoviePlayer::~MoviePlayer() {
    stopDecoding();
    if (texture)
        device.destroyTexture(texture);
}

bool MoviePlayer::play(const std::string& name, bool loopIt) {
    // `current` stays set when a movie reaches its end, so playing the same one again from the
    // start needs a stop first.
    if (!current.empty() && core::toLower(name) == core::toLower(current)) {
        loop = loopIt;
        return true;
    }
    if (current.empty() && core::toLower(name) == failed)
        return false;
    stop();

    core::GameFiles files(gameFolder);
    for (const char* extension : kExtensions) {
        const auto found = files.findLayered("movies/" + name + extension);
        if (!found)
            continue;
        // A file that is found but does not open leaves the search going, so a later extension can
        // still supply the movie.
        if (auto opened = video::open(*found)) {
            decoder = std::move(opened);
            path = *found;
            break;
        }
    }
    if (!decoder) {
        if (video::available())
            core::log(2, "movie " + name + ": cannot play");
        failed = core::toLower(name);
        return false;
    }

    failed.clear();
    length = decoder->seconds();
    if (lengthOf)
        if (const auto known = lengthOf(name))
            length = *known;
    char seconds[64];
    std::snprintf(seconds, sizeof seconds, "%f", length);
    core::log(1, "movie " + name + ": " + std::to_string(decoder->width()) + "x" + std::to_string(decoder->height()) +
                     ", " + seconds + " s");
    current = name;
    loop = loopIt;
    clock = 0;
    startSound();
    // The first picture is decoded here, before the thread exists, so the texture need not wait
    // for the first advance.
    if (decoder->frameAt(0, shown))
        upload();
    wanted = -1;
    hasReady = false;
    stopping = false;
    thread = core::Thread([this] { decode(); }, core::CoreUse::Jobs, kDecoderStack);
    return true;
}

void MoviePlayer::startSound() {
    if (onSound)
        onSound(streamFile(path, 0, kWholeSound, audioTrack));
}

void MoviePlayer::stop() {
    if (onSound && !current.empty())
        onSound(nullptr);
    stopDecoding();
    decoder.reset();
    current.clear();
}

void MoviePlayer::stopDecoding() {
    if (!thread.joinable())
        return;
    {
        // Set under the lock, so the decoding thread cannot miss the wake between testing
        // `stopping` and going to sleep.
        std::lock_guard guard(lock);
        stopping = true;
    }
    wake.notify_all();
    thread.join();
}

void MoviePlayer::advance(double seconds) {
    if (current.empty())
        return;
    const bool wraps = loop && length > 0;
    // The sound restarts when the count of whole loops grows: with length 10, a step from 9.99 to
    // 10.01 takes it from 0 to 1.
    if (wraps && onSound && std::floor((clock + seconds) / length) > std::floor(clock / length))
        startSound();
    clock += seconds;
    const double time = wraps ? std::fmod(clock, length) : clock;
    std::unique_lock guard(lock);
    // Replaces a time not yet taken, so a slow decoder skips pictures instead of falling behind.
    wanted = time;
    if (hasReady) {
        std::swap(ready, shown);
        hasReady = false;
        // Released before the upload, so the decoding thread does not wait for the GPU work.
        guard.unlock();
        wake.notify_all();
        upload();
    } else {
        guard.unlock();
        wake.notify_all();
    }
}

bool MoviePlayer::finished() const { return !current.empty() && !loop && clock >= length; }

void MoviePlayer::decode() {
    video::Frame working;
    while (true) {
        double time = 0;
        {
            std::unique_lock guard(lock);
            wake.wait(guard, [this] { return stopping || wanted >= 0; });
            if (stopping)
                return;
            time = wanted;
            wanted = -1;
        }
        // Decodes without the lock, so advance is not held up; on failure the last picture stays.
        if (decoder->frameAt(time, working)) {
            std::lock_guard guard(lock);
            std::swap(working, ready);
            hasReady = true;
        }
    }
}

void MoviePlayer::upload() {
    static core::Section& section = core::section("movie: upload");
    (void)section;
    const gfx::TextureLevel level{static_cast<std::uint32_t>(shown.width), static_cast<std::uint32_t>(shown.height),
                                  shown.pixels.data(), shown.pixels.size()};
    if (texture && textureWidth == shown.width && textureHeight == shown.height) {
        device.updateTexture(texture, level);
        return;
    }
    if (texture)
        device.destroyTexture(texture);
    // A change of size gives a new handle, so an owner must not keep an old copy of `texture`.
    texture = device.createTexture(gfx::RGBA8, {level});
    textureWidth = shown.width;
    textureHeight = shown.height;
}

}  // namespace play
