// The drive pages of the parts shop: the ride height, chip and gear ratio sliders and the
// exhaust of a chosen supplier. The ride height, the gear ratios and the exhaust are written to
// the car while the page is open and put back on leaving; the chip only changes on purchase.
#include <algorithm>
#include <cmath>

#include "career/car_rules.h"
#include "career/career.h"
#include "career/shop_rules.h"
#include "career_screens/career_parts_shop.h"
#include "career_screens/career_text.h"
#include "career_screens/workshop.h"
#include "core/math.h"
#include "core/text.h"
#include "ui/menu.h"
#include "views/front_end_window.h"

namespace tarnvale {

namespace {

// Fixed fees of the two tuning pages; an exhaust takes its cost from the catalogue instead.
constexpr int kChipPrice = 250;
constexpr int kGearsPrice = 500;
// buyGears writes kAdjustableGears into this slot of the car's parts; the ratio itself is kept in
// gearTuning.
constexpr int kGearbox = 9;
constexpr int kAdjustableGears = 1;
constexpr int kExhaust = 1;
// Slider travel per second: two seconds from end to end.
constexpr float kSliderRate = 0.5f;
// The chip slider covers factors 0.95 to 1.05, 1.0 in the middle.
constexpr float kChipSpan = 0.1f;

// The drive pages share one `slider`, so all three ids are given the same value whichever page is
// open.
constexpr const char* kSliders[] = {"HEIGHTSLIDER", "CHIPSLIDER", "GEARSLIDER"};

}  // namespace

// With both keys or neither held the slider rests. The move is scaled by the step time, so its
// speed does not depend on the frame rate: 0.1 s with right held takes 0.50 to 0.55. The clamp
// stops it at 0 and 1.
void CareerPartsShop::moveSlider() {
    if (keys.left == keys.right)
        return;
    slider = std::clamp(slider + (keys.right ? 1.0f : -1.0f) * kSliderRate * stepTime, 0.0f, 1.0f);
}

// Keeps the car's value on entry in openingValue or fittedExhaust, which stepDrive needs to undo a
// trial. buyMode tells buy what to write; the gears page sets none because buyGears makes that
// purchase.
void CareerPartsShop::openDrive(const std::string& kind, play::FrontEndWindow& window,
                                play::FrontEndWindow& frameWindow) {
    if (!bound())
        return;
    game::career::CarRecord& record = car();
    const game::career::CareerData& data = *career->data;
    scene::UiScreen& screen = *window.screen;
    // No row counts as shown yet, so the first exhaust step puts the selected row on the car.
    shownRow = -1;
    if (kind == "careerexhaust") {
        buyMode = kFitPart;
        category = kExhaust;
        price = 0;  // until a row is shown
        fittedExhaust = record.parts[kExhaust];
        // Needs `supplier` and `level` from the pages before. A menu row is an index into this
        // list, so both must keep the same order.
        exhaustParts = game::career::supplierParts(data, kExhaust, supplier, level);
        std::vector<frontend::MenuItem> items;
        std::vector<std::string> textures;
        for (int index : exhaustParts) {
            frontend::MenuItem item;
            item.value = static_cast<float>(index);
            const assets::PerformancePart* part = catalogPart(data, kExhaust, index);
            // A part without a catalogue entry still adds an empty name, which keeps textures and
            // rows aligned.
            textures.push_back(part ? part->uiOnTex : std::string());
            items.push_back(std::move(item));
        }
        const std::size_t count = items.size();
        if (frontend::Menu* menu = window.menus->find("MENU")) {
            menu->setItems(std::move(items));
            menu->select(0);
            screen.setMenuCaptions("MENU", std::vector<std::string>(count));
            screen.setMenuItemTextures("MENU", textures, textures);
        }
        screen.setTexture("SUPPLOGO", "UI_" + core::toUpper(supplier) + "_ON");
    } else if (kind == "careerride") {
        // The height is already on the record when buy runs, so buy has only the payment to make.
        buyMode = kPayOnly;
        price = 0;
        slider = openingValue = record.rideHeight;
    } else if (kind == "careerchip") {
        buyMode = kSetChip;
        price = kChipPrice;
        openingValue = record.chip;
        // The inverse of the factor formula in stepDrive: a chip of 1.02 opens the slider at 0.7.
        slider = (record.chip - 1.0f) * 10.0f + 0.5f;
        const std::int32_t model = game::career::recordCar(record, data);
        // Power with a neutral chip, worked out once; each step then only multiplies it by the
        // slider's factor.
        basePower = data.power(model, record.parts, 1.0f);
        currentBhp = core::truncateToInt(data.power(model, record.parts, record.chip));
    } else if (kind == "careergears") {
        price = kGearsPrice;
        slider = openingValue = record.gearTuning;
    }
    for (const char* id : kSliders)
        screen.setValue(id, slider);
    showPrice(frameWindow, price, kind != "careerride");
}

// Moves the slider first, then writes the trial value, then reads the key. Back therefore restores
// the opening value after the step's own write and has the last word.
int CareerPartsShop::stepDrive(const std::string& kind, play::FrontEndWindow& window,
                               play::FrontEndWindow& frameWindow, frontend::UiCode code,
                               frontend::UiSounds& sounds) {
    if (!bound())
        return kBack;
    game::career::CarRecord& record = car();
    scene::UiScreen& screen = *window.screen;
    if (kind != "careerexhaust")
        moveSlider();
    for (const char* id : kSliders)
        screen.setValue(id, slider);
    const bool select = code == frontend::UiCode::Select;
    const bool back = code == frontend::UiCode::Back;
    const auto leave = [&] {
        sounds.play("CLICK");
        route = "back";
        return kRoute;
    };
    // Puts nothing back: a trial height, ratio or exhaust stays on the car until Back restores it.
    const auto refuse = [&] {
        sounds.play("NO");
        messageLine = kNoCashLine;
        return kRefused;
    };

    if (kind == "careerride") {
        // The showroom car is rebuilt only when the height has moved, not on every step.
        if (record.rideHeight != slider) {
            record.rideHeight = slider;
            relook();
        }
        if (select) {
            sounds.play("CLICK");
            // Zero keeps the power and class lines out of buyText.
            newPower = 0;
            return kAsk;
        }
        if (back) {
            record.rideHeight = openingValue;
            relook();
            return leave();
        }
        return kStay;
    }

    if (kind == "careerchip") {
        // Slider 0.7 gives 0.2 * 0.1 + 1 = 1.02, so a base of 200 shows 204.
        const float factor = (slider - 0.5f) * kChipSpan + 1.0f;
        const std::int32_t bhp = core::truncateToInt(std::round(basePower * factor));
        screen.setText("NEWBHP", std::to_string(bhp));
        if (select) {
            // The same whole power figure as now means nothing to buy, so select just leaves.
            if (bhp == currentBhp)
                return leave();
            sounds.play("CLICK");
            // The factor waits here until buy copies it to the record; a refusal or a no leaves
            // the car's chip alone.
            chipToBuy = factor;
            newPower = static_cast<float>(bhp);
            return career->state.player.money >= price ? kAsk : refuse();
        }
        if (back) {
            record.chip = openingValue;
            return leave();
        }
        return kStay;
    }

    if (kind == "careerexhaust") {
        const frontend::Menu* menu = window.menus->find("MENU");
        // An empty or absent menu gives -1, which blocks both the trial and the purchase below.
        const int row = menu != nullptr && !menu->items.empty() ? menu->selected : -1;
        const bool rowShown = row >= 0 && static_cast<std::size_t>(row) < exhaustParts.size();
        if (rowShown) {
            partIndex = exhaustParts[static_cast<std::size_t>(row)];
            const assets::PerformancePart* part = catalogPart(*career->data, kExhaust, partIndex);
            screen.setText("NAME", part ? part->text : std::string());
            price = part ? part->cost : 0;
            frameWindow.screen->setText("PRICE", careerMoney(price));
            // Without this test the showroom car would be rebuilt on every step.
            if (row != shownRow) {
                // On the car for the showroom only: the power stays until the purchase.
                shownRow = row;
                record.parts[kExhaust] = static_cast<std::int8_t>(partIndex);
                relook();
            }
        }
        if (back) {
            record.parts[kExhaust] = static_cast<std::int8_t>(fittedExhaust);
            relook();
            return leave();
        }
        if (!select || !rowShown)
            return kStay;
        // Compared with the exhaust on entry, because the record already holds the row on trial.
        if (partIndex == fittedExhaust) {
            messageLine = kFittedLine;
            return kRefused;
        }
        newPower = powerWith(kExhaust, partIndex);
        sounds.play("CLICK");
        return career->state.player.money >= price ? kAsk : refuse();
    }

    // The gear ratios.
    record.gearTuning = slider;
    if (select) {
        // An exact comparison is enough for an untouched slider, which still holds the very value
        // read on opening.
        if (slider == openingValue)
            return leave();
        if (career->state.player.money < kGearsPrice)
            return refuse();
        sounds.play("CLICK");
        return kAskGears;
    }
    if (back) {
        record.gearTuning = openingValue;
        return leave();
    }
    return kStay;
}

// The middle of the slider leaves both meters empty, and each half fills one: 0.25 gives SPEED
// 0.5, 0.75 gives ACCEL 0.5. Without a bound car the middle is used.
void CareerPartsShop::showGearMeters(play::FrontEndWindow& window) {
    const float x = bound() ? car().gearTuning : 0.5f;
    scene::UiScreen& screen = *window.screen;
    screen.setValue("SPEED", x < 0.5f ? (0.5f - x) * 2.0f : 0.0f);
    screen.setValue("ACCEL", x >= 0.5f ? (x - 0.5f) * 2.0f : 0.0f);
    screen.setValue("BRAKING", 0.0f);
    screen.setValue("HANDLING", 0.0f);
}

std::string CareerPartsShop::gearsText() const {
    return line(kPriceLine) + " " + careerMoney(kGearsPrice) + "\n" + line(kQuestionLine);
}

// The chosen ratio is on the record already from stepDrive, so only the fee and the gearbox slot
// remain. Cash is not checked here; stepDrive did that before asking.
void CareerPartsShop::buyGears() {
    if (!bound())
        return;
    game::career::CarRecord& record = car();
    game::career::payStyling(*career, record, kGearsPrice);
    record.parts[kGearbox] = kAdjustableGears;
    career->garageChanged();
}

}  // namespace tarnvale
