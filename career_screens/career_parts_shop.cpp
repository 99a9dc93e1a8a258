/*
 * Takes one garage car through the parts shop: a category, a level, a maker's part, then the
 * question and the purchase. Each open method fills a menu from the car and the catalogue, and its
 * step method reads the key and returns a code for the next move. The choices gather in
 * `category`, `level`, `partIndex`, `price`, `newPower` and `buyMode`, which the texts and buy
 * read later, so the pages must run in that order after use has bound the car. The drive pages
 * share this state and end in the same buy, except for the gear ratios.
 */
#include "career_screens/career_parts_shop.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "career/car_rules.h"
#include "career/career.h"
#include "career/shop_rules.h"
#include "career_screens/career_text.h"
#include "career_screens/workshop.h"
#include "core/text.h"
#include "ui/menu.h"
#include "views/front_end_window.h"

namespace tarnvale {

namespace {

constexpr int kBecamePrototypeLine = 1542;
constexpr int kNoLongerPrototypeLine = 1543;
constexpr int kLowCashLine = 1549;
// The limit itself still warns: 9999 does, 10000 does not.
constexpr int kLowCashLimit = 9999;
constexpr int kNoMakerLine = 96;
constexpr int kStockLine = 102;
constexpr int kFirstLevelLine = 547;
constexpr int kPowerLine = 675;
constexpr int kNewClassLine = 676;
constexpr int kRemoveLine = 724;
// Levels run from 0 to this one inclusive, which makes four rows.
constexpr int kTopLevel = 3;
constexpr std::size_t kDecalSlot = 8;

// The categories the power figure depends on: only for them do the texts show a power.
bool powerCategory(int category) {
    // Suspension, nitro, brakes and tyres give false, so their buy question shows the price alone.
    return category == 1 || category == 3 || category == 4 || category == 7 || category == 8;
}

// The category of a categories-page action; -1 for an action that is not one.
int categoryOf(const std::string& action) {
    struct Row {
        const char* action;
        int category;
    };
    // The ride, gears and chip actions are left out because stepCategories routes them before it
    // looks here.
    constexpr Row kRows[] = {{"suspension", 0}, {"exhaust", 1}, {"nitro", 2}, {"turbo", 3},
                             {"brake", 5},      {"tyre", 6},    {"induction", 8}};
    for (const Row& row : kRows)
        if (action == row.action)
            return row.category;
    return -1;
}

}  // namespace

std::string CareerPartsShop::line(int index) const {
    return careerLine(*lines, index);
}

// Guards car(), which indexes the garage unchecked. The slot is tested against the present garage
// size, so a slot past its end counts as unbound.
bool CareerPartsShop::bound() const {
    return career != nullptr && carSlot >= 0 && static_cast<std::size_t>(carSlot) < career->state.garage.size();
}

// Call only when bound() holds. It returns the garage's own record, so writes through it change
// the career at once.
game::career::CarRecord& CareerPartsShop::car() const {
    return career->state.garage[static_cast<std::size_t>(carSlot)];
}

// Worked out afresh from the fitted parts on each call; wasPrototype holds the earlier answer for
// comparison.
bool CareerPartsShop::prototype() const {
    return game::career::prototypeParts(car().parts, *career->data) >= kPrototypeParts;
}

// Works on a copy, so the garage car keeps its parts and power. A part of -1 gives the power with
// the slot empty, as removeText needs.
float CareerPartsShop::powerWith(int slotCategory, int part) const {
    game::career::CarRecord copy = car();
    copy.parts[static_cast<std::size_t>(slotCategory)] = static_cast<std::int8_t>(part);
    game::career::computePower(copy, *career->data);
    return copy.power;
}

void CareerPartsShop::relook() {
    relookCar(preview);
}

// Keeps a pointer, so the career must outlive its use here. The prototype state is noted now so
// that openCategories reports only changes made from here on.
void CareerPartsShop::use(game::career::Career& bind, int slot) {
    career = &bind;
    carSlot = slot;
    wasPrototype = bound() && prototype();
}

// Runs again after a purchase or removal to bring the power, frame and menu up to date. Returns
// the text line of a prototype message, or 0 for none.
int CareerPartsShop::openCategories(play::FrontEndWindow& menuWindow, play::FrontEndWindow& frameWindow) {
    if (!bound())
        return 0;
    game::career::CarRecord& record = car();
    const game::career::CareerData& data = *career->data;
    // Must come before the frame texts, which read the record's power for the class, the figure
    // and the meter.
    game::career::computePower(record, data);
    career->garageChanged();
    relook();

    const bool isPrototype = prototype();
    scene::UiScreen& frame = *frameWindow.screen;
    frame.setText("FRAME_CLASS", careerClassName(*lines, data, record.power) + (isPrototype ? " (P)" : ""));
    frame.setText("FRAME_BHP", std::to_string(std::lround(record.power)));
    frame.setValue("FRAME_CLASSMETER", careerClassMeter(record.power));
    frame.setText("FRAME_CASH", careerMoney(career->state.player.money));

    int result = 0;
    // Only a change against the last visit to this page gives a message, so a car that stays a
    // prototype is announced once.
    if (isPrototype && !wasPrototype) {
        result = kBecamePrototypeLine;
    } else if (!isPrototype && wasPrototype) {
        result = kNoLongerPrototypeLine;
        // The prototype decal goes with the prototype status.
        if (record.visual[kDecalSlot] == 0)
            record.visual[kDecalSlot] = -1;
    }
    // Updated after both comparisons; any earlier and no change would ever be seen.
    wasPrototype = isPrototype;

    frontend::Menu* menu = menuWindow.menus->find("MENU");
    const assets::UiElement* element = menuWindow.screen->window.find("MENU");
    if (menu == nullptr || element == nullptr)
        return result;
    std::vector<frontend::MenuItem> items;
    std::vector<std::string> textures;
    std::vector<std::string> highlighted;
    // The rows come from the screen layout: arguments 0 and 1 are the plain and highlighted
    // textures, 4 is the action and 5 an optional help caption. Entries with fewer than five
    // arguments are skipped.
    for (const assets::UiProperty& property : element->properties) {
        if (core::toLower(property.name) != "addtextureditem" || property.args.size() < 5)
            continue;
        frontend::MenuItem item;
        item.action = core::toLower(property.args[4]);
        item.helpCaption = scene::layoutInt(&property, 5, -1, -1);
        // Ride height is offered only with a suspension part fitted, so the number of rows can
        // differ between openings.
        if (item.action == "ride" && record.parts[0] < 0)
            continue;
        textures.push_back(property.args[0]);
        highlighted.push_back(property.args[1]);
        items.push_back(std::move(item));
    }
    // The selection is remembered by action, since the ride row may come or go and shift the
    // others. The name is copied before setItems replaces the rows; if it is no longer there, the
    // first row is selected.
    const frontend::MenuItem* before = menu->selectedItem();
    const std::string remembered = before ? before->action : std::string();
    int chosen = 0;
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i].action == remembered)
            chosen = static_cast<int>(i);
    const std::size_t count = items.size();
    menu->setItems(std::move(items));
    menu->select(chosen);
    menuWindow.screen->setMenuCaptions("MENU", std::vector<std::string>(count));
    menuWindow.screen->setMenuItemTextures("MENU", std::move(textures), std::move(highlighted));
    return result;
}

