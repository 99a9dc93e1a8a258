/*
 * Chooses what the race speech says next. tick asks the rival leader first, then the mates in
 * order, and returns at the first line found; speakers after that one are not looked at, and their
 * timers stand still for that call. Each Speaker remembers what it has already announced, so
 * changes of place, lap or tactic show up as a difference between that memory and the car's
 * snapshot. A speaker is free once its cooldown is below zero.
 */
#include "session/crew_speech.h"

#include "core/config.h"
#include "core/game_files.h"
#include "core/log.h"
#include "race/minimal_random.h"

#include <exception>
#include <string>

namespace game {
namespace {

constexpr float kTalkCooldown = 2.0f;   // seconds a speaker keeps quiet after a line
constexpr float kRepeatTime = 20.0f;    // before the spin, blocked, tailgated and player-spun lines again
constexpr float kNitroRepeatTime = 5.0f;

// Leaves the default in place when the key is missing or its value can't be read as an integer.
void readValue(const toml::table& table, const char* key, std::int32_t& value) {
    if (const toml::node* node = table.get(key))
        if (auto read = core::configInteger(*node))
            value = *read;
}

// Overrides entry by entry: place-lost = [40, 41] gives 40, 41, 6, 8 over the built-in values.
// Entries beyond N are ignored.
template <std::size_t N>
void readValues(const toml::table& table, const char* key, std::array<std::int32_t, N>& values) {
    const toml::node* node = table.get(key);
    if (!node || !node->is_array())
        return;
    const toml::array& list = *node->as_array();
    for (std::size_t i = 0; i < N && i < list.size(); ++i)
        if (auto read = core::configInteger(*list.get(i)))
            values[i] = *read;
}

void readLines(const toml::table& root, CrewSpeech::Lines& l) {
    if (const toml::table* bank = root["bank"].as_table()) {
        readValue(*bank, "leader-lines", l.leaderLines);
        readValue(*bank, "mate-base", l.mateBase);
        readValue(*bank, "mate-lines", l.mateLines);
    }
    if (const toml::table* mate = root["mate"].as_table()) {
        readValues(*mate, "place-gained", l.placeGained);
        readValues(*mate, "place-lost", l.placeLost);
        readValue(*mate, "place-other", l.placeOther);
        readValue(*mate, "place-last", l.placeLast);
        readValue(*mate, "passed-player", l.passedPlayer);
        readValue(*mate, "attacking", l.attacking);
        readValue(*mate, "easing-off", l.easingOff);
        readValues(*mate, "steady", l.steady);
        readValue(*mate, "new-lap", l.newLap);
        readValue(*mate, "finished-first", l.finishedFirst);
        readValue(*mate, "finished", l.finished);
        readValue(*mate, "nitro", l.nitro);
        readValue(*mate, "out-of-nitro", l.outOfNitro);
        readValue(*mate, "spun", l.spun);
        readValue(*mate, "blocked", l.blocked);
        readValue(*mate, "tailgated", l.tailgated);
        readValue(*mate, "player-spun", l.playerSpun);
        readValue(*mate, "steering", l.steering);
        readValues(*mate, "car-knock", l.carKnock);
        readValues(*mate, "wall-knock", l.wallKnock);
    }
    if (const toml::table* rival = root["rival"].as_table()) {
        readValues(*rival, "passed-player", l.rivalPassedPlayer);
        readValues(*rival, "passed-by-player", l.rivalPassedByPlayer);
        readValues(*rival, "finished-ahead", l.finishedAhead);
        readValues(*rival, "finished-behind", l.finishedBehind);
    }
}

}  // namespace

CrewSpeech::Lines CrewSpeech::loadLines() {
    Lines l;
    const auto bytes = core::GameFiles::readConfig("speech.toml");
    if (!bytes)
        return l;
    try {
        const toml::table root = core::parseConfig(std::string(bytes->begin(), bytes->end()), "speech.toml");
        // Read into a copy, so that an exception halfway leaves the built-in lines whole rather
        // than partly replaced.
        Lines read = l;
        readLines(root, read);
        l = read;
    } catch (const std::exception& error) {
        core::logConfigFault("config/" + std::string(error.what()) + "; the race speech keeps its own lines");
    }
    return l;
}

CrewSpeech::CrewSpeech(const std::vector<Mate>& crewMates, int rivalCrewNumber, unsigned seed)
    : CrewSpeech(crewMates, rivalCrewNumber, seed, Lines{}) {}

CrewSpeech::CrewSpeech(const std::vector<Mate>& crewMates, int rivalCrewNumber, unsigned seed,
                       const Lines& speechLines)
    : lines(speechLines), rivalCrew(rivalCrewNumber), random(minimalSeed(seed)) {
    for (const Mate& mate : crewMates) {
        Speaker speaker;
        speaker.tactic = mate.tactic;
        speaker.voice = mate.voice;
        mates.push_back(speaker);
    }
    rival.tactic = 1;
    rival.voice = 0;
}

int CrewSpeech::tick(float dt, std::vector<Car>& cars, const Car& rivalCar, const Player& player) {
    if (rivalCrew > 0) {
        const int l = pickRival(rival, rivalCar, player, dt);
        if (l >= 0)
            return l + (rivalCrew - 1) * lines.leaderLines;
    }
    for (std::size_t i = 0; i < mates.size() && i < cars.size(); ++i) {
        const int l = pickMate(mates[i], cars[i], player, dt);
        if (l >= 0)
            return l + lines.mateBase + mates[i].voice * lines.mateLines;
    }
    return -1;
}

int CrewSpeech::pickRival(Speaker& s, const Car& c, const Player& player, float dt) {
    // Returns before the cooldown runs down, so the rival's opening 5 seconds count from its first
    // lap.
    if (c.lap == 0)
        return -1;
    int line = -1;
    // Places are compared only once the cooldown has run out, so one lost and won back in between
    // goes unnoticed. The first comparison is against -1 and only records the place.
    if (c.place != s.lastPlace && s.cooldown < 0) {
        s.lastPlace = c.place;
        if (s.firstChange) {
            s.firstChange = false;
        } else if (player.hasCar && c.aheadOfPlayer) {
            line = lines.rivalPassedPlayer[nextMinimal(random) & 3u];
            s.cooldown = kTalkCooldown;
        } else if (player.hasCar && c.behindPlayer) {
            line = lines.rivalPassedByPlayer[nextMinimal(random) & 3u];
            s.cooldown = kTalkCooldown;
        }
    }
    // Finishing does not wait for the cooldown and replaces a line chosen above. Without a player
    // car the finishedBehind lines are used.
    if (c.finished && !s.done) {
        s.done = true;
        const std::size_t pick = 1 - (nextMinimal(random) & 1u);
        line = player.hasCar && c.place < player.place ? lines.finishedAhead[pick] : lines.finishedBehind[pick];
    }
    s.cooldown -= dt;
    return line;
}

// The checks run in order. One that starts the cooldown shuts out the later checks that ask
// isFree; their events stay unrecorded and can still be spoken of at a later call if they hold
// until then. After the finishing line the speaker stays silent.
int CrewSpeech::pickMate(Speaker& s, Car& c, const Player& player, float dt) {
    if (s.done)
        return -1;
    int line = -1;
    const auto isFree = [&s] { return s.cooldown < 0; };
    const auto said = [&](int value) {
        line = value;
        s.cooldown = kTalkCooldown;
    };

    if (c.tactic != s.tactic && isFree()) {
        // A mate's first change of tactic is recorded without a word.
        if (s.firstChange) {
            s.firstChange = false;
        } else {
            if (c.tactic == 2) {
                line = lines.attacking;
            } else if (c.tactic == 0) {
                line = lines.easingOff;
            } else {
                const std::uint32_t r = nextMinimal(random);
                // Half the draws give the general line; the others depend on whether the mate was
                // easing off before.
                line = (r & 1u) == 0 ? lines.steady[0] : s.tactic == 0 ? lines.steady[1] : lines.steady[2];
            }
            s.cooldown = kTalkCooldown;
            c.talked = true;
        }
        s.tactic = c.tactic;
    }

    if (c.place != s.lastPlace && c.lap != 0 && isFree()) {
        // The unset lastPlace of -1 counts as a gain, so the first place is announced as one.
        const bool gained = s.lastPlace < 0 || c.place == 1 || c.place < s.lastPlace;
        if (gained && player.hasCar && s.placeAnnounced && c.aheadOfPlayer) {
            // The pass is announced first; the place follows at the next call.
            line = lines.passedPlayer;
            c.talked = true;
            // lastPlace is left alone, so the next call finds the same change, and the cleared
            // flag then sends it to the other branch.
            s.placeAnnounced = false;
        } else {
            // placeGained starts at first place, placeLost at second: dropping to third reads
            // placeLost[1].
            if (gained)
                line = c.place >= 1 && c.place <= 5 ? lines.placeGained[c.place - 1] : lines.placeOther;
            else
                line = c.place >= 2 && c.place <= 5 ? lines.placeLost[c.place - 2] : lines.placeOther;
            if (c.place == carCount)
                line = lines.placeLast;
            s.lastPlace = c.place;
            s.placeAnnounced = true;
            c.talked = true;
            s.cooldown = kTalkCooldown;
        }
    }

    // A finish is noticed only together with a change of lap. The step from lap 0 to 1 has no line
    // but still starts the cooldown.
    if (c.lap != s.lastLap && isFree()) {
        if (c.finished) {
            line = c.place == 1 ? lines.finishedFirst : lines.finished;
            s.done = true;
        } else if (c.lap >= 2) {
            line = lines.newLap;
        }
        s.lastLap = c.lap;
        s.cooldown = kTalkCooldown;
    }

    if (c.nitroOn && s.nitroTimer < 0 && isFree()) {
        said(lines.nitro);
        s.nitroTimer = kNitroRepeatTime;
    }

    // Said once per speaker, even if the nitro is refilled.
    if (c.hasNitro && c.nitroLeft == 0.0f && !s.outOfNitroSaid && isFree()) {
        line = lines.outOfNitro;
        s.outOfNitroSaid = true;
    }

    if (c.spun && s.spinTimer < 0 && isFree()) {
        said(lines.spun);
        c.spinSaid = true;
        c.talked = true;
        s.spinTimer = kRepeatTime;
    }

    if (c.blocked > 0.5f && s.blockedTimer < 0 && isFree()) {
        said(lines.blocked);
        c.talked = true;
        s.blockedTimer = kRepeatTime;
    }

    if ((c.tailgating[0] > 2.0f || c.tailgating[1] > 1.9f) && s.tailgatedTimer < 0 && isFree()) {
        said(lines.tailgated);
        c.talked = true;
        s.tailgatedTimer = kRepeatTime;
    }

    if ((c.carKnock == 1 || c.carKnock == 2) && isFree()) {
        said(lines.carKnock[c.carKnock == 2 ? 1 : 0]);
        c.carKnock = 0;
        c.talked = true;
    }

    if ((c.wallKnock == 1 || c.wallKnock == 2) && isFree()) {
        said(lines.wallKnock[c.wallKnock == 2 ? 1 : 0]);
        c.wallKnock = 0;
        c.talked = true;
    }

    if (player.hasCar && player.spun && s.playerSpunTimer < 0 && isFree()) {
        said(lines.playerSpun);
        s.playerSpunTimer = kRepeatTime;
    }

    // Does not ask isFree: damaged steering replaces any line chosen above, once.
    if (c.steeringDamaged && !s.steeringSaid) {
        said(lines.steering);
        s.steeringSaid = true;
    }

    s.cooldown -= dt;
    s.nitroTimer -= dt;
    s.spinTimer -= dt;
    s.blockedTimer -= dt;
    s.tailgatedTimer -= dt;
    s.playerSpunTimer -= dt;
    return line;
}

}  // namespace game
