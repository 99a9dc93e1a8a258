// The spoken lines of a race: the race speech bank of the current language, streamed one line
// at a time from the bank's data file through a mixer and output of its own.
#pragma once

#include "platform/audio_mixer.h"
#include "platform/audio_output.h"

#include <memory>
#include <string>
#include <vector>

namespace play {

class RaceSpeech {
public:
    struct Line {
        std::string name;  // lower case
        float start = 0;   // seconds into the data file
        float length = 0;  // seconds
    };

    // `letter` is the current language's letter ("e" for English).
    RaceSpeech(const std::string& gameFolder, const std::string& letter);
    ~RaceSpeech();
    RaceSpeech(const RaceSpeech&) = delete;
    RaceSpeech& operator=(const RaceSpeech&) = delete;

    void setVolume(float v) { volume = v; }
    // Queues a line by its index in the bank; it starts after a short delay and replaces a line
    // queued before it. Ignored for an unknown line or while the volume is 0.
    void queue(int line);
    // A line waits or plays.
    bool busy() const;
    void update(float dt);
    void stop();

    audio::Mixer mixer;
    std::unique_ptr<audio::Output> output;
    std::string dsbPath;
    std::vector<Line> lines;
    float volume = 1;
    int queued = -1;
    float delay = 0;
    unsigned sound = 0;
    unsigned voice = 0;
};

}  // namespace play
