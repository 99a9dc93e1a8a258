#include "race/show_off_areas.h"

#include "core/game_files.h"
#include "core/log.h"
#include "core/text.h"
#include "gamedata/track_definition.h"

#include <charconv>

namespace game {

namespace {

constexpr std::uint32_t kPathNode = 5;
constexpr std::uint32_t kMarkerNode = 6;

// A marker placed in the world, with the nearest marker placed above it (-1 for none).
struct Marker {
    const assets::DlhNode* node = nullptr;
    core::Mat4 transform;
    std::int32_t parent = -1;
};

// Whether the text begins with the lower-case prefix, ignoring case.
bool startsWith(const std::string& text, const std::string& prefix) {
    return text.size() >= prefix.size() && core::toLower(text.substr(0, prefix.size())) == prefix;
}

// The markers of a placement and everything below it, depth first. Each placement's own
// transform is kept as stored: the game does not combine it with its parents'.
void collectMarkers(const assets::DlhFile& file, const assets::DlhPlacement& placement, std::int32_t parent,
                    std::vector<Marker>& markers) {
    const assets::DlhNode& node = file.nodes.at(placement.node);
    if (node.type == kMarkerNode) {
        markers.push_back({&node, placement.transform, parent});
        parent = static_cast<std::int32_t>(markers.size() - 1);
    }
    for (const assets::DlhPlacement& child : placement.children)
        collectMarkers(file, child, parent, markers);
}

// One area per "move..." marker with a box or sphere; the crowd markers placed under it count.
void addZones(const std::vector<Marker>& markers, std::vector<RaceSession::ShowOffArea>& areas) {
    try {
        for (std::size_t i = 0; i < markers.size(); ++i) {
            const Marker& marker = markers[i];
            if (!startsWith(marker.node->name, "move"))
                continue;
            std::string move;
            std::string message;
            std::int32_t group = 0;
            core::forEachKeyValue(marker.node->properties, [&](const std::string& key, const std::string& value) {
                const std::string name = core::toLower(key);
                if (name == "cruise_move") {
                    move = value;
                } else if (name == "cruise_message") {
                    message = value;
                } else if (name == "cruise_crowd") {
                    group = 0;
                    std::from_chars(value.data(), value.data() + value.size(), group);
                }
            });
            RaceSession::ShowOffArea area;
            if (!MarkerShape::of(*marker.node, marker.transform, area.shape))
                continue;
            area.zone.kind = ShowOff::zoneMove(move);
            area.zone.label = ShowOff::zoneLabel(ShowOff::zoneMove(message));
            area.zone.grouped = group != 0;
            area.position = marker.transform.translation();
            for (const Marker& other : markers)
                if (other.parent == static_cast<std::int32_t>(i) && startsWith(other.node->name, "group_crowd"))
                    ++area.crowdCount;
            areas.push_back(area);
        }
    } catch (const std::exception& error) {
        core::log(1, std::string("skipped: ") + error.what());
    }
}

}  // namespace

std::vector<RaceSession::ShowOffArea> loadShowOffAreas(const std::string& gameFolder, const RouteLocation& location,
                                                       bool wet, bool night) {
    std::vector<RaceSession::ShowOffArea> areas;
    core::GameFiles files(gameFolder);
    files.mount("tracks/" + location.track + ".dat");
    const std::string definitionName = core::toLower(location.track) + ".tdf";
    const auto bytes = files.read(definitionName);
    if (!bytes)
        return areas;
    const assets::TrackDefinition definition = assets::parseTdf(*bytes, definitionName);
    if (location.routeIndex < 0 || static_cast<std::size_t>(location.routeIndex) >= definition.routes.size())
        return areas;

    // The flags word of a file entry has one bit per condition in which the file is left out:
    // 1 dry by day, 2 wet by day, 4 dry at night, 8 wet at night.
    const std::uint32_t condition = (night ? 4u : 1u) << (wet ? 1 : 0);
    for (const assets::TrackFileEntry& entry : definition.routes[location.routeIndex].files) {
        const std::string lower = core::toLower(entry.name);
        if (lower.size() < 4 || lower.compare(lower.size() - 4, 4, ".dlh") != 0 || (entry.excludeMask & condition) != 0)
            continue;
        const std::string name = location.track + "_" + entry.name;
        const auto loose = files.readLoose("tracks/" + location.track + "/" + name);
        if (!loose)
            continue;
        assets::DlhFile file;
        std::vector<Marker> markers;
        try {
            file = assets::parseDlh(*loose, name);
            for (const assets::DlhPlacement& placement : file.roots) {
                const assets::DlhNode& node = file.nodes.at(placement.node);
                if (node.type == kPathNode && !startsWith(node.name, "centre_spline"))
                    continue;
                collectMarkers(file, placement, -1, markers);
            }
        } catch (const std::exception& error) {
            core::log(1, std::string("skipped: ") + error.what());
            continue;
        }
        addZones(markers, areas);
    }
    return areas;
}

}  // namespace game
