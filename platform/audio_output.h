// One playing sound device stream that pulls a mixer from the device's own thread, and the
// process-wide mute flag every output honours.
#pragma once

#include "platform/audio_mixer.h"

#include <atomic>
#include <memory>

namespace audio {

class Output {
public:
    virtual ~Output() = default;
    // A device stream is open and playing.
    virtual bool active() const = 0;
};

// Opens the default playback device at the mixer's rate. Never null and never throws: without
// sound it logs "no sound: " and the reason, and the output stays inactive. The mixer must
// outlive the output.
std::unique_ptr<Output> openOutput(Mixer& mixer);

// Silences every output while set; the voices still advance.
std::atomic<bool>& muted();

}  // namespace audio
