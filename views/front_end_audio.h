// The sound of the menus on a mixer and output of its own: the named interface sounds of the
// game's menu bank, the looping menu music, one interface sound that can be cut short, the
// front end's spoken lines in the current language, and the sound of the movie that plays.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio_mixer.h"
#include "platform/audio_output.h"
#include "platform/audio_stream.h"

namespace play {

class FrontEndAudio {
public:
    struct SpeechLine {
        std::string name;  // lower-cased
        float start = 0;
        float length = 0;
    };

    // Opens the output and, when there is sound, loads the interface and menu-music banks.
    explicit FrontEndAudio(const std::string& gameFolder);
    // Stops every voice and closes the output before the mixer goes.
    ~FrontEndAudio();
    FrontEndAudio(const FrontEndAudio&) = delete;
    FrontEndAudio& operator=(const FrontEndAudio&) = delete;

    // The spoken lines of the language with that letter ("e" for English).
    void loadSpeech(const std::string& gameFolder, const std::string& letter);
    // Fire and forget; names are matched ignoring case.
    void play(const std::string& name);
    // Cuts the previous stoppable sound; an empty name only cuts.
    void playStoppable(const std::string& name);
    // Replaces the movie's sound; an empty pointer silences it.
    void playMovieSound(std::shared_ptr<audio::Stream> stream);
    void setVolumes(float music, float effects);
    void setMusicShare(float share);
    void setMovieVolume(float volume);
    void applyMusicVolume();
    void startMusic();
    void stopMusic();
    bool playSpeech(int index);
    bool playSpeech(const std::string& name);
    void stopSpeech();
    bool speechPlaying() const;

    audio::Mixer mixer;
    std::unique_ptr<audio::Output> output;
    std::map<std::string, unsigned> sounds;
    unsigned musicVoice = 0;
    unsigned movieSound = 0;
    unsigned movieVoice = 0;
    float movieVolume = 1;
    float musicVolume = 1;
    float effectsVolume = 1;
    float musicShare = 1;
    std::string speechPath;
    std::vector<SpeechLine> lines;
    unsigned speechSound = 0;
    unsigned speechVoice = 0;
    unsigned stoppableVoice = 0;
    float speechVolume = 1;

private:
    void loadBank(const std::string& gameFolder, const std::string& bank);
    void setMusicVoice();
};

}  // namespace play
