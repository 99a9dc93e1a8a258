#include "race/replay.h"

#include "core/byte_reader.h"
#include "core/byte_writer.h"
#include "core/files.h"
#include "core/png.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <stdexcept>

namespace game {
namespace {

// Races count down at most a few seconds; this leaves room without reaching the integers'
// limits when the countdown is shown in whole seconds.
constexpr float kMaxCountdown = 60.0f;

constexpr unsigned char kMagic[4] = {'D', 'R', 'P', 'L'};
constexpr std::uint32_t kVersion = 3;
constexpr std::size_t kRunBytes = 12;
constexpr float kStepSeconds = 1.0f / 60.0f;
// Deflate turns at most 258 bytes into one two-bit match, so a stream never inflates to more
// than about 1032 times its size: a raw size beyond that is a damaged header.
constexpr unsigned long long kMaxInflateRatio = 1032;
// Runs multiply their steps without limit; no race lasts a day, so a file claiming more is
// damaged rather than a reason to allocate gigabytes.
constexpr std::uint64_t kMaxSteps = 60ull * 60 * 60 * 24;
// Each run holds at least one step, so the run data of a whole replay is no longer than a run
// for every step and a short tail: a larger raw size is damaged, and is never allocated.
constexpr std::uint64_t kMaxRawSize = kRunBytes * kMaxSteps + kRunBytes - 1;

std::uint64_t bitsOf(const ReplayStep& s) {
    return std::uint64_t{s.throttle} | (std::uint64_t{s.brake} << 16) |
           (std::uint64_t{static_cast<std::uint16_t>(s.steering)} << 32) |
           (std::uint64_t{static_cast<std::uint8_t>(s.gear)} << 48) | (std::uint64_t{s.flags} << 56);
}

void writeStep(core::ByteWriter& out, const ReplayStep& s) {
    out.u16(s.throttle);
    out.u16(s.brake);
    out.u16(static_cast<std::uint16_t>(s.steering));
    out.u8(static_cast<std::uint8_t>(s.gear));
    out.u8(s.flags);
}

ReplayStep readStep(core::ByteReader& in) {
    ReplayStep s;
    s.throttle = in.u16();
    s.brake = in.u16();
    s.steering = static_cast<std::int16_t>(in.u16());
    s.gear = static_cast<std::int8_t>(in.u8());
    s.flags = in.u8();
    return s;
}

std::uint16_t unitStep(float v) { return static_cast<std::uint16_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 65535.0f)); }

}  // namespace

ReplayStep ReplayStep::from(const physics::VehicleControls& c) {
    ReplayStep s;
    s.throttle = unitStep(c.throttle);
    s.brake = unitStep(c.brake);
    s.steering = static_cast<std::int16_t>(std::lround(std::clamp(c.steering, -1.0f, 1.0f) * 32767.0f));
    s.gear = 2;
    s.flags = static_cast<std::uint8_t>((c.handbrake > 0.5f ? Handbrake : 0) | (c.nitro ? Nitro : 0));
    return s;
}

physics::VehicleControls ReplayStep::controls() const {
    physics::VehicleControls c;
    c.throttle = static_cast<float>(throttle) / 65535.0f;
    c.brake = static_cast<float>(brake) / 65535.0f;
    c.handbrake = (flags & Handbrake) != 0 ? 1.0f : 0.0f;
    c.steering = static_cast<float>(steering) / 32767.0f;
    c.nitro = (flags & Nitro) != 0;
    return c;
}

float Replay::seconds() const { return static_cast<float>(steps.size()) * kStepSeconds; }

bool Replay::save(const std::string& path) const {
    // Runs of equal steps, each its length and the step.
    core::ByteWriter runs;
    for (std::size_t i = 0; i < steps.size();) {
        std::size_t end = i + 1;
        while (end < steps.size() && end - i < 0xffffffffu && bitsOf(steps[end]) == bitsOf(steps[i]))
            ++end;
        runs.u32(static_cast<std::uint32_t>(end - i));
        writeStep(runs, steps[i]);
        i = end;
    }
    const std::vector<unsigned char> raw = runs.take();
    core::ByteWriter file;
    file.bytes(kMagic, 4);
    file.u32(kVersion);
    file.u32(raceNumber);
    file.u32(static_cast<std::uint32_t>(steps.size()));
    file.u32(static_cast<std::uint32_t>(raw.size()));
    file.f32(countdown);
    file.u32((aiDrove ? 1u : 0u) + (static_cast<std::uint32_t>(gridOffset) & 3u) * 2u);
    if (!raw.empty()) {
        const std::vector<unsigned char> packed = core::deflate(raw);
        // Steps that cannot be compressed would be lost: keep the file that is there.
        if (packed.empty())
            return false;
        file.bytes(packed);
    } else {
        file.bytes(core::deflate(raw));
    }
    const std::vector<unsigned char> bytes = file.take();
    try {
        core::replaceFile(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

std::optional<Replay> Replay::load(const std::string& path, std::string* error) {
    const auto refuse = [&](const std::string& reason) -> std::optional<Replay> {
        if (error != nullptr)
            *error = path + ": " + reason;
        return std::nullopt;
    };
    const auto bytes = core::readFile(path);
    if (!bytes)
        return refuse("cannot open");
    if (bytes->size() < 20 || !std::equal(kMagic, kMagic + 4, bytes->begin()))
        return refuse("not a replay");
    core::ByteReader header(*bytes, path);
    header.seek(4);
    const std::uint32_t version = header.u32();
    if (version < 1 || version > 3)
        return refuse("replay version " + std::to_string(version));
    const std::size_t headerSize = version == 1 ? 20 : (version == 2 ? 24 : 28);
    if (bytes->size() < headerSize)
        return refuse("not a replay");
    Replay replay;
    replay.raceNumber = header.u32();
    const std::uint32_t expected = header.u32();
    const std::uint32_t rawSize = header.u32();
    if (version >= 2)
        replay.countdown = header.f32();
    // The countdown becomes the race clock's start and whole seconds on the screen: a value no
    // race uses (not a number, infinite, or minutes long either way) marks a damaged file. One of
    // 0 or less is a race recorded without a countdown.
    if (!(std::fabs(replay.countdown) <= kMaxCountdown))
        return refuse("damaged");
    if (version == 3) {
        const std::uint32_t flags = header.u32();
        replay.aiDrove = (flags & 1u) != 0;
        replay.gridOffset = static_cast<std::int32_t>((flags >> 1) & 3u);
    }
    const std::vector<unsigned char> packed(bytes->begin() + static_cast<std::ptrdiff_t>(headerSize), bytes->end());
    if (rawSize > packed.size() * kMaxInflateRatio || rawSize > kMaxRawSize)
        return refuse("damaged");
    try {
        // Whatever follows the header is one stream of exactly the raw size, also when that is 0.
        const auto raw = core::inflate(packed, rawSize);
        if (!raw)
            return refuse("damaged");
        core::ByteReader runs(*raw, path);
        std::uint64_t total = 0;
        while (runs.remaining() >= kRunBytes) {
            const std::uint32_t count = runs.u32();
            const ReplayStep step = readStep(runs);
            if (total + count > expected)
                return refuse("more steps than its header says");
            if (total + count > kMaxSteps)
                return refuse("damaged");
            total += count;
            replay.steps.insert(replay.steps.end(), count, step);
        }
        if (total != expected)
            return refuse("fewer steps than its header says");
    } catch (const std::bad_alloc&) {
        return refuse("damaged");
    } catch (const std::length_error&) {
        return refuse("damaged");
    }
    return replay;
}

}  // namespace game
