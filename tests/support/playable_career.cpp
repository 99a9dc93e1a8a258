#include "tests/support/playable_career.h"

#include <array>
#include <vector>

#include "core/text.h"
#include "tests/support/playable_text.h"
#include "tests/support/playable_track.h"

namespace testing_support {

namespace {

std::vector<unsigned char> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

// Each rival crew's leader and second driver.
const char* const kCrewDrivers[8][2] = {
    {"Odile Varga", "Tam Brook"},   {"Piet Lorne", "Ines Cray"},  {"Ruta Sallow", "Mick Fenn"},
    {"Ida Osk", "Lia Hartwell"},    {"Kasia Drum", "Joss Pike"},  {"Emil Stray", "Nora Vell"},
    {"Tobin Marsh", "Ada Quill"},   {"Vera Holt", "Sid Rook"}};

// The districts of the two tracks' routes, the first word of every route line: the docks' "Wharf"
// and the quarry's "Pit", which the text's captions of districts 0 and 1 name.
const char* const kDistricts[] = {"Wharf", "Pit"};

// A circuit line of the crew file on track t's route: its district word, the route, its length
// (2.5 km) and its extra figure.
std::string circuitLine(const RingTrackLook& track, std::size_t t) {
    return std::string("  Circuit ") + kDistricts[t] + " " + core::toLower(track.route) + " 2.5 3\n";
}

// The crews' flyers, crew 0 (the player's) first: each crew's logo and the colour of its flyer's
// texts, pale enough to read on the calendar's dark paper and each of its own.
std::string flyersText() {
    std::string text = "; The crews' flyers: a block a crew, the player's first.\n";
    for (int crew = 0; crew <= 8; ++crew) {
        const std::array<int, 3>& c = kPlayableFlyerColours[static_cast<std::size_t>(crew)];
        text += "Crew ; " + std::to_string(crew) + "\n  Logo " + playableCrewLogo(crew) + "\n  FontColour " +
                std::to_string(c[0]) + " " + std::to_string(c[1]) + " " + std::to_string(c[2]) + "\n";
        if (crew == 0)
            text += "  PlayerFontColour 255 255 255\n";
    }
    return text;
}

}  // namespace

std::string playableCrewLogo(int crew) { return "ui_crewlogo_" + std::to_string(crew); }

void addPlayableCareer(RaceGame& game) {
    const std::vector<RingTrackLook> tracks = playableTrackLooks();
    // The player's own crew, whose district is the only one a new player may host a race in: its
    // turf is the docks, and it races the quarry too. The host page opens on a point-to-point
    // meeting, which the docks' point-to-point route (three quarters of the ring) runs; a hosted
    // sprint runs the docks' sprint route (as long), and the docks' show-off route is the crew's
    // cruise. The other lines of a crew's block are the rivals' alone.
    std::string crews = "[BeginCrew] 0\n";
    for (std::size_t t = 0; t < tracks.size(); ++t)
        crews += circuitLine(tracks[t], t);
    const auto routeLines = [&crews](const char* key, const std::vector<std::string>& routes, const char* length) {
        for (const std::string& route : routes)
            crews += std::string("  ") + key + " " + kDistricts[0] + " " + core::toLower(route) + " " + length + "\n";
    };
    routeLines("P2P", tracks.front().pointToPoints, "1.9");
    routeLines("Sprint", tracks.front().sprints, "1.9");
    routeLines("Cruise", tracks.front().cruises, "2.5");
    crews += "[EndCrew]\n";
    std::string challenges;
    for (int crew = 1; crew <= 8; ++crew) {
        const std::string n = std::to_string(crew);
        crews += "[BeginCrew] " + n + "\n  EntranceFee " + std::to_string(100 * crew) + "\n";
        // The prizes of the crew's meetings for the first three places, five times its fee and
        // less, before the career scales them by the meeting's class.
        crews += "  PrizeMoney " + std::to_string(500 * crew) + " " + std::to_string(250 * crew) + " " +
                 std::to_string(100 * crew) + "\n";
        // Each driver with the short name the phone book and the side bet's talk call them by:
        // the first name.
        for (const char* driver : kCrewDrivers[crew - 1]) {
            const std::string name = driver;
            crews += "  DriverName \"" + name + "\" 80 70\n  ShortDriverName \"" + name.substr(0, name.find(' ')) +
                     "\"\n";
        }
        // The crews are named as the game's text names them.
        for (const std::string& other : playableCrewNames())
            crews += "  WillAttendAt \"" + other + "\"\n";
        for (int factor = 0; factor < 10; ++factor)
            crews += "  RespectFactor " + std::string(factor == crew - 1 ? "90" : "10") + "\n";
        // Every rival crew's first circuit is the quarry's, so the crews' homes give the districts
        // in another order than the captions; the docks are no rival crew's first circuit, and
        // every crew races there too.
        for (std::size_t t = tracks.size(); t-- > 0;)
            crews += circuitLine(tracks[t], t);
        crews += "  ProbCircuit 1\n[EndCrew]\n";
        // One challenge each: a lap in 90 seconds in the game's car, on the crew's first circuit.
        challenges += "[BeginCrew] " + n + "\nChallenge LapTime 90 " + kRaceGameCar + " 1000 0\n[EndCrew]\n";
    }
    game.scripts["cmscrews.txt"] = bytesOf(crews);
    game.scripts["cmscrewchallenges.txt"] = bytesOf(challenges);
    game.scripts["cmsflyers.txt"] = bytesOf(flyersText());
    // Mate 0 is the player's own place; the others offer to join, each with a driving ability and a
    // recovery in percent, which the phone's mate page shows in meters.
    game.scripts["cmscrewmates.txt"] = bytesOf(
        "[BeginCrewMate] 0\nName \"Mate Zero\"\n[EndCrewMate]\n"
        "[BeginCrewMate] 1\nName \"Dell Amory\"\nJoinCrewIdx 1\nJoinThreshold 300\nDrivingAbility 55\nRecover 40\n"
        "[EndCrewMate]\n"
        "[BeginCrewMate] 2\nName \"Fen Oakes\"\nJoinCrewIdx 2\nJoinThreshold 5000\nDrivingAbility 70\nRecover 65\n"
        "[EndCrewMate]\n");
    game.scripts["cmsplayerscrewcollection.txt"] =
        bytesOf(std::string("BeginCar ") + kRaceGameCar + "\nBaseColour 200 20 20\nEndCar\n");
    // A second car on the same model, by another maker: the game's text numbers it apart from the
    // first by its name (tests/support/playable_text.cpp).
    const std::string coupe = std::string("[BeginCar] ") + kRaceGameCar + " \"" + kPlayableCoupeName +
                              "\"\n  MANUFACTURER Quill Vale\n  VALUE 26000\n  STANDARDWHEELS racer_wheel\n[EndCar]\n";
    // It follows the fixture car's definition, which a look-up of the shared identifier finds.
    std::vector<unsigned char>& defs = game.scripts["cardefs.txt"];
    const std::string text(defs.begin(), defs.end());
    const std::size_t end = text.find("[EndCar]\n") + std::string("[EndCar]\n").size();
    defs.insert(defs.begin() + static_cast<std::ptrdiff_t>(end), coupe.begin(), coupe.end());
    // The custom race's one car group.
    game.scripts["arcadeunlock.txt"] = bytesOf(std::string("Level\nCar ") + kRaceGameCar + "\n");
}

}  // namespace testing_support
