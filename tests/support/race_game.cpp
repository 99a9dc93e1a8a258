/*
 * Builds a race game's files in memory, writes them to a folder and, for whole suites, loads the
 * route back. makeRaceGame extends the small track with the loop's spline, collision and markers,
 * then fills maps of archive entries for the scripts, the car and the meshes. writeRaceGame turns
 * each of those maps into one archive next to the track's files. The pieces find one another by
 * name, so a name changed in the track definition, the car definitions or the model tree has to
 * change in the matching entry too.
 */
#include "tests/support/race_game.h"

#include "core/text.h"
#include "tests/support/boh_node.h"
#include "tests/support/car_dynamics_text.h"
#include "tests/support/collision_shape.h"
#include "tests/support/d8m_mesh.h"
#include "tests/support/dat_writer.h"
#include "tests/support/dlh_file.h"
#include "tests/support/race_fixture.h"
#include "tests/support/route_spline.h"
#include "tests/support/temp_dir.h"
#include "tests/support/track_collision.h"
#include "tests/support/track_definition.h"

namespace testing_support {

namespace {

std::vector<unsigned char> textBytes(const std::string& text) { return {text.begin(), text.end()}; }

// A marker placement moved to (x, y, z). The race reads a marker's translation from the
// transform's floats 3, 7 and 11.
assets::DlhPlacement markerAt(std::uint32_t node, float x, float y, float z) {
    assets::DlhPlacement placement;
    placement.transform.m = {1, 0, 0, x, 0, 1, 0, y, 0, 0, 1, z, 0, 0, 0, 1};
    placement.node = node;
    return placement;
}

// The markers of the route: two bonus zones (a box with two crowd markers under it, and a
// sphere), a zone marker without a shape whose crowd is counted nowhere, a crowd marker at the
// top, a tunnel and a reverb zone.
assets::DlhFile routeMarkers() {
    // Placements refer to nodes by their position in this list, so the trailing numbers must stay
    // true: a node inserted before the end shifts the later ones and the markerAt calls below
    // would point at the wrong nodes.
    assets::DlhFile file;
    auto box = makeDlhNode(6, "move_Drift01", "cruise_move = drift\ncruise_message = m360\ncruise_crowd = 2\n");
    // Kind 1 takes its shape from the two box corners, kind 2 from the centre and radius, and kind
    // 0 has none. The corners are relative to the placement.
    box.volumeKind = 1;
    box.boxFirst = {-100, 0, -200};
    box.boxSecond = {100, 300, 200};
    file.nodes.push_back(box);                                          // 0
    auto sphere = makeDlhNode(6, "MOVE_spin", "CRUISE_MOVE = doughnut\n");
    sphere.volumeKind = 2;
    sphere.sphereCentre = {0, 0, 0};
    sphere.sphereRadius = 500;
    file.nodes.push_back(sphere);                                       // 1
    auto shapeless = makeDlhNode(6, "move_none", "cruise_move = uturn\ncruise_crowd = 1\n");
    shapeless.volumeKind = 0;
    file.nodes.push_back(shapeless);                                    // 2
    auto crowd = makeDlhNode(6, "Group_Crowd_a");
    crowd.volumeKind = 2;
    crowd.sphereRadius = 50;
    file.nodes.push_back(crowd);                                        // 3
    auto tunnel = makeDlhNode(6, "Tunnel_North");
    tunnel.volumeKind = 1;
    tunnel.boxFirst = {-1000, -100, -1000};
    tunnel.boxSecond = {1000, 600, 1000};
    file.nodes.push_back(tunnel);                                       // 4
    auto reverb = makeDlhNode(6, "reverb_docks");
    reverb.volumeKind = 2;
    reverb.sphereRadius = 800;
    file.nodes.push_back(reverb);                                       // 5
    file.nodes.push_back(makeDlhNode(2, "street_group"));               // 6

    // The box zone on the loop at angle 0, the sphere a quarter round; both under a plain group.
    auto group = markerAt(6, 0, 0, 0);
    auto boxAt = markerAt(0, kRaceLoopRadius, 0, 0);
    // The crowd markers repeat the box's x instead of giving an offset from it. With the box at x
    // = 8000 reaching 200 either way in z, the markers at z = 100 and z = -100 both fall inside.
    boxAt.children = {markerAt(3, kRaceLoopRadius, 0, 100), markerAt(3, kRaceLoopRadius, 0, -100)};
    group.children.push_back(boxAt);
    group.children.push_back(markerAt(1, 0, 0, kRaceLoopRadius));
    // Half way round the loop, with one crowd marker on the same spot. The lone crowd marker among
    // the roots stands three quarters round.
    auto noneAt = markerAt(2, -kRaceLoopRadius, 0, 0);
    noneAt.children = {markerAt(3, -kRaceLoopRadius, 0, 0)};
    // The tunnel and the reverb zone sit at the centre of the loop and reach about 1000 at most
    // along x and z, so the road at radius 8000 runs through neither.
    file.roots = {group, noneAt, markerAt(3, 0, 0, -kRaceLoopRadius), markerAt(4, 0, 0, 0),
                  markerAt(5, 0, 0, 0)};
    return file;
}

// The leading std::string is needed because two character arrays can't be added; the literals
// after the name join into one. This string is built during static initialisation, so makeRaceGame
// must not be called from another file's static initialiser. The part names are the stems of the
// mesh entries in makeRaceGame: racer_fbump is found in the car's own archive and racer_fb1 in the
// shared car meshes.
const std::string kCarDefs =
    std::string("[BeginCar] Racer \"") + kRaceGameCarName + "\"\n"
    "  MANUFACTURER Tarn Vale\n"
    "  VALUE 20000\n"
    "  STANDARD FBUMP racer_fbump\n"
    "  STANDARD RBUMP racer_rbump\n"
    "  STANDARD BONNET racer_bonnet\n"
    "  STANDARD SPOILER None\n"
    "  CUSTOM FBUMP racer_fb1 Acme\n"
    "  CUSTOM FBUMP racer_fb2 Acme\n"
    "  CUSTOM SPOILER racer_sp1 Acme\n"
    "  CUSTOM BONNET racer_bn1\n"
    "  CUSTOM BONNET racer_bn2\n"
    "  STANDARDWHEELS racer_wheel\n"
    "  STOCKTURBO\n"
    "[EndCar]\n"
    "; Signal Red\n"
    "[BeginColour]\n"
    "BaseColour 200 0 0\n"
    "MetallicColour 255 255 255 10\n"
    "[EndColour]\n"
    "; Deep Blue\n"
    "[BeginColour]\n"
    "BaseColour 0 0 160\n"
    "[EndColour]\n"
    "; Lime\n"
    "[BeginColour]\n"
    "BaseColour 100 255 0\n"
    "[EndColour]\n"
    "[NeonColour] 255 0 0\n"
    "[NeonColour] 0 0 255\n"
    "[decalColour] 255 255 0\n"
    "[WheelColour] 128 128 128\n"
    "[WheelColour] 0 0 0\n";

const char* const kCrews =
    "[BeginCrew] 1\n  DriverName \"Ash\" 90 55\n[EndCrew]\n"
    "[BeginCrew] 2\n  DriverName \"Birch\" 85 45\n[EndCrew]\n"
    "[BeginCrew] 3\n  DriverName \"Cedar\" 80 65\n[EndCrew]\n"
    "[BeginCrew] 4\n  DriverName \"Dogwood\" 75 50\n[EndCrew]\n";

// One part list: a street, a sports and a prototype part of the category, each named after
// the category and its level, with growing values.
std::string partList(const std::string& type, float street, float sports, float prototype) {
    // For type "BRAKE" and a street value of 1 the first block has supplier BRAKE_street, shape
    // brake_street and data value 1.000000, as std::to_string writes six decimals. Only the shape
    // is lower-cased.
    std::string text;
    const std::pair<const char*, float> levels[] = {{"street", street}, {"sports", sports}, {"prototype", prototype}};
    for (const auto& [level, value] : levels)
        text += "[BeginMod] " + type + "\n  LEVEL " + level + "\n  SUPPLIER " + type + "_" + level + "\n  SHAPE " +
                core::toLower(type) + "_" + level + "\n  COST 1000\n  DATAVAL " + std::to_string(value) +
                "\n[EndMod]\n";
    return text;
}

// A right-angled triangle with its corner at (x, y, z) and sides of 10 along x and y: the least
// geometry that still makes a mesh file.
std::vector<unsigned char> triangleMesh(float x, float y, float z) {
    assets::D8mMesh mesh;
    mesh.indices = {0, 1, 2};
    mesh.groups = {makeD8mGroup("g", assets::Primitive::list, 3, {{x, y, z}, {x + 10, y, z}, {x, y + 10, z}})};
    return writeD8mLayoutA(mesh);
}

// A tree node that matters for its name and position; its mesh name is "none".
assets::BohNode attachmentPoint(const std::string& name, float x, float y, float z) {
    return placed(makeBohMeshNode(name, "none"), x, y, z);
}

}  // namespace

RaceGame makeRaceGame() {
    RaceGame game;
    game.track = makeSmallTrack();
    game.track.name = "Docks";

    // The track definition gains the loop: its node files are the markers (used in every
    // condition), one left out by day in the dry, and one that is missing.
    assets::TrackDefinition tdf;
    // The definition names route files without the track's prefix and in mixed case, while the
    // files made below carry the prefix in lower case: "loop2_markers.DLH" becomes
    // "docks_loop2_markers.dlh". The same pattern turns route "Loop2.wld" into "docks_loop2.spl"
    // and "docks_loop2.cld". No file is made for "gone.dlh".
    tdf.name = "Docks";
    assets::TrackRoute circuit;
    circuit.name = "Circuit.rte";
    circuit.files = {{0, 0, "road.lyr"}, {1, 0, "hidden.LYR"}, {0, 1, "harbour.lyr"}, {4, 0, "props.dlh"}};
    assets::TrackRoute loop;
    loop.name = kRaceGameRoute;
    loop.files = {{0, 0, "road.lyr"}, {0, 0, "loop2_markers.DLH"}, {1, 0, "loop2_night.dlh"}, {0, 0, "gone.dlh"}};
    tdf.routes = {circuit, loop};
    game.track.archiveEntries["docks.tdf"] = writeTdf(tdf);
    game.track.archiveEntries["docks_loop2.spl"] = textBytes(writeRouteSpline(makeRaceSpline()));
    game.track.archiveEntries["docks_loop2.cld"] = writeTrackCollision(makeRaceTrack());
    game.track.looseFiles["tracks/docks/docks_loop2_markers.dlh"] = writeDlh(routeMarkers());
    // A node file with a single zone of its own, so that a test can tell from the presence of this
    // zone whether the file was loaded. Its placement's index 0 counts within this file, not
    // within the route markers.
    assets::DlhFile night;
    auto extra = makeDlhNode(6, "move_night", "cruise_move = jturn\n");
    extra.volumeKind = 2;
    extra.sphereRadius = 100;
    night.nodes = {extra};
    night.roots = {markerAt(0, 0, 0, 0)};
    game.track.looseFiles["tracks/docks/docks_loop2_night.dlh"] = writeDlh(night);

    // The car's name is part of this entry's name, so it must keep the spelling of kRaceGameCar.
    game.scripts["dynamic_Racer.txt"] = textBytes(writeCarDynamicsText(roadCarDynamics()));
    game.scripts["cardefs.txt"] = textBytes(kCarDefs);
    game.scripts["cmscrews.txt"] = textBytes(kCrews);
    const std::pair<const char*, const char*> lists[] = {
        {"gearboxes.txt", "GEARBOX"}, {"suspensions.txt", "SUSPENSION"}, {"exhausts.txt", "EXHAUST"},
        {"wheels.txt", "WHEEL"},      {"nitros.txt", "NITRO"},           {"turbos.txt", "TURBO"},
        {"brakes.txt", "BRAKE"},      {"tyres.txt", "TYRE"},             {"ice.txt", "ICE"},
        {"induction.txt", "INDUCTION"}};
    // The ten categories share the same three values, so a part's value tells its level but not
    // its category.
    for (const auto& [file, type] : lists)
        game.scripts[file] = textBytes(partList(type, 1.0f, 1.05f, 1.1f));

    game.car["hull.col"] = writeCollisionShape(roadCarHull());
    // The attachment points are named after the part categories of the car definitions. The front
    // bumper sits at z = 200 and the rear one at z = -200, so the car faces +z.
    auto root = makeBohMeshNode("racer", "racer_body");
    root.children = {attachmentPoint("FBUMP", 0, 0, 200), attachmentPoint("RBUMP", 0, 0, -200),
                     attachmentPoint("BONNET", 0, 60, 120), makeBohMeshNode("racer_chass", "racer_chassis")};
    // The doubled backslash is one character in the entry's name, unlike the forward slashes in
    // the loose file paths.
    game.car["models\\racer_stock.boh"] = writeBoh(root);
    game.car["mesh\\racer_fbump.d8m"] = triangleMesh(0, 0, 0);
    game.car["mesh\\racer_rbump.d8m"] = triangleMesh(0, 0, 0);
    game.car["mesh\\racer_bonnet.d8m"] = triangleMesh(0, 0, 0);
    // Raised by 20, so the chassis can be told from the other meshes by its height.
    game.car["mesh\\racer_chassis.d8m"] = triangleMesh(0, 20, 0);
    game.meshes["mesh\\shared.d8m"] = triangleMesh(0, 0, 0);
    game.carMeshes["mesh\\racer_fb1.d8m"] = triangleMesh(0, 0, 0);
    return game;
}

std::string writeRaceGame(const TempDir& dir, const RaceGame& game) {
    // The track's own archive and loose files come from the small track's writer, with the loop's
    // entries already added to them by makeRaceGame.
    writeSmallTrack(dir, game.track);
    // One archive for each map. The map is walked in key order, so the same game gives the same
    // order of entries on each run.
    const auto archive = [&dir](const std::map<std::string, std::vector<unsigned char>>& entries,
                                const std::string& name) {
        DatWriter writer;
        for (const auto& [entry, bytes] : entries)
            writer.stored(entry, bytes);
        writer.write(dir, name);
    };
    archive(game.scripts, "scripts.dat");
    archive(game.car, std::string("cars/") + kRaceGameCar + ".dat");
    archive(game.meshes, "mesh.dat");
    archive(game.carMeshes, "carmesh.dat");
    // Only the path is returned; the folder still belongs to `dir`.
    return dir.path().string();
}

}  // namespace testing_support

namespace testing_support {

namespace {

std::string writeRaceGameWithCarTextures(const TempDir& dir) {
    std::string folder = writeRaceGame(dir, makeRaceGame());
    // An archive without entries: the file is there to be opened, but holds no textures.
    DatWriter().write(dir, "cartextures.dat");
    return folder;
}

}  // namespace

// Members are initialised in the order the struct declares them, and each needs the one before:
// the directory, the game written into it, the track loaded from that folder, the mesh made from
// the track's collision. Reordering the declarations would use a member before it is built. The
// route is asked for as "loop2", the lower-case stem of "Loop2.wld".
RaceGameOnDisk::RaceGameOnDisk()
    : folder(writeRaceGameWithCarTextures(dir)),
      track(game::loadRaceTrack(folder, "loop2")),
      mesh(track.collision, 1000) {}

}  // namespace testing_support