int CareerPartsShop::stepCategories(play::FrontEndWindow& menuWindow, frontend::UiCode code,
                                    frontend::UiSounds& sounds) {
    if (!bound())
        return kBack;
    // The warning comes on the first step after opening, whatever the key.
    if (!cashWarned && career->state.player.money <= kLowCashLimit) {
        // Set before returning, so that the next step goes on to handle the key.
        cashWarned = true;
        messageLine = kLowCashLine;
        return kWarning;
    }
    if (code == frontend::UiCode::Select2) {
        sounds.play("CLICK");
        return kSpec;
    }
    if (code == frontend::UiCode::Back) {
        sounds.play("CLICK");
        return kBack;
    }
    if (code != frontend::UiCode::Select)
        return kStay;
    const frontend::Menu* menu = menuWindow.menus->find("MENU");
    const frontend::MenuItem* item = menu ? menu->selectedItem() : nullptr;
    if (item == nullptr || !item->enabled)
        return kStay;
    sounds.play("CLICK");
    // These three have slider pages of their own and no levels or makers, so they leave by route.
    if (item->action == "ride" || item->action == "gears" || item->action == "chip") {
        route = item->action;
        return kRoute;
    }
    const int chosen = categoryOf(item->action);
    // An action outside the table leads nowhere, and `category` keeps its old value.
    if (chosen < 0)
        return kStay;
    category = chosen;
    return kNext;
}

