// Plays one of the game's movies at a time into a GPU texture: the picture is decoded on a thread
// of its own, the sound is handed to the owner, a name that failed is not searched again while
// idle, and a movie loops on request with its sound restarted at each wrap.
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "core/thread.h"
#include "platform/audio_stream.h"
#include "platform/gfx_device.h"
#include "platform/video_decoder.h"

namespace play {

class MoviePlayer {
public:
    MoviePlayer(gfx::Device& device, std::string gameFolder);
    ~MoviePlayer();
    MoviePlayer(const MoviePlayer&) = delete;
    MoviePlayer& operator=(const MoviePlayer&) = delete;

    // Makes the movie the playing one (a playing movie of that name, in any case, goes on and
    // takes the loop flag); false when it cannot be played.
    bool play(const std::string& name, bool loop);
    // Ends the movie; the texture and the failed name stay.
    void stop();
    // Moves the clock on and shows a decoded picture when one is ready; once per frame.
    void advance(double seconds);
    // A movie that does not loop has reached its end.
    bool finished() const;
    // The movie that plays or has played to its end; empty after stop.
    const std::string& name() const { return current; }

    // Receives the movie's sound stream, or an empty pointer for silence; may stay empty.
    std::function<void(std::shared_ptr<audio::Stream>)> onSound;
    int audioTrack = 0;
    // Set by an owner that knows a movie's length better than the decoder does: the length in
    // seconds of the movie of that name, or nothing to keep the decoder's. May stay empty.
    std::function<std::optional<double>(const std::string& name)> lengthOf;
    // The texture to draw; read only after play returned true.
    unsigned texture = 0;

private:
    void stopDecoding();
    void upload();
    void decode();
    void startSound();

    gfx::Device& device;
    std::string gameFolder;
    std::string current;
    std::string path;
    std::string failed;
    std::unique_ptr<video::Decoder> decoder;
    double length = 0;
    video::Frame shown;
    int textureWidth = 0;
    int textureHeight = 0;
    double clock = 0;
    bool loop = false;
    core::Thread thread;
    std::mutex lock;
    std::condition_variable wake;
    double wanted = -1;
    video::Frame ready;
    bool hasReady = false;
    bool stopping = false;
};

}  // namespace play
