#include "tests/support/playable_views.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/text.h"
#include "gamedata/pmd_material.h"
#include "tests/support/boh_node.h"
#include "tests/support/d8m_mesh.h"
#include "tests/support/ddt_texture.h"
#include "tests/support/dat_writer.h"
#include "tests/support/playable_track.h"
#include "tests/support/pmd_material.h"
#include "tests/support/shape_builder.h"

namespace testing_support {

namespace {

using Entries = std::map<std::string, std::vector<unsigned char>>;

// The city: a grid of blocks, a building on each, with the sea to the west; wide enough for the
// map page's orbit around any district and for the fly-by's around the middle.
constexpr float kSeaReach = 3000000;
constexpr float kSeaShore = -300000;
constexpr float kCityEast = 520000;
constexpr float kCityNorth = 260000;
constexpr float kCitySouth = -620000;
constexpr float kBlock = 40000;          // a block with its streets
constexpr float kBuildingHalf = 14000;   // half the side of a building
constexpr float kRouteRadius = 30000;    // a route's outline: a ring on a park kept free of buildings
constexpr float kRouteWidth = 5000;
constexpr float kParkReach = kRouteRadius + kBlock;

// The districts' overlays, by the file names the map page loads, and where each lies: the same
// points the map page's camera turns to.
struct District {
    const char* model;
    float x, z;
};
constexpr District kDistricts[] = {
    {"ui_sanricardo", 280589, -253165},   {"ui_campbellhills", 355401, -409405},
    {"ui_downtown", 161209, -146204},     {"ui_orvelnorth", -152652, -2689},
    {"ui_westanderson", -104294, -166310}, {"ui_southside", -85101, -314828},
    {"ui_eastorvel", 115305, -454087},     {"ui_tarnvale", 144842, -298442},
};
constexpr float kDistrictHalf = 60000;

// The routes' outlines, where they lie on the city: every route of a track runs over its ring, so
// all of them share the track's outline.
struct TrackOutline {
    const char* track;
    float x, z;
};
constexpr TrackOutline kTrackOutlines[] = {{"Docks", 220000, -200000}, {"Quarry", -20000, -380000}};

struct RouteOutline {
    std::string route;  // lower case, as the route list names it
    float x, z;
};

const std::vector<RouteOutline>& routeOutlines() {
    static const std::vector<RouteOutline> outlines = [] {
        std::vector<RouteOutline> made;
        for (const RingTrackLook& look : playableTrackLooks())
            for (const TrackOutline& track : kTrackOutlines)
                if (look.track == track.track)
                    for (const std::string& route : routesOf(look))
                        made.push_back({core::toLower(route), track.x, track.z});
        return made;
    }();
    return outlines;
}

// Four walls, a floor and a ceiling, the colours of a room's kind: muted colours (no channel below
// a third of the strongest), which a screenshot tells from the strong paints of a car shown in it.
struct RoomLook {
    std::string floor;
    std::string walls;
    float half = 1200;
    float height = 700;
    float floorY = 0;
};

// A flat patch's mesh whose texture spans it once: the texture coordinates run from 0 to 1
// across its extent (the plain packing takes them from the positions).
std::vector<unsigned char> patchOf(const std::string& material, const Shape& shape) {
    constexpr std::size_t kStride = 36, kUv = 28;
    float low[2] = {1e30f, 1e30f}, high[2] = {-1e30f, -1e30f};
    for (const Point3& p : shape.positions)
        for (int axis = 0; axis < 2; ++axis) {
            low[axis] = std::min(low[axis], p[axis == 0 ? 0 : 2]);
            high[axis] = std::max(high[axis], p[axis == 0 ? 0 : 2]);
        }
    std::vector<unsigned char> vertices = packVertices(shape.positions, shape.normals);
    for (std::size_t i = 0; i < shape.positions.size(); ++i)
        for (int axis = 0; axis < 2; ++axis) {
            const float span = high[axis] - low[axis];
            const float uv = span > 0 ? (shape.positions[i][axis == 0 ? 0 : 2] - low[axis]) / span : 0;
            std::memcpy(&vertices[i * kStride + kUv + 4 * static_cast<std::size_t>(axis)], &uv, 4);
        }
    return writeShapeMesh(material, shape, std::move(vertices));
}

std::vector<unsigned char> materialOf(const std::string& program, const std::map<std::string, std::string>& values) {
    assets::PmdMaterial pmd;
    pmd.program = program;
    pmd.properties = values;
    return writePmd(pmd);
}

std::vector<unsigned char> solid(const std::string& colour) {
    return materialOf("Standard Opaque", {{"Colour", colour}});
}

// A mesh node of its own mesh and material, both named after the node.
void addPart(Entries& entries, assets::BohNode& parent, const std::string& name, const Shape& shape,
             std::vector<unsigned char> material) {
    entries["mesh\\" + name + ".d8m"] = writeShapeMesh(name, shape);
    entries["mesh\\mats\\" + name + ".pmd"] = std::move(material);
    parent.children.push_back(makeBohMeshNode(name, name));
}

Shape flat(float x0, float z0, float x1, float z1, float y) {
    Shape shape;
    shape.quad({x0, y, z0}, {x0, y, z1}, {x1, y, z1}, {x1, y, z0}, {0, 1, 0});
    return shape;
}

// A ring lying flat, `width` across, seen from above.
Shape ringBand(float radius, float width, float y) {
    constexpr int kSegments = 48;
    constexpr float kTurn = 6.2831853f;
    Shape band;
    const float inner = radius - width / 2, outer = radius + width / 2;
    for (int i = 0; i < kSegments; ++i) {
        const float a0 = kTurn * static_cast<float>(i) / kSegments, a1 = kTurn * static_cast<float>(i + 1) / kSegments;
        band.quad({inner * std::cos(a0), y, inner * std::sin(a0)}, {inner * std::cos(a1), y, inner * std::sin(a1)},
                  {outer * std::cos(a1), y, outer * std::sin(a1)}, {outer * std::cos(a0), y, outer * std::sin(a0)},
                  {0, 1, 0});
    }
    return band;
}

// A square texture of one colour whose alpha is `centre` times `fall` (from 1 inside to 0 outside)
// of each texel's place, -1 to 1 across and down. Stored blue, green, red, alpha.
std::vector<unsigned char> alphaPatch(std::uint32_t side, unsigned char grey, float centre,
                                      const std::function<float(float u, float v)>& fall) {
    assets::DdtTexture texture = makeDdtTexture(assets::DdtFormat::argb32, side, side, 1);
    std::vector<unsigned char>& bytes = texture.levels.front().bytes;
    for (std::uint32_t y = 0; y < side; ++y)
        for (std::uint32_t x = 0; x < side; ++x) {
            const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(side) * 2 - 1;
            const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(side) * 2 - 1;
            unsigned char* pixel = &bytes[(y * side + x) * 4];
            pixel[0] = pixel[1] = pixel[2] = grey;
            pixel[3] = static_cast<unsigned char>(centre * std::clamp(fall(u, v), 0.0f, 1.0f));
        }
    return writeDdt(texture);
}

// The soft patch of a shadow or a neon glow on the floor: alpha falls from `centre` in the middle
// to 0 at the edge.
std::vector<unsigned char> softPatch(unsigned char grey, float centre) {
    return alphaPatch(32, grey, centre,
                      [](float u, float v) { return 1.4f - std::max(std::abs(u), std::abs(v)) * 1.4f; });
}

// A round floor with a soft edge: alpha is `centre` over a round middle and falls to 0 at the rim.
std::vector<unsigned char> softDisc(unsigned char grey, float centre) {
    return alphaPatch(64, grey, centre, [](float u, float v) { return (1 - std::sqrt(u * u + v * v)) * 5; });
}

bool isPark(float x, float z) {
    return std::any_of(routeOutlines().begin(), routeOutlines().end(), [&](const RouteOutline& route) {
        return std::abs(x - route.x) < kParkReach && std::abs(z - route.z) < kParkReach;
    });
}

void addCity(Entries& entries) {
    assets::BohNode root = makeBohMeshNode("orvel_city", "none");
    addPart(entries, root, "city_streets", flat(kSeaShore, kCitySouth, kCityEast, kCityNorth, 0), solid("88 88 96"));
    // The sea reaches to the horizon all round.
    addPart(entries, root, "city_sea", flat(-kSeaReach, -kSeaReach, kSeaReach, kSeaReach, -200), solid("40 80 150"));
    // Buildings of three kinds by turns, their heights by a hash of the block, and parks where
    // the routes run.
    Shape buildings[3], parks;
    int block = 0;
    for (float x = kSeaShore + kBlock / 2; x < kCityEast; x += kBlock)
        for (float z = kCitySouth + kBlock / 2; z < kCityNorth; z += kBlock, ++block) {
            if (isPark(x, z)) {
                const float h = kBlock / 2 - 2000;
                parks.quad({x - h, 30, z - h}, {x - h, 30, z + h}, {x + h, 30, z + h}, {x + h, 30, z - h}, {0, 1, 0});
                continue;
            }
            const auto hash = static_cast<unsigned>(block) * 2654435761u;
            const float height = 1500 + static_cast<float>((hash >> 8) % 8) * 1000;
            buildings[block % 3].box({x - kBuildingHalf, 0, z - kBuildingHalf}, {x + kBuildingHalf, height, z + kBuildingHalf});
        }
    addPart(entries, root, "city_parks", parks, solid("70 140 60"));
    addPart(entries, root, "city_offices", buildings[0], solid("185 185 195"));
    addPart(entries, root, "city_houses", buildings[1], solid("200 170 130"));
    addPart(entries, root, "city_towers", buildings[2], solid("120 135 165"));
    entries["models\\orvel_city.boh"] = writeBoh(root);

    // Each district a square over its blocks, white so that the page's tint gives its colour;
    // see-through, so that the city shows under it.
    entries["mesh\\mats\\ui_district.pmd"] = materialOf("Standard Alpha Blend", {{"Colour", "255 255 255"}});
    entries["mesh\\ui_district.d8m"] = writeShapeMesh("ui_district", flat(-kDistrictHalf, -kDistrictHalf, kDistrictHalf, kDistrictHalf, 0));
    for (const District& district : kDistricts)
        entries["models\\" + std::string(district.model) + ".boh"] =
            writeBoh(placed(makeBohMeshNode(district.model, "ui_district"), district.x, 0, district.z));

    // A route: its outline round its centre, and the centre's marker.
    entries["mesh\\mats\\ui_route.pmd"] = materialOf(
        "Unlit Opaque", {{"Colour", std::to_string(kPlayableRouteColour[0]) + " " + std::to_string(kPlayableRouteColour[1]) +
                                        " " + std::to_string(kPlayableRouteColour[2])}});
    entries["mesh\\ui_route.d8m"] = writeShapeMesh("ui_route", ringBand(kRouteRadius, kRouteWidth, 0));
    for (const RouteOutline& route : routeOutlines()) {
        const std::string name = "ui_" + route.route + "_gui";
        assets::BohNode outline = placed(makeBohMeshNode(name, "none"), route.x, 0, route.z);
        outline.children = {makeBohMeshNode(name + "_line", "ui_route"), makeBohMeshNode(name + "_centre0", "none")};
        entries["models\\" + name + ".boh"] = writeBoh(outline);
    }
}

// A room: floor, walls facing in and a ceiling, as parts of one node named after it; the
// floor's and walls' parts named as the views look for them where they do.
assets::BohNode room(Entries& entries, const std::string& name, const RoomLook& look,
                     const std::string& floorPart = {}, const std::string& wallPart = {}) {
    const float h = look.half, top = look.height, y = look.floorY;
    assets::BohNode root = makeBohMeshNode(name, "none");
    addPart(entries, root, floorPart.empty() ? name + "_floor" : floorPart, flat(-h, -h, h, h, y), solid(look.floor));
    Shape walls;
    walls.quad({-h, y, h}, {h, y, h}, {h, top, h}, {-h, top, h}, {0, 0, -1});
    walls.quad({h, y, -h}, {-h, y, -h}, {-h, top, -h}, {h, top, -h}, {0, 0, 1});
    walls.quad({h, y, h}, {h, y, -h}, {h, top, -h}, {h, top, h}, {-1, 0, 0});
    walls.quad({-h, y, -h}, {-h, y, h}, {-h, top, h}, {-h, top, -h}, {1, 0, 0});
    walls.quad({-h, top, -h}, {-h, top, h}, {h, top, h}, {h, top, -h}, {0, -1, 0});
    addPart(entries, root, wallPart.empty() ? name + "_walls" : wallPart, walls, solid(look.walls));
    return root;
}

void addRoom(Entries& entries, const assets::BohNode& root) {
    entries["models\\" + root.name + ".boh"] = writeBoh(root);
}

void addRooms(Entries& entries) {
    // The showroom: a plinth under the car that turns with it, on a floor a step below.
    assets::BohNode showroom = room(entries, "showroom2", {"150 150 165", "215 215 225", 1200, 700, -8}, "show_floor",
                                    "show_room1");
    Shape plinth;
    plinth.box({-260, -8, -260}, {260, 0, 260});
    addPart(entries, showroom, "show_plinth", plinth, solid("60 60 70"));
    addRoom(entries, showroom);
    addRoom(entries, room(entries, "showroom3", {"120 110 100", "225 205 170"}));
    addRoom(entries, room(entries, "scrapyard", {"100 85 60", "120 110 100", 1500, 500}, "scrapfloor1"));
    addRoom(entries, room(entries, "rollingarage", {"105 105 110", "150 150 160"}));
    // The rolling road's rollers under the front and rear wheels.
    assets::BohNode rollers = makeBohMeshNode("rolling_road", "none");
    Shape roller;
    roller.wheel({0, -14, 0}, 14, 220);
    entries["mesh\\rolling_roller.d8m"] = writeShapeMesh("rolling_roller", roller);
    entries["mesh\\mats\\rolling_roller.pmd"] = solid("170 170 180");
    rollers.children = {placed(makeBohMeshNode("rollingfront", "rolling_roller"), 0, 0, -16),
                        placed(makeBohMeshNode("rollingrear", "rolling_roller"), 0, 0, 16)};
    entries["models\\rolling_road.boh"] = writeBoh(rollers);
    // The yard outside the garage, lifted by the test drive: its ground a little below the cars'.
    assets::BohNode yard = makeBohMeshNode("outsidegarage", "none");
    addPart(entries, yard, "yard_ground", flat(-8000, -8000, 8000, 8000, -52), solid("120 120 115"));
    Shape garage;
    garage.box({-1800, -52, -3600}, {1800, 900, -1600});
    addPart(entries, yard, "yard_garage", garage, solid("170 90 70"));
    addRoom(entries, yard);
}

// The patches under a shown car: its shadow, and the glow of its neon. The turntable's shadow
// lies on the turntable's floor: a dark glossy disc, wide enough to lie under the whole of the
// car's mirrored copy that the turntable draws below it, so that the copy shows only faintly, as
// a reflection in the floor.
constexpr float kTurntableFloorRadius = 800;

void addGroundProps(Entries& entries) {
    entries["textures\\ui_turntable_floor.ddt"] = softDisc(30, 220);
    entries["mesh\\mats\\ui_turntable_floor.pmd"] =
        materialOf("Unlit ABlend", {{"Alpha Texture", "ui_turntable_floor"}});
    const float r = kTurntableFloorRadius;
    entries["mesh\\ui_turntable_floor.d8m"] = patchOf("ui_turntable_floor", flat(-r, -r, r, r, 0.25f));
    assets::BohNode turntable = makeBohMeshNode("arcade_shadow", "none");
    turntable.children = {makeBohMeshNode("arcade_floor", "ui_turntable_floor"),
                          makeBohMeshNode("arcade_shadow_patch", "ui_shadow")};
    entries["models\\arcade_shadow.boh"] = writeBoh(turntable);
    entries["textures\\ui_shadow_patch.ddt"] = softPatch(0, 200);
    entries["textures\\ui_neon_patch.ddt"] = softPatch(255, 230);
    entries["mesh\\mats\\ui_shadow.pmd"] = materialOf("Unlit ABlend", {{"Alpha Texture", "ui_shadow_patch"}});
    entries["mesh\\mats\\ui_neon.pmd"] = materialOf("Unlit ABlend", {{"Alpha Texture", "ui_neon_patch"}});
    entries["mesh\\ui_shadow.d8m"] = patchOf("ui_shadow", flat(-110, -230, 110, 230, 0.5f));
    entries["mesh\\ui_neon.d8m"] = patchOf("ui_neon", flat(-100, -210, 100, 210, 1));
    entries["models\\gen_shadow.boh"] = writeBoh(makeBohMeshNode("gen_shadow", "ui_shadow"));
    entries["models\\gen_neon.boh"] = writeBoh(makeBohMeshNode("gen_neon", "ui_neon"));
}

// The views' lighting: a bright sky over the city, a warm light in the rooms.
void addAtmospheres(Entries& entries) {
    const std::string outside =
        "AmbientColour 110 110 120\nLightColour1 255 245 230\nLightDirection1 40 50\n"
        "LightColour2 90 100 130\nLightDirection2 220 30\n";
    const std::string inside = outside + "Envmap testenv\n";
    for (const char* name : {"map", "respect"})
        entries["atmospheres\\" + std::string(name) + ".atm"] = toBytes(outside);
    for (const char* name : {"arcadecars", "showroom", "dealer", "scrapyard", "garage", "rolling"})
        entries["atmospheres\\" + std::string(name) + ".atm"] = toBytes(inside);
}

}  // namespace

Entries playableViewEntries() {
    Entries entries;
    addCity(entries);
    addRooms(entries);
    addGroundProps(entries);
    addAtmospheres(entries);
    return entries;
}

Entries playableRoom(const std::string& name) {
    Entries entries;
    addRoom(entries, room(entries, name, {"95 95 100", "150 95 75"}));
    return entries;
}

}  // namespace testing_support
