/*
 * Turns a track's bytes into its name, its routes and each route's files, read strictly front to
 * back through one ByteReader. Counts are capped and checked against the bytes left before memory
 * is reserved, so a corrupt count fails early.
 */
#include "gamedata/track_definition.h"

#include "core/byte_reader.h"

namespace assets {

namespace {

constexpr std::uint32_t kMaxRoutes = 64;
constexpr std::uint32_t kMaxFiles = 256;
constexpr unsigned long long kTrackNameSize = 32;
constexpr unsigned long long kRouteHeadSize = kTrackNameSize + 4;
constexpr unsigned long long kFileEntrySize = 8 + kTrackNameSize;

}  // namespace

TrackDefinition parseTdf(const std::vector<unsigned char>& bytes, const std::string& name) {
    core::ByteReader reader(bytes, name);
    TrackDefinition track;
    track.name = reader.fixedString(kTrackNameSize);
    const std::uint32_t routeCount = reader.count(kMaxRoutes, "route");
    // Only a lower bound of 36 bytes a route, since each route's files follow its own head; three
    // routes need at least 108 bytes here.
    reader.require(kRouteHeadSize * routeCount);
    track.routes.reserve(routeCount);
    for (std::uint32_t r = 0; r < routeCount; ++r) {
        TrackRoute route;
        route.name = reader.fixedString(kTrackNameSize);
        const std::uint32_t fileCount = reader.count(kMaxFiles, "file");
        reader.require(kFileEntrySize * fileCount);
        route.files.reserve(fileCount);
        for (std::uint32_t f = 0; f < fileCount; ++f) {
            TrackFileEntry entry;
            entry.excludeMask = reader.u32();
            entry.secondMask = reader.u32();
            entry.name = reader.fixedString(kTrackNameSize);
            route.files.push_back(std::move(entry));
        }
        track.routes.push_back(std::move(route));
    }
    // Leftover bytes mean the counts did not describe the file, so it is rejected.
    if (reader.remaining() != 0)
        reader.fail("unexpected data after the last route");
    return track;
}

}  // namespace assets
