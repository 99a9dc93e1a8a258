/*
 * Runs the paint pages for one garage car: the list of paint layers, the colour chart, the shine
 * slider and the rim colours. Colours and shines are written into the car's record while the
 * player browses, so the showroom shows them at once, and snapshots taken on opening let Back or a
 * refused visit undo colours. Fees for paint work add up in `cost`, and money is taken only in
 * answer() after a yes. The caller binds a car with use(), starts with beginVisit(), then calls
 * open() once and step() repeatedly for a page. A step's result is paired with `route`, `question`
 * or `messageLine`, which say where to go, what to ask or what to tell.
 */
#include "career_screens/career_paint_shop.h"

#include <algorithm>

#include "career/career.h"
#include "career/shop_rules.h"
#include "career_screens/career_text.h"
#include "career_screens/workshop.h"
#include "core/text.h"
#include "ui/menu.h"
#include "views/front_end_window.h"

namespace tarnvale {

namespace {

constexpr int kBaseFee = 1000;
constexpr int kMetalFee = 3000;
constexpr int kPearlFee = 5000;
constexpr int kRimPrice = 500;
// Index into the car's `parts`; a value of -1 there removes the "wheel" row from the layer list.
constexpr int kWheelSlot = 4;
constexpr int kPaintLine = 1786;
constexpr int kBuyTestLine = 1930;
constexpr int kLeaveLine = 1931;
constexpr std::uint32_t kRgb = 0x00FFFFFF;
// The pearl shine is stored at a fifth of the slider.
constexpr float kPearlShineScale = 0.2f;
// Slider travel per unit of `stepTime`: a step of 0.1 moves the shine by 0.05.
constexpr float kSliderRate = 0.5f;

// A colour's red, green and blue put into `target`, whose top byte stays.
bool takeRgb(std::uint32_t& target, std::uint32_t colour) {
    // Because the top byte is carried over before the comparison, only a difference in red, green
    // or blue counts as a change.
    const std::uint32_t next = (target & ~kRgb) | (colour & kRgb);
    const bool changed = next != target;
    target = next;
    return changed;
}

// Unlike takeRgb, this replaces the whole word, top byte included. The sticker colour is the one
// written this way.
bool take(std::uint32_t& target, std::uint32_t colour) {
    const bool changed = target != colour;
    target = colour;
    return changed;
}

}  // namespace

std::string CareerPaintShop::line(int index) const {
    return careerLine(*lines, index);
}

// car() indexes the garage without a check, so each entry point that touches the car must pass
// this first. The slot is tested against the garage's present size, since a slot that was valid
// when bound can later lie past its end.
bool CareerPaintShop::bound() const {
    return career != nullptr && carSlot >= 0 && static_cast<std::size_t>(carSlot) < career->state.garage.size();
}

game::career::CarRecord& CareerPaintShop::car() {
    return career->state.garage[static_cast<std::size_t>(carSlot)];
}

// Called after each write to the record's colours or shines, so that the previewed car follows the
// record.
void CareerPaintShop::changed() {
    relookCar(preview);
}

// Only addresses are kept, so the career and the showroom must outlive their use here. Binding
// does not reset the visit's cost or paid flags; beginVisit does that and needs the binding first.
void CareerPaintShop::use(game::career::Career& bind, int slot, GaragePreview* showroom) {
    career = &bind;
    carSlot = slot;
    preview = showroom;
}

void CareerPaintShop::beginVisit() {
    if (!bound())
        return;
    const game::career::CarRecord& record = car();
    // These are the colours that answer() puts back when the player leaves without buying. They
    // are taken once per visit, whereas `layerColours` is taken anew each time the layer list
    // opens.
    visitColours = {record.baseColour, record.metalColour, record.pearlColour};
    cost = 0;
    basePaid = metalPaid = pearlPaid = false;
    singleColour = true;
    layer = kBase;
}

int CareerPaintShop::open(const std::string& kind, play::FrontEndWindow& window, play::FrontEndWindow& frameWindow) {
    if (!bound())
        return 0;
    if (kind == "careerpaint")
        openLayers(window);
    else if (kind == "careerpaintchart")
        openChart(window);
    else if (kind == "careerpaintshine")
        openShine(window);
    else if (kind == "careerrimcolour")
        openRimColours(window);
    // Comes after the page's own opening, which may have changed `price` and `priceShown`.
    showPrice(frameWindow);
    return 0;
}

int CareerPaintShop::step(const std::string& kind, play::FrontEndWindow& window, play::FrontEndWindow& frameWindow,
                          frontend::UiCode code, frontend::UiSounds& sounds) {
    // Without a valid car the page ends at once, because the step functions below use the career
    // and the car unchecked.
    if (!bound())
        return kBack;
    int result = kStay;
    if (kind == "careerpaint")
        result = stepLayers(window, code, sounds);
    else if (kind == "careerpaintchart")
        result = stepChart(window, code, sounds);
    else if (kind == "careerpaintshine")
        result = stepShine(window, code, sounds);
    else if (kind == "careerrimcolour")
        result = stepRimColours(window, code, sounds);
    // Drawn after the page's step so that the frame shows the price of the row just selected. A
    // page name not listed above gets only this refresh and kStay.
    showPrice(frameWindow);
    return result;
}

void CareerPaintShop::showPrice(play::FrontEndWindow& frameWindow) {
    // The qualified name is needed: inside the class, a plain showPrice would find this method and
    // not the free function.
    tarnvale::showPrice(frameWindow, price, priceShown);
    if (career != nullptr)
        frameWindow.screen->setText("FRAME_CASH", careerMoney(career->state.player.money));
}

void CareerPaintShop::close(play::FrontEndWindow& frameWindow) {
    priceShown = false;
    showPrice(frameWindow);
}

bool CareerPaintShop::canBuyRimColour() const {
    return career != nullptr && career->state.player.money >= kRimPrice;
}

// Needs a bound car. An unlock level of 0 opens metal but not pearl, a negative level locks both,
// and 1 or more opens both. Other actions are never locked here.
bool CareerPaintShop::locked(const std::string& action) {
    const int unlock = paintUnlock(*career, car());
    return (action == "metal" && unlock < 0) || (action == "pearl" && unlock <= 0);
}

void CareerPaintShop::openLayers(play::FrontEndWindow& window) {
    scene::UiScreen& screen = *window.screen;
    if (frontend::Menu* menu = window.menus->find("MENU"); menu != nullptr) {
        std::vector<frontend::MenuItem> items;
        std::vector<std::string> captions;
        if (const assets::UiElement* element = screen.window.find("MENU"))
            for (const assets::UiProperty& property : element->properties) {
                // A row needs at least three arguments, since its action is read from the third;
                // shorter entries are skipped.
                if (core::toLower(property.name) != "additem" || property.args.size() < 3)
                    continue;
                frontend::MenuItem item;
                const int caption = scene::layoutInt(&property, 0, -1, -1);
                // A caption number outside the screen's captions gives an empty text, so the row
                // still appears and works.
                item.caption = caption >= 0 && static_cast<std::size_t>(caption) < screen.captions.size()
                                   ? screen.captions[static_cast<std::size_t>(caption)]
                                   : std::string();
                item.action = core::toLower(property.args[2]);
                item.helpCaption = -1;
                if (item.action == "wheel" && car().parts[kWheelSlot] == -1)
                    continue;
                // Captions are collected only for rows that are kept, so both lists stay in step
                // when the wheel row is dropped.
                captions.push_back(item.caption);
                items.push_back(std::move(item));
            }
        // The menu keeps the row selected before while it is still a row.
        menu->setItems(std::move(items));
        screen.setMenuCaptions("MENU", std::move(captions));
    }
    const game::career::CarRecord& record = car();
    // The state that Back in the colour chart returns to. It holds the shines too, which the shine
    // page changes directly.
    layerColours = {record.metalColour, record.pearlColour, record.metalShine, record.pearlShine};
    for (const assets::UiElement& element : screen.window.elements)
        if (core::toUpper(element.id).rfind("BUY_", 0) == 0)
            screen.setVisible(element.id, false);
    screen.setVisible("LOCKED", false);
    // No row has this number, so the next stepLayers works out the price and the lock sign even if
    // the selection has not moved.
    shownRow = -1;
    priceShown = true;
    buyShown = false;
    price = cost;
}

int CareerPaintShop::stepLayers(play::FrontEndWindow& window, frontend::UiCode code, frontend::UiSounds& sounds) {
    scene::UiScreen& screen = *window.screen;
    // The buy elements start hidden and appear once there is work to pay for. The flag keeps this
    // loop from running again on each step.
    if (cost > 0 && !buyShown) {
        buyShown = true;
        for (const assets::UiElement& element : screen.window.elements)
            if (core::toUpper(element.id).rfind("BUY_", 0) == 0)
                screen.setVisible(element.id, true);
        screen.setText("BUY_TEST", line(kBuyTestLine));
    }
    const frontend::Menu* menu = window.menus->find("MENU");
    const frontend::MenuItem* item = menu ? menu->selectedItem() : nullptr;
    // The price is the visit's total if this row were added. With base work of 1000 waiting, the
    // pearl row shows 1000 + 5000 = 6000; a layer already paid for adds nothing. Rims are bought
    // on their own, so their row shows 500 whatever the cost is.
    if (item != nullptr && menu->selected != shownRow) {
        shownRow = menu->selected;
        if (item->action == "base")
            price = cost + (basePaid ? 0 : kBaseFee);
        else if (item->action == "metal")
            price = cost + (metalPaid ? 0 : kMetalFee);
        else if (item->action == "pearl")
            price = cost + (pearlPaid ? 0 : kPearlFee);
        else if (item->action == "wheel")
            price = kRimPrice;
        screen.setVisible("LOCKED", locked(item->action));
    }
    const int cash = career->state.player.money;
    if (code == frontend::UiCode::Back) {
        sounds.play("CLICK");
        // With nothing owed there is nothing to confirm, so the page closes directly; otherwise
        // the answer to the question decides whether the work is dropped.
        if (cost == 0) {
            route = "custmenu";
            return kRoute;
        }
        question = kLeave;
        return kAsk;
    }
    if (code == frontend::UiCode::Select2) {
        if (cost == 0)
            return kStay;
        // The visit's work is refused like every other purchase the cash cannot cover.
        if (cash < cost) {
            sounds.play("NO");
            messageLine = kNoCashLine;
            return kRefused;
        }
        sounds.play("CLICK");
        question = kBuyPaint;
        return kAsk;
    }
    if (code != frontend::UiCode::Select || item == nullptr)
        return kStay;
    // `price` includes work already chosen, so a layer is refused when the cash cannot cover
    // everything together. This test precedes the lock, so a row that is both locked and too dear
    // gives the cash message.
    if (cash < price) {
        sounds.play("NO");
        messageLine = kNoCashLine;
        return kRefused;
    }
    if (locked(item->action)) {
        sounds.play("NO");
        return kStay;
    }
    sounds.play("CLICK");
    if (item->action == "wheel") {
        route = "wheel";
    } else {
        // Set before the route is followed, because openChart, openShine and the later steps pick
        // the colour, shine and fee by `layer`.
        layer = item->action == "metal" ? kMetal : item->action == "pearl" ? kPearl : kBase;
        route = "chart";
    }
    return kRoute;
}

// Returns a reference into the garage record, so an assignment through it repaints the car's
// layer. It must not be kept across a change to the garage.
std::uint32_t& CareerPaintShop::layerColour() {
    game::career::CarRecord& record = car();
    switch (layer) {
    case kMetal:
        return record.metalColour;
    case kPearl:
        return record.pearlColour;
    case kSponsor:
        return record.stickerColour;
    default:
        return record.baseColour;
    }
}

void CareerPaintShop::openChart(play::FrontEndWindow& window) {
    // The whole word is kept for Back, top byte included, while the chart is searched by red,
    // green and blue alone.
    chartColour = layerColour();
    chart.find(chartColour & kRgb);
    chartArmed = false;
    window.screen->setVisible("HELP", true);
}

int CareerPaintShop::stepChart(play::FrontEndWindow& window, frontend::UiCode code, frontend::UiSounds& sounds) {
    scene::UiScreen& screen = *window.screen;
    // Uses the `keys` and `stepTime` that the caller must have set for this step. Moving the chart
    // first means a Select in the same step takes the colour now under the cursor.
    chart.step(keys, stepTime);
    scene::UiScreen::State& cursor = screen.state("SELCOLOUR");
    cursor.chartColumn = chart.column;
    cursor.chartRow = chart.row;
    cursor.chartColumns = frontend::ColourChart::kColumns;
    cursor.chartPulse = chart.blink;
    screen.setText("GRIDX", "X" + std::to_string(chart.column));
    screen.setText("GRIDY", "Y" + std::to_string(chart.row));

    game::career::CarRecord& record = car();
    // The step that follows the opening only arms the chart, so opening it never repaints.
    if (chartArmed) {
        const std::uint32_t colour = chart.colour();
        bool repainted = false;
        if (layer == kPearl) {
            repainted = takeRgb(record.pearlColour, colour);
            singleColour = false;
        } else if (layer == kMetal) {
            repainted = takeRgb(record.metalColour, colour);
            singleColour = false;
        } else if (layer == kSponsor) {
            repainted = take(record.stickerColour, colour);
        } else {
            repainted = takeRgb(record.baseColour, colour);
            // The call stands left of `||` on purpose: the other way round, a changed base colour
            // would skip painting the pearl layer. The metal layer is set to black only while no
            // metal or pearl chart has been used in this visit.
            repainted = takeRgb(record.pearlColour, colour) || repainted;
            if (singleColour)
                repainted = takeRgb(record.metalColour, 0) || repainted;
        }
        if (repainted)
            changed();
    }
    chartArmed = true;

    if (code == frontend::UiCode::Select) {
        sounds.play("CLICK");
        // A sponsor's sticker colour adds no fee to `cost` here; the garage is reported as changed
        // and the styling page takes over.
        if (layer == kSponsor) {
            career->garageChanged();
            route = "styling";
            return kRoute;
        }
        if (layer == kMetal || layer == kPearl) {
            // The finish's colour stays on the car from here on, so its fee counts now, whether
            // or not a shine is then set: leaving the shop without buying asks and puts it back.
            bool& paid = layer == kMetal ? metalPaid : pearlPaid;
            if (!paid)
                cost += layer == kMetal ? kMetalFee : kPearlFee;
            // The flag makes the fee count once per visit, however often the layer's colour is
            // chosen again.
            paid = true;
            // `price` still holds the figure the layer list worked out for this row. For a first
            // metal finish that is 0 + 3000, the same as `cost` after the line above.
            route = career->state.player.money >= price ? "shine" : "back";
            return kRoute;
        }
        if (!basePaid)
            cost += kBaseFee;
        basePaid = true;
        route = "back";
        return kRoute;
    }
    if (code == frontend::UiCode::Back) {
        // The base chart also writes the metal and pearl colours, so all three go back; the other
        // layers touch only their own.
        if (layer == kBase) {
            record.baseColour = chartColour;
            record.metalColour = layerColours.metal;
            record.pearlColour = layerColours.pearl;
        } else {
            layerColour() = chartColour;
        }
        // Undoes a shine set since the layer list opened. Sponsor colours leave the shines alone,
        // as their chart is not one of that list's layers.
        if (layer != kSponsor) {
            record.metalShine = layerColours.metalShine;
            record.pearlShine = layerColours.pearlShine;
        }
        changed();
        sounds.play("CLICK");
        route = layer == kSponsor ? "sponsor" : "back";
        return kRoute;
    }
    return kStay;
}

void CareerPaintShop::openShine(play::FrontEndWindow& window) {
    const game::career::CarRecord& record = car();
    // Turns the stored value back into a slider position: a pearl shine stored as 0.1 puts the
    // slider at 0.5, while metal is stored unscaled.
    shine = layer == kMetal ? record.metalShine : record.pearlShine / kPearlShineScale;
    window.screen->setValue("FOCUSSLIDER", shine);
}

int CareerPaintShop::stepShine(play::FrontEndWindow& window, frontend::UiCode code, frontend::UiSounds& sounds) {
    // Holding both directions or neither leaves the slider still, and the clamp stops it at 0 and
    // 1.
    if (keys.left != keys.right)
        shine = std::clamp(shine + (keys.right ? 1.0f : -1.0f) * kSliderRate * stepTime, 0.0f, 1.0f);
    scene::UiScreen& screen = *window.screen;
    screen.setValue("FOCUSSLIDER", shine);
    // The percentage is cut off, not rounded, so 0.567 shows as Z56.
    screen.setText("GRIDX", "Z" + std::to_string(static_cast<int>(shine * 100.0f)));
    game::career::CarRecord& record = car();
    float& target = layer == kMetal ? record.metalShine : record.pearlShine;
    const float value = layer == kMetal ? shine : shine * kPearlShineScale;
    // The preview is refreshed only when the stored shine really differs, not on each step the
    // page is open.
    if (target != value) {
        target = value;
        changed();
    }
    if (code == frontend::UiCode::Select) {
        sounds.play("CLICK");
        route = "layers";
        return kRoute;
    }
    // The shine stays in the record on this way out; Back in the colour chart is what restores the
    // earlier value.
    if (code == frontend::UiCode::Back) {
        sounds.play("CLICK");
        route = "back";
        return kRoute;
    }
    return kStay;
}

void CareerPaintShop::openRimColours(play::FrontEndWindow& window) {
    const game::career::CarRecord& record = car();
    const std::vector<std::uint32_t>& colours = career->data->wheelColours;
    price = kRimPrice;
    priceShown = true;
    rimRow = 2;
    rimMatched = false;
    // Both the colour and the flag are saved, because browsing sets the flag even on a car whose
    // rims had no colour of their own.
    openingRim = record.wheelColour;
    openingRimColoured = record.wheelColoured;
    std::vector<frontend::MenuItem> items;
    for (std::size_t row = 0; row < colours.size(); ++row) {
        frontend::MenuItem item;
        item.value = static_cast<float>(row);
        items.push_back(std::move(item));
        // Top bytes are ignored in the match. If two rows share a colour, the later one is taken,
        // since the loop does not stop at the first.
        if (record.wheelColoured != 0 && (record.wheelColour & kRgb) == (colours[row] & kRgb)) {
            rimRow = static_cast<int>(row);
            rimMatched = true;
        }
    }
    // Counted before the items are moved into the menu, after which the vector can no longer be
    // relied on for its size.
    const std::size_t count = items.size();
    scene::UiScreen& screen = *window.screen;
    if (frontend::Menu* menu = window.menus->find("COLOURMENU")) {
        menu->setItems(std::move(items));
        menu->select(rimMatched ? rimRow : 0);
    }
    screen.setMenuCaptions("COLOURMENU", std::vector<std::string>(count));
    screen.setMenuItemTextures("COLOURMENU", std::vector<std::string>(count, "ui_wheel_off"),
                               std::vector<std::string>(count, "ui_wheel_on"));
    // The rows have empty captions and share the same pair of textures, so these colours are what
    // tells them apart. They must stay in the order of the rows.
    screen.state("COLOURMENU").itemColours = colours;
}

int CareerPaintShop::stepRimColours(play::FrontEndWindow& window, frontend::UiCode code, frontend::UiSounds& sounds) {
    const std::vector<std::uint32_t>& colours = career->data->wheelColours;
    const frontend::Menu* menu = window.menus->find("COLOURMENU");
    const int row = menu != nullptr && !menu->items.empty() ? menu->selected : -1;
    const bool inList = row >= 0 && static_cast<std::size_t>(row) < colours.size();
    game::career::CarRecord& record = car();
    // Browsing paints the rims at once, unpaid. The flag is tested as well, so rims without a
    // colour of their own are painted even when the stored number already equals the row's.
    if (inList && (record.wheelColour != colours[static_cast<std::size_t>(row)] || record.wheelColoured == 0)) {
        record.wheelColour = colours[static_cast<std::size_t>(row)];
        record.wheelColoured = 1;
        changed();
    }
    if (code == frontend::UiCode::Back) {
        sounds.play("CLICK");
        // Browsing alone never changes the car: the rims go back to their colour at opening.
        record.wheelColour = openingRim;
        record.wheelColoured = openingRimColoured;
        changed();
        route = "back";
        priceShown = false;
        return kRoute;
    }
    // An empty menu, or a row beyond the colour list, cannot be bought.
    if (code != frontend::UiCode::Select || !inList)
        return kStay;
    sounds.play("CLICK");
    // The row that matched on opening is already on the car, so choosing it gives a message and
    // costs nothing.
    if (rimMatched && row == rimRow) {
        messageLine = kFittedLine;
        return kFitted;
    }
    question = kBuyRim;
    return kAsk;
}

std::string CareerPaintShop::askText() const {
    switch (question) {
    case kLeave:
        return line(kLeaveLine) + "\n" + line(kQuestionLine);
    case kBuyRim:
        return "\n" + line(kPriceLine) + " " + careerMoney(kRimPrice) + "\n\n\n" + line(kQuestionLine);
    // Paint work shows the whole visit's cost, unlike the rim question with its fixed price.
    default:
        return line(kPaintLine) + "\n " + careerMoney(cost) + " \n" + line(kQuestionLine);
    }
}

int CareerPaintShop::answer(bool yes) {
    // A no changes nothing: colours, cost and paid flags stay as they are, and the player remains
    // on the page.
    if (!yes || !bound())
        return 0;
    game::career::CarRecord& record = car();
    // The colours return to those of beginVisit, not of the last opened chart, and clearing `cost`
    // drops the fees without taking money.
    if (question == kLeave) {
        record.baseColour = visitColours[0];
        record.metalColour = visitColours[1];
        record.pearlColour = visitColours[2];
        cost = 0;
        changed();
        route = "custmenu";
        return kRoute;
    }
    if (question == kBuyRim) {
        if (!canBuyRimColour())
            return 0;
        // The colour is already in the record from browsing, so only the payment is left to do.
        // The visit's paint cost is not part of it and stays owed.
        game::career::payStyling(*career, record, kRimPrice);
        priceShown = false;
        route = "back";
        return kRoute;
    }
    // The cash may have fallen below the visit's cost since the question (a rim colour bought
    // in between); the cash's floor at 0 must not make the work free.
    if (career->state.player.money < cost)
        return 0;
    game::career::payStyling(*career, record, cost);
    if (layer == kMetal)
        record.metalBought = 1;
    if (layer == kPearl)
        record.pearlBought = 1;
    // Cleared once paid, so the same work cannot be charged again and Back no longer asks before
    // leaving.
    cost = 0;
    career->garageChanged();
    route = "custmenu";
    return kRoute;
}

}  // namespace tarnvale
