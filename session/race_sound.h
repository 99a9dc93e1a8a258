// The sound of one race on a mixer and output of its own: the race audio model fed each frame
// from the race driver's session, the track's positional sounds, the listener's height above
// the ground, muting, and an optional recording of everything played into a WAV file.
#pragma once

#include "core/math.h"
#include "effects/effect_defs.h"
#include "effects/weather.h"
#include "platform/audio_mixer.h"
#include "platform/audio_output.h"
#include "race/collision_mesh.h"
#include "scene/track_model.h"
#include "session/race_audio.h"

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace play {

class RaceDriver;

class RaceSound {
public:
    struct WavRecording {
        // 16-bit samples a WAV file's 32-bit sizes can hold.
        static constexpr std::size_t kMaxSamples = (0xFFFFFFFFull - 36) / 2;

        // A mixed sample as the recording holds it: truncated to 16 bits, clamped at full scale.
        static short sample(float x);
        // Appends a mixed block (interleaved stereo floats) as 16-bit samples, up to `limit`
        // samples; true while the block fitted.
        bool append(const float* frames, std::size_t count, std::size_t limit = kMaxSamples);
        // Writes the WAV file; false when it could not be written.
        bool write() const;

        std::string path;  // empty: no recording
        unsigned rate = 48000;
        std::mutex mutex;
        std::vector<short> samples;
        bool full = false;
    };

    RaceSound(const std::string& gameFolder, RaceDriver& driver, const game::WeatherPreset& preset, bool wet,
              const std::string& recordPath);
    ~RaceSound();
    RaceSound(const RaceSound&) = delete;
    RaceSound& operator=(const RaceSound&) = delete;

    void setTrackSounds(const scene::TrackModel& track, const assets::EffectDefs& defs);
    // One drawn frame; the race time passed to the race audio, or 0 without sound.
    float update(core::Vec3 eye, const core::Mat4& view, const game::Weather* weather, bool tunnel,
                 const std::vector<bool>& crashBursts);
    void setVolume(float v);
    void setMuted(bool m);
    void restart();
    void setCollisionMesh(const physics::CollisionMesh* mesh) { collisionMesh = mesh; }

    WavRecording recording;
    audio::Mixer mixer;
    std::unique_ptr<audio::Output> output;
    std::unique_ptr<game::RaceAudio> audio;
    RaceDriver& driver;
    float previousTime = 0;
    float volume = 1;
    bool muted = false;
    const physics::CollisionMesh* collisionMesh = nullptr;
    float groundHeight = 0;
    const scene::TrackModel* track = nullptr;
    std::vector<std::pair<std::size_t, std::size_t>> movingSounds;  // sound point, track voice
};

}  // namespace play
