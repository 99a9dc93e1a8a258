#include "tests/support/small_track.h"

#include "tests/support/byte_map.h"
#include "tests/support/collision_shape.h"
#include "tests/support/d8m_mesh.h"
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

const Positions kRoadQuad = {{-10, 0, -10}, {10, 0, -10}, {-10, 0, 10}, {10, 0, 10}};

std::vector<unsigned char> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

std::vector<D8gSection> layerSections() {
    std::vector<D8gSection> sections(3);
    sections[0].kind = 1;
    sections[0].objects.push_back(makeLayerObject(1, 0, kRoadQuad, {0, 1, 2, 2, 1, 3}, {{0, 0, 0}, {20, 0, 0}}));
    sections[1].kind = 2;
    sections[1].objects.push_back(makeLayerObject(2, 1, kRoadQuad, {0, 1, 2, 3}, {{0, 0, 20}}));
    sections[2].kind = 3;
    sections[2].objects.push_back(makeLayerObject(3, 2, kRoadQuad, {}, {{20, 0, 20}}));
    return sections;
}

assets::DlhFile placements() {
    assets::DlhFile file;

    auto mesh = makeDlhNode(1, "lamp_post", "flare = 1\nflare_colour = 255 200 120\n");
    assets::D8mMesh lamp;
    lamp.indices = {0, 1, 2, 2, 1, 3};
    lamp.groups = {makeD8mGroup("", assets::Primitive::list, 6, {{0, 0, 0}, {1, 0, 0}, {0, 5, 0}, {1, 5, 0}})};
    lamp.groups[0].name = std::string("\x01\0\0\0", 4);  // track material number 1
    mesh.mesh = lamp;
    mesh.collision = makeBoxCollisionShape(0.5f, 2.5f, 0.5f);
    file.nodes.push_back(mesh);

    file.nodes.push_back(makeDlhNode(2, "street_group"));

    auto sized = makeDlhNode(3, "hydrant_data");
    sized.data.assign(16, 0x11);
    file.nodes.push_back(sized);

    auto fixed = makeDlhNode(4, "fx_steam", "effect = steam\n");
    fixed.data.assign(32, 0x22);
    file.nodes.push_back(fixed);

    auto tram = makeDlhNode(5, "tram_path");
    tram.closed = true;
    tram.knots = {{0, 0, 0, -1, 0, 0, 1, 0, 0}, {10, 0, 0, 9, 0, 0, 11, 0, 0}, {10, 0, 10, 10, 0, 9, 10, 0, 11}};
    file.nodes.push_back(tram);

    auto centre = makeDlhNode(5, "Centre_Spline_01");
    centre.knots = {{0, 0, 0, 0, 0, -1, 0, 0, 1}, {0, 0, 50, 0, 0, 49, 0, 0, 51}};
    file.nodes.push_back(centre);

    auto tunnel = makeDlhNode(6, "tunnel_01");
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

    // A street group holding two lamps (one with the steam effect under it), the hydrant and the
    // zones; the paths stand at the top.
    auto street = makeDlhPlacement(1, 0, 0, 0);
    auto lamp1 = makeDlhPlacement(0, -12, 0, 5);
    lamp1.children.push_back(makeDlhPlacement(3, 0, 0.2f, 0));
    street.children.push_back(lamp1);
    street.children.push_back(makeDlhPlacement(0, 12, 0, 5));
    street.children.push_back(makeDlhPlacement(2, 11, 0, 8));
    street.children.push_back(makeDlhPlacement(6, 0, 0, 0));
    street.children.push_back(makeDlhPlacement(7, 0, 0, 0));
    street.children.push_back(makeDlhPlacement(8, 0, 0, 80));
    file.roots = {street, makeDlhPlacement(4, 0, 0, 0), makeDlhPlacement(5, 0, 0, 0)};
    return file;
}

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
            const float x = c[0] + (c[0] < 50 ? inset : c[0] > 50 ? -inset : 0);
            const float z = c[1] + (c[1] < 50 ? inset : c[1] > 50 ? -inset : 0);
            points.push_back({x, 0.0f, z, 8.0f, 1.0f});
        }
    }
    return out;
}

