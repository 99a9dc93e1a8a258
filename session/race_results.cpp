// The race screen once the race is over for the viewer: the race-complete window with the career
// respect count-up, the results window of the race's kind with its rows, and the results menu.
#include <algorithm>
#include <cmath>

#include "core/log.h"
#include "core/text.h"
#include "platform/input_actions.h"
#include "race/race_session.h"
#include "session/race_screen.h"
#include "ui/ui_screen.h"

namespace play {

namespace {

constexpr float kGreen[4] = {50 / 255.0f, 1, 50 / 255.0f, 1};
constexpr float kRed[4] = {1, 50 / 255.0f, 50 / 255.0f, 1};
constexpr float kCompleteSeconds = 5.0f;  // the race-complete window's time after the finish
// Seconds a bonus blinks before it starts to count into the total.
constexpr float kBonusHold = 1.0f;
// Seconds the estimate stands alone before the first bonus appears.
constexpr float kBonusDelay = 1.5f;
constexpr float kBlinkPeriod = 0.3f;
// Share of the remaining bonus moved per second, so the count slows as it runs out: a bonus of 100
// is down to 0.5 after about 1.8 s.
constexpr float kCountRate = 3.0f;

// The kLine numbers are indexes into the game's text lines, read through line().
constexpr int kLineFirst = 81;
constexpr int kLineFinished = 82;
constexpr int kLineShowOff = 83;
constexpr int kLinePlaceSuffix = 36;  // + 1 to 4
constexpr int kLinePlaced = 41;
constexpr int kLineTeam = 108;        // + driver id; the player's crew without a name
constexpr int kLineScore = 176;
constexpr int kLineCollection = 297;
constexpr int kLineBestCar = 298;
constexpr int kLineSpeedDone = 376;
constexpr int kLineKnocked = 377;
constexpr int kLineTooSlow = 378;
constexpr int kLineBelowTarget = 379;
constexpr int kLineNotReached = 380;
constexpr int kLineChallengeWon = 381;
constexpr int kLineChallengeLost = 382;

constexpr int kRaceRows = 6;
constexpr int kSprintRows = 4;
constexpr float kRoadPlaceSpacing = 0.1f;  // the least time between cars left on the road, in road order

// An index outside the table gives an empty string, so a short text table leaves a label blank
// instead of reading past its end.
std::string line(const std::vector<std::string>& texts, int index) {
    return index >= 0 && static_cast<std::size_t>(index) < texts.size() ? texts[index] : std::string();
}

// A respect amount, truncated, with "+" when above 0, green above 0 and red otherwise.
void showRespect(scene::UiScreen& window, const std::string& id, float amount) {
    const int n = static_cast<int>(amount);
    // The sign and the colour follow the amount before truncation, so 0.6 shows as a green "+0".
    window.setText(id, (amount > 0 ? "+" : "") + std::to_string(n));
    window.setTextColour(id, amount > 0 ? kGreen : kRed);
}

// The finishing order: car indexes by place, -1 where no finished car holds a place.
std::vector<int> finishingOrder(const game::RaceSession& session) {
    std::vector<int> order(static_cast<std::size_t>(std::max(0, static_cast<int>(session.finishers))), -1);
    for (std::size_t c = 0; c < session.cars.size(); ++c) {
        const auto& car = session.cars[c];
        // The range check keeps a place above the number of finishers from writing past the end of
        // `order`.
        if (car.finished && car.place >= 1 && static_cast<std::size_t>(car.place) <= order.size())
            order[car.place - 1] = static_cast<int>(c);
    }
    return order;
}

// The cars still on the road, in their order on the road.
std::vector<int> carsOnRoad(const game::RaceSession& session) {
    std::vector<int> cars;
    for (std::size_t c = 0; c < session.cars.size(); ++c)
        if (!session.cars[c].finished)
            cars.push_back(static_cast<int>(c));
    // Cars with equal places keep their index order, so the result does not flicker between
    // frames.
    std::stable_sort(cars.begin(), cars.end(), [&session](int a, int b) {
        return session.cars[static_cast<std::size_t>(a)].place < session.cars[static_cast<std::size_t>(b)].place;
    });
    return cars;
}

}  // namespace

// This heat's points by car index, with the cars still driving ranked as if they finished in their
// present order. Empty without a driver.
std::vector<int> RaceScreen::heatPoints() const {
    std::vector<int> points;
    if (!driver)
        return points;
    const game::RaceSession& session = driver->session();
    std::vector<int> places(session.cars.size(), 0);
    for (std::size_t c = 0; c < session.cars.size(); ++c)
        if (session.cars[c].finished)
            places[c] = session.cars[c].place;
    const std::vector<int> onRoad = carsOnRoad(session);
    // Cars on the road take the places after the finishers: with one finisher the next two get
    // places 2 and 3.
    for (std::size_t k = 0; k < onRoad.size(); ++k)
        places[static_cast<std::size_t>(onRoad[k])] = session.finishers + 1 + static_cast<int>(k);
    for (const int place : places)
        points.push_back(place >= 1 && place <= 3 ? 8 - 2 * place : 0);
    return points;
}

// This heat's times by car index, in the same order as heatPoints() so that seriesTotals() can add
// the two car by car.
std::vector<float> RaceScreen::heatTimes() const {
    std::vector<float> times;
    if (!driver)
        return times;
    const game::RaceSession& session = driver->session();
    float behind = 0.0f;
    for (const auto& car : session.cars) {
        // The 0 only holds the slot of a car still on the road until the loop below fills it in.
        times.push_back(car.finished ? car.finishTime : 0.0f);
        if (car.finished)
            behind = std::max(behind, car.finishTime);
    }
    // A car still on the road takes the finish its own pace so far predicts, so that a heat left
    // at once ranks the series as waiting for the finish would while the cars hold their pace. It
    // stays behind every finisher and in its order on the road, at least a step behind the car
    // ahead of it.
    for (const int car : carsOnRoad(session)) {
        // With the last finisher at 90.0 s and predictions of 89.5 and 95.0 s, the two cars get
        // 90.1 and 95.0 s. Raising `behind` each time keeps the times in road order.
        behind = std::max(session.predictedFinish(car), behind + kRoadPlaceSpacing);
        times[static_cast<std::size_t>(car)] = behind;
    }
    return times;
}

// Adds this heat to the points and times the series already holds, which must not include it yet
// or it would count twice. A car the series has no entry for starts from 0, and outside a series
// the result is the heat alone.
game::SeriesTotals RaceScreen::seriesTotals() const {
    game::SeriesTotals totals{heatPoints(), heatTimes()};
    if (!series)
        return totals;
    for (std::size_t c = 0; c < totals.points.size(); ++c) {
        totals.points[c] += c < series->points.size() ? series->points[c] : 0;
        totals.times[c] += c < series->times.size() ? series->times[c] : 0.0f;
    }
    return totals;
}

// Kinds 2 to 5 are the ones finish() has a failure text for, so a new kind must be added in both
// places. It reads the session without checking `driver`.
bool RaceScreen::challengeFailed() const {
    const int code = driver->session().finishKind;
    return code >= 2 && code <= 5;
}

// Shows a fixed amount without the count-up. The icon and counter are hidden together when the
// feed is missing or has nothing for the finish.
void RaceScreen::showFinishRespect(scene::UiScreen& window, float amount) {
    const bool shown = feed && feed->shownAtFinish();
    window.setVisible("RESPECT_ICON", shown);
    window.setVisible("COUNTER", shown);
    if (shown)
        showRespect(window, "COUNTER", amount);
}

// Prepares the count-up that respectLines() then plays frame by frame. With an estimate of 120, a
// best-car bonus of 30 and no collection bonus, the counter starts at 120 and ends at 150.
void RaceScreen::setUpFinishRespect(scene::UiScreen& window) {
    finishRespectShown = feed && feed->shownAtFinish();
    if (!finishRespectShown) {
        for (const char* id : {"RESPECT_ICON", "COUNTER", "RESPMSG", "RESPCOUNTER"})
            window.setVisible(id, false);
        return;
    }
    const int estimate = feed->estimate(), bestCar = feed->bestCar(), collection = feed->collection();
    respectCounter = static_cast<float>(estimate);
    bestCarBonus = static_cast<float>(bestCar);
    collectionBonus = static_cast<float>(collection);
    bestCarHold = collectionHold = kBonusHold;
    // Without bonuses there is nothing to wait for, and the first respectLines() call already
    // reports the end.
    bonusDelay = bestCar != 0 || collection != 0 ? kBonusDelay : 0.0f;
    blinkClock = 0;
    bestCarPending = bestCar != 0;
    collectionPending = collection != 0;
    // Kept as a whole number, so the final figure is exact whatever rounding the count-up gathers.
    respectTotal = estimate + bestCar + collection;
    // Taken here so that the first step measures only the time since the window opened.
    respectClock = now();
    if (collectionPending && uiSound)
        uiSound("CLICK");
    window.setText("RESPMSG", "");
    window.setText("RESPCOUNTER", "");
}

// Plays one bonus: its label blinks while `hold` runs down, then the amount drains into
// respectCounter, and clearing `pending` lets respectLines() move on.
void RaceScreen::countBonus(float& amount, float& hold, bool& pending, int textLine, float dt) {
    scene::UiScreen& window = *completeWindow;
    showRespect(window, "RESPCOUNTER", amount);
    window.setText("RESPMSG", line(texts, textLine));
    window.setVisible("RESPCOUNTER", true);
    if (hold > 0) {
        hold -= dt;
        // Visible for the first 0.15 s of each 0.3 s blink period.
        window.setVisible("RESPMSG", blinkClock <= kBlinkPeriod / 2);
        // `hold` crosses 0 on one call only, so the sound plays once as the counting begins.
        if (hold <= 0 && uiSound)
            uiSound("SWOOSH");
        return;
    }
    window.setVisible("RESPMSG", true);
    // What leaves the bonus enters the counter, so their sum stays the same. fabs lets a negative
    // bonus count down too, and the last half point is settled by respectTotal in respectLines().
    if (std::fabs(amount) > 0.5f) {
        const float moved = amount * dt * kCountRate;
        amount -= moved;
        respectCounter += moved;
    } else {
        pending = false;
    }
}

// True while the count-up is still playing. The delay, the best-car bonus and the collection bonus
// run strictly one after another, each returning early to hold back the next.
bool RaceScreen::respectLines(float dt) {
    scene::UiScreen& window = *completeWindow;
    blinkClock += dt;
    if (blinkClock > kBlinkPeriod)
        blinkClock = 0;
    showRespect(window, "COUNTER", respectCounter);
    if (bonusDelay > 0) {
        bonusDelay -= dt;
        return true;
    }
    if (bestCarPending) {
        countBonus(bestCarBonus, bestCarHold, bestCarPending, kLineBestCar, dt);
        return true;
    }
    if (collectionPending) {
        countBonus(collectionBonus, collectionHold, collectionPending, kLineCollection, dt);
        return true;
    }
    // Replaces the counted value with the exact total. Later calls land here again and change
    // nothing more.
    respectCounter = static_cast<float>(respectTotal);
    showRespect(window, "COUNTER", respectCounter);
    window.setVisible("RESPMSG", false);
    window.setVisible("RESPCOUNTER", false);
    return false;
}

// Moves the screen from the finish to the results, a step per call: each window opens once and
// later calls only update it. The waits run on now(), while the opening times are kept on the
// caller's `clock`.
void RaceScreen::finish(gfx::Device&, float clock) {
    if (!raceHud || !driver)
        return;
    const game::RaceSession& session = driver->session();
    const int player = session.playerIndex();
    // With a player the race is over once that car has finished, even if rivals are still driving;
    // without one every car must have finished.
    const bool over = player >= 0 ? session.cars[player].finished
                                  : session.finishers >= static_cast<int>(session.cars.size());
    if (!over)
        return;
    const float t = now();

    // A series skips the race-complete window and its count-up. The rows are filled on every call
    // because cars still on the road change them.
    if (series) {
        if (!resultsWindow) {
            finishTime = t;
            resultsWindow = openWindow("hud_sprint_results");
            // resultsOpened tells which page is up: 1 race, 2 series, 3 show-off, 4 challenge.
            resultsOpened = 2;
            resultsOpenedAt = clock;
            resultsWindow->setVisible("LARGE", false);
            // Stays hidden until menu() gets the first confirmation.
            resultsWindow->setVisible("NEXTHEAT", false);
            showFinishRespect(*resultsWindow, feed ? static_cast<float>(feed->estimate()) : 0.0f);
        }
        fillSprintResults();
        return;
    }

    const bool showOff = session.showOffTime > 0;
    const bool challenge = session.challenge != 0;
    // A negative finishTime means the finish has not been handled yet, so this block runs once and
    // fixes the texts.
    if (finishTime < 0) {
        finishTime = t;
        completeOpenedAt = clock;
        completeWindow = openWindow("hud_race_complete");
        std::string msg, pos;
        // Tested first because the later branches read cars[player], and -1 must not reach it.
        if (player < 0) {
            msg = line(texts, kLineFinished);
        } else if (showOff) {
            msg = line(texts, kLineShowOff);
            pos = line(texts, kLineScore) + " " + core::withThousands(static_cast<int>(session.showOff.score));
        } else if (challenge) {
            const bool failed = challengeFailed();
            msg = line(texts, failed ? kLineChallengeLost : kLineChallengeWon);
            if (!failed)
                pos = game::formatRaceTime(session.cars[player].progress.bestLapTime);
        } else {
            const int p = session.cars[player].place;
            msg = line(texts, p == 1 ? kLineFirst : kLineFinished);
            pos = std::to_string(p) + line(texts, kLinePlaceSuffix + std::clamp(p, 1, 4)) + line(texts, kLinePlaced);
        }
        completeWindow->setText("MSG", msg);
        completeWindow->setText("POS", pos);
        setUpFinishRespect(*completeWindow);
    }

    if (completeWindow && finishRespectShown) {
        const float dt = t - respectClock;
        respectClock = t;
        // Pushing finishTime forward while respect is still counting makes the window's 5 s start
        // when the count-up ends.
        if (respectLines(dt))
            finishTime = t;
    }
    if (completeWindow) {
        // Seconds the window has left, from 5 down. Once it is below 0 the code falls through to
        // the results, and resetting completeWindow there keeps this wait from running again.
        const float e = finishTime + kCompleteSeconds - t;
        if (e >= 2)
            return;
        if (e >= 0) {
            // The result line fades over the second between 2 and 1 s left: at 1.5 s its alpha is
            // 0.5. In the last second it is fully transparent.
            completeWindow->setAlpha("POS", std::max(0.0f, std::min(1.0f, e - 1)));
            return;
        }
    }

    // The show-off and challenge pages are filled once on opening, since they show only the
    // viewer's own final result.
    if (showOff) {
        if (!resultsWindow) {
            resultsWindow = openWindow("hud_cruise_results");
            resultsOpenedAt = clock;
            completeWindow.reset();
            for (const char* id : {"MPLAY1", "MPLAY2", "MPLAY3"})
                resultsWindow->setVisible(id, false);
            showFinishRespect(*resultsWindow, static_cast<float>(respectTotal));
            resultsWindow->setText("SCORE", core::withThousands(static_cast<int>(session.showOff.score)));
            resultsOpened = 3;
            resultsWindow->setSelected("MENU", 2);
        }
    } else if (challenge) {
        if (!resultsWindow) {
            resultsWindow = openWindow("hud_challenge_results");
            resultsOpened = 4;
            resultsOpenedAt = clock;
            completeWindow.reset();
            const bool failed = challengeFailed();
            resultsWindow->setText("msg1", line(texts, failed ? kLineChallengeLost : kLineChallengeWon));
            std::string second;
            switch (session.finishKind) {
            case 2:
                second = line(texts, kLineTooSlow);
                break;
            case 3:
                second = line(texts, kLineKnocked);
                break;
            case 4:
                second = line(texts, kLineBelowTarget);
                break;
            case 5:
                second = line(texts, kLineNotReached);
                break;
            default:
                // Reached when the challenge was not failed: challenge 3 shows a text line of its
                // own, the others the best lap time if there is a player.
                if (session.challenge == 3)
                    second = line(texts, kLineSpeedDone);
                else if (player >= 0)
                    second = game::formatRaceTime(session.cars[player].progress.bestLapTime);
            }
            resultsWindow->setText("msg2", second);
            resultsWindow->setSelected("MENU", 2);
        }
    } else {
        if (!resultsWindow) {
            resultsWindow = openWindow("hud_race_results");
            resultsOpened = 1;
            resultsOpenedAt = clock;
            completeWindow.reset();
            showFinishRespect(*resultsWindow, static_cast<float>(respectTotal));
            // Removed before the selection below, which counts the entries that remain to pick the
            // last one.
            if (careerEvent)
                resultsWindow->eraseMenuItem("MENU", "restart");
            resultsWindow->setSelected("MENU", static_cast<int>(resultsWindow->menuActions("MENU").size()) - 1);
        }
        // Outside the opening block on purpose: rows that are blank at first fill in as further
        // cars finish.
        fillResults();
    }
}

// `order` gives the car for each row, while `times` is indexed by car and not by row. Both must
// come from the same session state.
void RaceScreen::fillRows(const std::vector<int>& order, int rows, const std::vector<std::string>& times) {
    const game::RaceSession& session = driver->session();
    scene::UiScreen& window = *resultsWindow;
    const int cars = static_cast<int>(session.cars.size());
    for (int k = 0; k < rows; ++k) {
        const std::string n = std::to_string(k);
        // Rows beyond the number of cars disappear entirely.
        for (const char* prefix : {"POSBAR", "POS", "NAME", "TEAM", "CAR", "TIME"})
            window.setVisible(prefix + n, k < cars);
        // A row whose place is not taken yet keeps its bar and position but has its texts emptied,
        // so nothing from an earlier fill remains.
        if (static_cast<std::size_t>(k) >= order.size() || order[k] < 0) {
            for (const char* prefix : {"NAME", "TEAM", "CAR", "TIME"})
                window.setText(prefix + n, "");
            continue;
        }
        const auto& car = session.cars[order[k]];
        // The arcade's and the custom race's entries name the rivals only: the player's own row
        // shows the profile's name.
        window.setText("NAME" + n, car.player && car.driverName.empty() ? settings.playerName : car.driverName);
        std::string team;
        if (car.crew <= 0)
            team = settings.crewName.empty() ? line(texts, kLineTeam) : settings.crewName;
        else
            team = line(texts, kLineTeam + car.crew);
        window.setText("TEAM" + n, team);
        // Without a definition the car's internal name is shown instead.
        const assets::CarDef* def = carDefs ? carDefs->find(car.name) : nullptr;
        window.setText("CAR" + n, def ? def->displayName : car.name);
        window.setText("TIME" + n, times[order[k]]);
    }
}

void RaceScreen::fillResults() {
    const game::RaceSession& session = driver->session();
    std::vector<std::string> times;
    // A car still driving gets an entry only to keep the list indexed by car; finishingOrder()
    // leaves it out, so its time is not shown.
    for (const auto& car : session.cars)
        times.push_back(game::formatRaceTime(car.finished ? car.finishTime : car.progress.raceTime));
    fillRows(finishingOrder(session), kRaceRows, times);
}

void RaceScreen::fillSprintResults() {
    const game::RaceSession& session = driver->session();
    const std::vector<float> heat = heatTimes();
    const std::size_t cars = session.cars.size();
    const game::SeriesTotals totals = seriesTotals();
    const std::vector<int>& totalPoints = totals.points;
    const std::vector<float>& totalTimes = totals.times;
    // Heats count from 0, so in a series of 3 the last is heat 2.
    const bool lastHeat = series->heat + 1 >= series->heats;
    // The last heat's page ranks every car by the series, those still on the road as they hold
    // it, so that it shows the order the series is settled by when the page is left.
    const std::vector<int> order = lastHeat ? totals.order() : finishingOrder(session);
    std::vector<std::string> texts_;
    for (std::size_t c = 0; c < cars; ++c)
        texts_.push_back(std::to_string(totalPoints[c]) + " - (" +
                         game::formatRaceTime(lastHeat ? totalTimes[c] : heat[c]) + ")");
    fillRows(order, kSprintRows, texts_);
}

// Returns what the player chose: 0 nothing yet, 1 restart, 2 replay, 3 quit, 4 the next heat.
int RaceScreen::menu(const input::Actions& uiActions) {
    static const char* const kKeys[5] = {"LEFT", "RIGHT", "UP", "DOWN", "SELECT"};
    bool pressed[5];
    for (int i = 0; i < 5; ++i) {
        const bool active = uiActions.active(kKeys[i]);
        // Only a fresh press counts. keyHeld is updated even before the results window exists, so
        // a key already held as it opens does not confirm at once.
        pressed[i] = active && !keyHeld[i];
        keyHeld[i] = active;
    }
    const bool left = pressed[0], right = pressed[1], up = pressed[2], down = pressed[3], select = pressed[4];
    if (!resultsWindow)
        return 0;
    if (series) {
        if (!select)
            return 0;
        // After the last heat one confirmation leaves the series. Before that the first one
        // reveals the next-heat notice and the second returns 4.
        if (series->heat + 1 >= series->heats)
            return 3;
        if (nextHeatShown)
            return 4;
        nextHeatShown = true;
        resultsWindow->setVisible("NEXTHEAT", true);
        return 0;
    }
    const std::vector<std::string> actions = resultsWindow->menuActions("MENU");
    // Without a menu to choose from (the game lacks the results window) a confirmation ends the
    // race.
    if (actions.empty())
        return select ? 3 : 0;
    const int count = static_cast<int>(actions.size());
    // The stored selection may lie past the end of a shorter menu, so it is brought into range
    // before it is used as an index.
    int index = std::clamp(resultsWindow->state("MENU").selected, 0, count - 1);
    const bool vertical = resultsWindow->verticalMenu("MENU");
    if (vertical ? up : left)
        index = std::max(0, index - 1);
    if (vertical ? down : right)
        index = std::min(count - 1, index + 1);
    // Stored before the confirmation is checked, so a move and a confirmation in the same frame
    // act on the newly selected entry.
    resultsWindow->setSelected("MENU", index);
    if (!select)
        return 0;
    const std::string& action = actions[index];
    if (action == "replay")
        return 2;
    if (action == "restart")
        return 1;
    if (action == "quit")
        return 3;
    // An unknown action is logged and leaves the menu open.
    core::log(2, "results menu: no action for \"" + action + "\"");
    return 0;
}

}  // namespace play
