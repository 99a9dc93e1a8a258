/*
 * Plays the betting talk with a rival crew and, after the race, its aftermath, as chains of movie
 * clips. A step asks the talk for its next clip when the current one is over, offers a menu while
 * the talk waits for a choice, and returns a code when the caller has to do something. A pending
 * question holds the chain until it is answered. Both parts must be opened before they are
 * stepped. They share the clip, the fade and the car views, and keep pointers to the caller's
 * career and meeting, which must outlive their use.
 */
#include "career_screens/career_bet_scene.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "career/car_rules.h"
#include "career/career.h"
#include "career_screens/career_grid_walk.h"
#include "career_screens/career_text.h"
#include "core/text.h"
#include "ui/menu.h"
#include "views/front_end_window.h"
#include "views/game_names.h"
#include "views/movie_player.h"

namespace tarnvale {

namespace {

constexpr float kStep = 1.0f / 60.0f;
constexpr int kClipLeastSteps = 3;  // a clip that never started counts as over after this
constexpr float kPotDelay = 3.0f;
constexpr float kPotShare = 0.05f;  // of the whole pot counted per step
constexpr int kChoiceState = 6;     // the talk waits for the player's choice

// The two cars stand still, facing the camera from the side, with their floor props.
play::TurntableView::Style talkStyle() {
    play::TurntableView::Style style;
    style.startAngle = -3.74f;
    style.spinRate = 0;
    style.eye = {0, 110, -560};
    style.fieldOfView = 0.82f;
    style.reflection = false;
    style.props = true;
    return style;
}

// Finds the entry in a crew's first slot, or null if the crew has none on the grid. The callers
// check for that.
const game::career::Meeting::GridEntry* leadEntry(const game::career::Meeting& meeting, int crew) {
    for (const auto& entry : meeting.grid)
        if (entry.crew == crew && entry.slot == 0)
            return &entry;
    return nullptr;
}

// The id is raised to upper case before the search, so the word has to be given in capitals.
bool containsWord(const std::string& id, const char* word) {
    return core::toUpper(id).find(word) != std::string::npos;
}

}  // namespace

CareerBetScene::CareerBetScene(gfx::Device& device, std::string gameFolder, const std::vector<std::string>& lines,
                               bool widescreen)
    : device(device), gameFolder(std::move(gameFolder)), lines(lines), widescreen(widescreen) {}

CareerBetScene::~CareerBetScene() = default;

std::string CareerBetScene::line(int i) const {
    return careerLine(lines, i);
}

std::string CareerBetScene::rivalNameElement(const play::FrontEndWindow& window) const {
    // The configuration's element wins over the layout's: it mends a layout the guess reads
    // wrongly.
    if (career && career->data && !career->data->names.betRivalName.empty())
        return career->data->names.betRivalName;
    if (std::string found = play::findRivalNameElement(window.screen->window); !found.empty())
        return found;
    return kBetRivalNameElement;
}

// The first member in the crew's file counts as its leader; an empty file gives an empty name.
std::string CareerBetScene::leaderName(int crew) const {
    const auto& members = career->crewData(crew).file.members;
    return members.empty() ? std::string() : members.front().name;
}

void CareerBetScene::open(play::FrontEndWindow& window, game::career::Career& bind, game::career::Meeting& race) {
    career = &bind;
    meeting = &race;
    talk = std::make_unique<game::career::BetTalk>(bind, race);
    clip.clear();
    clipSteps = 0;
    menuShown = carsShown = false;
    question = 0;
    // The fade starts opaque and animate clears it over one second.
    skipFade = 1;

    scene::UiScreen& screen = *window.screen;
    const game::career::SideBet& bet = meeting->bet;
    const int crew = bet.rivalCrew;
    const bool pinkSlip = bet.by == game::career::SideBet::By::pinkSlip;
    // The stake is hidden when the bet was made by pink slip.
    screen.setVisible("PREF", !pinkSlip);
    screen.setVisible("PREFVAL", !pinkSlip);
    screen.setText("PREFVAL", careerMoney(careerTruncated(bet.baseStake)));
    screen.setText("CHARCREW", line(108 + crew));
    screen.setText("CHARNAME", leaderName(crew));
    const auto& members = career->crewData(crew).file.members;
    // The meters take 0 to 1, so a skill of 80 shows as 0.8.
    screen.setValue("SKILLMETER", members.empty() ? 0.0f : members.front().skill * 0.01f);
    screen.setValue("AGGMETER", members.empty() ? 0.0f : members.front().rating * 0.01f);
    screen.setVisible("MENU", false);
    // Hides the layout's arrows and all bet elements by name. This includes BET_CASH, which step
    // shows again once there is a stake.
    for (const assets::UiElement& element : screen.window.elements)
        if (containsWord(element.id, "ARROW") || containsWord(element.id, "BET"))
            screen.setVisible(element.id, false);
    screen.setText("CASH", careerMoney(career->state.player.money));
    screen.setText("DATE", careerDate(career->state.date, lines));
    // The cars are loaded up front but stay hidden until the talk says they are shown.
    showCarViews(window, race);
    showCars(window);
}

void CareerBetScene::showCarViews(play::FrontEndWindow& window, const game::career::Meeting& race) {
    scene::UiScreen& screen = *window.screen;
    const int crew = race.bet.rivalCrew;
    const game::career::Meeting::GridEntry* rival = leadEntry(race, crew);
    const game::career::Meeting::GridEntry* player = leadEntry(race, 0);
    const auto& members = career->crewData(crew).file.members;
    screen.setText(rivalNameElement(window), members.empty() ? std::string() : members.front().shortName);
    screen.setText("BOSSCAR", rival ? gridModelName(*career, rival->model) : std::string());
    const auto& name = career->state.crews[0].memberNames[0];
    // The name sits in a fixed array, so the search for the end stops at the array's last place if
    // the name fills it.
    screen.setText("YOURNAME", std::string(name.data(), std::find(name.begin(), name.end(), '\0')));
    screen.setText("YOURCAR", player ? gridModelName(*career, player->model) : std::string());

    const auto place = [&](const game::career::Meeting::GridEntry* entry, std::unique_ptr<play::TurntableView>& view,
                           const char* element) {
        if (!entry)
            return;
        view = std::make_unique<play::TurntableView>(device, gameFolder, widescreen, talkStyle());
        const std::string model = entry->model >= 0 && entry->model < game::career::kCarModels
                                      ? career->data->cars[static_cast<std::size_t>(entry->model)].name
                                      : std::string();
        view->show(model, game::career::recordLook(gridEntryCar(*career, *entry), *career->data));
        // The callback refers to the scene's own view pointer, not to the view. After releaseViews
        // it finds null and draws nothing, but the scene itself must live as long as the screen
        // may draw.
        screen.setView(element, [&view](gfx::Device& target, const scene::UiScreen::ViewRect& rect) {
            if (view)
                view->draw(target, rect);
        });
    };
    place(rival, rivalView, "CAR_CHARACTER");
    place(player, playerView, "CAR_PLAYER");
}

void CareerBetScene::showCars(play::FrontEndWindow& window) {
    // Kept so that step can tell when the talk changes it and refresh the elements only then.
    carsShown = talk && talk->carsShown;
    // Held in a local because the list below points into its characters.
    const std::string rivalName = rivalNameElement(window);
    for (const char* id : {"CAR_CHARACTER", "CAR_PLAYER", "CARBOX", "YOURNAME", rivalName.c_str(), "YOURCAR",
                           "BOSSCAR"})
        window.screen->setVisible(id, carsShown);
}

void CareerBetScene::showMenu(play::FrontEndWindow& window) {
    // Being in the choice state is not enough; the talk must also have its menu ready.
    menuShown = talk && talk->menuReady && talk->state == kChoiceState;
    window.screen->setVisible("MENU", menuShown);
    if (!menuShown)
        return;
    std::vector<std::string> texts;
    std::vector<frontend::MenuItem> items;
    for (const game::career::BetTalk::Item& item : talk->items) {
        std::string text;
        // Type 4 shows its text with the amount in brackets, type 6 the amount alone, and the
        // others just their text.
        if (item.type == 4)
            text = line(item.line) + " (" + careerMoney(item.value) + ")";
        else if (item.type == 6)
            text = careerMoney(item.value);
        else
            text = line(item.line);
        frontend::MenuItem menuItem;
        menuItem.caption = text;
        items.push_back(std::move(menuItem));
        texts.push_back(std::move(text));
    }
    window.screen->setMenuCaptions("MENU", std::move(texts));
    if (frontend::Menu* menu = window.menus->find("MENU")) {
        // The idle clips between choices show the same choices again: the player's highlight
        // stays on them; new choices start on the first.
        const bool same = std::equal(menu->items.begin(), menu->items.end(), items.begin(), items.end(),
                                     [](const frontend::MenuItem& a, const frontend::MenuItem& b) {
                                         return a.caption == b.caption;
                                     });
        const std::int32_t kept = menu->selected;
        menu->setItems(std::move(items));
        menu->select(same ? kept : 0);
    }
}

// After this, step only returns kStay and an answer has no effect. The car views live on until
// releaseViews.
void CareerBetScene::close() {
    talk.reset();
}

void CareerBetScene::releaseViews() {
    rivalView.reset();
    playerView.reset();
}

std::vector<int> CareerBetScene::askLines() const {
    // Text line numbers for the question that step last raised, in the order they are to be shown;
    // none without a question.
    switch (question) {
    case 1:
        return {1998, 86};
    case 2:
        return {86};
    case 3:
        return {669, 1942};
    case 4:
        return {1823, 86};
    default:
        return {};
    }
}

void CareerBetScene::answer(play::FrontEndWindow& window, bool yes) {
    // Cleared first, since a question that is still set would keep step from starting the next
    // clip.
    question = 0;
    if (!talk)
        return;
    talk->answer(yes);
    showMenu(window);
}

bool CareerBetScene::clipDone(const play::MoviePlayer& player) const {
    if (clip.empty())
        return true;
    // The player may need a few steps to take up a new clip, so a different name means nothing
    // before the third. From then on, it means that the clip was replaced or did not start, and
    // the talk goes on instead of hanging.
    return clipSteps >= kClipLeastSteps && (!core::equalsIgnoringCase(player.name(), clip) || player.finished());
}

void CareerBetScene::playClip(play::FrontEndWindow& window, std::string name) {
    clip = std::move(name);
    clipSteps = 0;
    window.setMovie("MOVIE", clip, false);
}

int CareerBetScene::step(play::FrontEndWindow& window, play::MoviePlayer& player, frontend::UiCode code,
                         frontend::UiSounds& sounds, float) {
    if (!talk)
        return kStay;
    const game::career::SideBet& bet = meeting->bet;
    // Each call hands over one event and takes it off the talk first, so the next call finds the
    // following one. The outcome comes last, so popups, a contact, a save and the car statistics
    // are all delivered before kOver.
    if (!talk->popups.empty()) {
        const game::career::BetTalk::Popup popup = talk->popups.front();
        talk->popups.erase(talk->popups.begin());
        popupCrew = popup.crew;
        popupChange = popup.amount;
        // A positive amount needs its "+" added, while -15 already brings its own sign.
        message = leaderName(popup.crew) + line(popup.line) + " " + line(172) + " " + (popup.amount > 0 ? "+" : "") +
                  std::to_string(popup.amount);
        return kRespect;
    }
    if (std::string name; talk->takeNewContact(name)) {
        message = name + " (" + line(108 + bet.rivalCrew) + ") " + line(471);
        return kContact;
    }
    if (talk->takeSave())
        return kSave;
    if (talk->takeCarStats())
        return kCarStats;
    if (talk->outcome != 0)
        return kOver;

    scene::UiScreen& screen = *window.screen;
    ++clipSteps;
    if (clipDone(player) && question == 0) {
        const std::string next = talk->advance();
        // An empty name means there is no clip to play. The player is stopped, and the talk is
        // asked again on the next step because an empty clip counts as done.
        playClip(window, next.empty() ? std::string() : talk->folder() + next);
        if (clip.empty())
            player.stop();
        if (carsShown != talk->carsShown)
            showCars(window);
        showMenu(window);
        screen.setText("CASH", careerMoney(career->state.player.money));
    }
    const int shown = talk->shownStake();
    screen.setVisible("BET_CASH", shown > 0);
    screen.setText("BET_CASH", shown < 1 ? std::string() : careerMoney(shown));

    if (code == frontend::UiCode::Select) {
        if (menuShown && talk->state == kChoiceState) {
            const frontend::Menu* menu = window.menus->find("MENU");
            const int chosen = menu ? menu->selected : -1;
            // A missing menu gives -1, and the item list may be shorter than the menu, so both
            // ends are checked.
            if (chosen >= 0 && static_cast<std::size_t>(chosen) < talk->items.size()) {
                sounds.play("CLICK");
                // A copy, so the item stays valid even if the talk rebuilds its list while
                // choosing.
                const game::career::BetTalk::Item item = talk->items[static_cast<std::size_t>(chosen)];
                question = talk->choose(item);
                showMenu(window);
                if (question != 0)
                    return kAsk;
                // The talk moves on at the next step, without waiting for the idle clip.
                playClip(window, {});
            }
        } else if (talk->state != kChoiceState && !clip.empty()) {
            sounds.play("CLICK");
            playClip(window, {});
            player.stop();
            skipFade = 1;
        }
    }
    if (code == frontend::UiCode::Back) {
        // A result of 0 means that going back needs no question, and the talk simply stays open.
        question = talk->back();
        if (question != 0) {
            sounds.play("CLICK");
            return kAsk;
        }
    }
    return kStay;
}

// Unlike the counts in this scene, the fade and the cars use the time passed in.
void CareerBetScene::animate(play::FrontEndWindow& window, float dt) {
    skipFade = std::max(skipFade - dt, 0.0f);
    window.screen->setAlpha("SKIPFADE", skipFade);
    if (rivalView)
        rivalView->step(dt);
    if (playerView)
        playerView->step(dt);
}

// ---- The aftermath ----

void CareerBetScene::openAftermath(play::FrontEndWindow& window, game::career::Career& bind,
                                   game::career::Meeting& race) {
    career = &bind;
    meeting = &race;
    aftermath = std::make_unique<game::career::BetAftermath>(bind, race);
    clip.clear();
    clipSteps = 0;
    skipFade = 1;
    showCarViews(window, race);
    scene::UiScreen& screen = *window.screen;
    screen.setText("OUTCOME", line(aftermath->outcomeLine()));
    pot = static_cast<float>(aftermath->pot);
    // The cash starts from its value before the bet was settled, so that the winnings can be seen
    // running in.
    shownCash = static_cast<float>(aftermath->cashBefore);
    potDelay = kPotDelay;
    screen.setText("POTVAL", careerMoney(aftermath->pot));
    screen.setText("CASH", careerMoney(aftermath->cashBefore));
}

bool CareerBetScene::stepAftermath(play::FrontEndWindow& window, play::MoviePlayer& player, frontend::UiCode code,
                                   frontend::UiSounds& sounds) {
    // Without an aftermath there is nothing to wait for, so the caller is told it is over.
    if (!aftermath)
        return true;
    scene::UiScreen& screen = *window.screen;
    ++clipSteps;
    if (clipDone(player))
        playClip(window, aftermath->folder() + aftermath->advance());

    if (potDelay > 0) {
        potDelay -= kStep;
    } else if (pot > 0) {
        // A pot of 1000 gives 50 per step and is empty after 20 steps, a third of a second. The
        // smaller of the two values keeps the last step from going below 0.
        const float counted = std::min(static_cast<float>(aftermath->pot) * kPotShare, pot);
        pot -= counted;
        // Only a won cash bet reaches the cash; a pink slip's pot is the cars.
        if (aftermath->won() && !meeting->bet.pinkSlip)
            shownCash += counted;
        screen.setText("POTVAL", careerMoney(careerTruncated(pot)));
        screen.setText("CASH", careerMoney(careerTruncated(shownCash)));
    }

    if (code != frontend::UiCode::Select)
        return false;
    // A Select that brings up a repair bill is used up by it; the page closes on a later one that
    // brings none.
    if (const int bill = aftermath->introRepairBill(); bill > 0) {
        introBill = bill;
        // The running count writes its own cash figure, so the bill is taken off there too, or the
        // next step would show the money as unspent.
        shownCash -= static_cast<float>(bill);
        screen.setText("CASH", careerMoney(career->state.player.money));
        return false;
    }
    sounds.play("CLICK");
    // Closed while the object still exists, then dropped, which makes further calls return true at
    // once.
    aftermath->close();
    aftermath.reset();
    window.setMovie("MOVIE", "");
    player.stop();
    return true;
}

// The car in the rival crew's first slot, or an empty record without a meeting or such an entry.
game::career::CarRecord CareerBetScene::rivalCar() const {
    if (!meeting)
        return {};
    const game::career::Meeting::GridEntry* entry = leadEntry(*meeting, meeting->bet.rivalCrew);
    return entry ? gridEntryCar(*career, *entry) : game::career::CarRecord{};
}

}  // namespace tarnvale
