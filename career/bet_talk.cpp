/*
 * Runs the talk that strikes a side bet before a race, as a state machine that gives one clip name
 * per step. State 6 waits at a menu; a pick either starts a rival's reaction or asks for a
 * confirmation, whose answer sets the next state. A struck bet passes through a save before the
 * talk ends in state 20 with its outcome. For a pink slip, the staked car is out of the garage
 * from the agreement until that save is reported done.
 */
#include "career/bet_talk.h"

#include <algorithm>
#include <atomic>
#include <utility>
#include <cmath>

#include "career/career_state.h"

namespace game::career {

namespace {

constexpr std::int32_t kIntroStake = 2000;
// The two tables are read by the same index: the rival is surest to take the base stake, and less
// so the further an offer lies from it.
constexpr std::int32_t kOfferTenths[7] = {4, 6, 8, 10, 12, 14, 16};
constexpr float kOfferAcceptance[7] = {0.3f, 0.6f, 0.9f, 1.0f, 0.9f, 0.6f, 0.3f};
// Counted from a reset, nine idle calls give waiting clips and the tenth an impatient one.
constexpr int kIdleBeforeImpatience = 8;
constexpr float kCarPowerMargin = 20.0f;

// Program-wide: successive talks continue one cycle of impatient clips.
std::atomic<int> impatience{1};

// The car in slot 0 of the crew's grid entries, or null if it has none there.
const Meeting::GridEntry* leadCar(const Meeting& meeting, std::int32_t crew) {
    for (const Meeting::GridEntry& entry : meeting.grid)
        if (entry.crew == crew && entry.slot == 0)
            return &entry;
    return nullptr;
}

}  // namespace

std::string leaderFolder(const CareerData& data, std::int32_t crew) {
    // Crew 0 has no leader of its own: its folder is empty, as is one the game does not show.
    return data.names.leaderFolders[static_cast<std::size_t>(std::clamp(crew, 0, kCrewCount - 1))] + "\\";
}

void resetImpatienceCycle() {
    impatience = 1;
}

std::string waitingClip(Career& career) {
    // Each wait cycle has 20 chances in 100, the cough 15, the yawn 10, and the last clip the
    // remaining 15.
    const int r = career.random.next() % 100;
    if (r < 20)
        return "_WAITCYCLE1";
    if (r < 40)
        return "_WAITCYCLE2";
    if (r < 60)
        return "_WAITCYCLE3";
    if (r < 75)
        return "_COUGH1";
    if (r < 85)
        return "_YAWN1";
    return career.state.player.intro != 0 ? "_COUGH1" : "_SIGH1";
}

void SideBet::buildOffers(const Career& career, std::int32_t crew) {
    baseStake = career.state.player.intro != 0 ? static_cast<float>(kIntroStake) : career.crewState(crew).stake;
    offers.clear();
    for (std::size_t i = 0; i < 7; ++i) {
        // The base times the factor (in tenths, so 5000 x 0.6 is 3000 exactly), truncated, then
        // truncated to a whole hundred.
        const double money = std::clamp(std::trunc(static_cast<double>(baseStake) * kOfferTenths[i] / 10.0), -2.0e9, 2.0e9);
        // A base of 4750 at 6 tenths gives 2850 and is offered as 2800.
        offers.push_back({static_cast<std::int32_t>(money) / 100 * 100, kOfferAcceptance[i]});
    }
}

// Records who asks whom and prepares the offers; no money moves until BetTalk::agree.
void SideBet::begin(const Career& career, std::int32_t crew, By how) {
    rivalCrew = crew;
    by = how;
    pinkSlip = how == By::pinkSlip;
    if (how == By::rivalChallenge)
        asked[9] = true;
    buildOffers(career, crew);
    if (crew >= 0 && crew < kCrewCount)
        asked[static_cast<std::size_t>(crew)] = true;
    stake = 0.0f;
}

BetTalk::BetTalk(Career& owner, Meeting& race) : career(owner), meeting(race) {
    // A pink-slip talk skips the greeting and the remark on the cars, so carsShown has to be set
    // here instead of in state 1.
    state = meeting.bet.pinkSlip ? 5 : 0;
    carsShown = meeting.bet.pinkSlip;
}

SideBet& BetTalk::bet() {
    return meeting.bet;
}

std::string BetTalk::folder() const {
    return leaderFolder(*career.data, meeting.bet.rivalCrew);
}

std::string BetTalk::pick3(const std::string& name) {
    return name + static_cast<char>('1' + career.random.next() % 3);
}

std::int32_t BetTalk::shownStake() const {
    const SideBet& b = meeting.bet;
    // A placed bet shows what was really taken, then comes the offer being confirmed, then the
    // rival's own stake as halved or doubled so far.
    if (b.placed)
        return static_cast<std::int32_t>(std::trunc(b.stake));
    if (chosen.type == 6)
        return chosen.value;
    if (b.by != SideBet::By::rivalChallenge)
        return 0;
    const auto base = static_cast<std::int32_t>(std::clamp(std::trunc(b.baseStake), -1.0e9f, 1.0e9f));
    // What accepting would take: never more than the cash (see agree).
    return std::min(halved ? base / 2 : doubled ? base * 2 : base, career.state.player.money);
}

// Crew 3 asks 2500.
std::int32_t BetTalk::bonnetPrice() const {
    return 500 * meeting.bet.rivalCrew + 1000;
}

// Changes the respect and queues the popup that reports it, so the two stay in step.
void BetTalk::respect(std::int32_t amount, std::int32_t line) {
    career.changeRespect(meeting.bet.rivalCrew, amount);
    popups.push_back({meeting.bet.rivalCrew, amount, line});
}

void BetTalk::agree(std::int32_t stake) {
    SideBet& b = meeting.bet;
    b.placed = true;
    // A stake above the cash (a double agreed, or a look under the bonnet paid for, after the
    // rival's offer) takes the cash there is, and the bet is on what it took: its pot and the
    // refund of a race that cannot start follow the recorded stake.
    const std::int32_t taken = std::max(std::min(stake, career.state.player.money), 0);
    b.stake = static_cast<float>(taken);
    career.addMoney(-taken);
    const std::int32_t crew = b.rivalCrew;
    const auto& members = career.crewData(crew).file.members;
    const std::string member = members.empty() ? std::string() : members.front().shortName;
    const std::string crewName = crew >= 0 && crew < kCrewCount ? career.data->crewNames[static_cast<std::size_t>(crew)] : std::string();
    // The new contact is announced only when addPhoneContact reports that it added one.
    if (addPhoneContact(career.state, 0, member + " (" + crewName + ")", crew)) {
        newContact = true;
        newContactName = members.empty() ? std::string() : members.front().name;
    }
}

void BetTalk::buildRivalMenu() {
    // The item types are what choose() switches on. The refusal, type 1, is left out during the
    // introduction.
    items = {{0, 530, 0, -1}};
    if (career.state.player.intro == 0)
        items.push_back({1, 531, 0, -1});
    // Halving and doubling share one attempt: once either was granted or refused, both disappear.
    if (!halved && !doubled && !doubleRefused && !halfRefused) {
        items.push_back({2, 529, 0, -1});
        items.push_back({3, 528, 0, -1});
    }
    // The cash must exceed the price, not just equal it.
    if (!bonnetSeen && bonnetPrice() < career.state.player.money)
        items.push_back({4, 107, bonnetPrice(), -1});
}

void BetTalk::buildPlayerMenu() {
    items = {{5, 422, 0, -1}};
    const auto& offers = meeting.bet.offers;
    // Offers that would take all the cash or more are left out. Each item keeps its index in the
    // full list, as state 7 looks up the acceptance by it.
    for (std::size_t i = 0; i < offers.size(); ++i)
        if (offers[i].stake < career.state.player.money)
            items.push_back({6, 0, offers[i].stake, static_cast<std::int32_t>(i)});
}

std::string BetTalk::idleClip() {
    if (idleCount++ > kIdleBeforeImpatience) {
        idleCount = 0;
        const int counter = impatience.load();
        // The counter starts at 1, so the clips come as 2, 1, 3, 2 and then repeat.
        impatience = (counter + 1) % 4;
        if (counter == 2)
            return "_IMPATIENT1";
        return counter == 3 ? "_IMPATIENT3" : "_IMPATIENT2";
    }
    return waitingClip(career);
}

// Performs the current state's step and returns its clip, or an empty string when there is nothing
// to play. Flags such as menuReady and saveWanted tell the caller what else the step calls for.
std::string BetTalk::advance() {
    SideBet& b = meeting.bet;
    Event& e = meeting.meetingEvent();
    const std::int32_t crew = b.rivalCrew;
    std::string clip;
    switch (state) {
    case 0: {
        const std::int32_t last = career.crewState(crew).betLost;
        if (last == -1)
            clip = career.state.player.intro != 0 ? "_CHALLENGE_INTRO1" : "_GREETING1";
        else
            clip = pick3(last == 1 ? "_GREETING_WON_LAST" : "_GREETING_LOST_LAST");
        state = 1;
        break;
    }
    case 1: {
        carsShown = true;
        // A lead car that is missing or out of range counts as power 0.
        float own = 0.0f;
        float rival = 0.0f;
        if (const auto* entry = leadCar(meeting, 0); entry && entry->car >= 0 &&
                                                     static_cast<std::size_t>(entry->car) < career.state.garage.size())
            own = career.state.garage[static_cast<std::size_t>(entry->car)].power;
        if (const auto* entry = leadCar(meeting, crew); entry && entry->car >= 0 &&
                                                        static_cast<std::size_t>(entry->car) < career.poolRecords.size())
            rival = career.poolRecords[static_cast<std::size_t>(entry->car)].power;
        const float difference = own - rival;
        // 250 against 220 is 30 above the rival and draws a NEG remark; within 20 either way the
        // remark is neutral.
        clip = pick3(difference > kCarPowerMargin    ? "_COMMENT_CAR_NEG"
                     : difference < -kCarPowerMargin ? "_COMMENT_CAR_POS"
                                                     : "_COMMENT_CAR_NEUTRAL");
        state = 2;
        break;
    }
    case 2:
        if (b.by == SideBet::By::playerAsks) {
            clip = pick3("_HOW_MUCH");
            state = 4;
        } else {
            clip = oddDraw(career.random.next()) ? "_SUGGEST_BET2" : "_SUGGEST_BET1";
            state = 3;
        }
        break;
    case 3:
    case 4:
        // The choice of menu reads the state, so it must come before the state becomes 6.
        state == 3 ? buildRivalMenu() : buildPlayerMenu();
        menuReady = true;
        clip = "_WAITCYCLE1";
        state = 6;
        break;
    case 5:
        items = {{7, 105, 0, -1}, {5, 422, 0, -1}};
        menuReady = true;
        clip = pick3("_SUGGEST_PINKSLIP");
        state = 6;
        break;
    case 6:
        clip = idleClip();
        break;
    case 7: {
        const float chance = career.random.unit();
        const bool known = chosen.index >= 0 && static_cast<std::size_t>(chosen.index) < b.offers.size();
        const float acceptance = known ? b.offers[static_cast<std::size_t>(chosen.index)].acceptance : 0.0f;
        // The higher an offer's acceptance, the more draws it beats; an unknown index is refused.
        if (known && acceptance > chance) {
            agree(b.offers[static_cast<std::size_t>(chosen.index)].stake);
            clip = pick3("_ACCEPT_BET");
            state = 13;
            break;
        }
        // Judged before the list is cut, because the index refers to the uncut list. Of seven
        // offers, 0 to 2 are low: refusing one drops the first four and keeps the three highest.
        // Refusing a higher one keeps the four lowest.
        const bool low = chosen.index < static_cast<std::int32_t>(b.offers.size() / 2);
        if (low) {
            b.offers.erase(b.offers.begin(), b.offers.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(4, b.offers.size())));
            b.offers.resize(std::min<std::size_t>(3, b.offers.size()));
        } else {
            b.offers.resize(std::min<std::size_t>(4, b.offers.size()));
        }
        // The old index no longer fits the shortened list.
        chosen = {};
        // The first refusal leads back to a menu of the remaining offers; the second ends the
        // talk.
        if (firstRefusal) {
            firstRefusal = false;
            if (low) {
                respect(-25, 444);
                clip = pick3("_DECLINE_BET_LOW");
            } else {
                respect(20, 442);
                clip = pick3("_DECLINE_BET_HIGH");
            }
            state = 4;
        } else {
            low ? respect(-25, 444) : respect(-30, 440);
            clip = pick3("_DECLINE_BET");
            state = 15;
        }
        break;
    }
    case 8:
        // State 10 reopens this same list without rebuilding it, so the item is removed here;
        // bonnetSeen keeps it out of later rebuilds.
        items.erase(std::remove_if(items.begin(), items.end(), [](const Item& item) { return item.type == 4; }), items.end());
        bonnetSeen = true;
        clip = pick3("_RESPONCE_SEE_BONNET");
        state = 9;
        break;
    case 9:
        carStatsWanted = true;
        clip = "_WAITCYCLE1";
        state = 10;
        break;
    case 10:
        // The price is taken only now, after the look at the car, and it lowers the cash that
        // agree() can take.
        career.addMoney(-bonnetPrice());
        menuReady = true;
        clip = pick3("_OKAY");
        state = 6;
        break;
    case 11:
        clip = pick3("_PLAYER_ACCEPT_CHALLENGE");
        if (b.pinkSlip) {
            b.placed = true;
            const auto* entry = leadCar(meeting, 0);
            if (entry && entry->car >= 0 && static_cast<std::size_t>(entry->car) < career.state.garage.size()) {
                // The car is copied before it is erased. The save requested in state 13 then holds
                // a garage without it and a finished event, and saved() undoes both.
                stakeCar = career.state.garage[static_cast<std::size_t>(entry->car)];
                career.state.garage.erase(career.state.garage.begin() + entry->car);
                carTaken = true;
            }
            e.finished = 1;
            career.garageChanged();
        } else {
            const auto base = static_cast<std::int32_t>(std::clamp(std::trunc(b.baseStake), -1.0e9f, 1.0e9f));
            std::int32_t stake = base / 2;
            // Accepting a halved stake earns no respect. From a base of 2000 the stake is 1000
            // halved, 4000 doubled and 2000 otherwise.
            if (!halved) {
                respect(20, 441);
                stake = doubled ? base * 2 : base;
            }
            agree(stake);
        }
        state = 13;
        break;
    case 12:
        // Walking away after the rival refused to double costs no respect.
        if (!doubleRefused)
            respect(-35, 439);
        clip = pick3("_PLAYER_DECLINE_BET");
        state = 15;
        break;
    case 13:
        saveWanted = true;
        state = 14;
        break;
    case 14:
        // Waits here until saved() clears the flag, so the outcome is not reported before the save
        // is done.
        if (!saveWanted) {
            outcome = 1;
            state = 20;
        }
        break;
    case 15:
        outcome = b.pinkSlip ? 3 : 2;
        // Declining a pink slip uses up the event as well.
        if (b.pinkSlip)
            e.finished = 1;
        state = 20;
        break;
    case 16:
    case 18:
        clip = pick3("_THINKING");
        // 16 leads to 17, the answer on doubling, and 18 to 19, the answer on halving.
        ++state;
        break;
    case 17: {
        menuReady = true;
        const int v = career.random.next() % 18;
        // Higher crews agree more readily: for crew 3 the limit is 10, so 10 of the 18 values
        // accept.
        if (v < 2 * crew + 4) {
            clip = pick3("_ACCEPT_BET");
            respect(10, 442);
            doubled = true;
        } else {
            clip = pick3("_DECLINE_BET_HIGH");
            respect(30, 443);
            doubleRefused = true;
        }
        // Rebuilt after the flags are set, so that the menu drops the halve and double items.
        buildRivalMenu();
        state = 6;
        break;
    }
    case 19: {
        menuReady = true;
        const int v = career.random.next() % 18;
        // The reverse of doubling: crew 3 grants it for 11 to 17, which is 7 of the 18 values, and
        // higher crews less often.
        if (v > 2 * crew + 4) {
            clip = pick3("_YES");
            halved = true;
        } else {
            clip = pick3("_DECLINE_BET_LOW");
            respect(-25, 444);
            halfRefused = true;
        }
        buildRivalMenu();
        state = 6;
        break;
    }
    default:
        break;
    }
    return clip;
}

