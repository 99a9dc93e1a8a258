// The process-wide feeder thread that decodes every streamed sound ahead into its ring.
#pragma once

#include "core/thread.h"
#include "platform/audio_stream.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

namespace audio {

class Feeder {
public:
    struct Feed {
        std::shared_ptr<Stream> stream;
        std::unique_ptr<StreamSource> source;
        bool opened = false;
    };

    // Starts the feeding thread.
    Feeder();
    // Stops and joins the thread, then drops the feeds it never took.
    ~Feeder();
    Feeder(const Feeder&) = delete;
    Feeder& operator=(const Feeder&) = delete;

    // A new stream of `seconds` fed from `source`, which is opened later on the thread.
    std::shared_ptr<Stream> start(std::unique_ptr<StreamSource> source, double seconds);

private:
    void run();
    // Tops one ring up; false when the feed is finished or no longer wanted.
    bool feed(Feed& feed);

    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<Feed> added_;
    bool stopping_ = false;
    // The thread's own chunk buffer: 2048 stereo frames.
    std::vector<short> chunk_;
    core::Thread thread_;  // last, so that it starts after everything it touches exists
};

// The process-wide feeder, made with its thread on first use.
Feeder& feeder();

}  // namespace audio