// Builds the rows from what is fitted and unlocked now. Each row's action and value carry what
// stepLevels needs, so it does not look at the car again.
void CareerPartsShop::openLevels(play::FrontEndWindow& menuWindow) {
    if (!bound())
        return;
    const game::career::CareerData& data = *career->data;
    const int fittedPart = car().parts[static_cast<std::size_t>(category)];
    const int fitted = game::career::partLevel(data, category, fittedPart);
    const int unlocked = partUnlock(*career, car(), category);

    std::vector<frontend::MenuItem> items;
    std::vector<std::string> captions;
    std::vector<std::string> textures;
    // A negative part means an empty slot, and then there is nothing to return to stock.
    if (fittedPart >= 0) {
        frontend::MenuItem item;
        item.caption = line(kStockLine);
        item.action = "stock";
        item.value = 1.0f;
        captions.push_back(item.caption);
        textures.emplace_back();
        items.push_back(std::move(item));
    }
    for (int j = 0; j <= kTopLevel; ++j) {
        frontend::MenuItem item;
        item.caption = line(kFirstLevelLine + j);
        // The level travels as text and stepLevels turns it back into a number.
        item.action = std::to_string(j);
        // The sign marks the lock: with level 1 unlocked, rows 2 and 3 get -1 and stepLevels
        // refuses them.
        item.value = j > unlocked ? -1.0f : 1.0f;
        captions.push_back(item.caption);
        // Ticks the fitted level, but not when that level is locked.
        textures.push_back(j <= unlocked && j == fitted ? "ui_yes" : "");
        items.push_back(std::move(item));
    }
    if (frontend::Menu* menu = menuWindow.menus->find("MENU")) {
        menu->setItems(std::move(items));
        menu->select(0);
        menuWindow.screen->setMenuCaptions("MENU", std::move(captions));
        menuWindow.screen->setMenuItemTextures("MENU", std::move(textures));
    }
    menuWindow.screen->setVisible("LOCKED", false);
}

// Sets the locked notice before reading the key, so it follows the highlighted row on every step.
int CareerPartsShop::stepLevels(play::FrontEndWindow& menuWindow, frontend::UiCode code, frontend::UiSounds& sounds) {
    const frontend::Menu* menu = menuWindow.menus->find("MENU");
    const frontend::MenuItem* item = menu ? menu->selectedItem() : nullptr;
    const bool locked = item != nullptr && item->value < 0;
    menuWindow.screen->setVisible("LOCKED", locked);
    if (code == frontend::UiCode::Back) {
        sounds.play("CLICK");
        return kBack;
    }
    if (code != frontend::UiCode::Select || item == nullptr || locked)
        return kStay;
    sounds.play("CLICK");
    // The question here is about removal, which removeText words and remove carries out; `level`
    // is left as it was.
    if (item->action == "stock")
        return kAsk;
    level = std::atoi(item->action.c_str());
    if (category != 1)
        return kNext;
    // The exhaust is chosen by supplier; the front end hands the level on.
    route = "suppliers";
    return kRoute;
}

// The power shown is that of the car with the slot empty, cut to a whole number: 187.9 reads 187.
// Categories without a power effect leave the line out.
std::string CareerPartsShop::removeText() const {
    std::string text = line(kRemoveLine);
    if (bound() && powerCategory(category))
        text += "\n" + line(kPowerLine) + " " + std::to_string(static_cast<int>(powerWith(category, -1)));
    return text + "\n" + line(kQuestionLine);
}

// No money changes hands. The power on the frame follows when openCategories runs again.
void CareerPartsShop::remove() {
    if (!bound())
        return;
    game::career::removePart(car(), category, *career->data);
    career->garageChanged();
}

// Each row's value is its index in `makers`, which stepMakers uses to find the part, so the list
// must stay unchanged while the menu is open.
void CareerPartsShop::openMakers(play::FrontEndWindow& menuWindow) {
    if (!bound())
        return;
    makers = game::career::partMakers(*career->data, category, level);
    std::vector<frontend::MenuItem> items;
    std::vector<std::string> captions;
    std::vector<std::string> textures;
    std::vector<std::string> highlighted;
    for (std::size_t i = 0; i < makers.size(); ++i) {
        frontend::MenuItem item;
        item.value = static_cast<float>(i);
        item.action = makers[i];
        const std::string upper = core::toUpper(makers[i]);
        textures.push_back("UI_" + upper + "_OFF");
        highlighted.push_back("UI_" + upper + "_ON");
        captions.emplace_back();
        items.push_back(std::move(item));
    }
    // A single caption row stands in for an empty list; stepMakers tests `makers` itself, so that
    // row cannot be bought.
    if (makers.empty()) {
        frontend::MenuItem item;
        item.caption = line(kNoMakerLine);
        captions.push_back(item.caption);
        items.push_back(std::move(item));
    }
    if (frontend::Menu* menu = menuWindow.menus->find("MENU")) {
        menu->setItems(std::move(items));
        menu->select(0);
        menuWindow.screen->setMenuCaptions("MENU", std::move(captions));
        menuWindow.screen->setMenuItemTextures("MENU", std::move(textures), std::move(highlighted));
    }
    // Drops the part of an earlier visit, so that showMeters shows nothing until a step has picked
    // one.
    partIndex = -1;
}