std::int32_t BetTalk::choose(const Item& item) {
    // A pick made while a clip or reaction is under way is ignored.
    if (state != 6)
        return 0;
    chosen = item;
    menuReady = false;
    switch (item.type) {
    case 0:
    case 6:
        // The result names the question to confirm: 1 accept, 2 decline, 3 the pink slip. Types 2,
        // 3 and 4 return 0 and act without one.
        confirm = 1;
        return confirm;
    case 1:
    case 5:
        confirm = 2;
        return confirm;
    case 7:
        confirm = 3;
        return confirm;
    case 2:
        state = 18;
        return 0;
    case 3:
        state = 16;
        return 0;
    case 4:
        state = 8;
        return 0;
    default:
        return confirm;
    }
}

std::int32_t BetTalk::back() {
    // Once the bet is struck (states 13 and 14: the stake paid, or the staked car out of the
    // garage until the save puts it back) the talk runs to its agreed end as if it were over: a
    // decline now would skip that save and keep the stake with no race to play for it. While
    // the decline itself plays (state 15) the talk is ending already: a second decline would
    // cost its respect twice.
    if (outcome != 0 || state == 13 || state == 14 || state == 15 || state == 20)
        return 0;
    chosen = {5, 422, 0, -1};
    // During the introduction this asks question 4, which leaves the talk, instead of the decline.
    confirm = career.state.player.intro != 0 ? 4 : 2;
    return confirm;
}

