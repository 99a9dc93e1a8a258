/*
 * Connects the mixer to the default playback device through SDL. SDL calls fill when it wants more
 * data, and each call mixes just that much and queues it, so the device sets the pace of the
 * mixer. The callback keeps using the mixer by reference, so the mixer must outlive the output.
 */
#include "platform/audio_output.h"

#include "core/log.h"
#include "core/thread.h"

#include <SDL3/SDL.h>
#include <algorithm>
#include <string>
#include <vector>

namespace audio {

namespace {

// One output frame: two 32-bit floats.
constexpr int kFrameBytes = 8;

class SdlOutput : public Output {
public:
    explicit SdlOutput(Mixer& mixer) : mixer_(mixer) {}

    ~SdlOutput() override {
        // After this SDL makes no more callbacks.
        if (stream_)
            SDL_DestroyAudioStream(stream_);
        // Undoes the start of the subsystem only if it succeeded, and after the stream is gone.
        if (startedAudio_)
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    bool active() const override { return stream_ != nullptr; }

    // A failure is logged and leaves stream_ null, so the program runs on without sound and active
    // tells the caller.
    void open() {
        if (!SDL_InitSubSystem(SDL_INIT_AUDIO)) {
            core::log(2, std::string("no sound: SDL audio: ") + SDL_GetError());
            return;
        }
        startedAudio_ = true;
        const SDL_AudioSpec spec{SDL_AUDIO_F32LE, 2, static_cast<int>(mixer_.outputRate())};
        stream_ = SDL_OpenAudioDeviceStream(SDL_AUDIO_DEVICE_DEFAULT_PLAYBACK, &spec, &SdlOutput::fill, this);
        if (!stream_) {
            core::log(2, std::string("no sound: ") + SDL_GetError());
            return;
        }
        // SDL opens the device paused.
        SDL_ResumeAudioStreamDevice(stream_);
        core::log(1, "sound: " + std::to_string(spec.freq) + " Hz stereo");
    }

private:
    static void SDLCALL fill(void* self, SDL_AudioStream* stream, int wanted, int /*total*/) {
        // The flag is per thread, so a new callback thread would be placed as well.
        thread_local bool placed = false;
        if (!placed) {
            core::placeThisThread(core::CoreUse::Sound);
            placed = true;
        }
        static_cast<SdlOutput*>(self)->fill(stream, wanted);
    }

    void fill(SDL_AudioStream* stream, int wanted) {
        // SDL asks in bytes: 4096 bytes are 512 frames.
        const std::size_t frames = wanted > 0 ? static_cast<std::size_t>(wanted / kFrameBytes) : 0;
        if (frames == 0)
            return;
        buffer_.resize(2 * frames);
        mixer_.mix(buffer_.data(), frames);
        // Muting comes after mixing, so voices keep advancing and sound returns at the right
        // place.
        if (muted().load(std::memory_order_relaxed))
            std::fill(buffer_.begin(), buffer_.end(), 0.0f);
        SDL_PutAudioStreamData(stream, buffer_.data(), static_cast<int>(frames * kFrameBytes));
    }

    Mixer& mixer_;
    bool startedAudio_ = false;
    SDL_AudioStream* stream_ = nullptr;
    // Reused by every callback; grows only when SDL asks for a larger block.
    std::vector<float> buffer_;
};

}  // namespace

std::unique_ptr<Output> openOutput(Mixer& mixer) {
    // SDL is given the object's address, so it is created on the heap before open and does not
    // move when the pointer is returned.
    auto output = std::make_unique<SdlOutput>(mixer);
    output->open();
    return output;
}

std::atomic<bool>& muted() {
    static std::atomic<bool> on{false};
    return on;
}

}  // namespace audio
