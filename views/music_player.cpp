/*
 * Plays the tracks of a music bank one at a time through a mixer of its own. The constructor reads
 * the bank's index and titles and shuffles a playlist of indices into `tracks`; next moves along
 * it and play starts the stream. update returns true once when a track has run out, which is the
 * owner's moment to call next. With no active output or a bank file missing, `tracks` stays empty
 * and next only stops.
 */
#include "views/music_player.h"

#include <algorithm>
#include <exception>
#include <random>
#include <stdexcept>

#include "core/game_files.h"
#include "core/log.h"
#include "core/text.h"
#include "gamedata/audio_bank.h"
#include "platform/stream_file.h"

namespace play {
namespace {

const char* const kBank = "audio/music/music";

}  // namespace

MusicPlayer::MusicPlayer(const std::string& gameFolder) : output(audio::openOutput(mixer)) {
    if (!output->active())
        return;
    try {
        const core::GameFiles files(gameFolder);
        const std::string base = kBank;
        const auto index = files.readLoose(base + ".dat");
        const auto titles = files.readLoose(base + ".cfg");
        const auto data = files.findLoose(base + ".dsb");
        if (!index || !titles || !data)
            throw std::runtime_error("no music bank");
        dataPath = *data;
        const assets::AudioBank bank = assets::parseAudioBank(*index, true, base + ".dat");
        const auto named = assets::parseBankTitles(std::string(titles->begin(), titles->end()));
        for (const assets::AudioStreamEntry& entry : bank.streams) {
            // A stream without an entry in the titles file is shown under its own name.
            const auto title = named.find(core::toLower(entry.name));
            tracks.push_back({entry.name, title == named.end() ? entry.name : title->second, entry.start, entry.length});
        }
        core::log(1, "music: " + std::to_string(tracks.size()) + " tracks");
        setPlaylist({});
    } catch (const std::exception& error) {
        core::log(2, std::string("music: ") + error.what());
    }
}

MusicPlayer::~MusicPlayer() {
    stop();
    mixer.stopAll();
    // Closed after the voices stop and while the mixer it was opened on still exists.
    output.reset();
}

// Names are matched exactly, by stream name and not title. The playing track and `position` are
// left alone.
void MusicPlayer::setPlaylist(const std::vector<std::string>& switchedOff) {
    playlist.clear();
    for (std::size_t i = 0; i < tracks.size(); ++i)
        if (std::find(switchedOff.begin(), switchedOff.end(), tracks[i].name) == switchedOff.end())
            playlist.push_back(static_cast<int>(i));
    std::mt19937 generator(std::random_device{}());
    const std::size_t n = playlist.size();
    for (std::size_t i = 0; i + 1 < n; ++i) {
        // Each place draws from itself and those after it: with four tracks, i = 1 picks 0 to 2
        // and swaps with place 1, 2 or 3. Every order is equally likely.
        std::uniform_int_distribution<std::uint64_t> pick(0, n - 1 - i);
        std::swap(playlist[i], playlist[i + pick(generator)]);
    }
}

void MusicPlayer::next() {
    if (playlist.empty()) {
        stop();
        return;
    }
    // The remainder wraps the list and also brings `position` back into range after the playlist
    // shrank: from 7 with three tracks left it becomes 2.
    position = (position + 1) % playlist.size();
    play(playlist[position]);
}

audio::VoiceParams MusicPlayer::params() const {
    audio::VoiceParams result;
    result.volume = volume;
    result.paused = paused;
    return result;
}

void MusicPlayer::play(int index) {
    // Stopping comes before the range check, so a bad index ends in silence.
    stop();
    if (index < 0 || index >= static_cast<int>(tracks.size()) || dataPath.empty())
        return;
    current = index;
    const Track& track = tracks[index];
    stream = streamFile(dataPath, track.start, track.length, -1);
    sound = mixer.createStream(stream, false);
    voice = mixer.play(sound, params());
    core::log(1, "music: " + track.title);
}

void MusicPlayer::stop() {
    // The voice goes before the sound it plays, and the stream is let go last. Zeroed handles mark
    // that nothing is loaded.
    mixer.stop(voice);
    mixer.destroySound(sound);
    voice = sound = 0;
    stream.reset();
    current = -1;
}

// Remembered without a voice too, so a track started while paused begins paused.
void MusicPlayer::setPaused(bool pause) {
    paused = pause;
    if (voice)
        mixer.set(voice, params());
}

void MusicPlayer::setVolume(float level) {
    volume = level;
    if (voice)
        mixer.set(voice, params());
}

bool MusicPlayer::update() {
    if (!voice || mixer.playing(voice))
        return false;
    // Read before stop, which clears both the stream and `current`.
    const bool failedToDecode = stream && stream->failed();
    if (failedToDecode)
        core::log(2, "music: cannot decode " + tracks[current].name);
    stop();
    // A decoding failure returns false, so an owner that calls next on true does not race through
    // a list of unreadable tracks.
    return !failedToDecode;
}

}  // namespace play
