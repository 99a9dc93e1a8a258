/*
 * Sums the playing voices into one stereo block at a time. Control calls such as play and set
 * change the sound and voice tables under one mutex, and mix holds that same mutex for nearly its
 * whole run, so a change lands between blocks and never inside one. For each voice mix works out a
 * gain ramp, then mixSample or mixStream adds the voice's frames through the interpolation helpers
 * and reports whether it is finished. The sum is then soft clipped and shown to the tap. Positions
 * count source frames, while ramps count output frames.
 */
#include "platform/audio_mixer.h"

#include "core/timing.h"

#include <algorithm>
#include <cmath>

namespace audio {

namespace {

constexpr float kSampleScale = 1.0f / 32768.0f;
// Steps beyond this many source frames per output frame are held at it, which keeps the frame
// counts below finite for any pitch.
constexpr double kLargestStep = 1e6;
// The sum is left alone up to this magnitude and bent smoothly towards 1 above it.
constexpr float kClipKnee = 0.8f;

// The curve meets the straight part with the same slope, so there is no kink at the knee. A sum of
// 0.5 passes unchanged, while 1.0 becomes 0.8 + 0.2 * tanh(1), about 0.95.
float softClip(float x) {
    const float w = 1.0f - kClipKnee;
    const float magnitude = std::fabs(x);
    if (!(magnitude > kClipKnee))
        return x;
    const float bent = kClipKnee + w * std::tanh((magnitude - kClipKnee) / w);
    return x < 0 ? -bent : bent;
}

// Adds one output frame i interpolated between source frames k and k + 1 at `pos`.
template <int Channels>
inline void addInterpolated(const std::int16_t* data, double pos, float* out, std::size_t i, float gl, float gr) {
    // Truncation gives the frame and the remainder the blend: pos 7.25 mixes three quarters of
    // frame 7 with one quarter of frame 8. Frame k + 1 is read even when t is 0, so the caller
    // must keep pos below the last frame.
    const auto k = static_cast<std::size_t>(pos);
    const float t = static_cast<float>(pos - static_cast<double>(k));
    const std::int16_t* a = data + k * Channels;
    if constexpr (Channels == 1) {
        const float value = (a[0] + t * static_cast<float>(a[1] - a[0])) * kSampleScale;
        out[2 * i] += value * gl;
        out[2 * i + 1] += value * gr;
    } else {
        const float left = (a[0] + t * static_cast<float>(a[2] - a[0])) * kSampleScale;
        const float right = (a[1] + t * static_cast<float>(a[3] - a[1])) * kSampleScale;
        out[2 * i] += left * gl;
        out[2 * i + 1] += right * gr;
    }
}

// Adds frames [i, end) of a source into `out`, interpolating between source frames k and k + 1
// while `pos` stays below `last` (so that k + 1 exists). Returns the frame where it stopped.
// The frames that surely stay below `last` run without a check; the few near it are checked.
template <int Channels>
std::size_t addRun(const std::int16_t* data, double& pos, double step, double last, float* out, std::size_t i,
                   std::size_t end, const float start[2], const float increment[2]) {
    if (i >= end || !(pos < last))
        return i;
    std::size_t safe = end - i;
    // With pos 90, last 100 and step 2 the room is 4, so four frames run unchecked up to pos 98
    // and the loop below adds the fifth. A step of 0 never moves pos, so the whole range is safe.
    if (step > 0) {
        const double room = (last - pos) / step - 1;  // one frame of margin for rounding
        safe = room > 0 ? std::min(safe, static_cast<std::size_t>(room)) : 0;
    }
    float fi = static_cast<float>(i);
    for (const std::size_t stop = i + safe; i < stop; ++i, fi += 1.0f) {
        addInterpolated<Channels>(data, pos, out, i, start[0] + fi * increment[0], start[1] + fi * increment[1]);
        pos += step;
    }
    // The index i counts from the start of the block, not of this run, so the gain ramp carries on
    // unbroken when a looping sound needs several runs.
    for (; i < end && pos < last; ++i) {
        fi = static_cast<float>(i);
        addInterpolated<Channels>(data, pos, out, i, start[0] + fi * increment[0], start[1] + fi * increment[1]);
        pos += step;
    }
    return i;
}

// One output frame interpolated between source frames k and `next`, chosen by the caller.
void addFrame(const std::int16_t* data, int channels, std::size_t k, std::size_t next, float t, float* out,
              std::size_t i, const float start[2], const float increment[2]) {
    // Does the same blend as addInterpolated, but `next` need not follow k, which the end of a
    // sample needs.
    const float gl = start[0] + static_cast<float>(i) * increment[0];
    const float gr = start[1] + static_cast<float>(i) * increment[1];
    const std::int16_t* a = data + k * channels;
    const std::int16_t* b = data + next * channels;
    const float left = (a[0] + t * static_cast<float>(b[0] - a[0])) * kSampleScale;
    const float right = channels == 2 ? (a[1] + t * static_cast<float>(b[1] - a[1])) * kSampleScale : left;
    out[2 * i] += left * gl;
    out[2 * i + 1] += right * gr;
}

// Source frames per output frame; a negative or non-finite pitch stands still.
double stepOf(std::uint32_t sourceRate, float pitch, std::uint32_t outputRate) {
    // Written as a negated comparison so that NaN is caught as well.
    if (!(pitch > 0) || !std::isfinite(pitch))
        return 0;
    // For example, a 24000 Hz sound at pitch 2 on a 48000 Hz output gives a step of 1.
    return std::min(static_cast<double>(sourceRate) * pitch / outputRate, kLargestStep);
}

}  // namespace

void Mixer::setOutputRate(std::uint32_t rate) {
    std::lock_guard<std::mutex> lock(mutex_);
    // A zero rate would end up as the divisor in stepOf. Storing under the lock keeps the rate the
    // same for all voices of a block, while outputRate can read it without the lock.
    if (rate != 0)
        outputRate_.store(rate, std::memory_order_relaxed);
}

std::uint32_t Mixer::createSound(std::vector<std::int16_t> samples, std::uint32_t rate, int channels) {
    std::lock_guard<std::mutex> lock(mutex_);
    Sound sound;
    sound.samples = std::move(samples);
    sound.rate = rate;
    // A channel count other than 2 is treated as mono.
    sound.channels = channels == 2 ? 2 : 1;
    const std::uint32_t id = nextSound_++;
    sounds_.emplace(id, std::move(sound));
    return id;
}

std::uint32_t Mixer::createStream(std::shared_ptr<Stream> stream, bool keepTime) {
    std::lock_guard<std::mutex> lock(mutex_);
    Sound sound;
    sound.stream = std::move(stream);
    sound.keepTime = keepTime;
    const std::uint32_t id = nextSound_++;
    sounds_.emplace(id, std::move(sound));
    return id;
}

void Mixer::destroySound(std::uint32_t sound) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = sounds_.find(sound);
    if (found == sounds_.end())
        return;
    // The feeder holds its own reference to the stream, so erasing the sound would not tell it to
    // stop decoding; the mark does.
    if (found->second.stream)
        found->second.stream->setAbandoned();
    sounds_.erase(found);
    std::erase_if(voices_, [&](const auto& entry) { return entry.second.sound == sound; });
}

