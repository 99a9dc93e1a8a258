/*
 * Plays one car's engine through a mixer and output of its own. Starting builds mixer, output,
 * bank and voices in that order, and stopping takes them down in reverse. The voices exist only
 * once all the earlier steps have worked, so an update tests them alone before it uses the mixer
 * and bank. Each update advances the sound model from the vehicle and then writes the resulting
 * gains and pitches to the mixer.
 */
#include "career_screens/front_end_engine.h"

#include <algorithm>
#include <cstdint>

namespace tarnvale {

namespace {

constexpr std::int64_t kNativePitch = 48000;

}  // namespace

FrontEndEngine::~FrontEndEngine() {
    stop();
}

void FrontEndEngine::start(const std::string& gameFolder, const std::string& bank,
                           const physics::Vehicle& vehicle) {
    stop();
    mixer_ = std::make_unique<audio::Mixer>();
    output_ = audio::openOutput(*mixer_);
    // Returning here or below keeps the mixer and output allocated without voices; the next stop()
    // frees them.
    if (!output_->active())
        return;
    bank_ = game::loadEngineBank(*mixer_, gameFolder, bank);
    if (!bank_)
        return;
    // The player's flag keeps the model's volume factor at 1.
    voices_ = std::make_unique<game::EngineVoices>(*mixer_, *bank_, vehicle, true, 1u, 0);
}

void FrontEndEngine::stop() {
    voices_.reset();
    if (bank_) {
        // The bank is destroyed through the mixer it was loaded into, so this must come before
        // either is reset.
        if (mixer_)
            game::destroyEngineBank(*mixer_, *bank_);
        bank_.reset();
    }
    // The output's audio thread pulls the mixer, so it closes first.
    output_.reset();
    mixer_.reset();
}

float FrontEndEngine::voicePitch(int bandPitch, int sampleRate) {
    // A rate of 0 becomes 1 so the final division stays defined.
    const std::int64_t rate = sampleRate == 0 ? 1 : sampleRate;
    // 64 bits: the product passes the range of int for pitches above about 44,700 at 48000 Hz.
    const std::int64_t played = std::min<std::int64_t>(kNativePitch, std::int64_t{bandPitch} * rate / kNativePitch);
    return static_cast<float>(static_cast<double>(played) / static_cast<double>(rate));
}

void FrontEndEngine::update(const physics::Vehicle& vehicle, float seconds, float volume) {
    if (!voices_)
        return;
    game::EngineSound& sound = voices_->sound;
    sound.update(vehicle, seconds, false);
    const int rate = bank_->sampleRate;
    const auto pitchOf = [&](std::size_t band) {
        return voicePitch(band < sound.rates.size() ? sound.rates[band] : static_cast<int>(kNativePitch), rate);
    };
    const auto set = [&](std::uint32_t voice, float gain, float pitch) {
        audio::VoiceParams params;
        // The gain is limited before the volume is applied, so the volume itself is not clamped.
        params.volume = std::clamp(gain, 0.0f, 1.0f) * volume;
        params.pitch = pitch;
        params.pan = 0;
        params.loop = true;
        params.start = 0;
        params.paused = false;
        mixer_->set(voice, params);
    };
    set(voices_->idleVoice, sound.idleVolume, pitchOf(0));
    // A negative band count becomes 0 here; cast directly it would turn into a huge unsigned loop
    // limit.
    const auto bands = static_cast<std::size_t>(std::max(sound.tables.bands, 0));
    // Band 0 is the idle voice set above, so the on and off pairs start at 1 and share their
    // band's pitch.
    for (std::size_t band = 1; band < bands; ++band) {
        const float pitch = pitchOf(band);
        if (band < voices_->onVoices.size() && band < sound.onVolumes.size())
            set(voices_->onVoices[band], sound.onVolumes[band], pitch);
        if (band < voices_->offVoices.size() && band < sound.offVolumes.size())
            set(voices_->offVoices[band], sound.offVolumes[band], pitch);
    }
}

}  // namespace tarnvale
