// The game's music: the songs of its music bank streamed one at a time from the bank's data file
// on a mixer and output of the player's own, in a shuffled playlist without the songs the player
// switched off.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio_mixer.h"
#include "platform/audio_output.h"
#include "platform/audio_stream.h"

namespace play {

class MusicPlayer {
public:
    struct Track {
        std::string name;   // the bank's entry name, as stored
        std::string title;  // the display title, or the name
        float start = 0;
        float length = 0;
    };

    explicit MusicPlayer(const std::string& gameFolder);
    // Releases the song, stops every voice and closes the output before the mixer goes.
    ~MusicPlayer();
    MusicPlayer(const MusicPlayer&) = delete;
    MusicPlayer& operator=(const MusicPlayer&) = delete;

    // Every song whose name is not switched off (exactly, case counts), shuffled.
    void setPlaylist(const std::vector<std::string>& switchedOff);
    void next();
    // An index outside the songs only stops the song that plays.
    void play(int index);
    void stop();
    void setPaused(bool paused);
    void setVolume(float volume);
    // True once, when a song has ended normally; false for a song that failed to decode.
    bool update();

    audio::Mixer mixer;
    std::unique_ptr<audio::Output> output;
    std::string dataPath;
    std::vector<Track> tracks;
    int current = -1;
    std::vector<int> playlist;
    std::size_t position = 0;
    bool paused = false;
    std::shared_ptr<audio::Stream> stream;
    unsigned sound = 0;
    unsigned voice = 0;
    float volume = 1;

private:
    audio::VoiceParams params() const;
};

}  // namespace play
