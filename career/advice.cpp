/*
 * Scores thirteen kinds of hint against the career and draws one by chance, favouring high scores.
 * The draw leaves its kind and event slot in the career, where the answer, the meeting, the phone
 * and the text lines read them. A settled hint becomes the last kind, which the next draw passes
 * over. Crew challenges run alongside: finding one fills the challenge fields, and marking it
 * stores the car's power so that the same offer is not repeated until the car improves.
 */
#include "career/advice.h"

#include "career/car_rules.h"
#include "race/race_parts.h"

#include <algorithm>
#include <cmath>

namespace game::career::advice {

namespace {

// A kind that applies is accepted about one time in ten per pass, so over 100 passes it is missed
// with a chance of 0.9 to the power 100, about 0.003 %. The highest priority therefore nearly
// always wins, and chance mainly settles ties.
constexpr int kPasses = 100;
constexpr AdviceKind kPassOrder[] = {8, 12, 9, 0, 1, 2, 10, 3, 4, 5, 6, 7, 11};
constexpr std::int32_t kFirstTitle = 1694;
constexpr std::int32_t kFirstBody = 1679;
constexpr std::int32_t kFirstTip = 1709;
constexpr std::int32_t kFirstOffer = 5;
constexpr std::int32_t kCircuit = 4;
constexpr std::int32_t kPointToPoint = 3;
constexpr std::int32_t kShowOff = 2;
constexpr std::int32_t kSprint = 5;
constexpr std::int32_t kRise = 5000;  // a car or collection worth this much more is news

// A verdict that fails mayGo closes the event even with `loosely`; that flag only drops the test
// of the reason.
bool openToPlayer(const Career& career, const Event& e, bool loosely) {
    const EntryVerdict v = career.entry(e);
    if (!mayGo(v))
        return false;
    return loosely || entryReason(v) == 6 || entryReason(v) == 4;
}

// The first slot of a filled, open event of the race kind that the player may enter (or may
// enter but for the money; with `loosely`, that is open to the player at all); -1 none.
std::int32_t findEvent(const Career& career, std::int32_t raceKind, bool loosely, std::int32_t host = -1) {
    // Slots are tried from the lowest up and the first match wins. The plain field tests come
    // first, so the entry rules are worked out only for events that could match.
    for (std::size_t i = 0; i < career.state.events.size(); ++i) {
        const Event& e = career.state.events[i];
        if (e.listed == 0 || e.finished != 0 || e.fillCount == 0 || e.raceKind != raceKind)
            continue;
        // A negative host, the default, turns this filter off.
        if (host >= 0 && e.hostCrew != host)
            continue;
        if (openToPlayer(career, e, loosely))
            return static_cast<std::int32_t>(i);
    }
    return -1;
}

// Any listed, unfinished event the player may enter or could but for the money.
std::int32_t findAnyEvent(const Career& career) {
    // Unlike findEvent, this asks for no race kind and does not look at fillCount.
    for (std::size_t i = 0; i < career.state.events.size(); ++i) {
        const Event& e = career.state.events[i];
        if (e.listed != 0 && e.finished == 0 && openToPlayer(career, e, false))
            return static_cast<std::int32_t>(i);
    }
    return -1;
}

// The usual priority by the crew's rights: without the race right, without the pink-slip
// right, else with or without the leader-race right.
std::int32_t byRights(const Career& career, std::int32_t crew, std::int32_t noRace, std::int32_t noPink,
                      std::int32_t withLeader, std::int32_t without) {
    // The crew must be a valid index. The rights are tested in order, so a crew that lacks both
    // the race and the pink-slip right gets noRace. With 4, 3, 1, 2 as arguments, a crew holding
    // just the race right gives 3.
    const auto& rights = career.state.crews[static_cast<std::size_t>(crew)].rights;
    if (rights[1] == 0)
        return noRace;
    if (rights[2] == 0)
        return noPink;
    return rights[3] != 0 ? withLeader : without;
}

// A sponsored event's slot lacks a prototype part on some garage car of its class.
bool lacksPrototype(const Career& career, const Event& e) {
    if (e.carClass == 8 || e.carClass == -1)
        return false;
    const CareerData& data = *career.data;
    // A slot outside the ten part categories (a damaged save) asks for no particular part.
    const bool anySlot = e.sponsorSlot < 0 || e.sponsorSlot >= 10;
    // One matching car that lacks the part is enough; with no garage car of the event's class the
    // answer is false.
    for (const CarRecord& car : career.state.garage) {
        if (data.classOf(car.power) != e.carClass)
            continue;
        if (anySlot)
            return true;
        const auto slot = static_cast<std::size_t>(e.sponsorSlot);
        const std::int8_t fitted = car.parts[slot];
        if (fitted == -1)
            return true;
        const assets::PerformancePart* part = nullptr;
        if (data.parts) {
            const auto category = static_cast<assets::PartCategory>(slot);
            part = data.parts->catalogue.find(category, static_cast<std::uint8_t>(fitted));
            // A fitted number that the catalogue does not know is judged as part 0 of its
            // category.
            if (!part)
                part = data.parts->catalogue.find(category, 0);
        }
        // Any level but 3 counts as lacking, and so does a part that could not be looked up
        // because no catalogue is loaded.
        if (!part || part->level != 3)
            return true;
    }
    return false;
}

// The mark a challenge car's power leaves: its whole horsepower within 1 to 32767. The mark is
// kept in 16 bits and 0 means never offered, so a car under 1 bhp (a model whose figures a
// partial install lacks) would be offered on every return to the hub, and one above 32767 would
// wrap and read as improved for ever.
std::int32_t challengeMark(float power) {
    constexpr float kLeastMark = 1.0f;
    constexpr float kMostMark = 32767.0f;
    // 250.9 leaves 250, 0.4 leaves 1 and 40000 leaves 32767.
    const float whole = std::trunc(power);
    // Written so that a power that is not a number takes the least mark.
    return static_cast<std::int32_t>(whole >= kMostMark ? kMostMark : whole >= kLeastMark ? whole : kLeastMark);
}

// Returns the priority of the first challenge worth offering, or 0. Only crews among the phone
// contacts are asked, in crew order. A hit also writes the challenge fields of the career, which
// markChallenge and shownCrew rely on; a result of 0 leaves them as they were.
std::int32_t crewChallenge(Career& career) {
    const CareerState& state = career.state;
    const std::vector<std::int32_t> contacts = phoneContactValues(state);
    for (std::int32_t crew = 1; crew < kCrewCount; ++crew) {
        if (std::find(contacts.begin(), contacts.end(), crew) == contacts.end())
            continue;
        const CrewState& saved = state.crews[static_cast<std::size_t>(crew)];
        const CrewData& tables = career.data->crews[static_cast<std::size_t>(crew)];
        for (std::size_t k = 0; k < 3; ++k) {
            if (saved.challengesWon[k] != 0 || tables.challengeCars[k] == 0)
                continue;
            // Takes the first garage car of the wanted model, so a stronger duplicate further back
            // is not considered.
            const auto car = std::find_if(state.garage.begin(), state.garage.end(), [&](const CarRecord& record) {
                return recordCar(record, *career.data) == tables.challengeCars[k];
            });
            if (car == state.garage.end())
                continue;
            const std::int32_t power = challengeMark(car->power);
            // The marks lie flat, three to a crew: crew 2, challenge 1 is at index 7.
            const std::int16_t seen = state.challengeMarks[static_cast<std::size_t>(crew) * 3 + k];
            std::int32_t result = 0;
            // A mark of 0 makes this a first offer. With a mark of 200, a car now at 250 is
            // offered again as improved, while one still at 200 is skipped.
            if (seen == 0)
                result = kFirstOffer;
            else if (power > seen)
                result = career.data->challengeImproved;
            else
                continue;
            career.challengeCrew = crew;
            career.challengeNumber = static_cast<std::int32_t>(k);
            career.challengePower = power;
            return result;
        }
    }
    return 0;
}

// Once marked, the car's power no longer exceeds its mark, so crewChallenge skips it until the
// power rises. The cast keeps the value because challengeMark holds it within 1 to 32767.
void markChallenge(Career& career) {
    if (career.challengeCrew < 0 || career.challengeCrew >= kCrewCount || career.challengeNumber < 0 ||
        career.challengeNumber > 2)
        return;
    career.state.challengeMarks[static_cast<std::size_t>(career.challengeCrew * 3 + career.challengeNumber)] =
        static_cast<std::int16_t>(career.challengePower);
}

// Expects slot to be -1 on entry. A kind can return 0 with slot already set, so the slot counts
// only together with a positive priority.
std::int32_t kindPriority(Career& career, AdviceKind kind, std::int32_t& slot) {
    const CareerState& state = career.state;
    const PlayerState& player = state.player;
    const CareerData& data = *career.data;
    switch (kind) {
    case 0:
        slot = findEvent(career, kCircuit, false);
        if (slot < 0)
            slot = findEvent(career, kPointToPoint, false);
        if (slot < 0)
            return 0;
        {
            const auto& rights = state.crews[1].rights;
            // Both the race and the pink-slip right are needed for 1 or 3; lacking either gives 4.
            if (rights[1] != 0 && rights[2] != 0)
                return rights[3] != 0 ? 1 : 3;
            return 4;
        }
    case 1:
        // From a respect of 350 the circuit search is skipped, and the -1 set by priority() sends
        // the code on to the sprint search.
        if (state.crews[2].respect <= 349)
            slot = findEvent(career, kCircuit, false);
        if (slot < 0)
            slot = findEvent(career, kSprint, false);
        return slot < 0 ? 0 : byRights(career, 2, 4, 3, 1, 2);
    case 2:
        slot = findEvent(career, kShowOff, false);
        // The 0 for the leader-race right means this hint stops applying once crew 3 has granted
        // it.
        return slot < 0 ? 0 : byRights(career, 3, 4, 3, 0, 2);
    case 3:
        if (player.memberCount < 2)
            return 0;
        slot = findEvent(career, kCircuit, false);
        return slot < 0 ? 0 : byRights(career, 4, 4, 3, 0, 2);
    case 4:
    case 5: {
        const bool bestCar = kind == 4;
        const std::int64_t value = bestCar ? player.bestCarValue : player.collectionValue;
        const std::int64_t seen = bestCar ? player.bestCarSeen : player.collectionSeen;
        // With 20000 already seen, 25000 qualifies and 24999 does not.
        if (value < seen + kRise)
            return 0;
        slot = findAnyEvent(career);
        // Kind 4 asks crew 5 and kind 5 asks crew 6.
        return slot < 0 ? 0 : byRights(career, kind + 1, data.noRaceRight, data.noPinkRight, 0, 2);
    }
    case 6:
        if (player.money < 15000)
            return 0;
        slot = findEvent(career, kCircuit, true);
        if (slot < 0)
            slot = findEvent(career, kSprint, true);
        if (slot < 0)
            slot = findEvent(career, kPointToPoint, data.vantzThirdAny != 0);
        return slot < 0 ? 0 : byRights(career, 7, 4, 3, 1, 2);
    case 7: {
        if (state.garage.size() < 3)
            return 0;
        for (std::int32_t crew = 1; crew < kCrewCount; ++crew) {
            const CrewState& c = state.crews[static_cast<std::size_t>(crew)];
            // The first crew that fits is stored for the call, but the priority follows the rights
            // of crew 8. The slot stays -1, as no event belongs to this hint.
            if (c.rights[2] != 0 && c.grudge < 3) {
                career.mateCrew = crew;
                return byRights(career, 8, 4, 3, 1, 2);
            }
        }
        return 0;
    }
    case 8:
        slot = findEvent(career, kPointToPoint, false, 1);
        if (slot < 0)
            slot = findEvent(career, kCircuit, false, 1);
        if (slot < 0)
            return 0;
        return player.money < 10000 ? 6 : 0;
    case 9:
        return crewChallenge(career);
    case 10:
        for (std::size_t i = 0; i < state.events.size(); ++i) {
            const Event& e = state.events[i];
            if (e.listed == 0 || e.finished != 0 || e.sponsored == 0 || !openToPlayer(career, e, false))
                continue;
            if (lacksPrototype(career, e)) {
                slot = static_cast<std::int32_t>(i);
                return data.prototypeMods;
            }
        }
        return 0;
    case 11:
        return state.garage.empty() ? 6 : 0;
    case 12:
        if (state.hostSetupSeen != 0)
            return 0;
        // 50000 gives 0, 50001 to 100000 gives 5, and more gives 6. Once hostSetupOpened has run,
        // the test above ends this hint.
        return player.money >= 100001 ? 6 : player.money >= 50001 ? 5 : 0;
    default:
        return 0;
    }
}

std::int32_t line(AdviceKind kind, std::int32_t first) {
    if (kind < 0 || kind > 12)
        return 0;
    // Kind 12 skips one line: from 1694, kind 11 gives 1705 and kind 12 gives 1707.
    return first + kind + (kind == 12 ? 1 : 0);
}

}  // namespace

std::int32_t priority(Career& career, AdviceKind kind, std::int32_t& slot) {
    slot = -1;
    return kindPriority(career, kind, slot);
}

AdviceKind choose(Career& career) {
    career.phoneYes = 0;
    std::int32_t best = 0;
    AdviceKind chosen = kNoAdvice;
    std::int32_t chosenSlot = -1;
    for (int pass = 0; pass < kPasses; ++pass)
        for (AdviceKind kind : kPassOrder) {
            std::int32_t slot = -1;
            const std::int32_t p = priority(career, kind, slot);
            // Drawn before the tests, so the loop takes 1300 numbers whichever kinds apply.
            const int r = career.random.next();
            // The strict comparison keeps the first accepted kind among equals.
            if (p > 0 && r % 10 == 5 && kind != career.lastAdviceKind && p > best) {
                best = p;
                chosen = kind;
                chosenSlot = kind == 7 || kind == 9 || kind == 11 || kind == 12 ? -1 : slot;
            }
        }
    // A due challenge overrides the draw, even if kind 9 was the last one followed. It is marked
    // only after the passes: marked earlier, kind 9 would pass over it while scoring and could put
    // another challenge in the career's fields.
    if (career.challengeDue != 0) {
        markChallenge(career);
        career.challengeDue = 0;
        chosen = 9;
        chosenSlot = -1;
    }
    career.adviceKind = chosen;
    career.adviceEvent = chosenSlot;
    career.adviceShown = 1;
    return chosen;
}

bool opensByItself(Career& career) {
    // The due flag is set even when fewer than four races keep the advice closed, so a later
    // choose() still turns to the challenge.
    career.challengeDue = crewChallenge(career) > 0 ? 1 : 0;
    if (career.challengeDue == 0 || career.state.player.raceCount() < 4)
        return false;
    choose(career);
    return true;
}

void answer(Career& career, bool yes) {
    const AdviceKind kind = career.adviceKind;
    // A yes raises one flag for the screen to follow and keeps the kind, so that meetingOpened or
    // phoneClosed can settle it. A no, or a yes without advice, clears the advice.
    if (yes && kind >= 0 && kind <= 12) {
        if (kind == 7 || kind == 9)
            career.phoneYes = 1;
        else if (kind == 11)
            career.dealerYes = 1;
        else if (kind == 12)
            career.hostYes = 1;
        else
            career.raceYes = 1;
        return;
    }
    career.adviceKind = kNoAdvice;
    career.adviceEvent = -1;
}

AdviceKind meetingOpened(Career& career, std::int32_t slot) {
    // Only the advised slot counts as following the hint. Any other meeting sets the last kind to
    // 13, so that no kind is barred from the next draw.
    const AdviceKind followed = career.adviceEvent >= 0 && career.adviceEvent == slot ? career.adviceKind : kNoAdvice;
    career.lastAdviceKind = followed;
    career.adviceEvent = -1;
    career.adviceKind = kNoAdvice;
    return followed;
}

void phoneClosed(Career& career) {
    // Calls made without phone advice leave any other pending hint alone.
    if (career.adviceKind != 7 && career.adviceKind != 9)
        return;
    career.lastAdviceKind = career.adviceKind;
    career.adviceKind = kNoAdvice;
    career.adviceEvent = -1;
}

void challengeOffered(Career& career) {
    markChallenge(career);
}

void hostSetupOpened(Career& career) {
    career.state.hostSetupSeen = 1;
}

std::int32_t titleLine(AdviceKind kind) {
    return line(kind, kFirstTitle);
}

std::int32_t bodyLine(AdviceKind kind) {
    return line(kind, kFirstBody);
}

std::int32_t tipLine(AdviceKind kind) {
    return line(kind, kFirstTip);
}

// Kinds 8, 10 and 11 show no crew, and neither does kind 9 before a challenge has been found.
std::int32_t shownCrew(const Career& career, AdviceKind kind) {
    if (kind >= 0 && kind <= 7)
        return kind + 1;
    if (kind == 12)
        return 0;
    if (kind == 9)
        return career.challengeCrew > 0 ? career.challengeCrew : -1;
    return -1;
}

}  // namespace game::career::advice
