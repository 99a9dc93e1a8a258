/*
 * Feeds CrewSpeech hand-made car snapshots tick by tick and checks the line number it returns,
 * with -1 for silence. A mate's line is 128 + 35 × voice + its entry in the line table, while the
 * rival's lines lie in blocks of 16. The speech object remembers places, laps and quiet times
 * between ticks, so the order of calls matters and the first ticks of a test often only use up
 * that opening state. The last tests load the line table from config/speech.toml through the
 * global layers and compare it with the built-in defaults.
 */
#include "session/crew_speech.h"

#include "core/layers.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>

namespace {

using Speech = game::CrewSpeech;

// Runs a speaker's opening quiet time out without saying anything.
constexpr float kCrewQuiet = 6.0f;
constexpr float kCrewGap = 3.0f;  // more than the 2 s a speaker keeps quiet after a line

Speech::Car crewCar(int place, int lap) {
    Speech::Car car;
    car.place = place;
    car.lap = lap;
    return car;
}

// One mate of voice 0, no rival.
struct OneMate {
    // The mate's pair starts with its voice, the 0 after the list leaves the rival out, and the
    // last argument is the seed. The car count decides which place is the last one.
    explicit OneMate(int voice = 0, int cars = 6) : speech({{voice, 1}}, 0, 1) { speech.setCarCount(cars); }
    // Past the quiet time, with its place and first lap taken.
    void settle(int place) {
        // The first tick ends the opening quiet, the second speaks the place and the third passes
        // the first lap in silence. After that an unchanged car gives no line, so the next one
        // belongs to the event under test.
        say(crewCar(place, 1), kCrewQuiet);
        say(crewCar(place, 1));
        say(crewCar(place, 1));
    }
    int say(Speech::Car car, float dt = kCrewGap) {
        // tick writes into this list, so tests read talked and the knock counts from it
        // afterwards. Each call replaces the list, so a flag stays set only if the caller passes
        // it again.
        cars = {car};
        return speech.tick(dt, cars, Speech::Car{}, player);
    }
    Speech speech;
    std::vector<Speech::Car> cars;
    Speech::Player player;
};

TEST(CrewSpeech, MatePlaceLinesByDirectionAndField) {
    OneMate mate(0, 8);
    EXPECT_EQ(mate.say(crewCar(3, 1), kCrewQuiet), -1) << "quiet for the first 5 s";
    EXPECT_EQ(mate.say(crewCar(3, 1)), 128 + 5) << "the first place seen counts as gained";
    // The place picks the entry: 2nd uses the second of 0, 3, 5, 7, 9, which gives 128 + 3.
    EXPECT_EQ(mate.say(crewCar(2, 1)), 131);
    EXPECT_EQ(mate.say(crewCar(3, 1)), 128 + 4);
    EXPECT_EQ(mate.say(crewCar(7, 1)), 128 + 1) << "7th of 8: place-other";
    EXPECT_EQ(mate.say(crewCar(7, 1)), -1);
    EXPECT_EQ(mate.say(crewCar(8, 1)), 128 + 1) << "last place";

    Speech::Lines lines;
    lines.placeLast = 20;
    lines.placeOther = 21;
    Speech speech({{1, 1}}, 0, 1, lines);
    speech.setCarCount(8);
    std::vector<Speech::Car> cars = {crewCar(3, 1)};
    speech.tick(kCrewQuiet, cars, {}, {});
    speech.tick(kCrewGap, cars, {}, {});
    cars = {crewCar(8, 1)};
    EXPECT_EQ(speech.tick(kCrewGap, cars, {}, {}), 128 + 35 + 20);
    cars = {crewCar(7, 1)};
    EXPECT_EQ(speech.tick(kCrewGap, cars, {}, {}), 128 + 35 + 21);
}

TEST(CrewSpeech, PassingThePlayerIsSaidBeforeThePlace) {
    OneMate mate;
    mate.player.hasCar = true;
    mate.player.place = 3;
    mate.settle(3);
    Speech::Car car = crewCar(2, 1);
    car.aheadOfPlayer = true;
    // Passing and the gained place arrive in one snapshot, but a tick returns a single line. The
    // place is not lost: it comes 0.1 s later, without the usual gap.
    EXPECT_EQ(mate.say(car, 0.1f), 128 + 32);
    EXPECT_TRUE(mate.cars[0].talked);
    EXPECT_EQ(mate.say(car, 0.1f), 128 + 3) << "the place follows at the next free call";
    EXPECT_EQ(mate.say(car), -1);
}

TEST(CrewSpeech, FinishingFirstIsSaidOnceThenSilence) {
    OneMate mate;
    mate.say(crewCar(1, 1), kCrewQuiet);
    mate.say(crewCar(1, 1));
    EXPECT_EQ(mate.say(crewCar(1, 1)), -1) << "the first lap gives no line";
    EXPECT_EQ(mate.say(crewCar(1, 2)), 128 + 22);
    Speech::Car done = crewCar(1, 3);
    done.finished = true;
    EXPECT_EQ(mate.say(done), 128 + 24);
    // Nitro, steering damage and a lost place would each give a line during the race; after the
    // finish none may.
    done.nitroOn = true;
    done.steeringDamaged = true;
    done.place = 2;
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(mate.say(done), -1);
}

TEST(CrewSpeech, MateEventLinesAndTheirVoiceBlock) {
    const struct {
        const char* event;
        void (*set)(Speech::Car&, Speech::Player&);
        int line;
    } cases[] = {
        {"nitro", [](Speech::Car& c, Speech::Player&) { c.nitroOn = true; }, 15},
        {"out of nitro", [](Speech::Car& c, Speech::Player&) { c.hasNitro = true; }, 16},
        {"spun", [](Speech::Car& c, Speech::Player&) { c.spun = true; }, 10},
        {"blocked", [](Speech::Car& c, Speech::Player&) { c.blocked = 0.6f; }, 30},
        {"tailgated", [](Speech::Car& c, Speech::Player&) { c.tailgating[1] = 2.0f; }, 29},
        {"car knock", [](Speech::Car& c, Speech::Player&) { c.carKnock = 2; }, 26},
        {"wall knock", [](Speech::Car& c, Speech::Player&) { c.wallKnock = 1; }, 14},
        {"player spun", [](Speech::Car&, Speech::Player& p) { p.hasCar = p.spun = true; }, 31},
        {"steering", [](Speech::Car& c, Speech::Player&) { c.steeringDamaged = true; }, 13},
    };
    for (const auto& c : cases) {
        // A fresh mate for each case keeps one event's rest or memory from silencing the next.
        OneMate mate(2);
        mate.settle(4);
        // Same place and lap as in settle, so only the event set below can speak. With voice 2 the
        // nitro case gives 128 + 70 + 15 = 213.
        Speech::Car car = crewCar(4, 1);
        c.set(car, mate.player);
        EXPECT_EQ(mate.say(car), 128 + 2 * 35 + c.line) << c.event;
        EXPECT_EQ(mate.cars[0].carKnock + mate.cars[0].wallKnock, 0) << c.event << ": a knock said is taken";
    }
}

TEST(CrewSpeech, SteeringIsSaidEvenWhileTheSpeakerRests) {
    OneMate mate;
    Speech::Car car = crewCar(4, 0);
    car.steeringDamaged = true;
    // Only 0.1 s has passed, well inside the opening quiet, yet the line comes. The second call
    // shows that damage which stays set is reported once.
    EXPECT_EQ(mate.say(car, 0.1f), 128 + 13);
    EXPECT_EQ(mate.say(car, 0.1f), -1);
}

TEST(CrewSpeech, RivalLinesAndTheFinishOverridingAPlaceLine) {
    Speech::Player player;
    player.hasCar = true;
    player.place = 3;
    Speech::Car rival = crewCar(4, 1);
    std::vector<Speech::Car> none;
    // Seed 3's first draw is 144813, whose low two bits pick entry 1.
    Speech speech({}, 3, 3);
    EXPECT_EQ(speech.tick(kCrewQuiet, none, rival, player), -1);
    EXPECT_EQ(speech.tick(kCrewGap, none, rival, player), -1) << "the first place seen is silent";
    rival.place = 2;
    rival.aheadOfPlayer = true;
    EXPECT_EQ(speech.tick(kCrewGap, none, rival, player), 2 * 16 + 3);

    // The lost place and the finish come in the same snapshot, and the finish must win. The draw
    // may pick either finished-behind line, 5 or 11, so both 37 and 43 are accepted.
    rival.place = 3;
    rival.aheadOfPlayer = false;
    rival.behindPlayer = true;
    rival.finished = true;
    player.place = 2;
    const int said = speech.tick(0.1f, none, rival, player);
    EXPECT_TRUE(said == 2 * 16 + 5 || said == 2 * 16 + 11) << said;
    rival.place = 2;
    EXPECT_EQ(speech.tick(kCrewGap, none, rival, player), -1);
}

TEST(CrewSpeech, SameSeedAndSnapshotsGiveTheSameLines) {
    const auto run = [] {
        Speech speech({{0, 1}, {1, 2}}, 2, 99);
        std::vector<int> said;
        // Places, laps, tactics and the rival's side change at different rates, so many kinds of
        // line compete. Steps of 1.5 s are shorter than the 2 s rest, so some ticks also fall into
        // it.
        for (int i = 0; i < 60; ++i) {
            std::vector<Speech::Car> cars = {crewCar(1 + i % 5, 1 + i / 10), crewCar(6 - i % 4, 1 + i / 12)};
            cars[0].tactic = i % 3;
            cars[1].tactic = (i / 2) % 3;
            Speech::Car rival = crewCar(2 + i % 3, 1);
            rival.aheadOfPlayer = i % 2 == 0;
            rival.behindPlayer = !rival.aheadOfPlayer;
            said.push_back(speech.tick(1.5f, cars, rival, {true, false, 3}));
        }
        return said;
    };
    const std::vector<int> first = run();
    EXPECT_EQ(first, run());
    // Two silent runs would be equal as well, so the run must also have spoken more than five
    // times.
    EXPECT_GT(std::count_if(first.begin(), first.end(), [](int l) { return l >= 0; }), 5);
}

class CrewSpeechLines : public ::testing::Test {
protected:
    // The layers are global: without this reset, later tests would still look in this test's
    // temporary folder.
    void TearDown() override { core::setLayers({}); }
    Speech::Lines loadWith(const std::string& text) {
        dir.write("program/config/speech.toml", text);
        core::setLayers({(dir.path() / "program").string(), {}});
        return Speech::loadLines();
    }
    testing_support::TempDir dir;
};

TEST_F(CrewSpeechLines, FileValuesOverwriteTheDefaultsKeyByKey) {
    const Speech::Lines defaults;
    // Each key is judged alone. A short list replaces only its leading entries, a long one loses
    // its surplus, 3.0 counts as 3 and true as 1, while 3.5, a string, or a single number where a
    // list belongs leaves the default.
    Speech::Lines l = loadWith("[mate]\nsteady = [40]\nplace-gained = 3\nnitro = 3.0\nspun = 3.5\n"
                               "new-lap = true\n[bank]\nmate-base = \"x\"\n[rival]\nfinished-ahead = [1, 2, 3]\n");
    EXPECT_EQ(l.steady, (std::array<std::int32_t, 3>{40, 34, 33}));
    EXPECT_EQ(l.placeGained, defaults.placeGained);
    EXPECT_EQ(l.nitro, 3);
    EXPECT_EQ(l.spun, defaults.spun);
    EXPECT_EQ(l.newLap, 1);
    EXPECT_EQ(l.mateBase, defaults.mateBase);
    EXPECT_EQ(l.finishedAhead, (std::array<std::int32_t, 2>{1, 2}));

    testing_support::LogCapture log;
    // A syntax error drops the whole file, so even the well-formed nitro line has no effect.
    l = loadWith("[mate\nnitro = 4\n");
    EXPECT_EQ(l.nitro, defaults.nitro);
    EXPECT_TRUE(log.has("config/speech.toml line 1", 3));
}

TEST_F(CrewSpeechLines, ShippedFileHoldsTheDefaults) {
    core::setLayers({TARNVALE_SOURCE_TREE, {}});
    const Speech::Lines shipped = Speech::loadLines();
    const Speech::Lines defaults;
    EXPECT_EQ(shipped.steady, defaults.steady);
    EXPECT_EQ(shipped.placeGained, defaults.placeGained);
    EXPECT_EQ(shipped.rivalPassedByPlayer, defaults.rivalPassedByPlayer);
    EXPECT_EQ(shipped.mateLines, defaults.mateLines);
    EXPECT_EQ(shipped.wallKnock, defaults.wallKnock);
    EXPECT_EQ(shipped.playerSpun, defaults.playerSpun);
    // Every key of the file is read: a copy with each value raised by 1000 changes every field.
    const std::string text = testing_support::readFileText(std::string(TARNVALE_SOURCE_TREE) + "/config/speech.toml");
    std::string raised;
    bool comment = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A # opens a comment that lasts until the newline; digits inside it are copied unchanged.
        comment = text[i] == '#' || (comment && text[i] != '\n');
        if (comment || !std::isdigit(static_cast<unsigned char>(text[i]))) {
            raised += text[i];
            continue;
        }
        std::size_t end = i;
        while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end])))
            ++end;
        // The whole run of digits is raised as one number, so 16 becomes 1016 and not two raised
        // digits.
        raised += std::to_string(std::stoi(text.substr(i, end - i)) + 1000);
        // The loop's own ++i then lands on the first character after the number.
        i = end - 1;
    }
    const Speech::Lines r = loadWith(raised);
    EXPECT_EQ(r.leaderLines, 1016);
    EXPECT_EQ(r.placeGained, (std::array<std::int32_t, 5>{1000, 1003, 1005, 1007, 1009}));
    EXPECT_EQ(r.finishedBehind, (std::array<std::int32_t, 2>{1005, 1011}));
    EXPECT_EQ(r.steering, 1013);
    EXPECT_EQ(r.rivalPassedPlayer[3], 1009);
}

}  // namespace
