/*
 * Plays one race's sound and can record it. The mixer feeds the output and, when a path is given,
 * a tap that collects its blocks as 16-bit samples. The race audio model exists only with an
 * active output; each frame update hands it the listener, weather, tunnel state and moving sound
 * positions before advancing it by the race time passed. Shutdown stops the sound first, then
 * detaches the tap and writes the collected samples.
 */
#include "session/race_sound.h"

#include "core/byte_writer.h"
#include "core/files.h"
#include "core/log.h"
#include "session/race_driver.h"

#include <algorithm>
#include <cmath>
#include <fstream>

namespace play {
namespace {

constexpr float kStepsPerSecond = 60;
constexpr float kRayTop = 1000000;     // world units above which the ground is looked for
// From the top at 1000000 the ray reaches down to -1000000.
constexpr float kRayLength = 2000000;

float raceTime(const RaceDriver& driver) { return static_cast<float>(driver.session.steps) / kStepsPerSecond; }

}  // namespace

// Clamps before the cast, as a value beyond a short would not survive it. 0.5 gives 16383, the
// fraction of 16383.5 being dropped.
short RaceSound::WavRecording::sample(float x) {
    return x < -1 ? -32767 : x > 1 ? 32767 : static_cast<short>(x * 32767);
}

// `count` is in frames, two samples each, while `limit` is in samples. A block that does not fit
// is refused whole, and `full` then refuses every later one, so the recording has no gap and the
// message is logged once.
bool RaceSound::WavRecording::append(const float* frames, std::size_t count, std::size_t limit) {
    std::lock_guard<std::mutex> lock(mutex);
    if (full)
        return false;
    if (samples.size() + 2 * count > limit) {
        // The WAV header holds 32-bit sizes: the recording stops before it would pass them.
        full = true;
        core::log(3, "race sound: " + path + " is full; the rest of the race is not recorded");
        return false;
    }
    for (std::size_t i = 0; i < 2 * count; ++i)
        samples.push_back(sample(frames[i]));
    return true;
}

// Reads the samples without the lock, so no block may still be arriving; the destructor sees to
// that.
bool RaceSound::WavRecording::write() const {
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    core::ByteWriter header;
    const auto text = [&header](const char* t) { header.bytes(reinterpret_cast<const unsigned char*>(t), 4); };
    text("RIFF");
    // The size leaves out the first 8 bytes: 4 for WAVE, 24 for the format chunk and 8 for the
    // data chunk's head make 36. The default sample limit keeps this sum within 32 bits.
    header.u32(dataBytes + 36);
    text("WAVE");
    text("fmt ");
    header.u32(16);
    header.u16(1);  // PCM
    header.u16(2);  // channels
    header.u32(rate);
    header.u32(rate * 4);
    header.u16(4);   // bytes per frame
    header.u16(16);  // bits per sample
    text("data");
    header.u32(dataBytes);

    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(header.data().data()), static_cast<std::streamsize>(header.size()));
    // The samples go out in little-endian blocks.
    std::vector<char> block;
    constexpr std::size_t kBlock = 65536;
    // Testing the stream ends the loop at the first failed write, and skips it when the file did
    // not open.
    for (std::size_t first = 0; file && first < samples.size(); first += kBlock) {
        const std::size_t n = std::min(kBlock, samples.size() - first);
        block.resize(2 * n);
        for (std::size_t i = 0; i < n; ++i) {
            // The unsigned form keeps the two's complement bits: -2 becomes 0xFFFE and goes out as
            // FE FF.
            const auto v = static_cast<std::uint16_t>(samples[first + i]);
            block[2 * i] = static_cast<char>(v & 0xFF);
            block[2 * i + 1] = static_cast<char>(v >> 8);
        }
        file.write(block.data(), static_cast<std::streamsize>(block.size()));
    }
    // Closing flushes what is still buffered, so the test after it also catches a failure at that
    // point.
    file.close();
    if (!file) {
        core::log(3, "race sound: cannot write " + path);
        return false;
    }
    core::log(1, "recorded " + std::to_string(samples.size() / 2 / rate) + " s of sound to " + path);
    return true;
}