// Looks up the highlighted maker's part and price before reading the key, so select acts on the
// row the player sees.
int CareerPartsShop::stepMakers(play::FrontEndWindow& menuWindow, play::FrontEndWindow& frameWindow,
                                frontend::UiCode code, frontend::UiSounds& sounds) {
    if (!bound())
        return kBack;
    const game::career::CareerData& data = *career->data;
    const frontend::Menu* menu = menuWindow.menus->find("MENU");
    const frontend::MenuItem* item = menu ? menu->selectedItem() : nullptr;
    if (item != nullptr && !makers.empty()) {
        // The empty test above is needed: with no makers the upper bound would be -1, below the
        // lower one, which std::clamp does not allow.
        const auto number = static_cast<std::size_t>(std::clamp(static_cast<int>(item->value), 0,
                                                                static_cast<int>(makers.size()) - 1));
        partIndex = game::career::makersPart(data, category, level, makers[number]);
        const assets::PerformancePart* part = catalogPart(data, category, partIndex);
        price = part ? part->cost : 0;
        buyMode = kFitPart;
        showPrice(frameWindow, price, true);
    }
    if (code == frontend::UiCode::Back) {
        sounds.play("CLICK");
        return kBack;
    }
    // A negative index means there is no part to sell, so select does nothing.
    if (code != frontend::UiCode::Select || makers.empty() || partIndex < 0)
        return kStay;
    if (car().parts[static_cast<std::size_t>(category)] == partIndex) {
        messageLine = kFittedLine;
        return kRefused;
    }
    // Zero stands for no power effect; buyText and classChanges both test for it.
    newPower = powerCategory(category) ? powerWith(category, partIndex) : 0.0f;
    sounds.play("CLICK");
    if (career->state.player.money >= price)
        return kAsk;
    sounds.play("NO");
    messageLine = kNoCashLine;
    return kRefused;
}

// Goes by the price last set by a page, so it holds only for the part or tuning now on show.
bool CareerPartsShop::canBuy() const {
    return career != nullptr && career->state.player.money >= price;
}

void CareerPartsShop::closeMakers(play::FrontEndWindow& frameWindow) {
    showPrice(frameWindow, 0, false);
}

// Also serves the exhaust page, which sets the same `category` and `partIndex`.
void CareerPartsShop::showMeters(play::FrontEndWindow& window) {
    if (!bound() || partIndex < 0)
        return;
    const assets::PerformancePart* part = catalogPart(*career->data, category, partIndex);
    if (part == nullptr)
        return;
    // The meters take the values in 255 steps, as the game's meters do.
    const auto bar = [](float v) { return std::round(v * 255.0f) / 255.0f; };
    scene::UiScreen& screen = *window.screen;
    // Acceleration comes before speed in the physics values. A value of 0.5 becomes 128/255, about
    // 0.502.
    screen.setValue("ACCEL", bar(part->physics[0]));
    screen.setValue("SPEED", bar(part->physics[1]));
    screen.setValue("BRAKING", bar(part->physics[2]));
    screen.setValue("HANDLING", bar(part->physics[3]));
}

// Compares with the power still on the record, so it has to be asked before buy changes the car.
bool CareerPartsShop::classChanges() const {
    return bound() && newPower > 0 && career->data->classOf(newPower) != career->data->classOf(car().power);
}

// Without a power figure the text is just the price and the question. Otherwise the new class is
// named only if it changes, and the power is cut to a whole number.
std::string CareerPartsShop::buyText() const {
    std::string text = "\n" + line(kPriceLine) + " " + careerMoney(price) + "\n";
    if (!(newPower > 0))
        return text + "\n\n" + line(kQuestionLine);
    if (classChanges())
        text += "\n" + line(kNewClassLine) + " " + careerClassName(*lines, *career->data, newPower) + "\n";
    return text + line(kPowerLine) + " " + std::to_string(static_cast<int>(newPower)) + "\n" + line(kQuestionLine);
}

// Does not check the cash; the step methods do that before they ask. `buyMode` picks what follows
// the payment, and kPayOnly matches neither branch because the ride height is already on the car.
void CareerPartsShop::buy() {
    if (!bound())
        return;
    game::career::CarRecord& record = car();
    const game::career::CareerData& data = *career->data;
    game::career::payStyling(*career, record, price);
    if (buyMode == kFitPart && partIndex >= 0) {
        game::career::fitPart(record, category, partIndex, data);
    } else if (buyMode == kSetChip) {
        record.chip = chipToBuy;
        // The new chip alters the power, so the stored figure is worked out again at once.
        game::career::computePower(record, data);
    }
    career->garageChanged();
}

}  // namespace tarnvale