void BetTalk::answer(bool yes) {
    const std::int32_t asked = confirm;
    confirm = 0;
    if (!yes) {
        // A rejected offer is forgotten so that shownStake no longer gives its amount; the menu
        // then opens again.
        if (chosen.type == 6)
            chosen = {};
        if (state == 6)
            menuReady = true;
        return;
    }
    if (asked == 1 || asked == 3)
        state = chosen.type == 6 ? 7 : 11;
    else if (asked == 2)
        state = 12;
    else if (asked == 4) {
        // Leaving the introduction ends the talk directly, with no clip and no loss of respect.
        outcome = 4;
        state = 20;
    }
}

bool BetTalk::takeCarStats() {
    return std::exchange(carStatsWanted, false);
}

// Reports a new contact once; on false the caller's name is left as it was.
bool BetTalk::takeNewContact(std::string& name) {
    if (!newContact)
        return false;
    newContact = false;
    name = newContactName;
    return true;
}

bool BetTalk::takeSave() {
    // The request is handed out once, though saveWanted stays set until saved() so that state 14
    // keeps waiting.
    if (!saveWanted || saveTaken)
        return false;
    saveTaken = true;
    return true;
}

void BetTalk::saved() {
    saveWanted = false;
    if (!carTaken)
        return;
    carTaken = false;
    // The car returns at the end of the garage, not at its old place, so the meeting is told the
    // new index. BetAftermath::close counts on that last place when the car is lost.
    career.state.garage.push_back(stakeCar);
    meeting.meetingEvent().finished = 0;
    meeting.playerCarMoved(static_cast<std::int32_t>(career.state.garage.size()) - 1);
    career.garageChanged();
}

}  // namespace game::career