RaceSound::RaceSound(const std::string& gameFolder, RaceDriver& raceDriver, const game::WeatherPreset& preset,
                     bool wet, const std::string& recordPath)
    : output(audio::openOutput(mixer)), driver(raceDriver) {
    recording.path = recordPath;
    if (!recording.path.empty()) {
        recording.rate = mixer.outputRate();
        mixer.setTap([this](const float* frames, std::size_t count) { recording.append(frames, count); });
    }
    // Without an active output the model stays null, and the methods that use it check for that.
    if (output->active()) {
        audio = std::make_unique<game::RaceAudio>(mixer, gameFolder, driver.session, wet);
        audio->setAmbience(preset.ambient);
    }
}

// The model goes before the output, and both before the tap is removed and the file written.
RaceSound::~RaceSound() {
    movingSounds.clear();
    audio.reset();
    output.reset();
    // No block arrives any more: the recording is complete.
    mixer.setTap({});
    if (!recording.path.empty())
        recording.write();
}

void RaceSound::setTrackSounds(const scene::TrackModel& trackModel, const assets::EffectDefs& defs) {
    if (!audio)
        return;
    // Kept as a pointer and read again by update, so the track must outlive its use here.
    track = &trackModel;
    const auto& points = trackModel.placedEffects;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const assets::EffectDef* def = defs.find(points[i].name);
        // Skips points with an unknown effect, an effect with points of its own, or one without a
        // sound. Of several sounds the first is taken.
        if (!def || def->numPoints > 0 || def->sounds.empty())
            continue;
        game::RaceAudio::TrackSound sound;
        sound.name = def->sounds.front().first;
        sound.volume = def->soundVolume;
        sound.rolloff = def->soundRolloff;
        sound.minDistance = def->soundMinDist;
        sound.doppler = def->soundDoppler;
        sound.position = points[i].transform.translation();
        // The index returned here is what update uses to find the voice in trackVoices.
        const std::size_t voice = audio->addTrackSound(sound);
        if (points[i].moving)
            movingSounds.emplace_back(i, voice);
    }
}

float RaceSound::update(core::Vec3 eye, const core::Mat4& view, const game::Weather* weather, bool tunnel,
                        const std::vector<bool>& crashBursts) {
    if (!audio)
        return 0;
    audio->setCrashBursts(crashBursts);
    game::RaceAudio::Listener listener;
    listener.position = eye;
    // Rows 0 and 2 of the view matrix are the camera's right and forward axes in world space.
    listener.right = {view.at(0, 0), view.at(0, 1), view.at(0, 2)};
    listener.forward = {view.at(2, 0), view.at(2, 1), view.at(2, 2)};
    if (weather)
        audio->setWeather(weather->rainIntensity, weather->roadWetness);
    audio->setInTunnel(tunnel);
    float height = 0;
    if (collisionMesh) {
        // Looks for the ground under the eye. The height is a plain distance, so an eye below the
        // ground counts as above it; without a mesh it stays 0.
        collisionMesh->groundHeight(eye.x, eye.z, kRayTop, groundHeight, kRayLength);
        height = std::fabs(eye.y - groundHeight);
    }
    audio->setListenerHeight(height);
    if (track)
        for (const auto& [point, voice] : movingSounds)
            audio->trackVoices[voice].position = track->placedEffects[point].transform.translation();
    const float now = raceTime(driver);
    // Follows the step counter, so no time passes while it stands still, and a counter set back
    // gives 0.
    const float dt = std::max(0.0f, now - previousTime);
    audio->update(driver.session, listener, dt);
    previousTime = now;
    return now;
}

// The level is remembered while muted: setting 0.6 then stays silent, and unmuting brings 0.6.
void RaceSound::setVolume(float v) {
    volume = v;
    mixer.setMasterVolume(muted ? 0 : volume);
}

void RaceSound::setMuted(bool m) {
    muted = m;
    mixer.setMasterVolume(muted ? 0 : volume);
}

void RaceSound::restart() {
    if (audio)
        audio->restart();
    // Takes the session's present time as the new start, so the next update counts only steps run
    // after this call.
    previousTime = raceTime(driver);
}

}  // namespace play
