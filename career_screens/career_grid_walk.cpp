/*
 * Runs the page that shows a meeting's grid as turning cars, where the player bets or starts the
 * race, and the slip that sets a stake on a crew. open binds the career and meeting and fills the
 * slots; refresh lists the slots open to bets, which the buttons and blinking marks then use. step
 * turns menu input into result codes and leaves the chosen crew in slipCrew. openSlip and stepSlip
 * edit a private stake, and money moves only when placeSlip books it.
 */
#include "career_screens/career_grid_walk.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "career/car_rules.h"
#include "career/career.h"
#include "career_screens/career_text.h"
#include "core/text.h"
#include "gamedata/car_defs.h"
#include "views/front_end_window.h"

namespace tarnvale {

namespace {

// A plainer turntable than the menus' default: lower camera, wider view, no reflection, no
// shadow or neon, since six of them share the page.
play::TurntableView::Style gridStyle() {
    play::TurntableView::Style style;
    style.startAngle = -2.35575f;
    style.spinRate = -0.5f;
    style.eye = {0, 110, -560};
    style.fieldOfView = 0.9f;
    style.reflection = false;
    style.props = false;
    return style;
}

constexpr float kBetShownShare = 0.75f;  // of each second the "BET" marks show
constexpr float kGridPulseSpeed = 4.0f;
constexpr float kRepeatStart = 0.2f;
constexpr float kRepeatFactor = 0.9f;
// Tested before a raise, not after it: a stake of 495000 may still rise by 5000 to 500000, where
// the next raise is refused.
constexpr int kLargestStake = 499999;
constexpr float kProposalChance = 0.333f;
constexpr int kProposalPicks = 10;

// Slots are numbered from 1 in the screen's ids, so callers pass the grid index plus one; 3 with
// "LOGO" gives "3LOGO".
std::string slotId(int k, const char* tail = "") {
    return std::to_string(k) + tail;
}

// The step of the slip's raise from a stake, and of its lowering: both retrace the same values.
int raiseStep(int stake) {
    if (stake >= 25000)
        return 5000;
    if (stake >= 1000)
        return 1000;
    if (stake >= 100)
        return 100;
    if (stake >= 10)
        return 10;
    return 1;
}

// Strict comparisons here against the inclusive ones in raiseStep make the steps reversible at
// each boundary: 90 rises by 10 to 100, and 100 falls by 10 back to 90, while 200 falls by 100 to
// 100.
int lowerStep(int stake) {
    if (stake > 25000)
        return 5000;
    if (stake > 1000)
        return 1000;
    if (stake > 100)
        return 100;
    if (stake > 10)
        return 10;
    return 1;
}

}  // namespace

// For crew 0 the entry's car is a garage index, for the others an index into the career's pool. An
// index outside the list yields a default record.
game::career::CarRecord gridEntryCar(const game::career::Career& career, const game::career::Meeting::GridEntry& entry) {
    const auto& cars = entry.crew == 0 ? career.state.garage : career.poolRecords;
    if (entry.car < 0 || static_cast<std::size_t>(entry.car) >= cars.size())
        return {};
    // A copy, so that the crew's look is applied to this record and the pool's stays unchanged.
    game::career::CarRecord car = cars[static_cast<std::size_t>(entry.car)];
    if (entry.crew != 0)
        game::career::applyCrewLook(car, entry.crew, *career.data);
    return car;
}

// Prefers the definition's display name and falls back to the career's own name for the car; a
// model out of range gives an empty string.
std::string gridModelName(const game::career::Career& career, int model) {
    if (model < 0 || model >= game::career::kCarModels)
        return {};
    const game::career::CareerCar& car = career.data->cars[static_cast<std::size_t>(model)];
    return car.def != nullptr ? car.def->displayName : car.name;
}

CareerGridWalk::CareerGridWalk(gfx::Device& device, std::string gameFolder, const std::vector<std::string>& lines,
                               bool widescreen)
    : device(device), gameFolder(std::move(gameFolder)), lines(lines), widescreen(widescreen) {}

CareerGridWalk::~CareerGridWalk() {
    releaseViews();
}

std::string CareerGridWalk::line(int i) const {
    return careerLine(lines, i);
}

game::career::CarRecord CareerGridWalk::carOf(const game::career::Meeting::GridEntry& entry) const {
    return gridEntryCar(*career, entry);
}

int CareerGridWalk::gridCount() const {
    return meeting ? static_cast<int>(meeting->grid.size()) : 0;
}

// Keeps pointers to both arguments, so they must outlive the page's use. It may be called again
// for another grid: each slot is set or hidden anew and existing turntables are reused.
void CareerGridWalk::open(play::FrontEndWindow& window, game::career::Career& bind, game::career::Meeting& race) {
    career = &bind;
    meeting = &race;
    scene::UiScreen& screen = *window.screen;
    const game::career::Event& e = meeting->meetingEvent();

    std::string info = line(140 + e.raceKind) + "   ";
    if (e.raceKind == 4)
        info += line(175) + " " + std::to_string(e.laps) + "   ";
    // The clamp keeps the line between 492 and 494, whatever the event holds.
    info += line(491 + std::clamp(static_cast<int>(e.carsPerCrew), 1, 3));
    screen.setText("RACEINFO", info);
    screen.setText("BACK_TEXT", line(1724));
    screen.setText("CASH", careerMoney(career->state.player.money));
    // Built anew for this window's elements; the loop below then takes the empty slots out of the
    // focus order.
    focus = std::make_unique<frontend::ButtonFocus>(screen.window);

    const int count = gridCount();
    const game::career::CareerData& data = *career->data;
    for (int n = 0; n < kSlots; ++n) {
        const int k = n + 1;
        const bool filled = n < count;
        screen.setVisible(numbered("PS2_CAR", k), false);
        screen.setVisible(slotId(k, "LOGO"), filled);
        screen.setVisible(numbered("CAR3D", k), filled);
        screen.setVisible(numbered("BPH", k), filled);
        screen.setText(slotId(k, "INFO"), "");
        screen.setText(slotId(k, "INFO2"), "");
        // The four elements of a slot's two driver meters, gathered so that they are shown or
        // hidden together.
        const std::string meters[] = {numbered("RECOVERY", k), numbered("ABILITY", k, "T"), numbered("RECOVER", k),
                                      numbered("ABILITY", k)};
        auto& view = views[static_cast<std::size_t>(n)];
        // An empty slot gives up its turntable and is hidden from the focus as well as the screen,
        // so that it cannot be selected.
        if (!filled) {
            view.reset();
            for (const std::string& id : meters)
                screen.setVisible(id, false);
            screen.setVisible(numbered("BOX0", k), false);
            screen.setVisible(slotId(k), false);
            focus->setHidden(slotId(k), true);
            continue;
        }
        const game::career::Meeting::GridEntry& entry = meeting->grid[static_cast<std::size_t>(n)];
        const game::career::CarRecord car = carOf(entry);
        screen.setTexture(slotId(k, "LOGO"), career->crewLogo(entry.crew));
        screen.setText(slotId(k, "INFO"), entry.name + " - " + gridModelName(*career, entry.model));
        // Clamped before the cast because converting a value outside int's range is undefined.
        const double power = std::clamp(static_cast<double>(car.power), -2.0e9, 2.0e9);
        screen.setText(numbered("BPH", k), core::withThousands(static_cast<int>(power)) + line(484));
        if (!view)
            view = std::make_unique<play::TurntableView>(device, gameFolder, widescreen, gridStyle());
        view->restart();
        const std::string model = entry.model >= 0 && entry.model < game::career::kCarModels
                                      ? data.cars[static_cast<std::size_t>(entry.model)].name
                                      : std::string();
        view->show(model, game::career::recordLook(car, data));
        // The slot is looked up at each draw instead of capturing the view itself, so a view
        // released later is simply not drawn.
        screen.setView(numbered("CAR3D", k), [this, n](gfx::Device& target, const scene::UiScreen::ViewRect& rect) {
            if (const auto& shown = views[static_cast<std::size_t>(n)])
                shown->draw(target, rect);
        });
        // The player's own entry shows no meters; team mates and rivals do.
        const bool player = entry.crew == 0 && entry.slot == 0;
        for (const std::string& id : meters)
            screen.setVisible(id, !player);
        screen.setVisible(numbered("BOX0", k), true);
        screen.setVisible(slotId(k), true);
        focus->setHidden(slotId(k), false);

        float ability = 0;
        float recovery = 0;
        // Rivals take their two figures from the crew's member list, team mates through the
        // player's member slots into the list of mates. An index outside either list leaves both
        // at 0.
        if (entry.crew != 0) {
            const auto& members = career->crewData(entry.crew).file.members;
            if (entry.slot >= 0 && static_cast<std::size_t>(entry.slot) < members.size()) {
                ability = members[static_cast<std::size_t>(entry.slot)].skill;
                recovery = members[static_cast<std::size_t>(entry.slot)].rating;
            }
        } else {
            const int mate = career->state.player.members[static_cast<std::size_t>(std::clamp(entry.slot, 0, 3))];
            if (mate >= 0 && static_cast<std::size_t>(mate) < career->state.mates.size()) {
                ability = career->state.mates[static_cast<std::size_t>(mate)].drivingAbility;
                recovery = career->state.mates[static_cast<std::size_t>(mate)].recover;
            }
        }
        // The figures are scaled by a hundredth for the meters, so 80 becomes 0.8.
        screen.setValue(numbered("ABILITY", k), ability * 0.01f);
        screen.setValue(numbered("RECOVER", k), recovery * 0.01f);
    }
    for (int k = 1; k <= kSlots; ++k)
        screen.setVisible(numbered("SELECT", k), false);
    screen.setText("BET", line(meeting->playerDrives ? 1937 : 1936));
    choosingBet = false;
    // refresh has to come before showButtons, which reads the list of open slots to decide whether
    // BET appears and takes the focus.
    refresh(window);
    showButtons(window, true);
}

// Rebuilds what depends on bets and cash, and leaves the cars alone. Call it after a bet or stake
// changes, or the marks and the BET button will follow an outdated list.
void CareerGridWalk::refresh(play::FrontEndWindow& window) {
    bettable.clear();
    if (!meeting)
        return;
    scene::UiScreen& screen = *window.screen;
    const int count = gridCount();
    for (int n = 0; n < kSlots; ++n) {
        const int k = n + 1;
        screen.setVisible(numbered("BET", k), false);
        if (n >= count)
            continue;
        const game::career::Meeting::GridEntry& entry = meeting->grid[static_cast<std::size_t>(n)];
        std::string text;
        // Only the first entry of each crew carries bet text, so a crew with several cars shows it
        // once.
        if (entry.slot == 0 && entry.crew >= 0 && entry.crew < game::career::kCrewCount) {
            const auto crew = static_cast<std::size_t>(entry.crew);
            // A watcher sees each crew's odds and any stake, such as "3:1 ($500)"; a driver sees
            // only the amount of a placed side bet, beside the rival it is with.
            if (meeting->watching) {
                text = std::to_string(meeting->odds[crew].first) + ":" + std::to_string(meeting->odds[crew].second);
                if (meeting->stakes[crew] > 0)
                    text += " ($" + core::withThousands(meeting->stakes[crew]) + ")";
            } else if (meeting->bet.placed && meeting->bet.rivalCrew == entry.crew) {
                text = careerMoney(static_cast<int>(std::clamp(meeting->bet.stake, -2.0e9f, 2.0e9f)));
            }
        }
        screen.setText(slotId(k, "INFO2"), text);
        if (canBet(n, true))
            bettable.push_back(n);
    }
    screen.setText("CASH", careerMoney(career->state.player.money));
}

// Only a crew's first car can be bet on. A watcher may choose a crew that has no stake yet. A
// driver may have one side bet, with a rival not asked before, and none in challenge or pink-slip
// races. forSlip adds a check of the player's cash, which refresh uses and step leaves out.
bool CareerGridWalk::canBet(int slot, bool forSlip) const {
    if (!meeting || slot < 0 || slot >= gridCount())
        return false;
    const game::career::Meeting::GridEntry& entry = meeting->grid[static_cast<std::size_t>(slot)];
    if (entry.slot != 0 || entry.crew < 0 || entry.crew >= game::career::kCrewCount)
        return false;
    const auto crew = static_cast<std::size_t>(entry.crew);
    if (meeting->watching)
        return meeting->stakes[crew] == 0;
    const game::career::Event& e = meeting->meetingEvent();
    const game::career::SideBet& bet = meeting->bet;
    if (e.challenge != 0 || e.pinkSlip != 0 || bet.asked[9])
        return false;
    if (entry.crew == 0 || bet.asked[crew])
        return false;
    if (bet.placed)
        return false;
    if (!forSlip)
        return true;
    // A temporary bet is used to see the offers, so the meeting's own bet is not touched. The
    // fourth offer must exist and cost strictly less than the player's cash.
    game::career::SideBet offers;
    offers.buildOffers(*career, entry.crew);
    return offers.offers.size() >= 4 && offers.offers[3].stake < career->state.player.money;
}

void CareerGridWalk::updateHighlights(play::FrontEndWindow& window) {
    if (!focus)
        return;
    for (const std::string& id : focus->order)
        window.screen->setHighlighted(id, focus->focused(id));
}

// Switches between the normal page and choosing a car: with shown false, GO and BET leave both the
// screen and the focus, and the back text changes. Focus goes to BET when there is something to
// bet on, else to GO.
void CareerGridWalk::showButtons(play::FrontEndWindow& window, bool shown) {
    scene::UiScreen& screen = *window.screen;
    const bool hasBets = !bettable.empty();
    screen.setVisible("GO", shown);
    screen.setVisible("BET", hasBets && shown);
    if (focus) {
        focus->setHidden("GO", !shown);
        focus->setHidden("BET", !(hasBets && shown));
        if (shown)
            focus->focus(hasBets ? "BET" : "GO");
    }
    screen.setText("BACK_TEXT", line(shown ? 1724 : 1953));
    updateHighlights(window);
}

// Does nothing while a car is being chosen, because GO is hidden then.
void CareerGridWalk::focusStart(play::FrontEndWindow& window) {
    if (!focus || choosingBet)
        return;
    focus->focus("GO");
    updateHighlights(window);
}

void CareerGridWalk::leaveBetMode(play::FrontEndWindow& window) {
    if (!focus)
        return;
    choosingBet = false;
    showButtons(window, true);
}

// Without a focus, step answers kStay and focusStart does nothing until open is called again; the
// turntables are kept.
void CareerGridWalk::close() {
    focus.reset();
}

void CareerGridWalk::releaseViews() {
    for (int n = kSlots - 1; n >= 0; --n)
        views[static_cast<std::size_t>(n)].reset();
}

// Gives 89 when the player drives, 90 when a watcher has a stake on some crew, and 0 when neither
// holds.
int CareerGridWalk::leaveLine() const {
    if (!meeting)
        return 0;
    if (meeting->playerDrives)
        return 89;
    if (!meeting->watching)
        return 0;
    const bool staked = std::any_of(meeting->stakes.begin(), meeting->stakes.end(), [](int s) { return s > 0; });
    return staked ? 90 : 0;
}

// One draw decides whether a rival proposes at all. Up to ten random picks then look for a
// suitable crew, and a pick that lands on the player's crew or an unsuitable rival is spent. On
// success the meeting's bet has already begun.
bool CareerGridWalk::rollRivalProposal() {
    core::CrtRandom& random = career->random;
    if (random.unit() >= kProposalChance)
        return false;
    // Checked before the loop because the pick takes a remainder by this count.
    const int count = gridCount();
    if (count == 0)
        return false;
    const float cash = static_cast<float>(career->state.player.money);
    for (int pick = 0; pick < kProposalPicks; ++pick) {
        const int crew = meeting->grid[static_cast<std::size_t>(random.next() % count)].crew;
        if (crew <= 0 || crew >= game::career::kCrewCount || meeting->bet.asked[static_cast<std::size_t>(crew)])
            continue;
        const game::career::CrewState& state = career->crewState(crew);
        // The player needs more than twice the crew's stake: for a stake of 500, exactly 1000 is
        // not enough.
        if (state.rights[1] == 0 || !(cash > 2.0f * state.stake))
            continue;
        meeting->bet.begin(*career, crew, game::career::SideBet::By::rivalChallenge);
        return true;
    }
    return false;
}

// Handles Back first, then focus movement, then Select on the focused element. Choosing a car is a
// mode inside the page, held in choosingBet, so Back leaves that mode before it leaves the page.
int CareerGridWalk::step(play::FrontEndWindow& window, frontend::UiCode code, frontend::UiSounds& sounds) {
    if (!focus || !meeting)
        return kStay;
    if (code == frontend::UiCode::Back) {
        sounds.play("CLICK");
        if (!choosingBet)
            return kLeave;
        choosingBet = false;
        showButtons(window, true);
        return kStay;
    }
    if (focus->step(code)) {
        sounds.play("SELECT");
        updateHighlights(window);
        return kStay;
    }
    if (code != frontend::UiCode::Select)
        return kStay;
    // Lowered so that the comparisons below do not depend on how the window spells its ids.
    const std::string id = core::toLower(focus->current);
    if (id == "bet") {
        sounds.play("CLICK");
        choosingBet = true;
        showButtons(window, false);
        // The list holds grid indices from 0 and the ids count from 1, hence the added one.
        focus->focus(slotId(bettable.empty() ? 1 : bettable.front() + 1));
        updateHighlights(window);
        return kStay;
    }
    if (id == "go") {
        sounds.play("CLICK");
        if (!meeting->playerDrives)
            return kRace;
        const game::career::Event& e = meeting->meetingEvent();
        if (e.pinkSlip != 0) {
            // The pink-slip wager is always struck with the first rival on the grid, no draw.
            for (const auto& entry : meeting->grid)
                if (entry.crew != 0) {
                    meeting->bet.begin(*career, entry.crew, game::career::SideBet::By::pinkSlip);
                    break;
                }
            return kRivalBet;
        }
        // The roll stands last so that random numbers are drawn, and a bet begun, only when no bet
        // is placed and proposals are still open.
        if (!meeting->bet.placed && !meeting->bet.asked[9] && e.challenge == 0 && rollRivalProposal())
            return kRivalBet;
        return kRace;
    }
    // An id that does not start with a number converts to 0 and is turned away by the range check.
    const int v = std::atoi(id.c_str());
    if (v < 1 || v > gridCount())
        return kStay;
    if (!canBet(v - 1, false)) {
        sounds.play("NO");
        return kStay;
    }
    sounds.play("CLICK");
    // The slip methods take their crew from here, so it must be set before openSlip is called.
    slipCrew = meeting->grid[static_cast<std::size_t>(v - 1)].crew;
    if (meeting->watching)
        return kSlip;
    game::career::SideBet& bet = meeting->bet;
    // The offers exist only once the bet has begun, so the cash check skipped in canBet is made
    // here against the real ones.
    bet.begin(*career, slipCrew, game::career::SideBet::By::playerAsks);
    if (bet.offers.size() >= 4 && bet.offers[3].stake < career->state.player.money)
        return kPlayerBet;
    refresh(window);
    return kStay;
}

void CareerGridWalk::animate(play::FrontEndWindow& window, float dt) {
    for (auto& view : views)
        if (view)
            view->step(dt);
    scene::UiScreen& screen = *window.screen;
    // blink runs through one second and wraps, so the marks show for its first three quarters and
    // hide for the rest.
    blink += dt;
    if (blink > 1)
        blink -= 1;
    for (const int slot : bettable)
        screen.setVisible(numbered("BET", slot + 1), blink <= kBetShownShare);
    // pulse falls from 1 to -1 and jumps back. Its absolute value is used as alpha, so the mark
    // fades out and in again smoothly, about twice a second.
    pulse -= kGridPulseSpeed * dt;
    if (pulse < -1)
        pulse = 1;
    // GO and BET convert to 0, which matches no slot, so no selection mark is shown for them.
    const int focused = focus ? std::atoi(focus->current.c_str()) : 0;
    for (int k = 1; k <= kSlots; ++k) {
        const std::string id = numbered("SELECT", k);
        screen.setVisible(id, focused == k);
        if (focused == k)
            screen.setAlpha(id, std::fabs(pulse));
    }
}

// ---- The stake slip ----

void CareerGridWalk::openSlip(play::FrontEndWindow& window) {
    if (!meeting || slipCrew < 0 || slipCrew >= game::career::kCrewCount)
        return;
    // Editing starts from the stake already booked, whose money has left the player's cash;
    // spendable is what remains on top of it.
    stake = meeting->stakes[static_cast<std::size_t>(slipCrew)];
    spendable = career->state.player.money;
    repeatTimer = 0;
    repeatInterval = kRepeatStart;
    showSlip(window);
}

void CareerGridWalk::showSlip(play::FrontEndWindow& window) {
    if (!meeting || slipCrew < 0 || slipCrew >= game::career::kCrewCount)
        return;
    scene::UiScreen& screen = *window.screen;
    const auto [a, b] = meeting->odds[static_cast<std::size_t>(slipCrew)];
    screen.setText("ODDS", line(166) + " " + std::to_string(a) + ":" + std::to_string(b));
    screen.setText("CASH", line(155) + " " + careerMoney(career->state.player.money));
    screen.setText("AMOUNT", line(1929) + " " + careerMoney(stake));
    // Odds of 5:2 on a stake of 200 give 500. A second figure of 0 gives 0 instead of a division
    // by zero.
    const float winnings = b != 0 ? static_cast<float>(a) * static_cast<float>(stake) / static_cast<float>(b) : 0.0f;
    screen.setText("WINNINGS", line(1558) + " $" +
                                   core::withThousands(static_cast<int>(std::clamp(winnings, -2.0e9f, 2.0e9f))));
}

int CareerGridWalk::stepSlip(play::FrontEndWindow& window, frontend::UiCode code, const frontend::UiKeys& keys, float dt,
                             frontend::UiSounds& sounds) {
    if (code == frontend::UiCode::Select) {
        sounds.play("CLICK");
        return kSlipConfirm;
    }
    if (code == frontend::UiCode::Back) {
        sounds.play("CLICK");
        return kSlipCancel;
    }
    // Releasing the keys clears the wait and restores the slow pace, so the next press acts at
    // once.
    if (!keys.left && !keys.right && !keys.up && !keys.down) {
        repeatTimer = 0;
        repeatInterval = kRepeatStart;
        return kSlipStay;
    }
    repeatTimer -= dt;
    if (repeatTimer > 0)
        return kSlipStay;
    // A held key acts at once, then ever faster: each wait is nine tenths of the one before.
    repeatInterval *= kRepeatFactor;
    // The first wait is 0.18 seconds, the second 0.162, and so on while a key is held.
    repeatTimer = repeatInterval;
    if (keys.right || keys.up) {
        const int s = raiseStep(stake);
        // A raise must leave at least 1 to spend: with a step of 100, a spendable 100 is refused
        // and 101 is accepted.
        if (stake > kLargestStake || spendable - s <= 0) {
            sounds.play("NO");
        } else {
            stake += s;
            spendable -= s;
        }
    } else if (stake == 0) {
        sounds.play("NO");
    } else {
        const int s = lowerStep(stake);
        // lowerStep never exceeds a positive stake, so the full step goes back to spendable and
        // the sum of the two stays the same through raises and lowerings.
        stake = std::max(stake - s, 0);
        spendable += s;
    }
    showSlip(window);
    return kSlipStay;
}

// The only slip method that touches the meeting's stakes and the player's money; leaving the slip
// without calling it changes neither.
void CareerGridWalk::placeSlip() {
    if (!meeting || slipCrew < 0 || slipCrew >= game::career::kCrewCount)
        return;
    auto& booked = meeting->stakes[static_cast<std::size_t>(slipCrew)];
    // Taken before the booked stake is overwritten, and only the difference is paid: going from
    // 500 to 800 adds -300 to the player's money, and from 800 to 500 returns 300.
    const int change = booked - stake;
    booked = stake;
    career->addMoney(change);
}

}  // namespace tarnvale
