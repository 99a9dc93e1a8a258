/*
 * Loads the menu's sounds into a mixer and plays them as effects, music, speech and movie sound.
 * Bank sounds are decoded up front into a map from lower-cased name to mixer handle, while speech
 * keeps just a table of positions and streams each line from its data file when asked. Music,
 * movie, speech and the stoppable effect each remember their voice, with 0 meaning none, so a
 * later call can stop or replace it. Without an active output nothing is loaded, and lookups by
 * name then find nothing.
 */
#include "views/front_end_audio.h"

#include <exception>
#include <stdexcept>

#include "core/game_files.h"
#include "core/log.h"
#include "core/text.h"
#include "gamedata/audio_bank.h"
#include "platform/stream_file.h"

namespace play {
namespace {

const char* const kMenuMusic = "music1";

audio::VoiceParams voice(float volume, bool loop) {
    audio::VoiceParams params;
    params.volume = volume;
    params.loop = loop;
    return params;
}

std::string text(const std::vector<unsigned char>& bytes) { return std::string(bytes.begin(), bytes.end()); }

}  // namespace

FrontEndAudio::FrontEndAudio(const std::string& gameFolder) : output(audio::openOutput(mixer)) {
    if (!output->active())
        return;
    loadBank(gameFolder, "ui/ui/ui");
    loadBank(gameFolder, "ui/music1/music1");
}

FrontEndAudio::~FrontEndAudio() {
    // Voices stop first, then the output goes while the mixer it was opened on still exists.
    mixer.stopAll();
    output.reset();
}

// A failure is logged and swallowed here, so one missing bank leaves the other usable and the
// menus silent rather than stopped. Sounds added before the failure stay in the map.
void FrontEndAudio::loadBank(const std::string& gameFolder, const std::string& bank) {
    try {
        const core::GameFiles files(gameFolder);
        const std::string base = "audio/" + bank;
        const auto index = files.readLoose(base + ".dat");
        const auto list = files.readLoose(base + ".cfg");
        if (!index || !list)
            throw std::runtime_error("no bank " + base);
        const assets::AudioBank samples = assets::parseAudioBank(*index, false, base + ".dat");
        for (const auto& [soundName, sampleName] : assets::parseBankSounds(text(*list))) {
            const assets::AudioSample* sample = samples.find(sampleName);
            // A listed name whose sample is absent from the bank is skipped, and the rest still
            // load.
            if (!sample)
                continue;
            sounds[core::toLower(soundName)] = mixer.createSound(sample->samples, sample->rate, sample->channels);
        }
    } catch (const std::exception& error) {
        core::log(2, std::string("front-end sounds: ") + error.what());
    }
}

void FrontEndAudio::loadSpeech(const std::string& gameFolder, const std::string& letter) {
    // Clearing first means a failed load leaves no lines of the former language behind.
    lines.clear();
    speechPath.clear();
    if (!output->active())
        return;
    try {
        const core::GameFiles files(gameFolder);
        const std::string base = "audio/speech/ui" + letter + "/ui" + letter;
        const auto index = files.readLoose(base + ".dat");
        const auto data = files.findLoose(base + ".dsb");
        if (!index || !data)
            throw std::runtime_error("no speech bank " + base);
        // Only the path is kept, since the lines are cut from this file at play time. If the index
        // then fails to parse, the table stays empty and every index is refused.
        speechPath = *data;
        for (const assets::AudioStreamEntry& entry : assets::parseAudioBank(*index, true, base + ".dat").streams)
            lines.push_back({core::toLower(entry.name), entry.start, entry.length});
        core::log(1, "front-end speech: " + std::to_string(lines.size()) + " lines");
    } catch (const std::exception& error) {
        core::log(2, std::string("front-end speech: ") + error.what());
    }
}

void FrontEndAudio::play(const std::string& name) {
    // An unknown name is ignored. The volume is read as the sound starts, so a later change does
    // not reach a sound already running.
    if (const auto found = sounds.find(core::toLower(name)); found != sounds.end())
        mixer.play(found->second, voice(effectsVolume, false));
}

void FrontEndAudio::playStoppable(const std::string& name) {
    mixer.stop(stoppableVoice);
    stoppableVoice = 0;
    if (name.empty())
        return;
    if (const auto found = sounds.find(core::toLower(name)); found != sounds.end())
        stoppableVoice = mixer.play(found->second, voice(effectsVolume, false));
}

void FrontEndAudio::playMovieSound(std::shared_ptr<audio::Stream> stream) {
    mixer.stop(movieVoice);
    // The voice is stopped before the sound it plays is destroyed, and both handles are zeroed so
    // that a null stream leaves nothing to address.
    mixer.destroySound(movieSound);
    movieVoice = movieSound = 0;
    if (!stream)
        return;
    movieSound = mixer.createStream(std::move(stream), true);
    movieVoice = mixer.play(movieSound, voice(movieVolume, false));
}

void FrontEndAudio::setMusicVoice() {
    // The level is the product of the player's setting and the share: 0.8 with a share of 0.5
    // plays at 0.4. With no voice the values are just stored, and the next start uses them.
    if (musicVoice)
        mixer.set(musicVoice, voice(musicVolume * musicShare, true));
}

void FrontEndAudio::setVolumes(float music, float effects) {
    musicVolume = music;
    effectsVolume = effects;
    setMusicVoice();
}

void FrontEndAudio::setMusicShare(float share) {
    musicShare = share;
    setMusicVoice();
}

void FrontEndAudio::applyMusicVolume() { setMusicVoice(); }

void FrontEndAudio::setMovieVolume(float volume) {
    movieVolume = volume;
    if (movieVoice)
        mixer.set(movieVoice, voice(movieVolume, false));
}

void FrontEndAudio::startMusic() {
    // Repeated calls leave running music alone instead of restarting it; a voice that has ended is
    // replaced.
    if (musicVoice && mixer.playing(musicVoice))
        return;
    const auto found = sounds.find(kMenuMusic);
    if (found == sounds.end())
        return;
    musicVoice = mixer.play(found->second, voice(musicVolume * musicShare, true));
}

void FrontEndAudio::stopMusic() {
    mixer.stop(musicVoice);
    musicVoice = 0;
}

bool FrontEndAudio::playSpeech(int index) {
    // The current line is cut even when the index turns out to be invalid.
    stopSpeech();
    if (index < 0 || index >= static_cast<int>(lines.size()) || speechPath.empty())
        return false;
    const SpeechLine& line = lines[index];
    core::log(0, "speech: " + line.name);
    speechSound = mixer.createStream(streamFile(speechPath, line.start, line.length, -1), false);
    speechVoice = mixer.play(speechSound, voice(speechVolume, false));
    return speechVoice != 0;
}

bool FrontEndAudio::playSpeech(const std::string& name) {
    const std::string wanted = core::toLower(name);
    // The first line with the name wins. An unknown name returns false without cutting the line
    // being spoken, unlike a bad index.
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].name == wanted)
            return playSpeech(static_cast<int>(i));
    return false;
}

void FrontEndAudio::stopSpeech() {
    mixer.stop(speechVoice);
    mixer.destroySound(speechSound);
    speechVoice = speechSound = 0;
}

bool FrontEndAudio::speechPlaying() const { return speechVoice && mixer.playing(speechVoice); }

}  // namespace play
