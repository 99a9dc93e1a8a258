/*
 * Sells one of the offered tuning packs for a single garage car. `open` fetches the packs once,
 * fills the menus and starts the analysis countdown; `step` runs that countdown, then follows the
 * menu selection and has `showPack` draw the pack it lands on. `shownPack`, an index into `packs`,
 * is what `buyText` and `buy` work from, so a pack must have been shown before it can be bought.
 * `step` only reports what the player wants; the payment and the fitting happen in `buy`.
 */
#include "career_screens/career_tuning_shop.h"

#include <algorithm>
#include <cmath>

#include "career/car_rules.h"
#include "career_screens/career_text.h"
#include "core/text.h"
#include "ui/menu.h"
#include "views/front_end_window.h"

namespace tarnvale {

namespace {

constexpr float kAnalysisSeconds = 3.0f;
constexpr int kWarnings = 3;
constexpr int kPackLine = 1792;
constexpr int kClassWordLine = 1791;
constexpr int kNoPacksLine = 1799;
constexpr int kAllUnlockedLine = 1801;
constexpr int kMoreToUnlockLine = 1800;
constexpr int kBuyLine = 459;

// Ties the ending of a row's screen names (ICON_, LEVEL_, LOGO_) to the index of its part in a
// pack's `parts`. The rows do not follow the order of the slots, and slots 4 and 7 have none.
struct PartRow {
    const char* name;
    int slot;
};
constexpr PartRow kPartRows[] = {{"INDUCTION", 8}, {"SUSPENSION", 0}, {"EXHAUST", 1}, {"BRAKES", 5},
                                 {"TYRES", 6},     {"TURBO", 3},      {"NOS", 2}};
constexpr const char* kFigures[] = {"BHP", "PRICE", "CLASS", "CLASSMETER", "SPEED", "ACCEL", "BRAKING", "HANDLING"};

// A pack's class meter: full above 900, else the power's place within its hundred.
float packMeter(float power) {
    // 950 reads full here, where `careerClassMeter` would give 0.5; 850 reads 0.5 in both.
    if (power > 900.0f)
        return 1.0f;
    float m = std::min(power, 999.0f);
    while (m > 100.0f)
        m -= 100.0f;
    return m * 0.01f;
}

}  // namespace

std::string CareerTuningShop::line(int index) const {
    return careerLine(*lines, index);
}

bool CareerTuningShop::validCar() const {
    return career != nullptr && slot >= 0 && static_cast<std::size_t>(slot) < career->state.garage.size();
}

std::string CareerTuningShop::packLabel(const game::career::TuningPack& pack) const {
    return line(kPackLine) + " " + line(kClassWordLine) + " " + std::to_string(pack.carClass) + " ";
}

void CareerTuningShop::open(play::FrontEndWindow& window, game::career::Career& bind, int carSlot) {
    career = &bind;
    slot = carSlot;
    packs.clear();
    scene::UiScreen& screen = *window.screen;
    if (validCar())
        packs = game::career::tuningPacks(career->state.garage[static_cast<std::size_t>(slot)], *career->data,
                                          career->state.player, career->random);

    std::vector<frontend::MenuItem> items;
    std::vector<std::string> texts;
    std::vector<frontend::MenuItem> panels;
    // The menu lists the packs from last to first, and each item's value keeps the pack's index.
    // With three packs the items hold 2, 1, 0, and selecting item 2 starts the player on pack 0.
    for (int p = static_cast<int>(packs.size()) - 1; p >= 0; --p) {
        frontend::MenuItem item;
        item.caption = packLabel(packs[static_cast<std::size_t>(p)]);
        item.value = static_cast<float>(p);
        texts.push_back(item.caption);
        items.push_back(std::move(item));
        panels.push_back(frontend::MenuItem{});
    }
    const std::size_t count = items.size();
    if (frontend::Menu* menu = window.menus->find("MENU")) {
        menu->setItems(std::move(items));
        menu->select(static_cast<int>(count) - 1);
    }
    if (frontend::Menu* menu = window.menus->find("BACKMENU")) {
        menu->setItems(std::move(panels));
        menu->select(static_cast<int>(count) - 1);
    }
    screen.setMenuCaptions("MENU", std::move(texts));
    screen.setMenuCaptions("BACKMENU", std::vector<std::string>(count));
    screen.setMenuItemTextures("BACKMENU", std::vector<std::string>(count),
                               std::vector<std::string>(count, "ui_pan5_green"));

    if (validCar()) {
        const game::career::CarRecord& car = career->state.garage[static_cast<std::size_t>(slot)];
        const game::career::CareerCar& entry =
            career->data->cars[static_cast<std::size_t>(game::career::recordCar(car, *career->data))];
        screen.setText("CARNAME", entry.def ? entry.def->displayName : entry.name);
    }
    for (const char* id : kFigures)
        screen.setVisible(id, false);
    for (const PartRow& row : kPartRows)
        for (const char* kind : {"ICON_", "LEVEL_", "LOGO_"})
            screen.setVisible(std::string(kind) + row.name, false);
    screen.state("ANALYSIS").wrap = true;
    screen.setVisible("ANALYSIS", true);
    screen.setVisible("MENU", false);
    screen.setVisible("BACKMENU", false);
    analysisLeft = kAnalysisSeconds;
    warningsLeft = kWarnings;
    // No pack has index -1, so the first step after the analysis draws the selected one even if
    // its index is the same as before.
    shownPack = -1;
}

int CareerTuningShop::step(play::FrontEndWindow& window, frontend::UiCode code, frontend::UiSounds& sounds, float dt) {
    if (career == nullptr)
        return kBack;
    scene::UiScreen& screen = *window.screen;
    if (analysisLeft > 0) {
        if (code == frontend::UiCode::Back) {
            sounds.play("CLICK");
            return kBack;
        }
        // Whole seconds left are compared with the warnings left: at 3.0 nothing plays, just under
        // 3 gives 2 < 3 and plays the first, and the others follow under 2 and under 1. The count
        // then stays at 0.
        if (static_cast<int>(analysisLeft) < warningsLeft) {
            --warningsLeft;
            sounds.play("WARNING");
        }
        // Only the part within the current second is kept, so the caption fades from 1 towards 0
        // three times: 2.4 seconds left gives about 0.4.
        float alpha = analysisLeft;
        while (alpha > 1.0f)
            alpha -= 1.0f;
        screen.setAlpha("ANALYSIS", alpha);
        analysisLeft -= dt;
        // The step that ends the countdown falls through, so the menu and its first pack appear at
        // once.
        if (analysisLeft > 0)
            return kNothing;
        analysisLeft = 0;
        screen.setVisible("ANALYSIS", false);
        screen.setVisible("MENU", true);
        screen.setVisible("BACKMENU", true);
    }
    if (packs.empty())
        return kNoPacks;
    const frontend::Menu* menu = window.menus->find("MENU");
    const frontend::MenuItem* item = menu ? menu->selectedItem() : nullptr;
    int p = item ? static_cast<int>(item->value) : -1;
    if (p >= static_cast<int>(packs.size()))
        p = -1;
    if (p >= 0 && p != shownPack) {
        shownPack = p;
        showPack(window, p);
    }
    if (code == frontend::UiCode::Back) {
        sounds.play("CLICK");
        return kBack;
    }
    if (code == frontend::UiCode::Select && p >= 0) {
        // The money must exceed the price: 5000 does not buy a pack costing 5000. Nothing is paid
        // yet; that is left to `buy`.
        if (static_cast<float>(career->state.player.money) > packs[static_cast<std::size_t>(p)].price) {
            sounds.play("CLICK");
            return kAsk;
        }
        sounds.play("NO");
        return kNoCash;
    }
    return kNothing;
}

void CareerTuningShop::showPack(play::FrontEndWindow& window, int p) {
    if (p < 0 || static_cast<std::size_t>(p) >= packs.size())
        return;
    const game::career::TuningPack& pack = packs[static_cast<std::size_t>(p)];
    scene::UiScreen& screen = *window.screen;
    screen.setText("BHP", std::to_string(static_cast<long long>(pack.power)));
    screen.setText("CLASS", std::to_string(pack.carClass));
    screen.setValue("CLASSMETER", packMeter(pack.power));
    screen.setText("PRICE", careerMoney(static_cast<int>(pack.price)));
    screen.setValue("BRAKING", pack.braking);
    screen.setValue("HANDLING", pack.handling);
    screen.setValue("ACCEL", pack.accel);
    screen.setValue("SPEED", pack.speed);
    for (const char* id : kFigures)
        screen.setVisible(id, true);
    const assets::PartCatalogue* catalogue = career->data->parts ? &career->data->parts->catalogue : nullptr;
    for (const PartRow& row : kPartRows) {
        const std::string icon = std::string("ICON_") + row.name;
        const std::string level = std::string("LEVEL_") + row.name;
        const std::string logo = std::string("LOGO_") + row.name;
        screen.setVisible(icon, true);
        const std::int8_t index = pack.parts[static_cast<std::size_t>(row.slot)];
        // The conditional makes a vector of its own, which this reference keeps alive to the end
        // of the pass, so `part` may point into it. Without a catalogue it is empty and every row
        // shows as no part.
        const auto& parts = catalogue ? catalogue->parts[static_cast<std::size_t>(row.slot)]
                                      : std::vector<assets::PerformancePart>{};
        // A part the catalogue lacks shows as no part.
        const assets::PerformancePart* part =
            index >= 0 && static_cast<std::size_t>(index) < parts.size() ? &parts[static_cast<std::size_t>(index)]
                                                                          : nullptr;
        if (part) {
            const float white[4] = {1, 1, 1, 1};
            screen.setColour(icon, white);
            // Levels count from 0: 0 to 2 read "1" to "3", and 3 reads "P".
            screen.setText(level, part->level == 3 ? std::string("P") : std::to_string(part->level + 1));
            screen.setVisible(level, true);
            screen.setTexture(logo, "ui_" + core::toLower(part->supplier) + "_on");
        } else {
            const float grey[4] = {0.5f, 0.5f, 0.5f, 0.5f};
            screen.setColour(icon, grey);
            screen.setText(level, "-");
        }
        screen.setVisible(logo, part != nullptr);
    }
}

std::string CareerTuningShop::noPacksText() const {
    if (career == nullptr)
        return {};
    bool all = false;
    if (validCar()) {
        const std::int32_t model =
            game::career::recordCar(career->state.garage[static_cast<std::size_t>(slot)], *career->data);
        const auto& levels = career->state.player.partLevels[static_cast<std::size_t>(model)];
        // True only when every part level held for this car's model is 3. Without a valid car
        // `all` stays false and the text ends with kMoreToUnlockLine.
        all = std::all_of(levels.begin(), levels.end(), [](std::int8_t l) { return l == 3; });
    }
    return line(kNoPacksLine) + "\n" + line(all ? kAllUnlockedLine : kMoreToUnlockLine);
}

std::string CareerTuningShop::buyText() const {
    if (shownPack < 0 || static_cast<std::size_t>(shownPack) >= packs.size())
        return {};
    const game::career::TuningPack& pack = packs[static_cast<std::size_t>(shownPack)];
    return line(kBuyLine) + " " + packLabel(pack) + "\n " + careerMoney(static_cast<int>(pack.price)) + "\n " +
           line(kQuestionLine);
}

// Does not check the money again; `step` did that before returning kAsk. The price is cut to a
// whole number just as in `buyText`, so 1999.9 is shown and taken as 1999.
bool CareerTuningShop::buy() {
    if (!validCar() || shownPack < 0 || static_cast<std::size_t>(shownPack) >= packs.size())
        return false;
    const game::career::TuningPack& pack = packs[static_cast<std::size_t>(shownPack)];
    game::career::CarRecord& car = career->state.garage[static_cast<std::size_t>(slot)];
    // Counted before `fitPack` changes the record, since the result compares the two counts.
    const int before = game::career::prototypeParts(car.parts, *career->data);
    career->addMoney(-static_cast<int>(pack.price));
    game::career::fitPack(car, career->state.player, pack, *career->data);
    career->garageChanged();
    // Looked up in the garage again, so the count does not depend on `car` still being good after
    // `garageChanged`.
    const int after = game::career::prototypeParts(
        career->state.garage[static_cast<std::size_t>(slot)].parts, *career->data);
    // Going from 3 to 4 is true; from 4 to 5 is false, as the car was a prototype already.
    return before <= 3 && after >= 4;
}

}  // namespace tarnvale
