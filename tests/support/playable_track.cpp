/*
 * Builds a circular track in memory, from its geometry to its textures, shadows, routes and intro
 * shots, and a map of the same ring for the menus. A look supplies the names, colours and weather.
 * The track and the map both take their route names from routesOf, so a route added to a look
 * reaches both. Within makeRingTrack the order matters: the layer's instances are counted before
 * the shadow sets are sized, and the first route's files are finished before the other routes copy
 * them.
 */
#include "tests/support/playable_track.h"

#include <cmath>

#include "core/math.h"
#include "core/text.h"
#include "gamedata/track_definition.h"
#include "gamedata/pmd_material.h"
#include "tests/support/boh_node.h"
#include "tests/support/d8m_mesh.h"
#include "tests/support/ddt_texture.h"
#include "tests/support/intro_camera.h"
#include "tests/support/layer_object.h"
#include "tests/support/pmd_material.h"
#include "tests/support/race_fixture.h"
#include "tests/support/route_spline.h"
#include "tests/support/shape_builder.h"
#include "tests/support/track_collision.h"
#include "tests/support/track_definition.h"
#include "tests/support/track_materials.h"
#include "tests/support/track_textures.h"

namespace testing_support {

namespace {

// Keep this even: wall colours and line dashes alternate by segment, and an odd count would put
// two alike side by side where the ring closes.
constexpr int kRingSegments = 64;
constexpr float kWallHeight = 120.0f;
constexpr float kPi = 3.14159265f;

// The track's materials in order: each draws plainly with the texture of its number.
enum RingMaterial : std::uint32_t { kRingRoad, kRingGrass, kRingWall, kRingStripe, kRingLeaves, kRingSign, kRingLine,
                                    // kRingMaterials is the number of materials, not one of them,
                                    // and has to stay last, since the material table is filled by
                                    // counting up to it.
                                    kRingTrunk, kRingMaterials };

// Keeps the top 5, 6 and 5 bits of red, green and blue, so the low bits are lost. For example
// {235, 235, 235} becomes 29, 58, 29, packed as 0xEF5D.
std::uint16_t rgb565(const std::array<unsigned char, 3>& c) {
    return static_cast<std::uint16_t>(((c[0] >> 3) << 11) | ((c[1] >> 2) << 5) | (c[2] >> 3));
}

// A DXT1 texture of one colour: every block's colour 0 with indices 0.
std::vector<unsigned char> solidTexture(const std::array<unsigned char, 3>& colour) {
    const std::uint16_t packed = rgb565(colour);
    auto texture = makeDdtTexture(assets::DdtFormat::dxt1, 8, 8, 1);
    for (auto& level : texture.levels)
        for (std::size_t i = 0; i < level.bytes.size(); i += 8) {
            // Both end colours of the 8-byte block get the same value, low byte first: 0xEF5D is
            // stored as 5D EF. Equal end colours put DXT1 in its three-colour mode, where index 3
            // means black or transparent, so the index bytes after them must be cleared to select
            // colour 0.
            level.bytes[i] = level.bytes[i + 2] = static_cast<unsigned char>(packed);
            level.bytes[i + 1] = level.bytes[i + 3] = static_cast<unsigned char>(packed >> 8);
            for (int k = 4; k < 8; ++k)
                level.bytes[i + k] = 0;
        }
    return writeDdt(texture);
}

// Angle 0 lies on +x and angles grow towards +z; the start line, the objects and the intro shots
// all rely on this.
Point3 onRing(float radius, float angle, float y) { return {radius * std::cos(angle), y, radius * std::sin(angle)}; }

// How far the track's objects are drawn: the layer header's fade distances are squared.
constexpr float kDrawnFarSquared = 1e11f;

// One object of a shape, drawn once at each offset, `reach` units around its centre.
assets::LayerObject objectOf(std::uint32_t material, const Shape& shape, const std::vector<Point3>& offsets,
                             const Point3& centre, float reach) {
    // The vertices are packed again with the shape's normals, replacing those made from the
    // positions alone.
    assets::LayerObject object = makeLayerObject(1, material, shape.positions, shape.indices, {});
    object.vertices = packVertices(shape.positions, shape.normals);
    // The track places an instance by the last column of its matrix.
    for (const Point3& at : offsets) {
        // Only the translation is set, so nothing turns an instance to follow the ring: all signs
        // share one orientation, whatever their angle.
        core::Mat4 placement;
        placement.at(0, 3) = at[0];
        placement.at(1, 3) = at[1];
        placement.at(2, 3) = at[2];
        object.instances.push_back(placement);
    }
    // The centre and reach are those of the shape before it is placed, not of an instance in the
    // world. A trunk 250 high has its centre at y 125, wherever the tree stands. The reach has to
    // cover the whole shape from that centre.
    object.header = {centre[0], centre[1], centre[2], reach, 0, kDrawnFarSquared, 500, 0, 0, 0, 0};
    return object;
}

// Flat surfaces are kept apart in height so that they don't fight for the same pixels: grass at
// -5, road at 0, white lines at 1. The edges are straight between segment ends, so halfway along a
// segment they lie at cos(pi/64), about 0.9988, of the nominal radius.
std::vector<D8gSection> ringLayer() {
    const float inner = kRaceLoopRadius - kRaceLoopWidth / 2;
    const float outer = kRaceLoopRadius + kRaceLoopWidth / 2;
    const float step = 2 * kPi / kRingSegments;
    Shape road, grass, walls, stripes, line;
    for (int i = 0; i < kRingSegments; ++i) {
        const float a0 = step * static_cast<float>(i);
        const float a1 = step * static_cast<float>(i + 1);
        road.quad(onRing(inner, a0, 0), onRing(outer, a0, 0), onRing(outer, a1, 0), onRing(inner, a1, 0), {0, 1, 0});
        // The walls stand in panels of two colours, both faces drawn.
        Shape& panel = i % 2 == 0 ? walls : stripes;
        // The inner and outer wall use the same normal, the unit vector from the ring's centre
        // through the middle of the panel.
        for (const float r : {inner, outer})
            panel.quad(onRing(r, a0, 0), onRing(r, a1, 0), onRing(r, a1, kWallHeight), onRing(r, a0, kWallHeight),
                       onRing(1, (a0 + a1) / 2, 0), true);
        // A dashed white line down the middle.
        if (i % 2 == 0)
            line.quad(onRing(kRaceLoopRadius - 15, a0, 1), onRing(kRaceLoopRadius + 15, a0, 1),
                      onRing(kRaceLoopRadius + 15, a1, 1), onRing(kRaceLoopRadius - 15, a1, 1), {0, 1, 0});
    }
    // The start line across the road at angle 0, the grid's cars just behind it.
    line.quad(onRing(inner, 0, 1), onRing(outer, 0, 1), onRing(outer, 0.02f, 1), onRing(inner, 0.02f, 1), {0, 1, 0});
    const float far = 4 * kRaceLoopRadius;
    // One square runs under the whole ring, road included, and reaches four loop radii from the
    // centre along each axis.
    grass.quad({-far, -5, -far}, {far, -5, -far}, {far, -5, far}, {-far, -5, far}, {0, 1, 0});
    for (Shape* ground : {&road, &grass, &line})
        ground->bothWays();

    // Trees (a trunk under a pyramid of leaves) in a ring outside the walls and inside them, and
    // signs facing the road before the start.
    Shape trunk, leaves, board, post;
    // The board starts at y 200, exactly where the post ends. Both shapes are built around x and z
    // 0, so one offset places the two together.
    trunk.box({-25, 0, -25}, {25, 250, 25});
    leaves.pyramid(0, 0, 220, 200, 900);
    board.quad({-300, 200, 0}, {300, 200, 0}, {300, 500, 0}, {-300, 500, 0}, {0, 0, 1}, true);
    post.box({-15, 0, -15}, {15, 200, 15});
    std::vector<Point3> trees;
    for (int i = 0; i < 24; ++i) {
        // The small added angles keep trees off angle 0, where the start line is, and set the
        // inner trees off from the outer ones. Outer trees stand 900, 1400 or 1900 beyond the
        // road's edge in turn, inner ones 900 or 1300 inside it, which gives 48 trees.
        const float angle = 2 * kPi * static_cast<float>(i) / 24 + 0.07f;
        trees.push_back(onRing(outer + 900 + 500 * static_cast<float>(i % 3), angle, 0));
        trees.push_back(onRing(inner - 900 - 400 * static_cast<float>(i % 2), angle + 0.1f, 0));
    }
    std::vector<Point3> signs;
    for (const float angle : {-0.5f, -1.2f, 2.0f})
        signs.push_back(onRing(outer + 350, angle, 0));

    std::vector<D8gSection> sections(1);
    const Point3 middle = {0, 0, 0};
    const float ring = outer + 100;
    // Trunk and leaves share one list of offsets, as do board and post, so the parts of a tree or
    // sign stay together. The grass needs a reach of 1.5 times its half side because its corners
    // lie about 1.41 times that far from the centre.
    sections[0].objects = {
        objectOf(kRingGrass, grass, {middle}, middle, far * 1.5f),
        objectOf(kRingRoad, road, {middle}, middle, ring),
        objectOf(kRingLine, line, {middle}, middle, ring),
        objectOf(kRingWall, walls, {middle}, middle, ring),
        objectOf(kRingStripe, stripes, {middle}, middle, ring),
        objectOf(kRingTrunk, trunk, trees, {0, 125, 0}, 200),
        objectOf(kRingLeaves, leaves, trees, {0, 550, 0}, 500),
        objectOf(kRingSign, board, signs, {0, 350, 0}, 400),
        objectOf(kRingWall, post, signs, {0, 100, 0}, 150),
    };
    return sections;
}

// Counts placements, not objects, because the shadow sets hold one entry per instance. The ring
// has 5 single pieces, 48 trunks, 48 crowns, 3 boards and 3 posts: 107 in all.
std::size_t instancesOf(const std::vector<D8gSection>& sections) {
    std::size_t count = 0;
    for (const D8gSection& section : sections)
        for (const assets::LayerObject& object : section.objects)
            count += object.instances.size();
    return count;
}

// Shots round the ring above the road, then one behind the grid.
std::vector<unsigned char> ringIntroCamera() {
    const float r = kRaceLoopRadius;
    // The first shot passes outside the ring from z -r to z r and sinks from 1500 to 1200 by its
    // last key. The second stays at x = r, the middle of the road at the start, and moves up
    // towards the line from z -1500 to -700.
    assets::IntroShot wide{1.0f,
                           {makeIntroKey(3, r + 2500, 1500, -r), makeIntroKey(3, r + 2500, 1500, 0),
                            makeIntroKey(1, r + 2500, 1200, r)}};
    assets::IntroShot grid{0.5f, {makeIntroKey(3, r, 250, -1500), makeIntroKey(1, r, 250, -700)}};
    return writeIntroCamera({wide, grid});
}

}  // namespace

SmallTrack makeRingTrack(const RingTrackLook& look) {
    SmallTrack track;
    track.name = look.track;
    // Entry names are built in small letters: "Docks" with "Loop2" gives the base "docks_loop2"
    // and the folder "tracks/docks/". The definition itself keeps the names as the look spells
    // them.
    const std::string lower = core::toLower(look.track);
    track.routeBase = lower + "_" + core::toLower(look.route);
    const std::string folder = "tracks/" + lower + "/";

    assets::TrackDefinition tdf;
    tdf.name = look.track;
    for (const std::string& name : routesOf(look)) {
        assets::TrackRoute route;
        route.name = name + ".wld";
        // Every route refers to the same layer, so the ring's geometry is written just once for
        // the track.
        route.files = {{0, 0, "ring.lyr"}};
        tdf.routes.push_back(route);
    }
    track.archiveEntries[lower + ".tdf"] = writeTdf(tdf);
    track.archiveEntries[track.routeBase + ".spl"] = [] {
        const std::string text = writeRouteSpline(makeRaceSpline());
        return std::vector<unsigned char>(text.begin(), text.end());
    }();
    track.archiveEntries[track.routeBase + ".cld"] = writeTrackCollision(makeRaceTrack());

    const std::vector<D8gSection> ring = ringLayer();
    // Must be set before the shadow sets below, which take their length from it.
    track.layerInstances = instancesOf(ring);
    track.looseFiles[folder + lower + "_ring.d8g"] = writeD8g(ring);

    const std::array<unsigned char, 3> white = {235, 235, 235};
    const std::array<unsigned char, 3> bark = {90, 60, 30};
    // A texture's place in this list is its number, so the order has to follow RingMaterial; white
    // and bark come last, for the line and the trunk.
    const PooledTextures textures = writeTextureDirectory(
        {{0,
          {solidTexture(look.road), solidTexture(look.grass), solidTexture(look.wall), solidTexture(look.stripe),
           solidTexture(look.leaves), solidTexture(look.sign), solidTexture(white), solidTexture(bark)}}});
    // Copied because the .d8w holds two things one after the other: the texture directory, then
    // the shadow sets appended further down.
    std::vector<unsigned char> d8w = textures.directory;
    // Every instance in the light: one white shadow map for the noon and evening sets.
    const std::vector<unsigned char> sets = writeShadowSets(
        {{"shad_noon", std::vector<std::int32_t>(track.layerInstances, 0)},
         {"shad_eve", std::vector<std::int32_t>(track.layerInstances, 0)}});
    const PooledTextures shadows = writeTextureDirectory({{0, {solidTexture({255, 255, 255})}}});
    track.archiveEntries[lower + "_shad_noon.shd"] = shadows.directory;
    track.archiveEntries[lower + "_shad_eve.shd"] = shadows.directory;
    track.looseFiles[folder + lower + "_shadowMaps.txb"] = shadows.pool;
    d8w.insert(d8w.end(), sets.begin(), sets.end());
    track.archiveEntries[track.routeBase + ".d8w"] = d8w;
    // A directory and the pool from the same writeTextureDirectory call belong together: this one
    // goes with the .d8w, the shadow pool with the two .shd entries.
    track.looseFiles[folder + lower + ".d8t"] = textures.pool;

    assets::TrackMaterials materials;
    for (std::int32_t m = 0; m < static_cast<std::int32_t>(kRingMaterials); ++m) {
        // Material m uses texture m and is remapped to itself, so the number an object carries
        // leads straight to its texture: 7, the trunk, gives bark.
        materials.materials.push_back({0, {}, {m}});
        materials.remap.push_back(m);
    }
    track.archiveEntries[track.routeBase + ".d8m"] = writeTrackMaterials(materials);
    // The other routes are the first one's files under their own names; a point-to-point route's
    // spline names the point of the fast line where its race finishes.
    for (const auto* laps : {&look.moreRoutes, &look.cruises})
        for (const std::string& name : *laps)
            for (const char* suffix : {".spl", ".cld", ".d8w", ".d8m"})
                track.archiveEntries[lower + "_" + core::toLower(name) + suffix] =
                    track.archiveEntries.at(track.routeBase + suffix);
    // Sprints are built just like point-to-point routes; both need a finish of their own in the
    // spline.
    std::vector<std::string> pointToPoints = look.sprints;
    pointToPoints.insert(pointToPoints.end(), look.pointToPoints.begin(), look.pointToPoints.end());
    for (const std::string& name : pointToPoints) {
        // The spline is left out of the copied files because it is the one that differs. The
        // lookups throw if the first route's entries have not been added yet.
        for (const char* suffix : {".cld", ".d8w", ".d8m"})
            track.archiveEntries[lower + "_" + core::toLower(name) + suffix] =
                track.archiveEntries.at(track.routeBase + suffix);
        assets::RouteSpline spline = makeRaceSpline();
        // Puts the finish three quarters along the line. Multiplying before dividing keeps the
        // integer result close: 100 points give 75, 10 give 7. On a line with points the result
        // stays below their number.
        spline.routeType = "POINT2POINT " + std::to_string(spline.lines.at("FAST").size() * 3 / 4);
        const std::string text = writeRouteSpline(spline);
        track.archiveEntries[lower + "_" + core::toLower(name) + ".spl"] =
            std::vector<unsigned char>(text.begin(), text.end());
    }
    track.archiveEntries[lower + "_noon_dry.atm"] = std::vector<unsigned char>(look.atmosphere.begin(), look.atmosphere.end());
    track.introCamera = ringIntroCamera();
    return track;
}

// Each route gets its own node and mesh entry, though all of them hold the same band, and the road
// material is shared. The band is built from the same radius, width and segments as the track, so
// map and track have the same scale.
std::map<std::string, std::vector<unsigned char>> playableMapEntries() {
    std::map<std::string, std::vector<unsigned char>> entries;
    const auto materialOf = [](const std::string& colour) {
        assets::PmdMaterial pmd;
        pmd.program = "Standard";
        pmd.properties = {{"Colour", colour}, {"Double-sided", "true"}};
        return writePmd(pmd);
    };
    // The ring's band, as wide as the road.
    Shape band;
    const float step = 2 * kPi / kRingSegments;
    const float inner = kRaceLoopRadius - kRaceLoopWidth / 2;
    const float outer = kRaceLoopRadius + kRaceLoopWidth / 2;
    for (int i = 0; i < kRingSegments; ++i) {
        const float a0 = step * static_cast<float>(i);
        const float a1 = step * static_cast<float>(i + 1);
        band.quad(onRing(inner, a0, 0), onRing(outer, a0, 0), onRing(outer, a1, 0), onRing(inner, a1, 0), {0, 1, 0});
    }
    band.bothWays();
    for (const RingTrackLook& look : playableTrackLooks())
        for (const std::string& route : routesOf(look)) {
            // The name comes from the route alone, as in "ui_loop2_map", without the track. Route
            // names must therefore differ between tracks even in small letters, or the later one
            // replaces the earlier one's map.
            const std::string name = "ui_" + core::toLower(route) + "_map";
            entries[name + ".boh"] = writeBoh(makeBohMeshNode(name, name));
            entries[name + ".d8m"] = writeShapeMesh("ui_map_road", band);
        }
    entries["mats\\ui_map_road.pmd"] = materialOf("230 230 230");
    // The marker: an arrow pointing along +z.
    Shape arrow;
    // The tip is at z 900 and the tail at -600, so the arrow is 1500 long and 1200 wide, in the
    // same units as the band.
    arrow.triangle({-600, 0, -600}, {0, 0, 900}, {600, 0, -600}, {0, 1, 0});
    arrow.bothWays();
    entries["ui_map_car.boh"] = writeBoh(makeBohMeshNode("ui_map_car", "ui_map_car"));
    entries["ui_map_car.d8m"] = writeShapeMesh("ui_map_car", arrow);
    entries["mats\\ui_map_car.pmd"] = materialOf("255 40 40");
    return entries;
}

std::vector<std::string> routesOf(const RingTrackLook& look) {
    // The look's main route comes first, then the others by kind. With the looks below, Docks
    // gives 11 names and Quarry 9.
    std::vector<std::string> routes = {look.route};
    for (const auto* more : {&look.moreRoutes, &look.cruises, &look.sprints, &look.pointToPoints})
        routes.insert(routes.end(), more->begin(), more->end());
    return routes;
}

namespace {

// Further laps over a track's ring, named after its first route ("Loop2_2" and on), that fill the
// records page's rows before the show-off route's.
std::vector<std::string> lapsOver(const std::string& route, int count) {
    std::vector<std::string> laps;
    // Numbering starts at 2 because the route itself counts as the first lap: a count of 7 gives
    // "Loop2_2" to "Loop2_8", and 0 gives none.
    for (int lap = 2; lap < 2 + count; ++lap)
        laps.push_back(route + "_" + std::to_string(lap));
    return laps;
}

}  // namespace

std::vector<RingTrackLook> playableTrackLooks() {
    RingTrackLook docks;
    docks.track = "Docks";
    docks.route = "Loop2";
    // Seven more laps make eight with "Loop2". Quarry also reaches eight, with "Ring", the test
    // drive's route and six more, so a change to one count leaves the tracks uneven.
    docks.moreRoutes = lapsOver(docks.route, 7);
    docks.cruises = {"Loop2_Cruise"};
    docks.sprints = {"Loop2_Sprint"};
    docks.pointToPoints = {"Loop2_P2P"};
    docks.atmosphere =
        "AmbientColour 70 70 80\nLightColour1 255 240 220\nLightDirection1 50 30\n"
        "FogColourFront 180 190 200\nFogColourBack 120 130 140\nFogFar 60000\n"
        "HorizonColourFront 200 210 220\nHorizonColourBack 150 160 170\nZenithColour 40 80 160\n";
    RingTrackLook quarry;
    quarry.track = "Quarry";
    quarry.route = "Ring";
    // The route the career's test drive names.
    quarry.moreRoutes = {"Speedway_R1"};
    for (const std::string& lap : lapsOver(quarry.route, 6))
        quarry.moreRoutes.push_back(lap);
    quarry.cruises = {"Ring_Cruise"};
    // Quarry replaces the default colours except the wall's, which makes the two tracks easy to
    // tell apart; Docks keeps all the defaults.
    quarry.road = {95, 85, 80};
    quarry.grass = {150, 130, 90};
    quarry.stripe = {30, 60, 200};
    quarry.leaves = {120, 140, 40};
    quarry.sign = {30, 200, 220};
    quarry.atmosphere =
        "AmbientColour 80 60 60\nLightColour1 255 200 150\nLightDirection1 20 60\n"
        "FogColourFront 220 170 130\nFogColourBack 150 110 90\nFogFar 60000\n"
        "HorizonColourFront 240 180 120\nHorizonColourBack 170 120 100\nZenithColour 60 70 140\n";
    return {docks, quarry};
}

}  // namespace testing_support
