/*
 * Builds a complete small track in memory: layers of objects, placed nodes, textures, shadow sets,
 * materials, a route spline, byte maps, weather text and an intro camera. buildTrack turns these
 * into three groups of files, the track's own archive, loose files beside it and shared game
 * archives, and writeSmallTrack puts them below a game folder. Much of the data refers to other
 * data by position: instances number the shadow values, nodes number the placements and meshes
 * number the materials. Adding something in the middle of such a list therefore means renumbering
 * its users. The large and the shadow-mapped tracks are variations on the same build.
 */
#include "tests/support/small_track.h"

#include "tests/support/byte_map.h"
#include "tests/support/byte_writer.h"
#include "tests/support/collision_shape.h"
#include "tests/support/d8m_mesh.h"
#include "tests/support/dds_texture.h"
#include "tests/support/dat_writer.h"
#include "tests/support/ddt_texture.h"
#include "tests/support/dlh_file.h"
#include "tests/support/intro_camera.h"
#include "tests/support/layer_object.h"
#include "tests/support/route_spline.h"
#include "tests/support/temp_dir.h"
#include "tests/support/track_definition.h"
#include "tests/support/track_materials.h"
#include "tests/support/track_textures.h"

namespace testing_support {

namespace {

using Positions = std::vector<std::array<float, 3>>;

// A 20 by 20 square round the origin, its corners row by row. They are about 14.1 from the centre,
// inside layerObject's default radius of 15.
const Positions kRoadQuad = {{-10, 0, -10}, {10, 0, -10}, {-10, 0, 10}, {10, 0, 10}};

std::vector<unsigned char> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

// Layer objects with the stored header: local centre, radius, near and far fade, environment
// reach and two mirror values; instances with their translations in the last column.
assets::LayerObject layerObject(std::uint32_t kind, std::uint32_t material, const Positions& positions,
                                const std::vector<std::uint16_t>& indices, const Positions& offsets,
                                float radius = 15, float mirror = 0) {
    auto object = makeLayerObject(kind, material, positions, indices, {});
    // The first mirror value is half the second: the harbour's 10000 gives 5000 and 10000. The
    // default of 0 gives 0 for both.
    object.header = {0, 0, 0, radius, 0, 100000, 500, mirror / 2, mirror, 0, 0};
    for (const auto& at : offsets) {
        core::Mat4 m;
        m.at(0, 3) = at[0];
        m.at(1, 3) = at[1];
        m.at(2, 3) = at[2];
        object.instances.push_back(m);
    }
    return object;
}

// Mesh material numbers of the small track's layers.
enum : std::uint32_t { kRoad, kBlended, kAlphaTested, kUnused, kPaint, kTree, kTarmac };

// Triangles wind clockwise seen from above, the side the game draws.
// The road layer: the road twice, a blended strip, a line strip, an object without a material,
// painted markings three times, a tree and tarmac.
std::vector<D8gSection> roadSections() {
    // Instances are counted in this order across the sections: 2, 2, 3, 1 and 1 here, then one in
    // each of the next two, 11 in all. makeShadowMappedTrack uses these positions, so a change
    // here must be followed there.
    std::vector<D8gSection> sections(3);
    sections[0].kind = 1;
    sections[0].objects = {
        layerObject(1, kRoad, kRoadQuad, {0, 2, 1, 1, 2, 3}, {{0, 0, 0}, {20, 0, 0}}),
        layerObject(1, kUnused, kRoadQuad, {0, 2, 1}, {{0, 0, 40}, {0, 0, 60}}),
        layerObject(1, kPaint, kRoadQuad, {0, 2, 1}, {{0, 1, 0}, {20, 1, 0}, {40, 1, 0}}),
        layerObject(1, kTree, kRoadQuad, {0, 2, 1}, {{30, 0, 30}}),
        layerObject(1, kTarmac, kRoadQuad, {0, 2, 1, 1, 2, 3}, {{0, 0, -20}}),
    };
    sections[1].kind = 2;
    // A strip, so four indices are enough for the square's two triangles, where the lists above
    // need six.
    sections[1].objects = {layerObject(2, kBlended, kRoadQuad, {0, 1, 2, 3}, {{0, 0, 20}})};
    sections[2].kind = 3;
    sections[2].objects = {layerObject(3, kAlphaTested, kRoadQuad, {}, {{20, 0, 20}})};
    return sections;
}

// A layer the day's dry race leaves out.
std::vector<D8gSection> hiddenSections() {
    // One object at two heights. Its instances take numbers 11 and 12 although the layer is not
    // shown, so they still need shadow values.
    std::vector<D8gSection> sections(1);
    sections[0].objects = {layerObject(1, kRoad, kRoadQuad, {0, 2, 1}, {{0, 5, 0}, {0, 6, 0}})};
    return sections;
}

// A layer shown in reflections: radius 1, second mirror value 10000.
std::vector<D8gSection> harbourSections() {
    // The last of the small track's own layers; its single instance has number 13.
    std::vector<D8gSection> sections(1);
    sections[0].objects = {layerObject(1, kRoad, kRoadQuad, {0, 2, 1}, {{60, 0, 0}}, 1, 10000)};
    return sections;
}

// Material properties are kept as raw bytes. This one writes colours and whole numbers;
// propertyFloat writes the bits of a float, and both give four bytes.
std::vector<unsigned char> propertyWord(std::uint32_t value) {
    std::vector<unsigned char> out;
    appendU32(out, value);
    return out;
}
std::vector<unsigned char> propertyFloat(float value) {
    std::vector<unsigned char> out;
    appendF32(out, value);
    return out;
}

// A DXT1 texture of one solid colour: every block colour 0 with indices 0.
std::vector<unsigned char> solidDxt1(std::uint16_t colour565, std::uint32_t side, unsigned levels) {
    auto texture = makeDdtTexture(assets::DdtFormat::dxt1, side, side, levels);
    for (auto& level : texture.levels)
        for (std::size_t i = 0; i < level.bytes.size(); i += 8) {
            // Each 8-byte block holds two colours, low byte first, then 4 bytes of indices. 0xF800
            // becomes 00 F8 00 F8 00 00 00 00. As the indices are all 0, each pixel takes the
            // first colour.
            level.bytes[i] = static_cast<unsigned char>(colour565);
            level.bytes[i + 1] = static_cast<unsigned char>(colour565 >> 8);
            level.bytes[i + 2] = static_cast<unsigned char>(colour565);
            level.bytes[i + 3] = static_cast<unsigned char>(colour565 >> 8);
            for (int k = 4; k < 8; ++k) level.bytes[i + k] = 0;
        }
    return writeDdt(texture);
}

// Six faces make a cube map; the default is a flat 8 x 8 texture with one level.
std::vector<unsigned char> effectTexture(assets::DdtFormat format, unsigned faces = 1) {
    return writeDds(makeDdsTexture(format, 8, 8, 1, faces));
}

// A flat square of side `size` centred on its node, wound clockwise seen from above, drawn with
// the road's material (number 0: an empty group name).
assets::DlhNode squareNode(const std::string& name, float size, const std::string& properties) {
    const float h = size / 2;
    assets::D8mMesh square;
    square.indices = {0, 2, 1, 1, 2, 3};
    square.groups = {makeD8mGroup("", assets::Primitive::list, 6, {{-h, 0, -h}, {h, 0, -h}, {-h, 0, h}, {h, 0, h}})};
    auto node = makeDlhNode(1, name, properties);
    node.mesh = square;
    return node;
}

// A path knot whose controls sit on the point: straight segments between such knots.
std::array<float, 9> straightKnot(float x, float y, float z) { return {x, y, z, x, y, z, x, y, z}; }

// A node's number is its place in file.nodes, and placements refer to it by that number. Nodes 0
// to 8 come first and 9 to 19 after them, so a new node belongs at the end, or the placements
// below must be renumbered.
assets::DlhFile placements() {
    assets::DlhFile file;

    // The keys are written in mixed case here and in small letters or capitals further down, so a
    // reader has to ignore case.
    auto mesh = makeDlhNode(1, "lamp_post", "LightFlare = lamp_glow\nLIGHTFLARE_SIZE = 40\n");
    assets::D8mMesh lamp;
    lamp.indices = {0, 1, 2, 2, 1, 3};
    lamp.groups = {makeD8mGroup("", assets::Primitive::list, 6, {{0, 0, 0}, {1, 0, 0}, {0, 5, 0}, {1, 5, 0}})};
    mesh.mesh = lamp;
    mesh.collision = makeBoxCollisionShape(0.5f, 2.5f, 0.5f);
    file.nodes.push_back(mesh);

    file.nodes.push_back(makeDlhNode(2, "street_group"));

    auto sized = makeDlhNode(3, "hydrant_data");
    // Kind 3 carries 16 bytes of data and kind 4 carries 32. Each such node is filled with its own
    // byte value, so data attached to the wrong node shows.
    sized.data.assign(16, 0x11);
    file.nodes.push_back(sized);

    auto fixed = makeDlhNode(4, "fx_steam", "effect = steam\n");
    fixed.data.assign(32, 0x22);
    file.nodes.push_back(fixed);

    auto tram = makeDlhNode(5, "tram_path");
    tram.closed = true;
    // A knot is its point followed by two control points, one before and one after it along the
    // path. The second knot, at x = 10, has its controls at x = 9 and x = 11. As the path is
    // closed, the last knot leads back to the first.
    tram.knots = {{0, 0, 0, -1, 0, 0, 1, 0, 0}, {10, 0, 0, 9, 0, 0, 11, 0, 0}, {10, 0, 10, 10, 0, 9, 10, 0, 11}};
    file.nodes.push_back(tram);

    auto centre = makeDlhNode(5, "Centre_Spline_01");
    centre.knots = {{0, 0, 0, 0, 0, -1, 0, 0, 1}, {0, 0, 50, 0, 0, 49, 0, 0, 51}};
    file.nodes.push_back(centre);

    auto tunnel = makeDlhNode(6, "tunnel_01");
    // The volume kind decides which fields count: 1 uses the two box corners, 2 the sphere's
    // centre and radius, and 0 the collision shapes, as the next two nodes show.
    tunnel.volumeKind = 1;
    tunnel.boxFirst = {-5, 0, 30};
    tunnel.boxSecond = {5, 6, 60};
    file.nodes.push_back(tunnel);

    auto reverb = makeDlhNode(6, "reverb_01", "reverb = 0.6\n");
    reverb.volumeKind = 2;
    reverb.sphereCentre = {0, 2, 45};
    reverb.sphereRadius = 12.0f;
    file.nodes.push_back(reverb);

    auto showOff = makeDlhNode(6, "showoff_01", "points = 500\n");
    showOff.volumeKind = 0;
    showOff.collision = makeBoxCollisionShape(4, 1, 4);
    showOff.collision2 = makeBoxCollisionShape(2, 1, 2);
    file.nodes.push_back(showOff);

    // Nodes 9 to 19: what spins, shows at night, marks an effect or the buildings' cube, and a
    // path with a cable car carrying a fan, a glow, an effect and a marker.
    file.nodes.push_back(squareNode("beacon", 4, "rotx_max = 0.2\n"));
    file.nodes.push_back(squareNode("Fan_01", 8, "ROTX_MIN = 0.1\n"));
    file.nodes.push_back(squareNode("swing_sign", 4, "rotz_min = 0.1\nnod_ang = 0.1\n"));
    file.nodes.push_back(squareNode("night_lamp", 4, "time_of_day = Night\n"));
    auto fountain = makeDlhNode(4, "Effect_Fountain");
    fountain.data.assign(32, 0x33);
    file.nodes.push_back(fountain);
    file.nodes.push_back(makeDlhNode(2, "ENV_Camera_01"));
    auto cable = makeDlhNode(5, "cable_path", "speed_min = 10\nspeed_max = 10\n");
    // Three knots in a straight line along z, 5000 apart, 10000 in total. Equal lowest and highest
    // speeds leave a single possible speed. The cable car's placement below stands on the first
    // knot.
    cable.knots = {straightKnot(270, 2, -110), straightKnot(270, 2, 4890), straightKnot(270, 2, 9890)};
    file.nodes.push_back(cable);
    file.nodes.push_back(squareNode("CableCar_01", 6, "LIGHTFLARE = cable_glow\n"));
    file.nodes.push_back(squareNode("cable_fan", 2, "roty_min = 0.1\n"));
    auto hum = makeDlhNode(4, "effect_Hum");
    hum.data.assign(32, 0x44);
    file.nodes.push_back(hum);
    auto cableMarker = makeDlhNode(6, "tunnel_cable");
    cableMarker.volumeKind = 1;
    cableMarker.boxSecond = {1, 1, 1};
    file.nodes.push_back(cableMarker);

    // A street group holding two lamps (one with the steam effect under it), the hydrant and the
    // zones; the paths, spinners and the rest stand at the top, the beacon first of the nodes
    // that draw random numbers. Placements hold world transforms.
    auto street = makeDlhPlacement(1, 0, 0, 0);
    // The first argument is the node's number and the rest its position. A child has to be added
    // before its parent is pushed into a list, because the list takes a copy.
    auto lamp1 = makeDlhPlacement(0, -12, 0, 5);
    // The position counts from the world's origin, not from the lamp: the steam stands at (0, 0.2,
    // 0), about 13 units from the lamp at (-12, 0, 5).
    lamp1.children.push_back(makeDlhPlacement(3, 0, 0.2f, 0));
    street.children.push_back(lamp1);
    street.children.push_back(makeDlhPlacement(0, 12, 0, 5));
    street.children.push_back(makeDlhPlacement(2, 11, 0, 8));
    street.children.push_back(makeDlhPlacement(6, 0, 0, 0));
    street.children.push_back(makeDlhPlacement(7, 0, 0, 0));
    street.children.push_back(makeDlhPlacement(8, 0, 0, 80));
    // The cable car stands below the path's placement, and the fan, glow effect and marker below
    // the car. Their positions repeat the car's 270 and -110 because they too are world positions;
    // adding them to the car's would count it twice.
    auto car = makeDlhPlacement(16, 270, 2, -110);
    car.children = {makeDlhPlacement(17, 270, 3, -110), makeDlhPlacement(18, 270, 4, -110),
                    makeDlhPlacement(19, 270, 2, -110)};
    auto path = makeDlhPlacement(15, 0, 0, 0);
    path.children.push_back(car);
    // The order of the roots matters as well as their numbers: a node that draws random numbers,
    // put before the beacon, would change what the beacon gets.
    file.roots = {street,
                  makeDlhPlacement(4, 0, 0, 0),
                  makeDlhPlacement(5, 0, 0, 0),
                  makeDlhPlacement(9, 300, 0, -200),
                  makeDlhPlacement(10, 230, 1, -80),
                  makeDlhPlacement(11, 320, 0, -200),
                  makeDlhPlacement(12, 340, 0, -200),
                  makeDlhPlacement(13, 300, 0, -300),
                  makeDlhPlacement(14, 200, 3000, -100),
                  path};
    return file;
}

// Four grid places in a zigzag behind the start: x is -3, 3, -3, 3 while z goes 0, -5, -10, -15.
// The lines are kept by name and have the same eight points.
assets::RouteSpline spline() {
    assets::RouteSpline out;
    out.routeType = "CIRCUIT";
    for (int i = 0; i < 4; ++i)
        out.gridPoints.push_back({static_cast<float>(i % 2 == 0 ? -3 : 3), 0.0f, -5.0f * static_cast<float>(i), 0.0f});
    // A square loop of 100 m sides, the racing lines a little inside the centre line.
    const float corners[][2] = {{0, 0}, {0, 50}, {0, 100}, {50, 100}, {100, 100}, {100, 50}, {100, 0}, {50, 0}};
    for (const auto& [line, inset] : {std::pair{"CENTRE", 0.0f}, {"FAST", 2.0f}, {"ATTACK", 1.0f}}) {
        auto& points = out.lines[line];
        for (const auto& c : corners) {
            // Moves a point towards the middle, 50, on each axis; a coordinate of exactly 50
            // stays. With the FAST inset of 2, corner (0, 0) becomes (2, 2) and the side's
            // midpoint (100, 50) becomes (98, 50).
            const float x = c[0] + (c[0] < 50 ? inset : c[0] > 50 ? -inset : 0);
            const float z = c[1] + (c[1] < 50 ? inset : c[1] > 50 ? -inset : 0);
            points.push_back({x, 0.0f, z, 8.0f, 1.0f});
        }
    }
    return out;
}

// 128 x 128 samples over the loop: three plain cells and one split down to a block.
assets::ByteMap puddles() {
    // The map runs from -10 to 110 on both axes, 10 beyond the loop on each side, so a sample is
    // 120 / 128 = 0.9375 units wide.
    auto map = makeByteMap(128, 128, -10, -10, 110, 110, 0);
    map.cells = {0, 40, 255, 200};
    map.nodes = {{10, 256, 0, 0}, {20, 257, 0, 0}, {30, 255, 0, 0}};
    map.blocks = {{0x0000, 0x5555, 0xaaaa, 0xffff, 0x0000, 0x5555, 0xaaaa, 0xffff}};
    return map;
}

using Layers = std::vector<std::pair<std::string, std::vector<D8gSection>>>;

// The small track with more shown layers after its own.
SmallTrack buildTrack(const Layers& extraLayers) {
    // Names and paths are composed from `name` and `routeBase`, but some entries below, and
    // makeShadowMappedTrack, spell out "docks". A new name has to be changed in those places too.
    SmallTrack track;
    track.name = "docks";
    track.routeBase = "docks_circuit";
    const std::string folder = "tracks/" + track.name + "/";

    assets::TrackDefinition tdf;
    tdf.name = "Docks";
    assets::TrackRoute route;
    route.name = "Circuit.rte";
    // The route lists layers as "road.lyr", while the geometry is stored as "docks_road.d8g": the
    // track's name goes in front and the extension changes. "hidden.LYR" also differs in case.
    route.files = {{0, 0, "road.lyr"}, {1, 0, "hidden.LYR"}, {0, 1, "harbour.lyr"}};
    for (const auto& extra : extraLayers)
        route.files.push_back({0, 0, extra.first + ".lyr"});
    route.files.push_back({4, 0, "props.dlh"});
    tdf.routes.push_back(route);
    track.archiveEntries["docks.tdf"] = writeTdf(tdf);

    // The same order as in the route above, with the extra layers last. Instance numbers run
    // through the layers in this order, so extra layers leave the first 14 unchanged.
    Layers layers = {{"road", roadSections()}, {"hidden", hiddenSections()}, {"harbour", harbourSections()}};
    layers.insert(layers.end(), extraLayers.begin(), extraLayers.end());
    for (const auto& [name, sections] : layers) {
        // Counts the instances of every layer, hidden ones included, because the shadow sets need
        // one value for each. This must be finished before the sets are built below.
        for (const auto& section : sections)
            for (const auto& object : section.objects)
                track.layerInstances += object.instances.size();
        track.looseFiles[folder + "docks_" + name + ".d8g"] = writeD8g(sections);
    }

    // Textures 0 the road (solid red), 1 and 2 patterned.
    const auto textures = writeTextureDirectory(
        {{0, {solidDxt1(0xF800, 8, 4)}},
         {16, {writeDdt(makeDdtTexture(assets::DdtFormat::argb32, 4, 4, 3)),
               writeDdt(makeDdtTexture(assets::DdtFormat::dxt5, 4, 4, 1))}}});
    // The texture directory comes first and the shadow sets directly after it, at the very end.
    // makeShadowMappedTrack depends on that to cut the sets off again.
    auto d8w = textures.directory;
    // Each value is the number of a shadow map: all instances use map 1 at noon and map 0 in the
    // evening, both present in the pool of two.
    assets::ShadowSet noon{"shad_noon", std::vector<std::int32_t>(track.layerInstances, 1)};
    assets::ShadowSet eve{"shad_eve", std::vector<std::int32_t>(track.layerInstances, 0)};
    const auto sets = writeShadowSets({noon, eve});
    d8w.insert(d8w.end(), sets.begin(), sets.end());
    track.archiveEntries[track.routeBase + ".d8w"] = d8w;
    track.looseFiles[folder + track.name + ".d8t"] = textures.pool;

    // Both sets' directories point into one pool of two maps.
    const auto shadowMaps = writeTextureDirectory({{0, {writeDdt(makeDdtTexture(assets::DdtFormat::dxt1, 4, 4, 1)),
                                                        writeDdt(makeDdtTexture(assets::DdtFormat::dxt1, 4, 4, 1))}}});
    track.archiveEntries["docks_shad_noon.shd"] = shadowMaps.directory;
    track.archiveEntries["docks_shad_eve.shd"] = shadowMaps.directory;
    track.looseFiles[folder + track.name + "_shadowMaps.txb"] = shadowMaps.pool;

    assets::TrackMaterials materials;
    materials.materials = {
        {0, {}, {0}},                                          // plain, the road
        {4, {}, {1}},                                          // alpha blended
        {29, {}, {2}},                                         // alpha tested
        {42, {propertyWord(0), propertyWord(0), propertyFloat(4), propertyFloat(0)}, {1, 2}},  // paint
        {30,
         {propertyWord(0xff406080), propertyWord(0xff6080a0), propertyWord(0xff102030), propertyWord(0xff203040),
          propertyFloat(10), propertyFloat(30), propertyFloat(1), propertyFloat(2), propertyFloat(0.5f),
          propertyFloat(3)},
         {2}},                                                 // tree
        {11, {}, {0}},                                         // tarmac
    };
    // Turns a mesh's material number into a place in the list above, -1 meaning none. kUnused (3)
    // gives -1, so the numbers after it shift by one: kPaint (4) gives entry 3, the paint, and
    // kTarmac (6) gives entry 5.
    materials.remap = {0, 1, 2, -1, 3, 4, 5};
    track.archiveEntries[track.routeBase + ".d8m"] = writeTrackMaterials(materials);

    track.archiveEntries[track.routeBase + ".spl"] = bytesOf(writeRouteSpline(spline()));
    track.archiveEntries["docks_1.sqh"] = writeByteMap(puddles());
    // Covers the same area as the puddle map with half as many samples each way, each 120 / 64 =
    // 1.875 units wide, all 128.
    track.archiveEntries["docks_0.pqh"] = writeByteMap(makeByteMap(64, 64, -10, -10, 110, 110, 128));
    // The sun's textures are named without folder or extension; "SunFlare" and "SunGlint" have
    // their entries as "textures\sunflare.ddt" and "textures\sunglint.ddt" in the shared archive
    // below.
    track.archiveEntries["docks_noon_dry.atm"] = bytesOf(
        "; noon, dry\n"
        "AmbientColour 60 60 70\n"
        "LightColour1 255 240 220\n"
        "LightDirection1 50 30\n"
        "FogColourFront 180 190 200\n"
        "FogColourBack 120 130 140\n"
        "FogFar 4000\n"
        "HorizonColourFront 200 210 220\n"
        "HorizonColourBack 150 160 170\n"
        "ZenithColour 40 80 160\n"
        "SunFlare SunFlare\n"
        "SunFlareSize 20\n"
        "SunReflection SunGlint\n"
        "SunReflectionSize 1\n");

    track.looseFiles[folder + "docks_props.dlh"] = writeDlh(placements());

    auto& gameTextures = track.gameArchives["textures.dat"];
    gameTextures["textures\\testenv.dds"] = effectTexture(assets::DdtFormat::dxt1, 6);
    // 0xFFE0 has full red and green and no blue, so the flare is yellow; the glint's 0xFFFF is
    // white. The two can be told apart by colour.
    gameTextures["textures\\sunflare.ddt"] = solidDxt1(0xFFE0, 8, 1);
    gameTextures["textures\\sunglint.ddt"] = solidDxt1(0xFFFF, 8, 1);
    auto& effects = track.gameArchives["effects.dat"];
    effects["noise2_64_DXT3.dds"] = effectTexture(assets::DdtFormat::dxt3);
    effects["proc_material_tarmacnight_camber_function.dds"] = effectTexture(assets::DdtFormat::dxt5);
    effects["roadnoise_DXT1.dds"] = effectTexture(assets::DdtFormat::dxt1);
    effects["cloudcast.dds"] = effectTexture(assets::DdtFormat::xrgb32);

    assets::IntroShot wide{1.5f, {makeIntroKey(2, 0, 30, -40), makeIntroKey(2, 50, 30, -40), makeIntroKey(1, 100, 20, 0)}};
    assets::IntroShot grid{0.5f, {makeIntroKey(3, -6, 2, -10), makeIntroKey(1, 6, 2, -10)}};
    track.introCamera = writeIntroCamera({wide, grid});
    return track;
}

}  // namespace

SmallTrack makeSmallTrack() { return buildTrack({}); }

// Adds `layers` times `objects` times `instances` to the small track's 14 instances: 2, 3 and 4
// give 24 more, 38 in all. Nothing is random, so equal arguments give equal tracks.
SmallTrack makeLargeTrack(unsigned layers, unsigned objects, unsigned instances) {
    // A ground mesh of 8 x 4 vertices, 2 units apart.
    Positions ground;
    // Eight vertices to a row: number 13 is in column 5 of row 1, at (10, 0, 2).
    for (int i = 0; i < 32; ++i)
        ground.push_back({static_cast<float>(i % 8) * 2, 0, static_cast<float>(i / 8) * 2});
    std::vector<std::uint16_t> indices;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 7; ++column) {
            // The cell's first corner; a + 8 is the vertex one row on. Row 1, column 2 gives a =
            // 10 and the triangles 10, 18, 11 and 11, 18, 19, wound like the road's. The 21 cells
            // give 126 indices.
            const int a = row * 8 + column;
            for (int corner : {a, a + 8, a + 1, a + 1, a + 8, a + 9})
                indices.push_back(static_cast<std::uint16_t>(corner));
        }
    // Without kUnused, which has no material, and kAlphaTested. The list's length must match the %
    // 5 below.
    const std::uint32_t materials[] = {kRoad, kBlended, kPaint, kTree, kTarmac};
    Layers extra;
    for (unsigned l = 0; l < layers; ++l) {
        std::vector<D8gSection> sections(1);
        for (unsigned o = 0; o < objects; ++o) {
            Positions offsets;
            // Spreads the instances over 0 to 1999 on both axes; the object shifts x and the layer
            // shifts z. Layer 1, object 2, instance 3 is at x = 74 + 33 = 107 and z = 53 + 21 =
            // 74.
            for (unsigned k = 0; k < instances; ++k)
                offsets.push_back({static_cast<float>((o * 37 + k * 11) % 2000), 0,
                                   static_cast<float>((l * 53 + k * 7) % 2000)});
            sections[0].objects.push_back(layerObject(1, materials[(l + o) % 5], ground, indices, offsets));
        }
        extra.push_back({"extra" + std::to_string(l), std::move(sections)});
    }
    return buildTrack(extra);
}