std::uint32_t Mixer::play(std::uint32_t sound, const VoiceParams& params) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = sounds_.find(sound);
    if (found == sounds_.end())
        return 0;
    const Sound& s = found->second;
    if (!s.stream && s.samples.empty())
        return 0;
    Voice voice;
    voice.sound = sound;
    voice.params = params;
    if (!s.stream) {
        const double frames = static_cast<double>(s.samples.size() / s.channels);
        // A start of 0.25 in a sound of 1000 frames begins at frame 250.
        voice.position = std::clamp(static_cast<double>(params.start), 0.0, 1.0) * frames;
        if (!(voice.position < frames))
            voice.position = 0;  // a start of 1 plays from the beginning
    }
    const std::uint32_t id = nextVoice_++;
    voices_.emplace(id, std::move(voice));
    return id;
}

void Mixer::set(std::uint32_t voice, const VoiceParams& params) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = voices_.find(voice);
    if (found != voices_.end())
        found->second.params = params;
}

void Mixer::setSound(std::uint32_t voice, std::uint32_t sound) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto v = voices_.find(voice);
    const auto s = sounds_.find(sound);
    // The empty test also refuses stream sounds as the new sound, since they hold no samples. A
    // voice already on the sound is left alone.
    if (v == voices_.end() || s == sounds_.end() || v->second.sound == sound || s->second.samples.empty())
        return;
    const auto current = sounds_.find(v->second.sound);
    if (current == sounds_.end() || current->second.stream)
        return;
    const double frames = static_cast<double>(s->second.samples.size() / s->second.channels);
    v->second.sound = sound;
    // The place is kept in source frames and wrapped if the new sound is shorter: frame 1500
    // becomes frame 500 in a sound of 1000 frames.
    v->second.position = std::fmod(v->second.position, frames);
}

