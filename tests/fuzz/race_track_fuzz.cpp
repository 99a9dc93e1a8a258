// What a race builds from a route's files, one step past their readers: the route line, the
// progress line and its bends from the ".spl" spline, the collision mesh from the ".cld" file
// with every kind of query, and a short race of two cars on both.
#include "tests/fuzz/fuzz_target.h"

#include "gamedata/route_spline.h"
#include "gamedata/track_collision.h"
#include "race/collision_mesh.h"
#include "race/race_progress.h"
#include "race/race_session.h"
#include "race/route_line.h"
#include "tests/support/car_dynamics_text.h"
#include "tests/support/race_fixture.h"
#include "tests/support/route_spline.h"
#include "tests/support/track_collision.h"

namespace fuzzing {
namespace {

constexpr float kRaceStep = 1.0f / 60.0f;
// Forty steps of a sixtieth of a second are two thirds of a second of racing, which keeps each
// input short.
constexpr int kRaceSteps = 40;

// Takes the line named "FAST" through the route queries, then every line of the spline through the
// progress line and its bends. It throws freely, as its caller wraps it in refusing.
void walkRouteLine(const assets::RouteSpline& spline) {
    const game::RouteLine line(spline, "FAST");
    // The start, a point near it, the middle, a distance before the start and one far past any
    // plausible end.
    for (const float d : {0.0f, 1.0f, line.length * 0.5f, -250.0f, 1e30f})
        line.pointAt(d), line.directionAt(d);
    line.distanceOfPoint(1);
    // The same variable goes to both project calls, so whatever the first leaves in it is the
    // starting hint for a point far away.
    int hint = -1;
    line.project({0, 0, 0}, hint, {0, 0, 1});
    line.project({1000, 0, 1000}, hint, {});
    game::RouteProgress progress;
    // The progress is set at the origin before the update moves it to a distant point.
    progress.reset(line, {0, 0, 0}, {0, 0, 1});
    progress.update(line, {500, 0, 500});
    for (const auto& [name, points] : spline.lines) {
        const game::ProgressLine progressLine(points, 0);
        game::findBends(progressLine);
        // With no points the last index below would be -1. With four points the calls use index 0
        // and index 3, the latter starting at the very last point.
        if (!progressLine.points.empty()) {
            progressLine.curvePoint(0, 0.5f);
            progressLine.curveDirection(static_cast<int>(progressLine.points.size()) - 1, 0.25f);
        }
    }
}

// Runs every kind of query from places far outside, at and around the middle of the track. The hit
// and the two lists are reused from query to query, as a caller in a loop would do.
void queryMesh(const physics::CollisionMesh& mesh) {
    const float down[3] = {0, -1, 0};
    // Of unit length like the one above, since 0.36 + 0.64 = 1.
    const float slanted[3] = {0.6f, -0.8f, 0};
    physics::RayHit hit;
    std::vector<std::uint32_t> triangles, walls;
    // For x = 37 the rays start at (37, 1000, 18.5), the wall ray ends at (3037, 0, -37) and the
    // gathered square runs from -463 to 537 on both axes.
    for (const float x : {-1e6f, 0.0f, 37.0f, 5000.0f}) {
        const float origin[3] = {x, 1000, x * 0.5f};
        const float end[3] = {x + 3000, 0, -x};
        mesh.raycast(origin, down, 5000, hit);
        mesh.raycast(origin, slanted, 1e9f, hit);
        mesh.raycastWalls(origin, end, hit);
        float height = 0;
        mesh.groundHeight(x, -x, 1e4f, height, 2e4f);
        mesh.gather(x - 500, x - 500, x + 500, x + 500, triangles, walls);
        // triangles holds indices into mesh.triangles, and a square off the track may gather none.
        if (!triangles.empty())
            mesh.surface(mesh.triangles[triangles[0]].surface);
    }
    // A box far wider than the places above, to try the gathering at extreme bounds.
    mesh.gather(-1e30f, -1e30f, 1e30f, 1e30f, triangles, walls);
}

// Both cars are added before placeOnGrid, and the race is stepped only after that. The session is
// given the mesh by address, so the mesh has to outlive it; the caller keeps it as a local for the
// whole call.
void shortRace(const assets::RouteSpline& spline, const physics::CollisionMesh& mesh) {
    game::RaceSession race(spline, &mesh, 1, 0.0f);
    const auto hull = testing_support::roadCarHull();
    race.addCar("player", testing_support::roadCarDynamics(), true, {hull, hull}, 1.0f, false, {}, {});
    race.addCar("rival", testing_support::roadCarDynamics(), false, {hull, hull}, 0.9f, true, {}, {});
    race.placeOnGrid(0);
    // Set once and passed unchanged to every step: full throttle with a steady turn.
    physics::VehicleControls controls;
    controls.throttle = 1;
    controls.steering = 0.3f;
    for (int step = 0; step < kRaceSteps; ++step)
        race.update(kRaceStep, controls);
}

}  // namespace

std::vector<Reader> makeReaders() {
    // Written once here and captured by value below, because the seed functions are kept in the
    // returned table and run after these locals are gone.
    const std::string raceSpline = testing_support::writeRouteSpline(testing_support::makeRaceSpline());
    const Bytes raceCollision = testing_support::writeTrackCollision(testing_support::makeRaceTrack());
    return {
        {"route line",
         [](const Bytes& input) { refusing([&] { walkRouteLine(assets::parseRouteSpline(textOf(input))); }); },
         [raceSpline] {
             // The trailing underscore is there because short is a keyword. This spline has only
             // the "FAST" line.
             assets::RouteSpline short_;
             short_.lines["FAST"] = testing_support::makeStraightLine(4, 700);
             return std::vector<Bytes>{bytesOf(raceSpline), bytesOf(testing_support::writeRouteSpline(short_))};
         }},
        {"collision mesh",
         [](const Bytes& input) {
             refusing([&] {
                 // The mesh is a temporary that lives until queryMesh returns, so queryMesh must
                 // not keep a reference to it.
                 queryMesh(physics::CollisionMesh(assets::parseTrackCollision(input, "fuzz.cld"), 1000.0f));
             });
         },
         [raceCollision] {
             return std::vector<Bytes>{raceCollision,
                                       testing_support::writeTrackCollision(testing_support::makeFlatSquare(10)),
                                       testing_support::writeTrackCollision(testing_support::makeWalledLoop(50, 8, 6, -1, 2))};
         }},
        {"short race",
         [](const Bytes& input) {
             // A pair of the spline text and the collision file.
             const auto files = splitPair(input);
             // An input that does not split into two parts is skipped.
             if (!files)
                 return;
             refusing([&] {
                 // The spline is read first, so if it is refused the collision half of the pair is
                 // not read at all.
                 const assets::RouteSpline route = assets::parseRouteSpline(textOf(files->first));
                 const physics::CollisionMesh mesh(assets::parseTrackCollision(files->second, "fuzz.cld"), 1000.0f);
                 shortRace(route, mesh);
             });
         },
         [raceSpline, raceCollision] { return std::vector<Bytes>{pairOf(bytesOf(raceSpline), raceCollision)}; }},
    };
}

}  // namespace fuzzing