// Takes the finished small track and gives its noon set five plain shadow maps, with a different
// map for each of four chosen instances and map 4 for the rest. The colour seen on an object then
// shows which value was used for it.
SmallTrack makeShadowMappedTrack() {
    SmallTrack track = makeSmallTrack();
    // Instances in file order: the road's two (0, 1), the unused object's two, the markings'
    // three (4 to 6), the tree, the tarmac (8), the blended and alpha-tested strips, the hidden
    // layer's two and the harbour's one (13).
    std::vector<std::int32_t> values(track.layerInstances, 4);
    values[0] = 0;
    values[1] = 1;
    values[13] = 2;
    values[8] = 3;
    auto& d8w = track.archiveEntries.at(track.routeBase + ".d8w");
    auto sets = assets::parseShadowSets(d8w, track.layerInstances, track.routeBase + ".d8w");
    // Cuts the old sets off the end. Their length is found by writing the parsed sets again, which
    // works only while writing gives back exactly the bytes that were read and nothing follows
    // them. It must happen before the values change.
    d8w.resize(d8w.size() - writeShadowSets(sets).size());
    // Only the noon set changes; the evening set is written back with its old values.
    for (auto& set : sets)
        if (set.name == "shad_noon") set.values = values;
    const auto setBytes = writeShadowSets(sets);
    d8w.insert(d8w.end(), setBytes.begin(), setBytes.end());

    std::vector<std::vector<unsigned char>> maps;
    // The place in this list is the map's number: 0 black, 1 middle grey, 2 white, 3 dark grey, 4
    // light grey. In 0x8410 red is 16 of 31, green 32 of 63 and blue 16 of 31, about half.
    for (std::uint16_t colour : {0x0000, 0x8410, 0xFFFF, 0x4208, 0xC618}) maps.push_back(solidDxt1(colour, 8, 1));
    const auto shadowMaps = writeTextureDirectory({{0, maps}});
    // at() replaces existing entries and throws if buildTrack no longer makes one of that name,
    // where [] would quietly add a second file.
    track.archiveEntries.at("docks_shad_noon.shd") = shadowMaps.directory;
    track.looseFiles.at("tracks/docks/docks_shadowMaps.txb") = shadowMaps.pool;
    return track;
}

// Writes three kinds of output: the track's entries as "tracks/<name>.dat", the shared archives
// under their own names, and the loose files. The intro camera's bytes are not written here and
// stay in the SmallTrack.
void writeSmallTrack(const TempDir& gameFolder, const SmallTrack& track) {
    DatWriter archive;
    for (const auto& [name, bytes] : track.archiveEntries)
        archive.stored(name, bytes);
    archive.write(gameFolder, "tracks/" + track.name + ".dat");
    for (const auto& [archiveName, entries] : track.gameArchives) {
        DatWriter other;
        for (const auto& [name, bytes] : entries)
            other.stored(name, bytes);
        other.write(gameFolder, archiveName);
    }
    // The keys are already whole paths below the game folder, such as
    // "tracks/docks/docks_road.d8g", so nothing is put in front of them.
    for (const auto& [path, bytes] : track.looseFiles)
        gameFolder.write(path, bytes);
}

}  // namespace testing_support
