/*
 * Fills the spec sheet of the car held in this object and drives its icons and logo page. open
 * writes the texts and calls fillIcons, which gives each icon a fitted, available or locked look
 * and collects the ones to pulse; animate then fades those on every call for the player's own car.
 * The career, the car, the text lines and the own flag are plain fields that must be set before
 * open. step only toggles logosShown and returns a code, while openLogos fills the logo page from
 * the same fitted parts.
 */
#include "career_screens/career_car_spec.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "career/car_rules.h"
#include "career/career.h"
#include "career_screens/career_text.h"
#include "core/text.h"
#include "gamedata/car_defs.h"
#include "views/front_end_window.h"

namespace tarnvale {

namespace {

constexpr int kNothingYetLine = 432;
constexpr std::uint8_t kNoPart = 255;
// Just under a full turn of the sine, so the restart at zero causes no visible jump.
constexpr float kTwoPi = 6.282f;
// Phase gained per unit of dt; a full pulse takes about 6.282 / 8 = 0.785 units.
constexpr float kPulseSpeed = 8.0f;

// The performance rows of the icon grid and their catalogue categories; the first seven are
// also the logo page's rows 1 to 7.
struct PartRow {
    // The first half of an element id: "P1" covers P1-1 to P1-4, one icon per part level.
    const char* name;
    std::size_t slot;
};
constexpr PartRow kPartRows[] = {{"P1", 8}, {"P2", 0}, {"P3", 1}, {"P4", 5}, {"P5", 6},
                                 {"P6", 3}, {"P7", 2}, {"V6", 4}};
// Leaves out the last row, V6, which has no logo.
constexpr std::size_t kLogoRows = 7;

// The look rows: the row number and the car record's look slot.
struct LookRow {
    int row;
    std::size_t slot;
};
// Numbers 6 and 7 are missing because V6 is a performance row and V7 holds the paint finishes.
constexpr LookRow kLookRows[] = {{1, 0}, {2, 2}, {3, 4}, {4, 1}, {5, 3}, {8, 9}};
constexpr std::size_t kLastPartListSlot = 8;

// One pulse phase for every sheet on screen.
float pulsePhase = 0.0f;

// The catalogue part in a record's part slot: 255 none, any other byte read unsigned.
const assets::PerformancePart* fittedPart(const game::career::Career& career, const game::career::CarRecord& car,
                                          std::size_t slot) {
    // Read unsigned, so a stored -1 becomes 255 and means no part.
    const auto byte = static_cast<std::uint8_t>(car.parts[slot]);
    if (byte == kNoPart || !career.data->parts)
        return nullptr;
    // The slot number doubles as the catalogue category, so the two numberings must stay the same.
    return career.data->parts->catalogue.find(static_cast<assets::PartCategory>(slot), byte);
}

bool hasElement(const play::FrontEndWindow& window, const std::string& id) {
    return window.screen->window.find(id) != nullptr;
}

// Positive amounts as money, nothing as the text line that says so.
std::string amountOrNothing(float amount, const std::vector<std::string>& lines) {
    // A zero or negative amount gives the text line instead.
    if (amount > 0)
        return careerMoney(static_cast<int>(amount));
    return careerLine(lines, kNothingYetLine);
}

}  // namespace

std::string CareerCarSpec::line(int index) const {
    return lines ? careerLine(*lines, index) : std::string();
}

bool CareerCarSpec::open(play::FrontEndWindow& window) {
    if (career == nullptr)
        return false;
    const game::career::CareerData& data = *career->data;
    scene::UiScreen& screen = *window.screen;
    // An empty list to refer to when no text lines are set; it is static so that the reference
    // stays valid.
    static const std::vector<std::string> kNoLines;
    const std::vector<std::string>& text = lines ? *lines : kNoLines;

    screen.setText("BHPVAL", std::to_string(static_cast<long long>(car.power)));
    const std::int32_t model = game::career::recordCar(car, data);
    // A model outside the table leaves the name element untouched.
    if (model >= 0 && static_cast<std::size_t>(model) < data.cars.size()) {
        const game::career::CareerCar& entry = data.cars[static_cast<std::size_t>(model)];
        screen.setText("CARVAL", entry.def ? entry.def->displayName : entry.name);
    }
    screen.setText("CLASSVAL", std::to_string(std::clamp(data.classOf(car.power), 0, 7) + 1));
    screen.setText("SPENT", amountOrNothing(car.spent, text));
    screen.setText("WINNINGS", amountOrNothing(car.won, text));
    const float repair = game::career::repairCost(car, data, game::career::bodyDamage(car));
    screen.setText("VALUE", careerMoney(game::career::sellValue(car, data, repair)));
    fillIcons(window);
    screen.setVisible("LOGO_BUT", own);
    screen.setVisible("LOGO_TEXT", own);
    // Another owner's car starts on its logo page, and the returned value tells the caller so.
    logosShown = !own;
    return !own;
}

// Fitted wins over locked, and only an icon that is neither can join the pulsing list. Visibility
// and alpha are set again because an earlier car may have left the icon hidden or half faded.
void CareerCarSpec::setIcon(play::FrontEndWindow& window, const std::string& id, bool got, bool locked, bool pulse) {
    scene::UiScreen& screen = *window.screen;
    screen.setVisible(id, true);
    screen.setAlpha(id, 1.0f);
    screen.setTexture(id, got ? "ui_mod_got" : locked ? "ui_mod_locked" : "ui_mod_available");
    if (pulse && !got && !locked)
        pulsing.push_back(id);
}

void CareerCarSpec::fillIcons(play::FrontEndWindow& window) {
    scene::UiScreen& screen = *window.screen;
    // Icons of the previous fill go back to full alpha before the list is replaced, since animate
    // no longer reaches one that has dropped out and it would stay faint.
    for (const std::string& id : pulsing)
        screen.setAlpha(id, 1.0f);
    // This icon pulses whatever the car's parts are.
    pulsing = {"KEYICON3"};
    if (career == nullptr)
        return;
    const game::career::CareerData& data = *career->data;
    const game::career::PlayerState& player = career->state.player;
    const std::int32_t model = game::career::recordCar(car, data);
    // The career keeps unlocks for a fixed number of models; a model past them has none.
    const bool known = model >= 0 && static_cast<std::size_t>(model) < game::career::kModelSlots;
    // Index 0 only keeps m valid for an unknown model; each use of it below checks known first.
    const auto m = static_cast<std::size_t>(known ? model : 0);
    const assets::CarDef* def = model >= 0 && static_cast<std::size_t>(model) < data.cars.size()
                                    ? data.cars[static_cast<std::size_t>(model)].def
                                    : nullptr;

    for (const PartRow& row : kPartRows) {
        // With -1 no level is unlocked, so on the player's own car each level that isn't fitted
        // shows as locked.
        const int unlocked = known ? player.partLevels[m][row.slot] : -1;
        const assets::PerformancePart* part = fittedPart(*career, car, row.slot);
        const int level = part ? part->level : -1;
        for (int i = 0; i < 4; ++i) {
            const std::string id = std::string(row.name) + "-" + std::to_string(i + 1);
            if (!hasElement(window, id))
                continue;
            const bool got = level == i;
            // Locking applies to the player's own car, and only levels above the fitted one pulse.
            // With level index 1 fitted and 2 unlocked, the four icons read available without a
            // pulse, fitted, available with a pulse, and locked.
            setIcon(window, id, got, own && i > unlocked && !got, i > level);
        }
    }

    static constexpr float kOffered[4] = {1, 1, 1, 1};
    static constexpr float kNotOffered[4] = {40.0f / 255.0f, 40.0f / 255.0f, 40.0f / 255.0f, 1};
    for (const LookRow& row : kLookRows) {
        // A slot offers nothing to buy when the model has no part for it, or only its standard part.
        bool offered = true;
        // Slot 9 lies past the part lists, and a car without a definition has none, so both count
        // as offered.
        if (row.slot <= kLastPartListSlot && def) {
            const assets::PartList list = assets::partList(*def, static_cast<std::int32_t>(row.slot));
            offered = !(list.names.empty() || (list.names.size() == 1 && list.hasStandard));
        }
        const std::string n = std::to_string(row.row);
        screen.setColour("VB" + n, offered ? kOffered : kNotOffered);
        const std::string icon = "V" + n + "-1";
        if (!offered) {
            screen.setVisible(icon, false);
            continue;
        }
        const bool locked = own && known && player.lookLevels[m][row.slot] < 0;
        // Any look value above zero counts as fitted.
        setIcon(window, icon, car.visual[row.slot] > 0, locked, true);
    }

    // Paint finishes: a finish counts as bought when its colour differs from the base colour.
    const auto rgb = [](std::uint32_t colour) { return colour & 0xFFFFFFu; };
    const int paint = known ? player.paintLevels[m] : -1;
    const struct {
        const char* id;
        std::uint32_t colour;
        // The paint level needed: 0 opens the first finish and 1 the second, while -1 opens
        // neither.
        int threshold;
    } finishes[] = {{"V7-1", car.metalColour, 0}, {"V7-2", car.pearlColour, 1}};
    for (const auto& finish : finishes) {
        if (!hasElement(window, finish.id))
            continue;
        const bool differs = rgb(finish.colour) != rgb(car.baseColour);
        // Below the threshold the player's own car shows the finish as locked even if the colours
        // differ; another car shows it as fitted if they differ and available if not.
        if (paint >= finish.threshold)
            setIcon(window, finish.id, differs, false, true);
        else
            setIcon(window, finish.id, !own && differs, own, true);
    }
}

void CareerCarSpec::openLogos(play::FrontEndWindow& window) const {
    if (career == nullptr)
        return;
    scene::UiScreen& screen = *window.screen;
    for (std::size_t k = 0; k < kLogoRows; ++k) {
        const std::string n = std::to_string(k + 1);
        const assets::PerformancePart* part = fittedPart(*career, car, kPartRows[k].slot);
        // The texture name comes from the supplier in lower case, so it can only be built when a
        // part is fitted; otherwise the STOCK element shows in the logo's place.
        if (part)
            screen.setTexture("LOGO" + n, "ui_" + core::toLower(part->supplier) + "_on");
        screen.setVisible("LOGO" + n, part != nullptr);
        screen.setVisible("STOCK" + n, part == nullptr);
    }
}

int CareerCarSpec::step(frontend::UiCode code, frontend::UiSounds& sounds) {
    // The toggle exists only for the player's own car; for another car this input gives kNothing.
    if (code == frontend::UiCode::Select2 && own) {
        sounds.play("CLICK");
        logosShown = !logosShown;
        return logosShown ? kShowLogos : kHideLogos;
    }
    if (code == frontend::UiCode::Back) {
        sounds.play("CLICK");
        return kBack;
    }
    return kNothing;
}

void CareerCarSpec::animate(play::FrontEndWindow& window, float dt) {
    // The phase moves on even when nothing pulses, because it is shared by all sheets.
    pulsePhase += kPulseSpeed * dt;
    if (pulsePhase > kTwoPi)
        pulsePhase = 0.0f;
    if (!own)
        return;
    // Maps the sine from -1..1 to an alpha of 0..1; phase 0 gives 0.5.
    const float alpha = (std::sin(pulsePhase) + 1.0f) * 0.5f;
    for (const std::string& id : pulsing)
        window.screen->setAlpha(id, alpha);
}

}  // namespace tarnvale