void Mixer::stop(std::uint32_t voice) {
    std::lock_guard<std::mutex> lock(mutex_);
    voices_.erase(voice);
}

bool Mixer::playing(std::uint32_t voice) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return voices_.count(voice) != 0;
}

std::optional<Mixer::Voice> Mixer::voice(std::uint32_t voice) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = voices_.find(voice);
    if (found == voices_.end())
        return std::nullopt;
    return found->second;
}

std::shared_ptr<Stream> Mixer::stream(std::uint32_t sound) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = sounds_.find(sound);
    return found == sounds_.end() ? nullptr : found->second.stream;
}

void Mixer::stopAll() {
    std::lock_guard<std::mutex> lock(mutex_);
    voices_.clear();
}

void Mixer::setMasterVolume(float volume) {
    std::lock_guard<std::mutex> lock(mutex_);
    masterVolume_ = std::max(volume, 0.0f);
}

void Mixer::setTap(Tap tap) {
    std::lock_guard<std::mutex> lock(mutex_);
    tap_ = std::move(tap);
}

void Mixer::mix(float* out, std::size_t frames) {
    [[maybe_unused]] static core::Section& mixing = core::section("audio: mixing (its thread)");
    // Voices add to what is in the buffer, so it has to start silent.
    std::fill(out, out + 2 * frames, 0.0f);
    std::lock_guard<std::mutex> lock(mutex_);
    if (frames == 0)
        return;

    for (auto it = voices_.begin(); it != voices_.end();) {
        Voice& voice = it->second;
        if (voice.params.paused) {
            // Resumes at its gains without a ramp.
            voice.gainsSet = false;
            ++it;
            continue;
        }
        // A voice whose sound no longer exists is dropped, so the mixing below can rely on the
        // entry.
        const auto sound = sounds_.find(voice.sound);
        if (sound == sounds_.end()) {
            it = voices_.erase(it);
            continue;
        }

        // Linear pan that keeps the near side at full gain.
        const float gain = std::max(0.0f, voice.params.volume) * masterVolume_;
        const float pan = std::clamp(voice.params.pan, -1.0f, 1.0f);
        // At pan 0.5 the left side gets half the gain and the right side all of it.
        const float target[2] = {gain * (pan > 0 ? 1 - pan : 1.0f), gain * (pan < 0 ? 1 + pan : 1.0f)};
        // A voice's first block, or its first after a pause, starts at its target gains. Later
        // changes of volume, pan or master volume are spread over one block, which avoids clicks.
        if (!voice.gainsSet) {
            voice.gains[0] = target[0];
            voice.gains[1] = target[1];
            voice.gainsSet = true;
        }
        const float start[2] = {voice.gains[0], voice.gains[1]};
        const float increment[2] = {(target[0] - start[0]) / static_cast<float>(frames),
                                    (target[1] - start[1]) / static_cast<float>(frames)};

        const bool finished = sound->second.stream ? mixStream(voice, sound->second, out, frames, start, increment)
                                                   : mixSample(voice, sound->second, out, frames, start, increment);
        // Storing the target itself, not the summed increments, keeps rounding errors from
        // building up over blocks.
        voice.gains[0] = target[0];
        voice.gains[1] = target[1];
        it = finished ? voices_.erase(it) : std::next(it);
    }

    for (std::size_t i = 0; i < 2 * frames; ++i)
        out[i] = softClip(out[i]);
    // The tap runs with the mutex held, so it must not call mixer methods that lock, or the thread
    // would block on itself. It also delays the output while it runs.
    if (tap_)
        tap_(out, frames);
}

