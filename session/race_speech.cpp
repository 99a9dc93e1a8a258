/*
 * Streams the spoken lines of one language's speech bank, one at a time. The constructor turns the
 * bank's index into `lines`; `queue` only notes a line and a delay, and `update` starts the stream
 * once the delay is spent and releases it after it has ended. When the bank cannot be loaded
 * `lines` stays empty, so `queue` ignores every request.
 */
#include "session/race_speech.h"

#include "core/game_files.h"
#include "core/log.h"
#include "core/text.h"
#include "gamedata/audio_bank.h"
#include "platform/stream_file.h"

#include <exception>

namespace play {
namespace {

// A queued line waits this long before it is heard, so that the race sound is lowered first.
constexpr float kLineDelay = 0.3f;
constexpr int kBestAudioTrack = -1;

}  // namespace

RaceSpeech::RaceSpeech(const std::string& gameFolder, const std::string& letter) : output(audio::openOutput(mixer)) {
    if (!output->active())
        return;
    const std::string base = "audio/speech/race" + letter + "/race" + letter;
    try {
        const core::GameFiles files(gameFolder);
        const auto index = files.readLoose(base + ".dat");
        const auto data = files.findLoose(base + ".dsb");
        if (!index || !data) {
            core::log(2, "race speech: no speech bank " + base);
            return;
        }
        const assets::AudioBank bank = assets::parseAudioBank(*index, true, base + ".dat");
        for (const assets::AudioStreamEntry& entry : bank.streams)
            lines.push_back({core::toLower(entry.name), entry.start, entry.length});
        dsbPath = *data;
        core::log(1, "race speech: " + std::to_string(lines.size()) + " lines");
    } catch (const std::exception& error) {
        // A damaged bank is an error of the player's files, not a missing language.
        lines.clear();
        core::log(3, std::string("race speech: ") + error.what());
    }
}

// The voice is stopped and its stream released while the output is still open; the output then
// goes before the mixer it was opened on.
RaceSpeech::~RaceSpeech() {
    stop();
    output.reset();
}

void RaceSpeech::queue(int line) {
    if (line < 0 || static_cast<std::size_t>(line) >= lines.size() || volume <= 0)
        return;
    queued = line;
    delay = kLineDelay;
}

// `voice` keeps its handle after the line has ended until the next `update`, so the mixer is asked
// as well.
bool RaceSpeech::busy() const { return queued >= 0 || (voice != 0 && mixer.playing(voice)); }

void RaceSpeech::update(float dt) {
    if (voice != 0 && !mixer.playing(voice)) {
        mixer.destroySound(sound);
        sound = voice = 0;
    }
    if (queued < 0)
        return;
    // At 0.125 s a frame the delay goes from 0.3 to 0.175, 0.05 and -0.075, so the line starts on
    // the third update.
    delay -= dt;
    if (delay >= 0)
        return;
    const Line& line = lines[static_cast<std::size_t>(queued)];
    queued = -1;
    core::log(0, "race speech: " + line.name);
    // A line still playing is cut off by the new one.
    if (voice != 0) {
        mixer.stop(voice);
        mixer.destroySound(sound);
    }
    sound = mixer.createStream(streamFile(dsbPath, line.start, line.length, kBestAudioTrack), false);
    audio::VoiceParams params;
    params.volume = volume;
    voice = mixer.play(sound, params);
}

void RaceSpeech::stop() {
    queued = -1;
    mixer.stop(voice);
    mixer.destroySound(sound);
    sound = voice = 0;
}

}  // namespace play