// 128 x 128 samples over the loop: three plain cells and one split down to a block.
assets::ByteMap puddles() {
    auto map = makeByteMap(128, 128, -10, -10, 110, 110, 0);
    map.cells = {0, 40, 255, 200};
    map.nodes = {{10, 256, 0, 0}, {20, 257, 0, 0}, {30, 255, 0, 0}};
    map.blocks = {{0x0000, 0x5555, 0xaaaa, 0xffff, 0x0000, 0x5555, 0xaaaa, 0xffff}};
    return map;
}

}  // namespace

SmallTrack makeSmallTrack() {
    SmallTrack track;
    track.name = "docks";
    track.routeBase = "docks_circuit";
    const std::string folder = "tracks/" + track.name + "/";

    assets::TrackDefinition tdf;
    tdf.name = "Docks";
    assets::TrackRoute route;
    route.name = "Circuit.rte";
    route.files = {{0, 0, "docks_road.lyr"}, {0, 1, "docks_night.lyr"}, {4, 0, "docks_props.dlh"}};
    tdf.routes.push_back(route);
    track.archiveEntries["docks.tdf"] = writeTdf(tdf);

    const auto sections = layerSections();
    for (const auto& section : sections)
        for (const auto& object : section.objects)
            track.layerInstances += object.instances.size();

    const auto textures = writeTextureDirectory(
        {{0, {writeDdt(makeDdtTexture(assets::DdtFormat::dxt1, 8, 8, 4))}},
         {16, {writeDdt(makeDdtTexture(assets::DdtFormat::argb32, 4, 4, 3)),
               writeDdt(makeDdtTexture(assets::DdtFormat::dxt5, 4, 4, 1))}}});
    auto d8w = textures.directory;
    assets::ShadowSet noon{"noon", std::vector<std::int32_t>(track.layerInstances, 1)};
    assets::ShadowSet dusk{"dusk", std::vector<std::int32_t>(track.layerInstances, 0)};
    const auto sets = writeShadowSets({noon, dusk});
    d8w.insert(d8w.end(), sets.begin(), sets.end());
    track.archiveEntries[track.routeBase + ".d8w"] = d8w;
    track.looseFiles[folder + track.name + ".d8t"] = textures.pool;

    const auto shadowMaps = writeTextureDirectory({{0, {writeDdt(makeDdtTexture(assets::DdtFormat::dxt1, 4, 4, 1))}}});
    track.archiveEntries[track.routeBase + ".shd"] = shadowMaps.directory;
    track.looseFiles[folder + track.name + "_shadowMaps.txb"] = shadowMaps.pool;

    assets::TrackMaterials materials;
    materials.materials = {{0, {}, {0}}, {1, {bytesOf("specular=0.5")}, {1, 2}}, {5, {}, {}}};
    materials.remap = {0, 1, 2, -1};
    track.archiveEntries[track.routeBase + ".d8m"] = writeTrackMaterials(materials);

    track.archiveEntries[track.routeBase + ".spl"] = bytesOf(writeRouteSpline(spline()));
    track.archiveEntries[track.routeBase + ".sqh"] = writeByteMap(puddles());
    track.archiveEntries[track.routeBase + "_0.pqh"] = writeByteMap(makeByteMap(64, 64, -10, -10, 110, 110, 128));

    track.looseFiles[folder + "docks_road.d8g"] = writeD8g(sections);
    track.looseFiles[folder + "docks_night.d8g"] = writeD8g({});
    track.looseFiles[folder + "docks_props.dlh"] = writeDlh(placements());

    assets::IntroShot wide{1.5f, {makeIntroKey(2, 0, 30, -40), makeIntroKey(2, 50, 30, -40), makeIntroKey(1, 100, 20, 0)}};
    assets::IntroShot grid{0.5f, {makeIntroKey(3, -6, 2, -10), makeIntroKey(1, 6, 2, -10)}};
    track.introCamera = writeIntroCamera({wide, grid});
    return track;
}

void writeSmallTrack(const TempDir& gameFolder, const SmallTrack& track) {
    DatWriter archive;
    for (const auto& [name, bytes] : track.archiveEntries)
        archive.stored(name, bytes);
    archive.write(gameFolder, "tracks/" + track.name + ".dat");
    for (const auto& [path, bytes] : track.looseFiles)
        gameFolder.write(path, bytes);
}

}  // namespace testing_support