// Each pass wraps or ends the voice, runs through the frames that have a successor, then handles
// the stretch after the last one. With 4 frames, positions 0 to 3 go through addRun and 3 to 4
// through addFrame. A voice that reaches the end exactly as the block fills is reported finished
// on the next block.
bool Mixer::mixSample(Voice& voice, const Sound& sound, float* out, std::size_t frames, const float start[2],
                      const float increment[2]) {
    const int channels = sound.channels;
    const std::size_t count = sound.samples.size() / channels;
    const double total = static_cast<double>(count);
    const double last = total - 1;
    const double step = stepOf(sound.rate, voice.params.pitch, outputRate_.load(std::memory_order_relaxed));
    const std::int16_t* data = sound.samples.data();
    double pos = voice.position;
    std::size_t i = 0;
    bool finished = false;
    while (i < frames) {
        if (pos >= total) {
            if (!voice.params.loop) {
                finished = true;
                break;
            }
            // The remainder keeps the overshoot, so a loop stays in time: 4.5 in a sound of 4
            // frames goes on at 0.5.
            pos = std::fmod(pos, total);
        }
        i = channels == 1 ? addRun<1>(data, pos, step, last, out, i, frames, start, increment)
                          : addRun<2>(data, pos, step, last, out, i, frames, start, increment);
        // The last frame blends into the first when looping and holds otherwise.
        while (i < frames && pos >= last && pos < total) {
            const std::size_t k = count - 1;
            const float t = static_cast<float>(pos - last);
            addFrame(data, channels, k, voice.params.loop ? 0 : k, t, out, i, start, increment);
            pos += step;
            ++i;
        }
    }
    voice.position = pos;
    return finished;
}

bool Mixer::mixStream(Voice& voice, const Sound& sound, float* out, std::size_t frames, const float start[2],
                      const float increment[2]) {
    Stream& stream = *sound.stream;
    const int channels = stream.channels();
    // The feeder sets the format after opening the source, so until then the voice waits in
    // silence. It finishes here only if the stream has ended with nothing in it.
    if (channels == 0)
        return stream.ended() && stream.available() == 0;
    const double step = stepOf(stream.rate(), voice.params.pitch, outputRate_.load(std::memory_order_relaxed));

    std::size_t pending = voice.pending.size() / channels;
    // For 480 frames at step 0.5 from position 0.25 this is 240 + 2 = 242, enough for the last
    // blend and for the two frames the next block starts from.
    const auto needed = static_cast<std::uint64_t>(std::floor(static_cast<double>(frames) * step + voice.position)) + 2;
    if (needed > pending) {
        // Frames owed from an earlier shortage are thrown away first. Nothing new is read until
        // the whole debt is paid, as the sound would otherwise resume too early.
        if (voice.skip > 0)
            voice.skip -= stream.skip(voice.skip);
        if (voice.skip == 0) {
            // Grows only to what the ring holds, so an extreme pitch cannot ask for a huge buffer.
            const std::uint64_t wanted = std::min<std::uint64_t>(needed - pending, stream.available());
            voice.pending.resize((pending + wanted) * channels);
            pending += stream.read(voice.pending.data() + pending * channels, wanted);
            voice.pending.resize(pending * channels);
        }
    }

    std::size_t produced = 0;
    double pos = voice.position;
    if (pending >= 2 && pos < static_cast<double>(pending - 1)) {
        // Counts the output frames that begin before the last pending frame: with 5 pending, pos 0
        // and step 1.5, the positions 0, 1.5 and 3 fit, so n is 3.
        std::size_t n = frames;
        if (step > 0)
            n = static_cast<std::size_t>(
                std::min<double>(static_cast<double>(frames), std::ceil((static_cast<double>(pending - 1) - pos) / step)));
        const double last = static_cast<double>(pending - 1);
        produced = channels == 1 ? addRun<1>(voice.pending.data(), pos, step, last, out, 0, n, start, increment)
                                 : addRun<2>(voice.pending.data(), pos, step, last, out, 0, n, start, increment);
    }

    // Frames already passed are dropped and the fraction stays: pos 4.5 with 5 pending drops 4 and
    // leaves 0.5. If a large step went beyond the pending frames, the excess stays in the position
    // and is passed over in the next block.
    const auto drop = std::min<std::size_t>(pending, static_cast<std::size_t>(std::floor(pos)));
    voice.pending.erase(voice.pending.begin(), voice.pending.begin() + static_cast<std::ptrdiff_t>(drop * channels));
    voice.position = pos - static_cast<double>(drop);
    pending -= drop;

    if (produced < frames) {
        // A blend needs two frames, so with the ring ended and empty, fewer than two pending means
        // the voice is done.
        if (stream.ended() && stream.available() == 0)
            return pending < 2;
        // Being 100 output frames short at step 0.5 adds 50 source frames to the debt.
        if (sound.keepTime)
            voice.skip += static_cast<std::uint64_t>(static_cast<double>(frames - produced) * step);
    }
    return false;
}

}  // namespace audio
