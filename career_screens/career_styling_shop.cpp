/*
 * Runs the styling pages on one pattern: opening a page fills its menu and notes what the car has,
 * each step previews the selected row and handles the keys, and the answer settles the question a
 * step or an opening raised. Where a preview is written into the car's own record, the noted
 * opening values are what leaving the page restores. The row lists, shown row and price are shared
 * by the pages, so a page must be opened before it is stepped, and the answer relies on the page
 * kind and price left by the last call.
 */
#include "career_screens/career_styling_shop.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "career/car_rules.h"
#include "career/career.h"
#include "career/shop_rules.h"
#include "career_screens/career_text.h"
#include "career_screens/workshop.h"
#include "core/text.h"
#include "ui/menu.h"
#include "views/front_end_window.h"
#include "views/showroom_view.h"

namespace tarnvale {

namespace {

constexpr int kStandardLine = 102;
constexpr int kNoPartLine = 164;
constexpr int kLowCashLine = 1549;
constexpr int kLowCashBelow = 10000;
// The row value and stored look for "no part", kept apart from -1, which openBodyKit reads as the
// standard part. As the largest signed byte it survives the cast into the record.
constexpr std::int8_t kNoPart = 127;
constexpr int kWheelCategory = 4;
constexpr std::size_t kNeonSlot = 9;
constexpr std::size_t kDecalSlot = 8;
constexpr int kIceCategory = 7;
constexpr int kPrototypeDecalLine = 775;
constexpr int kNotPrototypeLine = 778;
constexpr int kMphLine = 1494;
constexpr int kKphLine = 1495;
// Both ends are included: decals 1 to 14 lead on to the colour chart, while 0 and kNoPart do not.
constexpr int kFirstColourDecal = 1;
constexpr int kLastColourDecal = 14;
constexpr int kNeonPrice = 1000;
constexpr int kDialPrice = 100;
constexpr int kIcePrice = 199;
constexpr int kHornPrice = 399;
constexpr int kTintPrice = 299;
// Slider travel per unit of stepTime: the full way from 0 to 1 takes a total of 2.
constexpr float kStylingSliderRate = 0.5f;
constexpr const char* kIceMakers[] = {"KENWOOD", "ALPINE"};

// One item of the styling menu: its action, the look slot it styles (-1 none) and the
// showroom camera's pitch and heading while it is selected.
struct StylingItem {
    const char* name;
    int lookSlot;
    float pitch;
    float heading;
};

// Rows are found by name, so their order is free, but the names must be lower case because
// openMenu lowers each action before the search.
constexpr StylingItem kStylingItems[] = {
    {"fbump", 0, 0.0f, 3.14f},      {"rbump", 1, 0.0f, 0.0f},      {"bonnet", 2, -0.2f, 3.28f},
    {"spoil", 3, -0.35f, 4.5f},     {"skirt", 4, 0.0f, 4.1f},      {"headlight", 5, 0.0f, 3.14f},
    {"wmirrors", 7, 0.0f, 2.14f},   {"decal", 8, 0.0f, 5.0f},      {"neon", -1, -0.2f, -2.0f},
    {"wheels", -1, 0.0f, 3.75f},    {"hud", -1, 0.0f, -2.0f},      {"ice", -1, 0.0f, -1.57f},
    {"horn", -1, 0.0f, -1.57f},     {"tints", -1, -0.25f, -1.57f}, {"sponsor", -1, 0.0f, -1.57f},
};

// The result points into the constant table and stays valid; null means the action is not a
// styling page.
const StylingItem* stylingItem(const std::string& name) {
    for (const StylingItem& item : kStylingItems)
        if (name == item.name)
            return &item;
    return nullptr;
}

// Fills a menu with one row per value: the caption of that row (empty past the list), the value
// as the row's number, and the row textures; the per-row colours are emptied for the colour
// pages to set.
void fillMenu(play::FrontEndWindow& window, const std::vector<int>& values, std::vector<std::string> captions,
              std::vector<std::string> textures, std::vector<std::string> highlighted, const std::string& id) {
    std::vector<frontend::MenuItem> items;
    // The values alone decide the number of rows, so a shorter caption list is allowed and the
    // missing captions stay empty.
    for (std::size_t i = 0; i < values.size(); ++i) {
        frontend::MenuItem item;
        item.caption = i < captions.size() ? captions[i] : std::string();
        item.value = static_cast<float>(values[i]);
        item.helpCaption = -1;
        items.push_back(std::move(item));
    }
    // Brings the captions to exactly one per row, padding or cutting, after the loop has used the
    // original length.
    captions.resize(values.size());
    if (frontend::Menu* menu = window.menus->find(id))
        menu->setItems(std::move(items));
    window.screen->setMenuCaptions(id, std::move(captions));
    window.screen->setMenuItemTextures(id, std::move(textures), std::move(highlighted));
    // Colours set before this call would be lost, so openNeon and openDials assign itemColours
    // after it.
    window.screen->state(id).itemColours.clear();
}

// The car definition of the car's model; null when the game has none.
const assets::CarDef* carDef(const game::career::Career& career, const game::career::CarRecord& record) {
    const std::int32_t model = game::career::recordCar(record, *career.data);
    // A model outside the table gives null, which the callers treat as a car without part lists.
    if (model < 0 || model >= game::career::kCarModels)
        return nullptr;
    return career.data->cars[static_cast<std::size_t>(model)].def;
}

// A colour of channels 0 to 1 as 0xFFRRGGBB.
std::uint32_t packColour(const std::array<float, 3>& rgb) {
    std::uint32_t colour = 0xFF000000u;
    for (int c = 0; c < 3; ++c) {
        // Rounding and clamping keep a channel within its byte, so it cannot spill into its
        // neighbour: {1, 0.5, 0} gives 255, 128 and 0, packed as 0xFFFF8000.
        const long byte = std::clamp<long>(std::lround(rgb[static_cast<std::size_t>(c)] * 255.0f), 0, 255);
        colour |= static_cast<std::uint32_t>(byte) << (16 - 8 * c);
    }
    return colour;
}

// Returns a reference, so the empty list for missing part data is static and outlives the call.
const std::vector<assets::DialColour>& dialPairs(const game::career::CareerData& data) {
    static const std::vector<assets::DialColour> kNone;
    return data.parts ? data.parts->cars.dialColours : kNone;
}

// The second colour of a pair is the text colour; a row outside the list gives opaque black.
std::uint32_t dialTextColour(const game::career::CareerData& data, int row) {
    const auto& pairs = dialPairs(data);
    return row >= 0 && static_cast<std::size_t>(row) < pairs.size() ? packColour(pairs[static_cast<std::size_t>(row)].second)
                                                                     : 0xFF000000u;
}

}  // namespace

std::string CareerStylingShop::line(int index) const {
    return careerLine(*lines, index);
}

// The entry points open, step and answer test this first; the page methods they call then use
// car() without a check.
bool CareerStylingShop::bound() const {
    return career != nullptr && carSlot >= 0 && static_cast<std::size_t>(carSlot) < career->state.garage.size();
}

game::career::CarRecord& CareerStylingShop::car() const {
    return career->state.garage[static_cast<std::size_t>(carSlot)];
}

void CareerStylingShop::relook() {
    relookCar(preview);
}

// Gives -1 for a slot outside the look slots, which openNeon reads as locked. For a valid slot the
// result is the player's level for this car's model.
int CareerStylingShop::unlock(int lookSlot) const {
    if (lookSlot < 0 || lookSlot >= static_cast<int>(game::career::kSlotCount))
        return -1;
    const std::int32_t model = game::career::recordCar(car(), *career->data);
    // Clamping keeps the index inside the table: a model of -1 reads the entry of model 0.
    const auto index = static_cast<std::size_t>(
        std::clamp<std::int32_t>(model, 0, static_cast<std::int32_t>(game::career::kModelSlots) - 1));
    return career->state.player.lookLevels[index][static_cast<std::size_t>(lookSlot)];
}

bool CareerStylingShop::isPrototype() const {
    return game::career::prototypeParts(car().parts, *career->data) >= kPrototypeParts;
}

// A missing or empty menu gives -1. The upper end is not checked against the page's lists, so
// callers test that before indexing.
int CareerStylingShop::selectedRow(play::FrontEndWindow& window, const std::string& id) {
    const frontend::Menu* menu = window.menus->find(id);
    return menu != nullptr && !menu->items.empty() ? menu->selected : -1;
}

// Only binds: no page is opened, and what earlier pages remembered, such as the decal row or the
// given cash warning, is kept.
void CareerStylingShop::use(game::career::Career& bind, int slot, play::ShowroomView* view, GaragePreview* garage,
                            bool milesPerHour) {
    career = &bind;
    carSlot = slot;
    showroom = view;
    preview = garage;
    mph = milesPerHour;
}

int CareerStylingShop::open(const std::string& kind, play::FrontEndWindow& menuWindow,
                            play::FrontEndWindow& frameWindow) {
    if (!bound())
        return kStay;
    pageKind = kind;
    // No row equals -1, so the first step of a page treats the selected row as new and previews
    // it. openBodyKit sets the row itself and so skips that.
    shownRow = -1;
    // The supplier list and the styling menu sell nothing themselves; the other kinds start with
    // the price visible, and openSponsor turns it off again.
    priceShown = kind != "careersuppliers" && kind != "careerstyling";
    price = 0;
    int result = kStay;
    if (kind == "careerstyling")
        result = openMenu(menuWindow);
    else if (kind == "careerbodykit")
        openBodyKit(menuWindow);
    else if (kind == "careersuppliers")
        openSuppliers(menuWindow);
    else if (kind == "careerwheels")
        result = openWheels(menuWindow);
    else if (kind == "careerdecals")
        openDecals(menuWindow);
    else if (kind == "careerneon")
        openNeon(menuWindow);
    else if (kind == "careerdials")
        openDials(menuWindow);
    else if (kind == "careerice")
        openIce(menuWindow);
    else if (kind == "careerhorns")
        openHorns(menuWindow);
    else if (kind == "careertints")
        openTints(menuWindow);
    else if (kind == "careersponsor")
        openSponsor(menuWindow);
    // Comes last because the page's opening sets the price.
    showPrice(frameWindow);
    return result;
}

int CareerStylingShop::step(const std::string& kind, play::FrontEndWindow& menuWindow,
                            play::FrontEndWindow& frameWindow, frontend::UiCode code, frontend::UiSounds& sounds) {
    // With no car to work on the page is left, whereas open merely returns kStay.
    if (!bound())
        return kBack;
    pageKind = kind;
    int result = kStay;
    if (kind == "careerstyling")
        result = stepMenu(menuWindow, code, sounds);
    else if (kind == "careerbodykit")
        result = stepBodyKit(menuWindow, code, sounds);
    else if (kind == "careersuppliers")
        result = stepSuppliers(menuWindow, code, sounds);
    else if (kind == "careerwheels")
        result = stepWheels(menuWindow, code, sounds);
    else if (kind == "careerdecals")
        result = stepDecals(menuWindow, code, sounds);
    else if (kind == "careerneon")
        result = stepNeon(menuWindow, code, sounds);
    else if (kind == "careerdials")
        result = stepDials(menuWindow, code, sounds);
    else if (kind == "careerice")
        result = stepIce(menuWindow, code, sounds);
    else if (kind == "careerhorns")
        result = stepHorns(menuWindow, code, sounds);
    else if (kind == "careertints")
        result = stepTints(menuWindow, code, sounds);
    else if (kind == "careersponsor")
        result = stepSponsor(menuWindow, code, sounds);
    // Runs after the page's step, so a price changed or hidden there is on the frame in the same
    // step.
    showPrice(frameWindow);
    return result;
}

void CareerStylingShop::showPrice(play::FrontEndWindow& frameWindow) {
    tarnvale::showPrice(frameWindow, price, priceShown);
}

void CareerStylingShop::close(const std::string& kind, play::FrontEndWindow& frameWindow) {
    if (kind == "careerhorns" && hornPlayer)
        hornPlayer("");
    priceShown = false;
    showPrice(frameWindow);
    // Rewritten on leaving because a purchase may have lowered the cash since the frame was
    // filled.
    if (career != nullptr)
        frameWindow.screen->setText("FRAME_CASH", careerMoney(career->state.player.money));
}

// Exactly the price is enough, and a price of 0 passes with no cash at all, which the free
// removals rely on.
bool CareerStylingShop::canBuy() const {
    return career != nullptr && career->state.player.money >= price;
}

std::string CareerStylingShop::buyText() const {
    return "\n" + line(kPriceLine) + " " + careerMoney(price) + "\n\n\n" + line(kQuestionLine);
}

// Settles the last kAsk. On the pages that preview in the record the chosen part is already on the
// car, so a "yes" has only to pay and finish what the preview left out.
int CareerStylingShop::answer(bool yes) {
    if (!bound())
        return kStay;
    game::career::CarRecord& record = car();
    // Apart from the standard wheels, a "no" leaves both the preview and the page as they are;
    // Back in the page's step undoes the preview.
    if (!yes) {
        // The free return to the standard wheels, declined: the wheels go back on.
        if (pageKind == "careerwheels" && supplier.empty()) {
            record.parts[kWheelCategory] = static_cast<std::int8_t>(openingValue);
            relook();
            return kBack;
        }
        return kStay;
    }
    // A purchase the cash cannot cover is refused here too: the cash's floor at 0 must not make
    // it free.
    if (!canBuy())
        return kStay;
    game::career::payStyling(*career, record, price);
    if (pageKind == "careerwheels") {
        // The colour flag belonged to the former wheels and is not carried over to the new ones.
        record.wheelColoured = 0;
    } else if (pageKind == "careerneon" && neonRemoval) {
        // stepNeon does not touch the car when removal is chosen, so the neon is taken off here
        // and a "no" needs no undoing.
        record.visual[kNeonSlot] = -1;
        relook();
    } else if (pageKind == "careerdials" && shownRow >= 0 && static_cast<std::size_t>(shownRow) < rowColours.size()) {
        // stepDials previews in the window alone, so the face and text colours reach the record
        // here. Both come from the same row, which keeps the pair together.
        record.dialColour = rowColours[static_cast<std::size_t>(shownRow)];
        record.dialLightColour = dialTextColour(*career->data, shownRow);
    }
    // Called after the record has its final values, so whatever responds to the change sees the
    // finished car.
    career->garageChanged();
    priceShown = false;
    return kDone;
}

// Builds the rows from the window's own layout lines and drops those that do not suit this car, so
// a row number has no fixed meaning: stepMenu goes by the item's action.
int CareerStylingShop::openMenu(play::FrontEndWindow& window) {
    const assets::CarDef* def = carDef(*career, car());
    std::vector<frontend::MenuItem> items;
    std::vector<std::string> textures;
    std::vector<std::string> highlighted;
    if (const assets::UiElement* element = window.screen->window.find("MENU"))
        for (const assets::UiProperty& property : element->properties) {
            // The action is the fifth word, so a line needs at least five to be used.
            if (core::toLower(property.name) != "addtextureditem" || property.args.size() <= 4)
                continue;
            frontend::MenuItem item;
            item.action = core::toLower(property.args[4]);
            item.helpCaption = -1;
            const StylingItem* styling = stylingItem(item.action);
            // A row is withheld here only when its look slot is known and the car's definition
            // does not offer it. Unlisted actions, pages without a slot and cars without a
            // definition pass.
            const bool offered = styling == nullptr || styling->lookSlot < 0 || def == nullptr ||
                                 game::career::slotOffered(*def, styling->lookSlot);
            // The sponsor row further needs at least one performance part on the car.
            if (!offered || (item.action == "sponsor" && !game::career::anyPerformancePart(car())))
                continue;
            // A word of two double quotes names no texture, as in a menu's own lines.
            const auto texture = [](const std::string& word) { return word == "\"\"" ? std::string() : word; };
            textures.push_back(texture(property.args[0]));
            highlighted.push_back(texture(property.args[1]));
            items.push_back(std::move(item));
        }
    if (frontend::Menu* menu = window.menus->find("MENU")) {
        // The selected position is kept across the refill so that returning from a page lands on
        // the same row; if the list has become shorter than that, the first row is taken.
        const int before = menu->selected;
        // Counted before the items are moved away, for the range check and the empty captions
        // below.
        const std::size_t count = items.size();
        menu->setItems(std::move(items));
        menu->select(before >= 0 && static_cast<std::size_t>(before) < count ? before : 0);
        // The rows are the line's pictures alone: the game draws no words over them.
        window.screen->setMenuCaptions("MENU", std::vector<std::string>(count));
        window.screen->setMenuItemTextures("MENU", std::move(textures), std::move(highlighted));
    }
    // Given once for as long as cashWarned stays set: 9999 warns, 10000 does not. The menu is
    // already filled, so the page is usable behind the message.
    if (!cashWarned && career->state.player.money < kLowCashBelow) {
        cashWarned = true;
        messageLine = kLowCashLine;
        return kRefused;
    }
    return kStay;
}

// Turns the selected action into a route and leaves behind what the next page reads: kitSlot for
// the body kit page, category and level for the supplier list.
int CareerStylingShop::stepMenu(play::FrontEndWindow& window, frontend::UiCode code, frontend::UiSounds& sounds) {
    const frontend::Menu* menu = window.menus->find("MENU");
    const frontend::MenuItem* item = menu ? menu->selectedItem() : nullptr;
    const StylingItem* styling = item ? stylingItem(item->action) : nullptr;
    // Repeated at every step, whatever the key, so the camera turns to the part as soon as its row
    // is selected.
    if (styling != nullptr && showroom != nullptr)
        showroom->holdOrbit(styling->pitch, styling->heading);
    if (code == frontend::UiCode::Back) {
        sounds.play("CLICK");
        return kBack;
    }
    if (code != frontend::UiCode::Select || styling == nullptr)
        return kStay;
    sounds.play("CLICK");
    // Pages without a look slot leave the former kitSlot alone, since they do not read it.
    if (styling->lookSlot >= 0)
        kitSlot = styling->lookSlot;
    // The supplier list serves several part categories, so wheels must be named before it opens.
    if (item->action == "wheels") {
        category = kWheelCategory;
        level = 0;
    }
    route = item->action;
    return kRoute;
}

void CareerStylingShop::openBodyKit(play::FrontEndWindow& window) {
    const assets::CarDef* def = carDef(*career, car());
    const std::int8_t held = car().visual[static_cast<std::size_t>(kitSlot)];
    // A look of -1 is treated as part 0, the standard one, so that row, price and the "already
    // fitted" test compare with a value that is in the list.
    openingValue = held == -1 ? 0 : held;
    rowValues.clear();
    std::vector<std::string> captions;
    std::vector<std::string> textures;
    std::vector<std::string> highlighted;
    bool noPartFirst = false;
    if (def != nullptr) {
        const assets::PartList list = assets::partList(*def, kitSlot);
        const std::vector<std::string> brands = game::career::slotBrands(*career->data, *def, kitSlot);
        // The "no part" row comes first and moves every part down by one: part 2 is then row 3.
        // This is why rowValues, not the row number, is used for the part.
        if (list.allowNone) {
            noPartFirst = true;
            rowValues.push_back(kNoPart);
            captions.push_back(line(kNoPartLine));
            textures.emplace_back();
            highlighted.emplace_back();
        }
        for (std::size_t i = 0; i < list.names.size(); ++i) {
            const std::string brand = i < brands.size() ? brands[i] : std::string();
            rowValues.push_back(static_cast<int>(i));
            // A branded part shows its maker's logo in place of words. Part 0 and any part without
            // a brand get the standard caption and no texture.
            if (i > 0 && !brand.empty()) {
                captions.emplace_back();
                textures.push_back("UI_" + core::toUpper(brand) + "_OFF");
                highlighted.push_back("UI_" + core::toUpper(brand) + "_ON");
            } else {
                captions.push_back(line(kStandardLine));
                textures.emplace_back();
                highlighted.emplace_back();
            }
        }
    }
    fillMenu(window, rowValues, captions, textures, highlighted, "MENU");
    // Finds the row of the held part, allowing for the extra first row. A held kNoPart has no
    // index of its own and goes to row 0 when that row exists.
    int row = openingValue + (noPartFirst ? 1 : 0);
    if (openingValue == kNoPart && noPartFirst)
        row = 0;
    // Covers values the list does not hold, such as 127 where "no part" is not offered.
    if (row < 0 || static_cast<std::size_t>(row) >= rowValues.size())
        row = 0;
    if (frontend::Menu* menu = window.menus->find("MENU"))
        menu->select(row);
    window.screen->setVisible("LOCKED", false);
    const int selected = selectedRow(window, "MENU");
    // Priced at once because the first step sees the row as already shown and will not do it.
    price = selected >= 0 ? game::career::bodyKitPrice(rowValues[static_cast<std::size_t>(selected)], openingValue) : 0;
    // Marking the row as shown means that opening the page does not rewrite the car's look.
    shownRow = selected;
}

int CareerStylingShop::stepBodyKit(play::FrontEndWindow& window, frontend::UiCode code, frontend::UiSounds& sounds) {
    const int row = selectedRow(window, "MENU");
    const bool listed = row >= 0 && static_cast<std::size_t>(row) < rowValues.size();
    const int value = listed ? rowValues[static_cast<std::size_t>(row)] : -1;
    game::career::CarRecord& record = car();
    // Record, preview and price change together and only with the row. A locked part is previewed
    // too; the lock matters when it is selected.
    if (listed && row != shownRow) {
        shownRow = row;
        record.visual[static_cast<std::size_t>(kitSlot)] = static_cast<std::int8_t>(value);
        relook();
        price = game::career::bodyKitPrice(value, openingValue);
    }
    // The player may go one past the level reached: with level 1, parts 0 to 2 are open and 3 is
    // locked; with -1 only part 0 is open. "No part" is exempt, since its 127 would otherwise
    // count as a very high part.
    const bool locked = listed && value != kNoPart && value > unlock(kitSlot) + 1;
    window.screen->setVisible("LOCKED", locked);
    if (code == frontend::UiCode::Back) {
        // The try-on lives in the record, so leaving must write the opening part back before the
        // car is redrawn.
        record.visual[static_cast<std::size_t>(kitSlot)] = static_cast<std::int8_t>(openingValue);
        relook();
        sounds.play("CLICK");
        priceShown = false;
        return kBack;
    }
    if (code != frontend::UiCode::Select || !listed)
        return kStay;
    if (locked) {
        sounds.play("NO");
        return kStay;
    }
    sounds.play("CLICK");
    // Compared with the part at opening, not with the record, which already holds the previewed
    // one.
    if (value != openingValue)
        return kAsk;
    messageLine = kFittedLine;
    return kRefused;
}

void CareerStylingShop::openSuppliers(play::FrontEndWindow& window) {
    rowValues.clear();
    rowColours.clear();
    std::vector<std::string> captions;
    std::vector<std::string> textures;
    std::vector<std::string> highlighted;
    // The way back to standard wheels is offered only while the car has bought ones. Its value -1
    // cannot be mistaken for a maker's index.
    if (category == kWheelCategory && car().parts[kWheelCategory] != -1) {
        rowValues.push_back(-1);
        captions.push_back(line(kStandardLine));
        textures.emplace_back();
        highlighted.emplace_back();
    }
    const std::vector<std::string> makers = game::career::partMakers(*career->data, category, level);
    for (std::size_t i = 0; i < makers.size(); ++i) {
        // The value is the maker's place in the list, so stepSuppliers must ask for the list with
        // the same category and level.
        rowValues.push_back(static_cast<int>(i));
        captions.emplace_back();
        textures.push_back("UI_" + core::toUpper(makers[i]) + "_OFF");
        highlighted.push_back("UI_" + core::toUpper(makers[i]) + "_ON");
    }
    fillMenu(window, rowValues, captions, textures, highlighted, "MENU");
    if (frontend::Menu* menu = window.menus->find("MENU"))
        menu->select(0);
}

int CareerStylingShop::stepSuppliers(play::FrontEndWindow& window, frontend::UiCode code,
                                     frontend::UiSounds& sounds) {
    if (code == frontend::UiCode::Back) {
        sounds.play("CLICK");
        // Wheels were reached from the styling menu, other categories from the performance pages,
        // and the route returns to whichever it was.
        route = category == kWheelCategory ? "back" : "performtype";
        return kRoute;
    }
    const int row = selectedRow(window, "MENU");
    if (code != frontend::UiCode::Select || row < 0 || static_cast<std::size_t>(row) >= rowValues.size())
        return kStay;
    sounds.play("CLICK");
    const std::vector<std::string> makers = game::career::partMakers(*career->data, category, level);
    const int value = rowValues[static_cast<std::size_t>(row)];
    // The value -1 leaves the name empty, and an empty supplier is how openWheels, stepWheels and
    // answer know the standard wheels.
    supplier = value >= 0 && static_cast<std::size_t>(value) < makers.size() ? makers[static_cast<std::size_t>(value)]
                                                                             : std::string();
    route = category == kWheelCategory ? "wheels" : "exhaust";
    return kRoute;
}

// The pages of one kind of styling each.

int CareerStylingShop::openWheels(play::FrontEndWindow& window) {
    game::career::CarRecord& record = car();
    // Noted before anything below changes the record, since both Back and a "no" restore from it.
    openingValue = record.parts[kWheelCategory];
    scene::UiScreen& screen = *window.screen;
    // The DATA_ elements describe a maker's wheel, so they are hidden when no maker was chosen.
    for (const assets::UiElement& element : screen.window.elements)
        if (element.id.find("DATA_") != std::string::npos)
            screen.setVisible(element.id, !supplier.empty());
    rowValues.clear();
    if (supplier.empty()) {
        // The standard wheels: on the car at once, and the question comes at once, for nothing.
        record.parts[kWheelCategory] = -1;
        relook();
        price = 0;
        // No rows are needed: the question is up already and answer decides the rest.
        fillMenu(window, rowValues, {}, {}, {}, "MENU");
        return kAsk;
    }
    std::vector<std::string> textures;
    for (int part : game::career::supplierParts(*career->data, kWheelCategory, supplier, 0)) {
        // The fitted wheel is left out, so every row is a real change and stepWheels needs no
        // "already fitted" check.
        if (part == openingValue)
            continue;
        const assets::PerformancePart* found = catalogPart(*career->data, kWheelCategory, part);
        rowValues.push_back(part);
        textures.push_back(found ? found->uiOnTex : std::string());
    }
    fillMenu(window, rowValues, {}, std::move(textures), {}, "MENU");
    if (frontend::Menu* menu = window.menus->find("MENU"))
        menu->select(0);
    screen.setTexture("DATA_SUPPLOGO", "UI_" + core::toUpper(supplier) + "_ON");
    return kStay;
}

int CareerStylingShop::stepWheels(play::FrontEndWindow& window, frontend::UiCode code, frontend::UiSounds& sounds) {
    // The standard wheels are settled by answer alone; there are no rows to step through.
    if (supplier.empty())
        return kStay;
    game::career::CarRecord& record = car();
    const int row = selectedRow(window, "MENU");
    const bool listed = row >= 0 && static_cast<std::size_t>(row) < rowValues.size();
    if (listed) {
        const int part = rowValues[static_cast<std::size_t>(row)];
        const assets::PerformancePart* found = catalogPart(*career->data, kWheelCategory, part);
        window.screen->setText("DATA_NAME", found ? found->text : std::string());
        // Name and price are refreshed at each step, while the car is rebuilt only below, when the
        // row differs from the one shown.
        price = found ? found->cost : 0;
        if (row != shownRow) {
            shownRow = row;
            record.parts[kWheelCategory] = static_cast<std::int8_t>(part);
            relook();
        }
    }
    if (code == frontend::UiCode::Back) {
        sounds.play("CLICK");
        // Returns the wheels the car came with, whichever row was previewed last.
        record.parts[kWheelCategory] = static_cast<std::int8_t>(openingValue);
        relook();
        priceShown = false;
        return kBack;
    }
    if (code != frontend::UiCode::Select || !listed)
        return kStay;
    sounds.play("CLICK");
    return kAsk;
}

// Swaps the decal list and the colour chart, which are never visible together, and records which
// one the keys belong to in stepDecals.
void CareerStylingShop::decalColours(play::FrontEndWindow& window, bool show) {
    decalColourMode = show;
    scene::UiScreen& screen = *window.screen;
    for (const assets::UiElement& element : screen.window.elements)
        if (core::toUpper(element.id).find("DECAL_COLOUR") != std::string::npos)
            screen.setVisible(element.id, show);
    screen.setVisible("MENU", !show);
    // The chart is searched without the top byte, so an alpha in the stored colour cannot prevent
    // a match.
    if (show && bound())
        chart.find(car().decalColour & 0xFFFFFFu);
}

void CareerStylingShop::openDecals(play::FrontEndWindow& window) {
    const game::career::CarRecord& record = car();
    // Decal and colour are noted separately because either can be previewed and restored without
    // the other.
    openingValue = record.visual[kDecalSlot];
    openingColour = record.decalColour;
    rowValues.clear();
    const bool prototype = isPrototype();
    std::vector<std::string> captions;
    std::vector<std::string> textures;
    if (const assets::CarDef* def = carDef(*career, record)) {
        const assets::PartList list = assets::partList(*def, static_cast<std::int32_t>(kDecalSlot));
        for (std::size_t i = 0; i < list.names.size(); ++i) {
            const std::string& name = list.names[i];
            // Searched in upper case but cut from the original name, so the case is kept:
            // "car_decal2" gives "UI_decal2". A name without the word is used whole.
            const std::size_t at = core::toUpper(name).find("DECAL");
            rowValues.push_back(static_cast<int>(i));
            textures.push_back("UI_" + (at == std::string::npos ? name : name.substr(at)));
            // On a car that is not a prototype the first row carries a caption saying so;
            // stepDecals refuses its purchase there.
            captions.push_back(i == 0 && !prototype ? line(kPrototypeDecalLine) : std::string());
        }
        // "No part" comes last here, unlike in the body kit list, so a decal's row equals its
        // index.
        if (list.allowNone) {
            rowValues.push_back(kNoPart);
            captions.push_back(line(kNoPartLine));
            textures.emplace_back();
        }
    }
    fillMenu(window, rowValues, captions, textures, textures, "MENU");
    int row = 0;
    // A remembered row takes precedence over the fitted decal, so the list reopens where the
    // player left it, even if that decal was not bought.
    if (rememberedDecalRow >= 0) {
        row = rememberedDecalRow;
    } else {
        for (std::size_t i = 0; i < rowValues.size(); ++i)
            if (rowValues[i] == openingValue)
                row = static_cast<int>(i);
    }
    if (frontend::Menu* menu = window.menus->find("MENU"))
        menu->select(row);
    // The page starts on the list, even if the chart was up when it was last left.
    decalColours(window, false);
}

// Works in two stages: the list previews decals, and for a colourable one the first Select opens
// the chart and the second buys. The menu keeps its selection while hidden, so value still names
// the decal during the chart stage.
int CareerStylingShop::stepDecals(play::FrontEndWindow& window, frontend::UiCode code, frontend::UiSounds& sounds) {
    game::career::CarRecord& record = car();
    scene::UiScreen& screen = *window.screen;
    const int row = selectedRow(window, "MENU");
    const bool listed = row >= 0 && static_cast<std::size_t>(row) < rowValues.size();
    const int value = listed ? rowValues[static_cast<std::size_t>(row)] : -1;
    // Set at each step, so the price follows the selection in both stages.
    price = game::career::decalPrice(value);
    if (listed && row != shownRow) {
        shownRow = row;
        record.visual[kDecalSlot] = static_cast<std::int8_t>(value);
        relook();
    }
    if (decalColourMode) {
        chart.step(keys, stepTime);
        scene::UiScreen::State& cursor = screen.state("DECAL_COLOUR_CHART");
        cursor.chartColumn = chart.column;
        cursor.chartRow = chart.row;
        cursor.chartColumns = frontend::ColourChart::kColumns;
        cursor.chartPulse = chart.blink;
        screen.setText("DECAL_COLOUR_GRIDX", "X" + std::to_string(chart.column));
        screen.setText("DECAL_COLOUR_GRIDY", "Y" + std::to_string(chart.row));
        // The record is compared first, so the car is redrawn only when the cursor has reached
        // another colour.
        if (chart.colour() != record.decalColour) {
            record.decalColour = chart.colour();
            relook();
        }
        if (code == frontend::UiCode::Back) {
            // Back to the decal list, the decal still on the car in its own colour.
            decalColours(window, false);
            record.decalColour = openingColour;
            relook();
            sounds.play("CLICK");
            return kStay;
        }
    } else if (code == frontend::UiCode::Back) {
        // Leaving from the list undoes both decal and colour, since either may have been
        // previewed.
        sounds.play("CLICK");
        rememberedDecalRow = row;
        record.visual[kDecalSlot] = static_cast<std::int8_t>(openingValue);
        record.decalColour = openingColour;
        relook();
        priceShown = false;
        return kBack;
    }
    if (code != frontend::UiCode::Select || !listed)
        return kStay;
    const bool colourable = value >= kFirstColourDecal && value <= kLastColourDecal;
    // The prototype decal can be looked at on any car, so its restriction is applied here, at the
    // attempt to buy.
    if (value == 0 && !isPrototype()) {
        messageLine = kNotPrototypeLine;
        return kRefused;
    }
    // For the decal already on the car only a new colour can be bought. With decal 5 fitted, the
    // first Select opens the chart; the next one is refused if the colour is unchanged and asks if
    // it differs.
    if (value == openingValue) {
        sounds.play("CLICK");
        if (!colourable) {
            messageLine = kFittedLine;
            return kRefused;
        }
        if (!decalColourMode) {
            decalColours(window, true);
            return kStay;
        }
        if (record.decalColour == openingColour) {
            messageLine = kFittedLine;
            return kRefused;
        }
        rememberedDecalRow = row;
        price = game::career::decalPrice(value);
        return kAsk;
    }
    // A new decal without colours, or "no part", skips the chart and goes straight to the
    // question.
    if (!colourable) {
        sounds.play("CLICK");
        rememberedDecalRow = row;
        return kAsk;
    }
    // A new colourable decal needs a colour first; once the chart is up, the next Select falls
    // through to the question.
    if (!decalColourMode) {
        decalColours(window, true);
        return kStay;
    }
    sounds.play("CLICK");
    rememberedDecalRow = row;
    return kAsk;
}

void CareerStylingShop::openNeon(play::FrontEndWindow& window) {
    const game::career::CarRecord& record = car();
    openingValue = record.visual[kNeonSlot];
    openingColour = record.neonColour;
    neonRemoval = false;
    // A car without neon goes straight to the colours; one with neon first gets the small menu
    // that can also remove it.
    neonColourMode = openingValue < 0;
    scene::UiScreen& screen = *window.screen;
    screen.setVisible("MENU", openingValue >= 0);
    screen.setVisible("COLOURMENU", neonColourMode);
    screen.setVisible("LOCKED", false);
    // The menu stage costs nothing; stepNeon sets the price when the colours come up.
    price = neonColourMode ? kNeonPrice : 0;
    // One verdict covers all colours. In this page rowValues holds that lock mark, negative for
    // locked, instead of a part number.
    const int rowValue = unlock(static_cast<int>(kNeonSlot)) < 0 ? -1 : 0;
    rowColours = career->data->neonColours;
    rowValues.assign(rowColours.size(), rowValue);
    fillMenu(window, rowValues, {}, std::vector<std::string>(rowColours.size(), "ui_neon_off"),
             std::vector<std::string>(rowColours.size(), "ui_neon_choose"), "COLOURMENU");
    screen.state("COLOURMENU").itemColours = rowColours;
    int row = 0;
    // Finds the car's present colour so the page opens on it; without a match it stays at the
    // first row.
    for (std::size_t i = 0; i < rowColours.size(); ++i)
        if (rowColours[i] == record.neonColour)
            row = static_cast<int>(i);
    if (frontend::Menu* menu = window.menus->find("COLOURMENU"))
        menu->select(row);
    if (frontend::Menu* menu = window.menus->find("MENU"))
        menu->select(0);
}

int CareerStylingShop::stepNeon(play::FrontEndWindow& window, frontend::UiCode code, frontend::UiSounds& sounds) {
    game::career::CarRecord& record = car();
    scene::UiScreen& screen = *window.screen;
    const int row = selectedRow(window, "COLOURMENU");
    const bool listed = row >= 0 && static_cast<std::size_t>(row) < rowColours.size();
    const bool locked = listed && rowValues[static_cast<std::size_t>(row)] < 0;
    // The mode is part of the condition because the colour menu has a selected row even while
    // hidden, and that must not recolour the car during the menu stage.
    if (neonColourMode && listed && row != shownRow) {
        shownRow = row;
        record.neonColour = rowColours[static_cast<std::size_t>(row)];
        // A car that had no neon needs it switched on for the colour to be seen.
        record.visual[kNeonSlot] = 1;
        relook();
    }
    screen.setVisible("LOCKED", neonColourMode && locked);
    const bool hadNeon = openingValue >= 0;
    if (code == frontend::UiCode::Back) {
        sounds.play("CLICK");
        // The preview switched the neon on, so a car that came without it must have it taken off
        // again.
        if (!hadNeon)
            record.visual[kNeonSlot] = -1;
        record.neonColour = openingColour;
        relook();
        priceShown = false;
        return kBack;
    }
    if (code != frontend::UiCode::Select)
        return kStay;
    sounds.play("CLICK");
    if (neonColourMode) {
        // Choosing the present colour is refused only if the car had neon; for a car without it,
        // the same stored colour is still a purchase.
        if (hadNeon && record.neonColour == openingColour) {
            messageLine = kFittedLine;
            return kRefused;
        }
        if (locked || !listed) {
            sounds.play("NO");
            return kStay;
        }
        neonRemoval = false;
        price = kNeonPrice;
        return kAsk;
    }
    const frontend::Menu* menu = window.menus->find("MENU");
    const frontend::MenuItem* item = menu ? menu->selectedItem() : nullptr;
    if (item == nullptr)
        return kStay;
    if (core::toLower(item->action) == "remove") {
        // Just records the wish; the flag tells answer to take the neon off, and the price of 0
        // lets payment succeed with any cash.
        neonRemoval = true;
        price = 0;
        return kAsk;
    }
    // Goes from menu to colours without reopening the page, so the opening values and the row
    // lists stay in force.
    neonColourMode = true;
    screen.setVisible("MENU", false);
    screen.setVisible("COLOURMENU", true);
    // Starts on the present colour, so the first preview does not surprise with another one.
    if (frontend::Menu* colours = window.menus->find("COLOURMENU"))
        for (std::size_t i = 0; i < rowColours.size(); ++i)
            if (rowColours[i] == openingColour)
                colours->select(static_cast<int>(i));
    price = kNeonPrice;
    return kStay;
}

void CareerStylingShop::openDials(play::FrontEndWindow& window) {
    const game::career::CarRecord& record = car();
    price = kDialPrice;
    openingColour = record.dialColour;
    openingTextColour = record.dialLightColour;
    rowValues.clear();
    rowColours.clear();
    int row = 0;
    for (const assets::DialColour& pair : dialPairs(*career->data)) {
        // The zeros only give fillMenu one entry per row; the colours are in rowColours, in the
        // same order as the dial pairs.
        rowValues.push_back(0);
        rowColours.push_back(packColour(pair.first));
        // The top byte is left out: packColour sets it to FF, and the stored colour may hold
        // something else there.
        if ((rowColours.back() & 0xFFFFFFu) == (record.dialColour & 0xFFFFFFu))
            row = static_cast<int>(rowColours.size()) - 1;
    }
    fillMenu(window, rowValues, {}, std::vector<std::string>(rowValues.size(), "ui_dials_off"),
             std::vector<std::string>(rowValues.size(), "ui_dial_choose"), "COLOURMENU");
    window.screen->state("COLOURMENU").itemColours = rowColours;
    if (frontend::Menu* menu = window.menus->find("COLOURMENU"))
        menu->select(row);
    window.screen->setText("MPH", line(mph ? kMphLine : kKphLine));
}

int CareerStylingShop::stepDials(play::FrontEndWindow& window, frontend::UiCode code, frontend::UiSounds& sounds) {
    scene::UiScreen& screen = *window.screen;
    const int row = selectedRow(window, "COLOURMENU");
    const bool listed = row >= 0 && static_cast<std::size_t>(row) < rowColours.size();
    if (listed) {
        // The window's dials preview the pair; the car keeps its own until bought.
        shownRow = row;
        // The top byte is forced to FF so the face is drawn opaque.
        const std::array<float, 4> face = careerColour(rowColours[static_cast<std::size_t>(row)] | 0xFF000000u);
        screen.setColour("REVSBG", face.data());
        screen.setColour("TIME_BG", face.data());
        // The row is valid in the pair list too, because openDials filled rowColours from it one
        // for one.
        const std::array<float, 4> text = careerColour(dialTextColour(*career->data, row));
        for (const char* id : {"TIME", "SPEED", "GEAR"})
            screen.setTextColour(id, text.data());
    }
    // Nothing has to be undone, since the record was not touched.
    if (code == frontend::UiCode::Back) {
        sounds.play("CLICK");
        priceShown = false;
        return kBack;
    }
    if (code != frontend::UiCode::Select || !listed)
        return kStay;
    sounds.play("CLICK");
    // Only the face colours are compared, without alpha, so a pair with the same face counts as
    // fitted.
    if ((rowColours[static_cast<std::size_t>(row)] & 0xFFFFFFu) != (openingColour & 0xFFFFFFu))
        return kAsk;
    messageLine = kFittedLine;
    return kRefused;
}

void CareerStylingShop::openIce(play::FrontEndWindow& window) {
    openingValue = car().parts[kIceCategory];
    rowValues.clear();
    std::vector<std::string> textures;
    int row = 0;
    // The rows of both makers form one list, in the order of this table, and rowValues keeps each
    // row's part number.
    for (const char* maker : kIceMakers)
        for (int part : game::career::supplierParts(*career->data, kIceCategory, maker, 0)) {
            // The row is taken before the part is added, so the list's present size is the index
            // it will get.
            if (part == openingValue)
                row = static_cast<int>(rowValues.size());
            const assets::PerformancePart* found = catalogPart(*career->data, kIceCategory, part);
            rowValues.push_back(part);
            textures.push_back(found ? found->uiOnTex : std::string());
        }
    fillMenu(window, rowValues, {}, std::move(textures), {}, "MENU");
    if (frontend::Menu* menu = window.menus->find("MENU"))
        menu->select(row);
    // Stands until the first step replaces it with the cost of the selected part.
    price = kIcePrice;
}

int CareerStylingShop::stepIce(play::FrontEndWindow& window, frontend::UiCode code, frontend::UiSounds& sounds) {
    game::career::CarRecord& record = car();
    const int row = selectedRow(window, "MENU");
    const bool listed = row >= 0 && static_cast<std::size_t>(row) < rowValues.size();
    // The catalogue is consulted only when the row changes; logo, name and price then stay up from
    // step to step.
    if (listed && row != shownRow) {
        shownRow = row;
        const int part = rowValues[static_cast<std::size_t>(row)];
        const assets::PerformancePart* found = catalogPart(*career->data, kIceCategory, part);
        window.screen->setTexture("HEAD_LOGO", "ui_" + core::toLower(found ? found->supplier : std::string()) + "_on");
        window.screen->setText("HEAD_NAME", found ? found->text : std::string());
        // No look changes: the showroom car stays as it is.
        record.parts[kIceCategory] = static_cast<std::int8_t>(part);
        price = found ? found->cost : 0;
    }
    if (code == frontend::UiCode::Back) {
        sounds.play("CLICK");
        // The previewed part was written into the record, so it must be taken back even though
        // nothing on the car looked different.
        record.parts[kIceCategory] = static_cast<std::int8_t>(openingValue);
        priceShown = false;
        return kBack;
    }
    if (code != frontend::UiCode::Select || !listed)
        return kStay;
    // Compared with the opening part, because the record already holds the selected one.
    if (rowValues[static_cast<std::size_t>(row)] == openingValue) {
        messageLine = kFittedLine;
        return kRefused;
    }
    sounds.play("CLICK");
    return kAsk;
}

void CareerStylingShop::openHorns(play::FrontEndWindow& window) {
    price = kHornPrice;
    openingValue = static_cast<int>(car().variant);
    if (frontend::Menu* menu = window.menus->find("MENU")) {
        const int rows = static_cast<int>(menu->items.size());
        // Horns count from 1 and rows from 0, so horn 3 is row 2. A horn of 0 or one past the last
        // row opens on the first.
        menu->select(openingValue >= 1 && openingValue <= rows ? openingValue - 1 : 0);
    }
}

int CareerStylingShop::stepHorns(play::FrontEndWindow& window, frontend::UiCode code, frontend::UiSounds& sounds) {
    game::career::CarRecord& record = car();
    const int row = selectedRow(window, "MENU");
    // As shownRow starts at -1, the selected horn is also played when the page has just opened.
    if (row >= 0 && row != shownRow) {
        shownRow = row;
        if (hornPlayer) {
            hornPlayer("");
            hornPlayer("carhorn" + std::to_string(row + 1));
        }
        // The record follows the row at once, counted from 1, so row 0 stores horn 1, the same
        // number as in the sound's name.
        record.variant = static_cast<std::uint32_t>(row + 1);
    }
    if (code == frontend::UiCode::Back) {
        sounds.play("CLICK");
        // Undoes the try-on; a horn outside the menu's range returns as it was.
        record.variant = static_cast<std::uint32_t>(openingValue);
        priceShown = false;
        return kBack;
    }
    if (code != frontend::UiCode::Select || row < 0)
        return kStay;
    if (static_cast<int>(record.variant) == openingValue) {
        messageLine = kFittedLine;
        return kRefused;
    }
    sounds.play("CLICK");
    return kAsk;
}

void CareerStylingShop::openTints(play::FrontEndWindow& window) {
    price = kTintPrice;
    // Slider and opening value start equal, which is how stepTints later knows whether the slider
    // was moved. A stored 35 gives 0.35.
    tintSlider = openingTint = static_cast<float>(car().tintLevel) / 100.0f;
    window.screen->setValue("TINTSLIDER", tintSlider);
}

int CareerStylingShop::stepTints(play::FrontEndWindow& window, frontend::UiCode code, frontend::UiSounds& sounds) {
    game::career::CarRecord& record = car();
    // With both keys down, or neither, the slider stays. A stepTime of 0.1 moves it by 0.05, and
    // the clamp stops it at either end.
    if (keys.left != keys.right)
        tintSlider = std::clamp(tintSlider + (keys.right ? 1.0f : -1.0f) * kStylingSliderRate * stepTime, 0.0f, 1.0f);
    window.screen->setValue("TINTSLIDER", tintSlider);
    // The record holds whole hundredths, so 0.354 gives 35; the car is redrawn only when that
    // number changes, not at each small slider move.
    const auto tint = static_cast<std::uint16_t>(std::lround(tintSlider * 100.0f));
    if (tint != record.tintLevel) {
        record.tintLevel = tint;
        relook();
    }
    if (code == frontend::UiCode::Select) {
        sounds.play("CLICK");
        // With the slider where it began there is nothing to sell, so Select simply leaves the
        // page.
        if (tintSlider != openingTint)
            return kAsk;
        priceShown = false;
        return kBack;
    }
    if (code == frontend::UiCode::Back) {
        sounds.play("CLICK");
        // Rounded as on the way in, so that the opening tint comes back as the same whole number.
        record.tintLevel = static_cast<std::uint16_t>(std::lround(openingTint * 100.0f));
        relook();
        priceShown = false;
        return kBack;
    }
    return kStay;
}

void CareerStylingShop::openSponsor(play::FrontEndWindow& window) {
    const bool shown = car().showStickers != 0;
    scene::UiScreen& screen = *window.screen;
    std::vector<frontend::MenuItem> items;
    std::vector<std::string> captions;
    if (const assets::UiElement* element = screen.window.find("MENU"))
        for (const assets::UiProperty& property : element->properties) {
            // The action is the third word, so shorter lines cannot be items of this menu.
            if (core::toLower(property.name) != "additem" || property.args.size() <= 2)
                continue;
            frontend::MenuItem item;
            item.action = core::toLower(property.args[2]);
            item.helpCaption = -1;
            // With the stickers shown, "show" is dropped and the other items stay; with them
            // hidden, only "show" stays.
            if ((item.action == "show") == shown)
                continue;
            // The first word is an index into the window's captions; a missing or unusable one
            // gives -1 and so an empty caption.
            const int caption = scene::layoutInt(&property, 0, -1, -1);
            item.caption = caption >= 0 && static_cast<std::size_t>(caption) < screen.captions.size()
                               ? screen.captions[static_cast<std::size_t>(caption)]
                               : std::string();
            // Copied before the item is moved, and in the same order, so caption and row keep
            // matching.
            captions.push_back(item.caption);
            items.push_back(std::move(item));
        }
    if (frontend::Menu* menu = window.menus->find("MENU"))
        menu->setItems(std::move(items));
    screen.setMenuCaptions("MENU", std::move(captions));
    priceShown = false;
}

// Nothing here costs money, so changes are made at once, without a question or a payment.
int CareerStylingShop::stepSponsor(play::FrontEndWindow& window, frontend::UiCode code, frontend::UiSounds& sounds) {
    if (code == frontend::UiCode::Back) {
        sounds.play("CLICK");
        return kBack;
    }
    const frontend::Menu* menu = window.menus->find("MENU");
    const frontend::MenuItem* item = menu ? menu->selectedItem() : nullptr;
    if (code != frontend::UiCode::Select || item == nullptr)
        return kStay;
    sounds.play("CLICK");
    game::career::CarRecord& record = car();
    // Only this action sets the flag, but it goes on to the colour chart below like any action
    // other than "remove".
    if (item->action == "show")
        record.showStickers = 1;
    // Ends here because hidden stickers need no colour.
    if (item->action == "remove") {
        record.showStickers = 0;
        career->garageChanged();
        relook();
        return kBack;
    }
    // On to the paint chart for the sponsor colour.
    career->garageChanged();
    // Redrawn before the route is taken, so the stickers are on the car when the colour is chosen.
    relook();
    route = "colour";
    return kRoute;
}

}  // namespace tarnvale
