/*
 * Writes small track archives into a temporary folder and checks how a route is looked up in them,
 * how its file names are formed and how its spline and collision are loaded. writeTrackArchive
 * makes an archive with nothing but a track definition and the extra files a test wants, so a load
 * can be made to fail at a chosen stage. Archives are searched in byte order of their names, and a
 * damaged one must not hide the routes of the others.
 */
#include "race/race_track.h"

#include "tests/support/dat_writer.h"
#include "tests/support/parse_error_text.h"
#include "tests/support/race_game.h"
#include "tests/support/temp_dir.h"
#include "tests/support/track_definition.h"

#include "core/text.h"

#include <gtest/gtest.h>

namespace {

using testing_support::DatWriter;
using testing_support::TempDir;

// A track archive holding only a definition with the given route file names.
void writeTrackArchive(const TempDir& dir, const std::string& track, const std::vector<std::string>& routes,
                       const std::map<std::string, std::string>& extra = {}) {
    assets::TrackDefinition tdf;
    tdf.name = track;
    for (const std::string& route : routes)
        tdf.routes.push_back({route, {}});
    DatWriter writer;
    // The definition is stored under the lower-case track name while the archive keeps its
    // spelling: docks.tdf inside tracks/Docks.dat.
    writer.stored(core::toLower(track) + ".tdf", testing_support::writeTdf(tdf));
    for (const auto& [name, text] : extra)
        writer.stored(name, text);
    writer.write(dir, "tracks/" + track + ".dat");
}

TEST(RaceTrack, FindsTheFirstTrackListingTheRoute) {
    TempDir dir;
    writeTrackArchive(dir, "Docks", {"Circuit.rte", "loop2.WLD"});
    writeTrackArchive(dir, "alley", {"Loop2.wld"});
    writeTrackArchive(dir, "Bay", {"sprint.wld", "loop2.WLD"});
    writeTrackArchive(dir, "Quarry", {"Noext", "Pit.wld"});
    dir.write("tracks/readme.DAT", std::string("not an archive"));  // passed over
    dir.write("tracks/old.dat.bak", std::string("not a track"));
    dir.write("tracks/notes.txt", std::string("nor this"));

    // "Bay" sorts before "Docks" and "alley" in byte order.
    const auto found = game::findRoute(dir.path().string(), "LOOP2");
    ASSERT_TRUE(found);
    // Three tracks list the route; Bay wins by its name, not by the order of writing. The route is
    // its second, so the index is 1, and the file name keeps the spelling of the definition.
    EXPECT_EQ(found->track, "Bay");
    EXPECT_EQ(found->routeIndex, 1);
    EXPECT_EQ(found->routeFile, "loop2.WLD");
    EXPECT_FALSE(game::findRoute(dir.path().string(), "circuit"));  // listed, but not as ".wld"
    EXPECT_FALSE(game::findRoute(dir.path().string(), "nowhere"));
    // A folder that does not exist gives no result rather than an error.
    EXPECT_FALSE(game::findRoute((dir.path() / "missing").string(), "loop2"));

    // The extension is taken off and the case of the route names stays, though the track itself is
    // found in any case.
    EXPECT_EQ(game::trackRoutes(dir.path().string(), "docks"), (std::vector<std::string>{"Circuit", "loop2"}));
    EXPECT_EQ(game::trackRoutes(dir.path().string(), "QUARRY"), (std::vector<std::string>{"Noext", "Pit"}));
    EXPECT_TRUE(game::trackRoutes(dir.path().string(), "readme").empty());
    EXPECT_TRUE(game::trackRoutes(dir.path().string(), "old").empty());
}

TEST(RaceTrack, RouteFileNamesJoinTrackAndStem) {
    // Track and stem are put in lower case, the given extension is not. Only the last extension of
    // the route file goes: a.b.wld leaves a.b.
    const struct {
        game::RouteLocation location;
        const char* extension;
        const char* expected;
    } cases[] = {
        {{"Docks", 0, "Loop2.wld"}, ".spl", "docks_loop2.spl"},
        {{"Docks", 0, "Loop2.wld"}, ".CLD", "docks_loop2.CLD"},
        {{"Bay", 3, "Noext"}, ".spl", "bay_noext.spl"},
        {{"Bay", 3, "a.b.wld"}, "", "bay_a.b"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(game::routeFileName(c.location, c.extension), c.expected) << c.location.routeFile;
}

TEST(RaceTrack, LoadsTheRoutesSplineAndCollision) {
    TempDir dir;
    const std::string folder = testing_support::writeRaceGame(dir, testing_support::makeRaceGame());
    const game::RaceTrack track = game::loadRaceTrack(folder, "loop2");
    EXPECT_EQ(track.location.track, "Docks");
    EXPECT_EQ(track.location.routeIndex, 1);
    EXPECT_EQ(track.spline.gridPoints.size(), 4u);
    EXPECT_EQ(track.spline.lines.count("FAST"), 1u);
    EXPECT_FALSE(track.collision.triangles.empty());
}

TEST(RaceTrack, MissingOrBadFilesRaiseTheirErrors) {
    TempDir dir;
    // Loop2 has a spline but no collision, NoSpline has neither, and Bad has both with junk for
    // its collision. For NoSpline the spline is the one reported, as it is looked for first.
    writeTrackArchive(dir, "Docks", {"Loop2.wld", "Bad.wld", "NoSpline.wld"},
                      {{"docks_loop2.spl", "FAST\n"}, {"docks_bad.spl", ""}, {"docks_bad.cld", "junk"}});
    const std::string folder = dir.path().string();
    EXPECT_EQ(testing_support::errorText([&] { game::loadRaceTrack(folder, "Loop2"); }), "Docks: no docks_loop2.cld");
    EXPECT_EQ(testing_support::errorText([&] { game::loadRaceTrack(folder, "nospline"); }),
              "Docks: no docks_nospline.spl");
    EXPECT_EQ(testing_support::errorText([&] { game::loadRaceTrack(folder, "R"); }), "no track has the route R");
    EXPECT_NE(testing_support::parseErrorText([&] { game::loadRaceTrack(folder, "bad"); }).find("docks_bad.cld"),
              std::string::npos);

}

TEST(RaceTrack, ATrackThatCannotBeReadFailsOnlyItsOwnRoutes) {
    TempDir dir;
    writeTrackArchive(dir, "Docks", {"Loop2.wld"});
    writeTrackArchive(dir, "Quarry", {"Ring.wld"});
    // Sorting first, a damaged definition and a file that is no archive at all.
    DatWriter().stored("broken.tdf", std::string("\x01\x02")).write(dir, "tracks/Broken.dat");
    dir.write("tracks/Aside.dat", std::string("not an archive"));
    const std::string folder = dir.path().string();

    // The other tracks' routes are found past them.
    const auto found = game::findRoute(folder, "ring");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->track, "Quarry");
    // A route no readable track lists may be the damaged track's: its error is the answer.
    const std::string fault = testing_support::parseErrorText([&] { game::findRoute(folder, "nowhere"); });
    EXPECT_NE(fault.find("broken.tdf"), std::string::npos) << fault;
    EXPECT_NE(testing_support::parseErrorText([&] { game::trackRoutes(folder, "BROKEN"); }).find("broken.tdf"),
              std::string::npos);
    // The error is about Docks alone, which shows that the route was found there in spite of the
    // damaged files sorting before it.
    EXPECT_EQ(testing_support::errorText([&] { game::loadRaceTrack(folder, "loop2"); }), "Docks: no docks_loop2.spl");

    // The search of every track leaves both out and names their files and faults.
    std::vector<std::string> unreadable;
    const auto tracks = game::routesByTrack(folder, &unreadable);
    ASSERT_EQ(tracks.size(), 2u);
    EXPECT_EQ(tracks[0].first, "Docks");
    EXPECT_EQ(tracks[0].second, std::vector<std::string>{"Loop2"});
    EXPECT_EQ(tracks[1].first, "Quarry");
    ASSERT_EQ(unreadable.size(), 2u);
    // rfind with position 0 asks whether the text starts with the prefix. The list follows the
    // order of the names: Aside before Broken.
    EXPECT_EQ(unreadable[0].rfind("tracks/Aside.dat: ", 0), 0u) << unreadable[0];
    EXPECT_EQ(unreadable[1].rfind("tracks/Broken.dat: broken.tdf", 0), 0u) << unreadable[1];
}

}  // namespace
