/*
 * Converts arcade progress between its byte form and an ArcadeSave. Both directions walk the same
 * run of 32-bit flags: series first, then cars, routes and the two series switches. No series
 * count is stored, so the reader derives it from the total length, which works because the other
 * parts have a fixed size. A change of order or count must be made in both functions.
 */
#include "gamedata/arcade_save.h"

#include "core/byte_reader.h"
#include "core/byte_writer.h"

#include <string>

namespace assets {

namespace {

constexpr std::size_t kCarFlags = 53;
constexpr std::size_t kRouteFlags = 109;
// Every flag is a u32: the cars, the routes and the two series flags.
constexpr std::size_t kFixedSize = 4 * (kCarFlags + kRouteFlags + 2);  // 656
// Four bytes for each of two flags in five races; the 5 must match the array in
// ArcadeSave::series.
constexpr std::size_t kSeriesSize = 4 * 2 * 5;                          // 40

void appendFlag(core::ByteWriter& out, bool flag) { out.u32(flag ? 1 : 0); }

std::vector<bool> readFlags(core::ByteReader& reader, std::size_t count) {
    std::vector<bool> flags(count);
    for (std::size_t i = 0; i < count; ++i)
        flags[i] = reader.u32() != 0;
    return flags;
}

}  // namespace

ArcadeSave parseArcadeSave(const std::vector<unsigned char>& bytes) {
    // The size comparison comes first because the unsigned subtraction would wrap on shorter
    // input. 656 bytes mean no series, 856 mean 200 / 40 = 5.
    if (bytes.size() < kFixedSize || (bytes.size() - kFixedSize) % kSeriesSize != 0)
        throw core::ParseError("ArcadeUnlock.sav: size " + std::to_string(bytes.size()) + " fits no series count");
    core::ByteReader reader(bytes, "ArcadeUnlock.sav");
    ArcadeSave save;
    save.series.resize((bytes.size() - kFixedSize) / kSeriesSize);
    for (auto& races : save.series) {
        for (auto& race : races) {
            race.locked = reader.u32() != 0;
            race.completed = reader.u32() != 0;
        }
    }
    save.lockedCars = readFlags(reader, kCarFlags);
    save.lockedRoutes = readFlags(reader, kRouteFlags);
    save.challengeSeriesShown = reader.u32() != 0;
    save.extremeSeriesShown = reader.u32() != 0;
    return save;
}

std::vector<unsigned char> writeArcadeSave(const ArcadeSave& save) {
    core::ByteWriter out;
    for (const auto& races : save.series) {
        for (const auto& race : races) {
            appendFlag(out, race.locked);
            appendFlag(out, race.completed);
        }
    }
    // Numbers the record does not know stay locked, so a short record never unlocks anything.
    for (std::size_t i = 0; i < kCarFlags; ++i)
        appendFlag(out, i < save.lockedCars.size() ? save.lockedCars[i] : true);
    // Entries past the fixed count are dropped, so the length stays one that parseArcadeSave
    // accepts.
    for (std::size_t i = 0; i < kRouteFlags; ++i)
        appendFlag(out, i < save.lockedRoutes.size() ? save.lockedRoutes[i] : true);
    appendFlag(out, save.challengeSeriesShown);
    appendFlag(out, save.extremeSeriesShown);
    return out.take();
}

}  // namespace assets
