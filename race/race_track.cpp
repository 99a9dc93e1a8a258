#include "race/race_track.h"

#include "core/game_files.h"
#include "core/text.h"
#include "gamedata/track_definition.h"

#include <algorithm>
#include <exception>
#include <stdexcept>

namespace game {

namespace {

// The names (without ".dat", case kept) of the archives in the game's "tracks" folder, in byte
// order. Any file whose extension is ".dat" in any case counts.
std::vector<std::string> trackArchives(const std::string& gameFolder) {
    std::vector<std::string> names;
    const core::GameFiles files(gameFolder);
    const auto folder = files.findLoose("tracks");
    if (!folder)
        return names;
    for (const core::FolderEntry& entry : core::listFolder(*folder)) {
        const auto dot = entry.name.rfind('.');
        if (!entry.file || dot == std::string::npos || core::toLower(entry.name.substr(dot)) != ".dat")
            continue;
        names.push_back(entry.name.substr(0, dot));
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string archiveOf(const std::string& track) { return "tracks/" + track + ".dat"; }

// What one track archive gives: its definition, or nothing when it holds none. A file that
// does not mount as an archive gives nothing too, so that one stray ".dat" beside the tracks does
// not stop every route lookup; a definition that cannot be read is the track's own fault. Either
// leaves `fault` naming the file and the reason; the definition's own error is kept to be thrown.
struct TrackRead {
    std::optional<assets::TrackDefinition> definition;
    std::string fault;
    std::exception_ptr definitionError;
};

TrackRead readDefinition(const std::string& gameFolder, const std::string& track) {
    TrackRead read;
    core::GameFiles files(gameFolder);
    try {
        files.mount(archiveOf(track));
    } catch (const std::exception& error) {
        read.fault = archiveOf(track) + ": " + error.what();
        return read;
    }
    const std::string name = core::toLower(track) + ".tdf";
    try {
        if (const auto bytes = files.read(name))
            read.definition = assets::parseTdf(*bytes, name);
    } catch (const std::exception& error) {
        read.fault = archiveOf(track) + ": " + error.what();
        read.definitionError = std::current_exception();
    }
    return read;
}

// The route names of one track definition: its file names without their extension.
std::vector<std::string> routeNames(const assets::TrackDefinition& definition) {
    std::vector<std::string> routes;
    for (const assets::TrackRoute& route : definition.routes)
        routes.push_back(route.name.substr(0, route.name.rfind('.')));
    return routes;
}

}  // namespace

RouteKind routeKind(const std::string& route) {
    const std::string lower = core::toLower(route);
    if (lower.find("cruise") != std::string::npos)
        return 3;
    if (lower.find("sprint") != std::string::npos)
        return 2;
    if (lower.find("_p2p") != std::string::npos)
        return 1;
    return 0;
}

std::optional<RouteLocation> findRoute(const std::string& gameFolder, const std::string& routeName) {
    const std::string wanted = core::toLower(routeName) + ".wld";
    // A track whose definition cannot be read is passed over, so that it fails only its own
    // races: when no other track lists the route, its fault is the answer.
    std::exception_ptr fault;
    for (const std::string& track : trackArchives(gameFolder)) {
        const TrackRead read = readDefinition(gameFolder, track);
        if (!fault)
            fault = read.definitionError;
        if (!read.definition)
            continue;
        const auto& routes = read.definition->routes;
        for (std::size_t i = 0; i < routes.size(); ++i)
            if (core::toLower(routes[i].name) == wanted)
                return RouteLocation{track, static_cast<std::int32_t>(i), routes[i].name};
    }
    if (fault)
        std::rethrow_exception(fault);
    return std::nullopt;
}

std::string routeFileName(const RouteLocation& location, const std::string& extension) {
    const auto dot = location.routeFile.rfind('.');
    const std::string stem = dot == std::string::npos ? location.routeFile : location.routeFile.substr(0, dot);
    return core::toLower(location.track + "_" + stem) + extension;
}

std::vector<std::string> trackRoutes(const std::string& gameFolder, const std::string& trackName) {
    for (const std::string& track : trackArchives(gameFolder))
        if (core::equalsIgnoringCase(track, trackName)) {
            const TrackRead read = readDefinition(gameFolder, track);
            if (read.definitionError)
                std::rethrow_exception(read.definitionError);
            return read.definition ? routeNames(*read.definition) : std::vector<std::string>();
        }
    return {};
}

std::vector<std::pair<std::string, std::vector<std::string>>> routesByTrack(const std::string& gameFolder,
                                                                            std::vector<std::string>* unreadable) {
    std::vector<std::pair<std::string, std::vector<std::string>>> tracks;
    for (const std::string& track : trackArchives(gameFolder)) {
        const TrackRead read = readDefinition(gameFolder, track);
        if (!read.fault.empty()) {
            if (unreadable)
                unreadable->push_back(read.fault);
            continue;
        }
        tracks.emplace_back(track, read.definition ? routeNames(*read.definition) : std::vector<std::string>());
    }
    return tracks;
}

RaceTrack loadRaceTrack(const std::string& gameFolder, const std::string& routeName) {
    const auto location = findRoute(gameFolder, routeName);
    if (!location)
        throw std::runtime_error("no track has the route " + routeName);
    RaceTrack track;
    track.location = *location;
    core::GameFiles files(gameFolder);
    files.mount(archiveOf(location->track));
    const auto readRouteFile = [&](const std::string& extension) {
        const std::string name = routeFileName(*location, extension);
        auto bytes = files.read(name);
        if (!bytes)
            throw std::runtime_error(location->track + ": no " + name);
        return std::pair{name, std::move(*bytes)};
    };
    const auto [splineName, splineBytes] = readRouteFile(".spl");
    track.spline = assets::parseRouteSpline(std::string(splineBytes.begin(), splineBytes.end()));
    const auto [collisionName, collisionBytes] = readRouteFile(".cld");
    track.collision = assets::parseTrackCollision(collisionBytes, collisionName);
    return track;
}

}  // namespace game
