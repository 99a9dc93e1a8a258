/*
 * Estimates, while a race runs, how much respect the player stands to gain or lose, and turns
 * changes in the race into short messages. After start, update is called with the time passed: it
 * reduces the session to a Reading, finds the player's place, works out the estimate through sum
 * and passes the same place to feed. feed compares the reading with the last place, gap step and
 * knocks it remembers and queues a message when one changes. The caller reads numberShown and
 * estimate and empties the queue with takeMessages.
 */
#include "career/race_respect.h"

#include "career/respect_rules.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <utility>

namespace game::career {

namespace {

constexpr std::int32_t kShowOffKind = 2;
constexpr std::int32_t kPointToPoint = 3;
constexpr std::int32_t kSprintKind = 5;
constexpr float kSprintShowsFrom = 5.0f;   // seconds of race time
constexpr float kRaceShowsFrom = 10.0f;    // also when remarks begin in a sprint
constexpr float kGapPause = 5.0f;
constexpr float kKnockPause = 3.0f;
constexpr std::int32_t kSideBetCrew = 7;  // the side bet's respect is taken once, with this crew's factor

// Lines of the game's text.
constexpr std::int32_t kLineFirstEnding = 37;  // 37..40: "st", "nd", "rd", "th"
constexpr std::int32_t kLinePlayer = 108;
constexpr std::int32_t kLinePlaceGained = 1777;
constexpr std::int32_t kLinePlaceLost = 1778;
constexpr std::int32_t kLineLeadGrew = 1779;
constexpr std::int32_t kLineLeadShrank = 1780;
constexpr std::int32_t kLineClosingIn = 1781;
constexpr std::int32_t kLineFallingBack = 1782;
constexpr std::int32_t kLineAheadOfRival = 1783;
constexpr std::int32_t kLineBehindRival = 1784;
constexpr std::int32_t kLineKnocked = 1785;

// A sprint shows its number from 5 seconds and other races from 10, while feed waits for 10 in
// both.
float shownFrom(bool sprint) {
    return sprint ? kSprintShowsFrom : kRaceShowsFrom;
}

// The gap between the player's crew and the rivals as the estimate and the outcome take it: the
// crew's place, or the last place when it cannot be settled, against the last place.
std::int32_t crewGap(const Event& event, const std::vector<RaceSession::Standing>& standings) {
    // Places count from 0, so crews - 1 is the last one. feed treats a negative gap as a lead.
    const std::int32_t crews = event.crewCount;
    std::int32_t place = respect::crewPlace(standings, 0, event.carsPerCrew);
    if (place < 0)
        place = crews - 1;
    return respect::gap(standings, place, crews - 1);
}

}  // namespace

// Copies what the estimate needs out of the session. finished follows the order of the session's
// cars, and feed pairs it with standings by index, so both must keep the same order.
RaceRespect::Reading RaceRespect::Reading::of(const RaceSession& session) {
    Reading r;
    r.raceTime = session.clock;
    r.finishers = session.finishers;
    r.showOffTime = session.showOffTime;
    r.showOffPoints = session.showOff.score;
    for (std::size_t c = 0; c < r.knocks.size(); ++c)
        r.knocks[c] = session.crewContacts[c];
    r.standings = session.standings();
    for (const RaceSession::Car& car : session.cars)
        r.finished.push_back(car.finished);
    return r;
}

// The race kind is read once here; a later change to the event's kind is not noticed.
RaceRespect::RaceRespect(const Career& career, const Meeting& meeting, std::vector<std::string> lines,
                         std::string playerName)
    : career(career), meeting(meeting), lines(std::move(lines)), playerName(std::move(playerName)),
      sprint(meeting.meetingEvent().raceKind == kSprintKind) {}

// A lastPlace of -1 means no place is known yet, so the first place seen brings no message. Call
// it before each race, or the previous race's figures would trigger messages.
void RaceRespect::start() {
    shown = false;
    estimateValue = 0;
    lastPlace = -1;
    lastGapStep = 0;
    sideBetAhead = false;
    lastKnocks.fill(0);
    gapPause = 0.0f;
    knockPause = 0.0f;
    messages.clear();
}

void RaceRespect::update(const RaceSession& session, const std::vector<int>* seriesPoints, float dt) {
    update(Reading::of(session), seriesPoints, dt);
}

// The shown flag is renewed on each call, while the estimate keeps its old value until the next
// sum. During the introduction no number is shown, but messages still come.
void RaceRespect::update(const Reading& race, const std::vector<int>* seriesPoints, float dt) {
    shown = false;
    if (std::max(race.raceTime, 0.0f) < shownFrom(sprint))
        return;
    const std::int32_t place = playerPlace(race, seriesPoints);
    if (career.state.player.intro == 0) {
        estimateValue = sum(race, place);
        shown = true;
    }
    feed(race, place, dt);
}

bool RaceRespect::numberShown() const {
    return shown;
}

int RaceRespect::estimate() const {
    return estimateValue;
}

// Hands the queue over and leaves it empty, so a message is delivered once.
std::vector<RespectFeed::Message> RaceRespect::takeMessages() {
    return std::exchange(messages, {});
}

bool RaceRespect::shownAtFinish() const {
    return runs(meeting) && career.state.player.intro == 0;
}

int RaceRespect::bestCar() const {
    return static_cast<int>(respect::bestCar(career).respect);
}

int RaceRespect::collection() const {
    return static_cast<int>(respect::collection(career).respect);
}

bool RaceRespect::runs(const Meeting& meeting) {
    return meeting.entered || meeting.playerDrives;
}

// Gives the gap on the same terms as the live number, including the waiting time. The
// introduction, challenges, pink slips and races the player has no part in yield 0.
std::int32_t RaceRespect::gapBeforeFinish(const Career& career, const Meeting& meeting,
                                          const std::vector<RaceSession::Standing>& standings, float raceTime) {
    const Event& e = meeting.meetingEvent();
    if (!runs(meeting) || career.state.player.intro != 0 || e.challenge != 0 || e.pinkSlip != 0 || standings.empty() ||
        raceTime < shownFrom(e.raceKind == kSprintKind))
        return 0;
    return crewGap(e, standings);
}

// A line number outside the loaded text gives an empty string.
std::string RaceRespect::text(std::int32_t line) const {
    if (line < 0 || static_cast<std::size_t>(line) >= lines.size())
        return {};
    return lines[static_cast<std::size_t>(line)];
}

void RaceRespect::say(std::int32_t line, bool positive, bool clearsQueue) {
    messages.push_back({text(line), positive, clearsQueue});
}

// Returns a place counted from 0. Outside sprints it can be negative when the crew's place cannot
// be settled, and sum and feed handle that case.
std::int32_t RaceRespect::playerPlace(const Reading& race, const std::vector<int>* seriesPoints) const {
    const Event& e = meeting.meetingEvent();
    if (!sprint)
        return respect::crewPlace(race.standings, 0, e.carsPerCrew);
    // A sprint series ranks the cars by their series points with this heat's bonus for the first
    // three places.
    const std::size_t n = race.standings.size();
    std::vector<std::int32_t> key(n, 0);
    for (std::size_t i = 0; i < n; ++i) {
        if (seriesPoints != nullptr && i < seriesPoints->size())
            key[i] = (*seriesPoints)[i];
        const std::int32_t heat = race.standings[i].place;
        // The first three places of the heat earn 6, 4 and 2. A car with 9 points that leads has
        // 15 and ranks before one with 10 points in second, which has 14.
        if (heat >= 1 && heat <= 3)
            key[i] += 8 - 2 * heat;
    }
    std::vector<std::size_t> order(n);
    std::iota(order.begin(), order.end(), std::size_t{0});
    // Cars with equal points keep the order of the standings.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return key[a] > key[b]; });
    for (std::size_t k = 0; k < n; ++k)
        if (race.standings[order[k]].crew == 0)
            return static_cast<std::int32_t>(k);
    return 0;
}

// Adds up the respect change over all rival crews. A challenge gives 0, and an unsettled place
// counts as the last.
std::int32_t RaceRespect::sum(const Reading& race, std::int32_t playerPlace) {
    const Event& e = meeting.meetingEvent();
    if (e.challenge != 0)
        return 0;
    const std::int32_t crews = e.crewCount;
    const std::int32_t crewPlace = respect::crewPlace(race.standings, 0, e.carsPerCrew);
    const std::int32_t place = playerPlace < 0 ? crews - 1 : playerPlace;
    // The gap bonus is refreshed only until the first car finishes. After that the stored bonus
    // stays in use, so cars coming in later do not alter it.
    if (race.finishers == 0 && e.pinkSlip == 0 && e.kind != kShowOffKind) {
        const std::int32_t g = crewGap(e, race.standings);
        if (sprint)
            sprintBonus = respect::sprintGapBonus(g);
        else
            circuitBonus = respect::circuitGapBonus(g);
    }
    const float points = race.showOffTime > 0.0f ? std::trunc(race.showOffPoints) : 0.0f;
    // Each part loses its fraction before it is added, so 1.9 and 1.9 make 2, not 3.
    const auto whole = [](float v) { return static_cast<std::int32_t>(v); };
    std::int32_t total = 0;
    for (std::int32_t c = 1; c < kCrewCount; ++c) {
        // The order of the cases decides: a pink slip outweighs the event's kind, and a show-off
        // event outweighs the sprint.
        if (e.pinkSlip != 0)
            total += whole(respect::illegal(career, c, place, e.hostCrew));
        else if (e.kind == kShowOffKind)
            total += whole(respect::showOff(career, c, points, e.hostCrew));
        else if (sprint)
            total += whole(respect::sprint(career, c, place, crews, sprintBonus));
        else
            total += whole(respect::circuit(career, c, place, crews, e.raceKind == kPointToPoint, circuitBonus));
        if (!meeting.entered)
            total += whole(respect::crewRace(career, c, place, crews));
        total += whole(respect::damage(career, c, static_cast<float>(race.knocks[static_cast<std::size_t>(c)])));
    }
    const SideBet& bet = meeting.bet;
    if (bet.placed && !bet.pinkSlip) {
        const std::int32_t rivalPlace = respect::crewPlace(race.standings, bet.rivalCrew, e.carsPerCrew);
        total += whole(respect::sideBet(career, kSideBetCrew, crewPlace < rivalPlace, meeting.stakePercent));
    }
    // Small sums show exactly; larger ones in steps of five.
    if (total >= -10 && total <= 10)
        return total;
    // The division cuts towards zero: 13 shows as 10 and -13 as -10.
    return total / 5 * 5;
}

// Compares the reading with the values remembered from the last call. Place, gap, side bet and
// knocks each keep their own memory.
void RaceRespect::feed(const Reading& race, std::int32_t place, float dt) {
    const Event& e = meeting.meetingEvent();
    if (e.kind == kShowOffKind || std::max(race.raceTime, 0.0f) < kRaceShowsFrom)
        return;
    std::int32_t ownFinished = 0;
    for (std::size_t i = 0; i < race.standings.size() && i < race.finished.size(); ++i)
        if (race.standings[i].crew == 0 && race.finished[i])
            ++ownFinished;
    // Once all of the crew's cars are in, its race is over and messages stop. At least one car is
    // required, so a zero in the event does not silence the feed from the start.
    if (ownFinished >= std::max<std::int32_t>(e.carsPerCrew, 1))
        return;

    if (place >= 0) {
        if (lastPlace >= 0 && place != lastPlace) {
            const bool better = place < lastPlace;
            // This message clears the queue and the next one does not, so the pair stays together
            // and replaces older messages.
            say(better ? kLinePlaceGained : kLinePlaceLost, better, true);
            const std::string name = playerName.empty() ? text(kLinePlayer) : playerName;
            messages.push_back(
                {name + " " + std::to_string(place + 1) + text(kLineFirstEnding + std::min(place, 3)), better, false});
        }
        lastPlace = place;
    }

    gapPause -= dt;
    if (gapPause < 0.0f) {
        // Whole steps keep small swings quiet: outside sprints, gaps from -99 to 99 are all step
        // 0. A gap falling from 250 to 180 goes from step 2 to 1 and reports closing in.
        const std::int32_t step = crewGap(e, race.standings) / (sprint ? 20 : 100);
        if (step != lastGapStep) {
            const bool lower = step < lastGapStep;
            // A jump across zero, such as from 1 to -1, brings both messages: the lead grew and
            // the player closed in.
            if (step < 0 || lastGapStep < 0) {
                say(lower ? kLineLeadGrew : kLineLeadShrank, lower, false);
                gapPause = kGapPause;
            }
            if (step > 0 || lastGapStep > 0) {
                say(lower ? kLineClosingIn : kLineFallingBack, lower, false);
                gapPause = kGapPause;
            }
            // Updated only when the pause is over, so a change during the pause is still noticed
            // afterwards as one step.
            lastGapStep = step;
        }
    }

    const SideBet& bet = meeting.bet;
    if (bet.placed) {
        const bool ahead = respect::crewPlace(race.standings, 0, e.carsPerCrew) <
                           respect::crewPlace(race.standings, bet.rivalCrew, e.carsPerCrew);
        // sideBetAhead starts as false, so a player who is in front when the feed begins gets the
        // message at once, while one behind hears nothing until the order changes.
        if (ahead != sideBetAhead) {
            sideBetAhead = ahead;
            say(ahead ? kLineAheadOfRival : kLineBehindRival, ahead, false);
        }
    }

    knockPause -= dt;
    for (std::size_t c = 1; c < lastKnocks.size(); ++c) {
        if (race.knocks[c] == lastKnocks[c])
            continue;
        // Remembered even while the pause runs, so knocks during it are dropped and not reported
        // late. When two crews are hit in the same update, the first one's message starts the
        // pause and the second stays silent.
        lastKnocks[c] = race.knocks[c];
        if (knockPause < 0.0f) {
            say(kLineKnocked, false, false);
            knockPause = kKnockPause;
        }
    }
}

}  // namespace game::career
