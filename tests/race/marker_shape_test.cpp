/*
 * Checks the volumes that markers place on a track and the two users of them: tunnel and reverb
 * zones, and show-off areas read from a route's node files. A marker node and its world transform
 * become a shape, which then answers whether a world point lies inside. Boxes are tested by taking
 * the point back into the marker's frame, spheres by carrying their centre into the world. The
 * area tests write a small game folder to a temporary directory and load from it, with one of its
 * files cut short in the last test.
 */
#include "race/marker_shape.h"
#include "race/show_off_areas.h"

#include "tests/support/dlh_file.h"
#include "tests/support/log_capture.h"
#include "tests/support/race_fixture.h"
#include "tests/support/race_game.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

namespace {

assets::DlhNode boxMarker(const std::string& name, std::array<float, 3> min, std::array<float, 3> max) {
    auto node = testing_support::makeDlhNode(6, name);
    // The volume kind selects the shape: 1 reads the two box corners, 2 the sphere's centre and
    // radius. Other kinds used below, 0 and 3, give no shape.
    node.volumeKind = 1;
    node.boxFirst = min;
    node.boxSecond = max;
    return node;
}

assets::DlhNode sphereMarker(const std::string& name, std::array<float, 3> centre, float radius) {
    auto node = testing_support::makeDlhNode(6, name);
    node.volumeKind = 2;
    node.sphereCentre = centre;
    node.sphereRadius = radius;
    return node;
}

// A transform turning a quarter about +y (x goes to -z), scaling by 2 and moving by (10, 0, 5).
core::Mat4 turnedAndMoved() {
    core::Mat4 m;
    // Rows come first, with the translation in the fourth column. The point (1, 0, 0) goes to (10,
    // 0, 5 - 2) = (10, 0, 3).
    m.m = {0, 0, 2, 10, 0, 2, 0, 0, -2, 0, 0, 5, 0, 0, 0, 1};
    return m;
}

TEST(MarkerShape, BoxesAreTestedInTheMarkersFrame) {
    game::MarkerShape box;
    ASSERT_TRUE(game::MarkerShape::of(boxMarker("b", {0, 0, 0}, {1, 1, 2}), turnedAndMoved(), box));
    EXPECT_EQ(box.kind, 1);
    // World = (10 + 2z, 2y, 5 - 2x): the box spans x 10..14, y 0..2, z 3..5.
    const struct {
        core::Vec3 point;
        bool inside;
    } cases[] = {{{12, 1, 4}, true},  {{10, 0, 5}, true},   {{14, 2, 3}, true},  // corners on the faces
                 {{14.01f, 1, 4}, false}, {{12, 1, 2.99f}, false}, {{12, -0.01f, 4}, false}};
    for (const auto& c : cases)
        EXPECT_EQ(box.contains(c.point), c.inside) << c.point.x << " " << c.point.y << " " << c.point.z;

    // A flat transform maps every point to the marker's origin.
    core::Mat4 flat;
    // This matrix has no inverse, so a shape must cope without dividing by its zero determinant.
    flat.m = {0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0, 5, 0, 0, 0, 1};
    game::MarkerShape squashed;
    ASSERT_TRUE(game::MarkerShape::of(boxMarker("b", {-1, -1, -1}, {1, 1, 1}), flat, squashed));
    EXPECT_TRUE(squashed.contains({1000, -50, 7}));
    // This box does not hold the marker's origin, so no point is inside, not even one of its own
    // corners.
    ASSERT_TRUE(game::MarkerShape::of(boxMarker("b", {1, 1, 1}, {2, 2, 2}), flat, squashed));
    EXPECT_FALSE(squashed.contains({1, 1, 1}));
}

TEST(MarkerShape, SpheresAreCarriedIntoTheWorld) {
    game::MarkerShape sphere;
    ASSERT_TRUE(game::MarkerShape::of(sphereMarker("s", {1, 0, 0}, 3), turnedAndMoved(), sphere));
    EXPECT_FLOAT_EQ(sphere.worldCentre.x, 10);
    EXPECT_FLOAT_EQ(sphere.worldCentre.z, 3);
    // The centre is moved to (10, 0, 3), but the radius stays 3 although the transform scales by
    // 2. A scaled radius of 6 would also contain the next point.
    EXPECT_TRUE(sphere.contains({10, 3, 3}));  // on the surface
    EXPECT_FALSE(sphere.contains({10, 3.01f, 3}));

    auto none = sphereMarker("n", {0, 0, 0}, 1);
    none.volumeKind = 3;
    // Filled with a valid shape first, to show that a refused marker leaves its target unchanged.
    game::MarkerShape kept = sphere;
    EXPECT_FALSE(game::MarkerShape::of(none, core::Mat4{}, kept));
    EXPECT_EQ(kept.worldCentre.z, sphere.worldCentre.z);
}

TEST(TrackZones, TunnelAndReverbMarkersByName) {
    game::TrackZones zones;
    const core::Mat4 at;
    // The name given to add decides the kind, not the node's own, which is empty here. It is
    // matched by its beginning and without regard to case.
    zones.add("TUNNEL_a", boxMarker("", {0, 0, 0}, {10, 10, 10}), at);
    zones.add("Reverb", sphereMarker("", {50, 0, 0}, 5), at);
    zones.add("tunne", boxMarker("", {-100, -100, -100}, {100, 100, 100}), at);  // too short
    zones.add("tunnelless", sphereMarker("", {0, 0, 0}, 1000), at);               // still a tunnel
    zones.add("lamp", boxMarker("", {-100, -100, -100}, {100, 100, 100}), at);
    auto shapeless = sphereMarker("", {0, 0, 0}, 1000);
    // The name would fit, but without a shape there is nothing to test, so no zone is added. Its
    // radius of 1000 would otherwise make the last check fail.
    shapeless.volumeKind = 0;
    zones.add("reverb_2", shapeless, at);
    ASSERT_EQ(zones.zones.size(), 3u);
    using Kind = game::TrackZones::Kind;
    EXPECT_TRUE(zones.inside(Kind::Tunnel, {5, 5, 5}));
    // Beyond the first tunnel's box, so just the sphere of radius 1000 can contain it.
    EXPECT_TRUE(zones.inside(Kind::Tunnel, {500, 0, 0}));
    EXPECT_FALSE(zones.inside(Kind::Tunnel, {2000, 0, 0}));
    EXPECT_TRUE(zones.inside(Kind::Reverb, {54, 0, 0}));
    // The point is inside both tunnels, which must not count for the other kind.
    EXPECT_FALSE(zones.inside(Kind::Reverb, {5, 5, 5}));
}

TEST(ShowOffAreas, ReadsTheMoveMarkersOfTheRoutesNodeFiles) {
    testing_support::TempDir dir;
    const std::string folder = testing_support::writeRaceGame(dir, testing_support::makeRaceGame());
    const game::RouteLocation loop{"Docks", 1, "Loop2.wld"};

    const auto areas = game::loadShowOffAreas(folder, loop, false, false);
    // Asserted because the two areas are indexed below. They come from the first node file, and
    // the second adds one more.
    ASSERT_EQ(areas.size(), 2u);
    const auto& box = areas[0];
    EXPECT_EQ(box.zone.kind, 15);    // drift
    EXPECT_EQ(box.zone.label, game::ShowOff::zoneLabel(8));  // the message word m360
    EXPECT_TRUE(box.zone.grouped);
    EXPECT_FALSE(box.zone.done);
    EXPECT_EQ(box.crowdCount, 2);
    EXPECT_FLOAT_EQ(box.position.x, testing_support::kRaceLoopRadius);
    EXPECT_TRUE(box.shape.contains({testing_support::kRaceLoopRadius + 100, 0, 200}));
    const auto& sphere = areas[1];
    EXPECT_EQ(sphere.zone.kind, 4);  // doughnut, keys in any case
    EXPECT_EQ(sphere.zone.label, 0);
    EXPECT_FALSE(sphere.zone.grouped);
    EXPECT_EQ(sphere.crowdCount, 0);
    EXPECT_TRUE(sphere.shape.contains({0, 0, testing_support::kRaceLoopRadius + 500}));

    // The second node file is left out only in the dry by day.
    EXPECT_EQ(game::loadShowOffAreas(folder, loop, true, false).size(), 3u);
    EXPECT_EQ(game::loadShowOffAreas(folder, loop, true, true).size(), 3u);
    EXPECT_EQ(game::loadShowOffAreas(folder, loop, false, true).size(), 3u);
    // A route without markers and a route that does not exist both give an empty list, not an
    // error.
    EXPECT_TRUE(game::loadShowOffAreas(folder, {"Docks", 0, "Circuit.rte"}, false, false).empty());
    EXPECT_TRUE(game::loadShowOffAreas(folder, {"Docks", 5, "Gone.wld"}, false, false).empty());
}

TEST(ShowOffAreas, ABadNodeFileIsPassedOver) {
    auto game = testing_support::makeRaceGame();
    // Cut to 20 bytes before the game is written, so the loader finds the file but cannot read it.
    game.track.looseFiles["tracks/docks/docks_loop2_markers.dlh"].resize(20);
    testing_support::TempDir dir;
    const std::string folder = testing_support::writeRaceGame(dir, game);
    testing_support::LogCapture log;
    // Both node files are asked for. The damaged one held two of the three areas, so one is left,
    // and the failure is logged.
    EXPECT_EQ(game::loadShowOffAreas(folder, {"Docks", 1, "Loop2.wld"}, true, false).size(), 1u);
    EXPECT_TRUE(log.has("skipped: ", 1));
}

}  // namespace
