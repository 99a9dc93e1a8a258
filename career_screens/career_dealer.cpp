/*
 * Drives two linked pages: a car list over either the stock or the garage, and a purchase page for
 * one stock car. openList must come first, since it binds the career and mode the other list
 * methods read. stepList then runs repeatedly, turning the menu selection into a loaded car and a
 * button press into a return code. Select stores the picked car in chosen, which openBuy, stepBuy
 * and buy read later. The step methods only report what was asked for; repair and buy make the
 * change as separate calls.
 */
#include "career_screens/career_dealer.h"

#include <algorithm>
#include <cmath>

#include "career/career.h"
#include "career_screens/career_text.h"
#include "core/text.h"
#include "ui/menu.h"
#include "views/front_end_window.h"
#include "views/showroom_view.h"
#include "views/turntable_view.h"

namespace tarnvale {

namespace {

// These are indexes into the text table handed to the constructor. Some serve as bases to which a
// car's own value is added: condition 2 gives 447 + 2 = 449, the same text a damaged garage car
// uses.
constexpr int kRepairLine = 1593;
constexpr int kUsedStateLine = 445;
constexpr int kOwnStateLine = 446;
constexpr int kConditionLine = 447;
constexpr int kOwnConditionLine = 448;
constexpr int kOwnDamagedLine = 449;
constexpr int kDriveLine = 1830;
constexpr int kBuyLine = 459;

// Element ids of the figures. fillMenu blanks them and stepList shows or hides them together, so a
// new figure must be listed here as well as filled in showValues.
constexpr const char* kFigures[] = {"STATE", "CONDITION", "BHP", "VALUE", "CLASS", "DRIVE"};
constexpr const char* kSelectButtons[] = {"SEL_BUT", "SEL_TEXT", "SPEC_BUT", "SPEC_TEXT"};

// The list's turntable: a quicker spin and a wider view than the default.
play::TurntableView::Style listStyle() {
    play::TurntableView::Style style;
    style.spinRate = -1.0f;
    style.fieldOfView = 0.7f;
    return style;
}

}  // namespace

// Only the address of the text table is kept, so the caller's vector must outlive this object.
CareerDealer::CareerDealer(gfx::Device& device, std::string gameFolder, const std::vector<std::string>& lines,
                           bool widescreen)
    : device(device), gameFolder(std::move(gameFolder)), lines(&lines), widescreen(widescreen) {}

// Defined here because the header only forward-declares the view classes, and unique_ptr needs the
// complete types to destroy them.
CareerDealer::~CareerDealer() = default;

std::string CareerDealer::line(int index) const {
    return careerLine(*lines, index);
}

// A row indexes rows in garage mode and the career's stock otherwise. The negative test comes
// before the cast, which would turn -1 into a huge unsigned number.
bool CareerDealer::validRow(int row) const {
    if (career == nullptr || row < 0)
        return false;
    return mode == kGarage ? static_cast<std::size_t>(row) < rows.size()
                           : static_cast<std::size_t>(row) < career->state.stock.size();
}

// Checks a stock index whatever the mode, because the purchase page works on chosen rather than on
// a list row.
bool CareerDealer::validStock(int index) const {
    return career != nullptr && index >= 0 && static_cast<std::size_t>(index) < career->state.stock.size();
}

// Falls back to the entry's own name when the model has no definition. The model must be a valid
// index, as it is not checked here.
std::string CareerDealer::displayName(int model) const {
    const game::career::CareerCar& car = career->data->cars[static_cast<std::size_t>(model)];
    return car.def ? car.def->displayName : car.name;
}

// All three paint layers take the first stock colour. Power is computed last, on the finished
// record.
game::career::CarRecord CareerDealer::stockRecord(const game::career::StockCar& car) const {
    game::career::CarRecord record = game::career::newCarRecord(*career->data, car.model);
    record.baseColour = record.metalColour = record.pearlColour = car.colours[0];
    game::career::computePower(record, *career->data);
    return record;
}

void CareerDealer::showRepair(play::FrontEndWindow& window, bool shown) {
    window.screen->setVisible("REPAIR_BUT", shown);
    window.screen->setVisible("REPAIR_TEXT", shown);
}

// The career and mode are set before fillMenu, which reads both to decide what to list.
void CareerDealer::openList(play::FrontEndWindow& window, game::career::Career& bind, Mode listMode) {
    career = &bind;
    mode = listMode;
    career->openGarage();
    window.screen->setText("CASH", careerMoney(career->state.player.money));
    window.screen->setText("REPAIR_TEXT", line(kRepairLine));
    showRepair(window, false);
    repairOffered = false;
    fillMenu(window);
    // The remembered row is restored only after the menu has its new items. A list that has since
    // shrunk falls back to the top: remembered row 5 with 5 items selects row 0.
    if (frontend::Menu* menu = window.menus->find("CARMENU")) {
        const int remembered = rememberedRows[static_cast<std::size_t>(mode)];
        menu->select(remembered < static_cast<int>(menu->items.size()) ? remembered : 0);
    }
    const bool any = mode == kGarage ? !career->state.garage.empty() : !career->state.stock.empty();
    for (const char* id : kSelectButtons)
        window.screen->setVisible(id, any);
    // The turntable is kept between openings and built again only after releaseViews has freed it.
    if (!turntable)
        turntable = std::make_unique<play::TurntableView>(device, gameFolder, widescreen, listStyle());
    turntable->restart();
    // The callback looks the turntable up at each draw, because it can stay registered after
    // releaseViews has emptied the pointer.
    window.screen->setView("CAR3D", [this](gfx::Device& target, const scene::UiScreen::ViewRect& rect) {
        if (turntable)
            turntable->draw(target, rect);
    });
    // No row matches -1, so the selected car is loaded afresh even if it was the one shown before.
    shownRow = lastSeenRow = -1;
}

void CareerDealer::fillMenu(play::FrontEndWindow& window) {
    for (const char* id : kFigures)
        window.screen->setText(id, "");
    std::vector<std::string> texts;
    if (mode == kGarage) {
        // Rebuilt in garage mode only; the stock branch leaves rows as it was, so read it only
        // after checking the mode.
        rows = game::career::garageRows(career->state.garage, *career->data);
        for (const game::career::GarageRow& row : rows)
            texts.push_back(displayName(row.model) + (row.damaged ? " (D)" : "") + (row.prototype ? " (P)" : ""));
    } else {
        for (const game::career::StockCar& car : career->state.stock)
            texts.push_back(displayName(car.model) + (car.condition == 2 ? " (D)" : ""));
    }
    std::vector<frontend::MenuItem> items;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        frontend::MenuItem item;
        item.caption = texts[i];
        // The item carries its row number as its value, and stepList reads the row back from
        // there.
        item.value = static_cast<float>(i);
        items.push_back(std::move(item));
    }
    // The captions are moved away here, so the items must have copied theirs beforehand.
    window.screen->setMenuCaptions("CARMENU", std::move(texts));
    if (frontend::Menu* menu = window.menus->find("CARMENU"))
        menu->setItems(std::move(items));
}

// The row must already have passed validRow, since the indexing below is unchecked.
void CareerDealer::load(play::FrontEndWindow& window, int row) {
    shownRow = row;
    game::career::CarRecord car;
    if (mode == kGarage) {
        // A list row is not itself a garage index; its slot says which garage car it stands for.
        car = career->state.garage[static_cast<std::size_t>(rows[static_cast<std::size_t>(row)].slot)];
        // The offer follows the loaded car. Stock mode leaves it false, as openList set it.
        repairOffered = rows[static_cast<std::size_t>(row)].damaged;
        showRepair(window, repairOffered);
    } else {
        car = stockRecord(career->state.stock[static_cast<std::size_t>(row)]);
    }
    const std::int32_t model = game::career::recordCar(car, *career->data);
    const game::career::CareerCar& entry = career->data->cars[static_cast<std::size_t>(model)];
    if (turntable)
        turntable->show(entry.name, game::career::recordLook(car, *career->data));
    std::string logo;
    if (entry.def) {
        const auto words = core::splitWords(entry.def->make);
        // The texture name comes from the first word of the make in lower case: a make of "North
        // Star" gives "ui_north". Without a definition the name stays empty.
        logo = "ui_" + core::toLower(words.empty() ? std::string() : std::string(words.front()));
    }
    window.screen->setTexture("LOGO", logo);
    window.screen->setVisible("LOGO", true);
}

// Works from shownRow, the car last loaded, and not from the menu's selection. Garage figures come
// from the precomputed row, stock figures from the stock entry.
void CareerDealer::showValues(play::FrontEndWindow& window) {
    if (!validRow(shownRow))
        return;
    scene::UiScreen& screen = *window.screen;
    const game::career::CareerData& data = *career->data;
    int power = 0;
    int drive = 0;
    if (mode == kGarage) {
        const game::career::GarageRow& row = rows[static_cast<std::size_t>(shownRow)];
        power = row.power;
        drive = row.cornering;
        screen.setText("STATE", line(kOwnStateLine));
        screen.setText("CONDITION", line(row.damaged ? kOwnDamagedLine : kOwnConditionLine));
        screen.setText("VALUE", careerMoney(row.sellValue));
    } else {
        const game::career::StockCar& car = career->state.stock[static_cast<std::size_t>(shownRow)];
        power = car.power;
        drive = car.cornering;
        // The stock values are offsets from the base text: used 0 reads 445 and used 1 reads 446,
        // the text that garage cars also get.
        screen.setText("STATE", line(kUsedStateLine + car.used));
        screen.setText("CONDITION", line(kConditionLine + car.condition));
        screen.setText("VALUE", careerMoney(car.price));
    }
    screen.setText("BHP", core::withThousands(power));
    screen.setText("CLASS", careerClassName(*lines, data, static_cast<float>(power)));
    screen.setText("DRIVE", line(kDriveLine + drive));
}

// Each call first follows the selection and updates the figures, then handles the button, so the
// Select2 case can rely on the visibility just worked out.
int CareerDealer::stepList(play::FrontEndWindow& window, frontend::UiCode code, frontend::UiSounds& sounds) {
    if (career == nullptr)
        return kListNothing;
    frontend::Menu* menu = window.menus->find("CARMENU");
    const frontend::MenuItem* item = menu ? menu->selectedItem() : nullptr;
    // No menu or no selected item gives -1, which hides the figures and makes Select answer with
    // the refusal sound.
    int row = item ? static_cast<int>(item->value) : -1;
    if (row < 0)
        row = -1;
    bool mayShow = false;
    if (row >= 0) {
        // A car loads only when two calls in a row see the same row. Moving from 0 through 1 to 2
        // on successive calls loads neither 0 nor 1 again, and row 2 loads on the next call that
        // still finds it selected.
        if (row != shownRow && row == lastSeenRow && turntable && validRow(row))
            load(window, row);
        lastSeenRow = row;
        mayShow = true;
    } else {
        lastSeenRow = row;
        window.screen->setVisible("LOGO", false);
    }
    // The figures stay hidden while the turntable's wanted is set, even though the row is already
    // chosen.
    const bool figures = mayShow && turntable && !turntable->wanted;
    for (const char* id : kFigures)
        window.screen->setVisible(id, figures);
    if (figures)
        showValues(window);

    // Stores the position per mode, so the stock list and the garage list each reopen at their own
    // row.
    const auto remember = [&] {
        if (menu)
            rememberedRows[static_cast<std::size_t>(mode)] = menu->selected;
    };
    switch (code) {
    case frontend::UiCode::Back:
        sounds.play("CLICK");
        remember();
        return kListBack;
    case frontend::UiCode::Select:
        if (!validRow(row)) {
            sounds.play("NO");
            return kListNothing;
        }
        sounds.play("CLICK");
        remember();
        if (mode == kStock) {
            // chosen holds a stock index here but a garage slot in the garage branches, so its
            // meaning depends on the returned code.
            chosen = row;
            return kListBuy;
        }
        chosen = rows[static_cast<std::size_t>(row)].slot;
        return kListOpen;
    case frontend::UiCode::Select2:
        if (mode != kGarage)
            return kListNothing;
        if (figures && validRow(row)) {
            sounds.play("CLICK");
            chosen = rows[static_cast<std::size_t>(row)].slot;
            return kListSpec;
        }
        sounds.play("NO");
        return kListNothing;
    case frontend::UiCode::Select3: {
        // The offer belongs to the loaded car, so shownRow is tested here instead of the selected
        // row.
        if (mode != kGarage || !repairOffered || !validRow(shownRow))
            return kListNothing;
        sounds.play("CLICK");
        const game::career::CarRecord& car =
            career->state.garage[static_cast<std::size_t>(rows[static_cast<std::size_t>(shownRow)].slot)];
        const float cost = game::career::repairCost(car, *career->data, game::career::bodyDamage(car));
        // Exactly enough money is accepted: 500 in hand covers a cost of 500 but not 500.5.
        // Nothing is paid at this point.
        return cost <= static_cast<float>(career->state.player.money) ? kListRepair : kListRepairNoCash;
    }
    default:
        return kListNothing;
    }
}

std::string CareerDealer::repairText() const {
    if (mode != kGarage || !validRow(shownRow))
        return {};
    const game::career::CarRecord& car =
        career->state.garage[static_cast<std::size_t>(rows[static_cast<std::size_t>(shownRow)].slot)];
    // The cast drops the fraction, so a cost of 812.9 is shown as 812.
    return careerMoney(static_cast<int>(game::career::repairCost(car, *career->data, game::career::bodyDamage(car))));
}

// Does not compare the cost with the money itself; stepList does that before returning
// kListRepair.
void CareerDealer::repair(play::FrontEndWindow& window) {
    if (mode != kGarage || !validRow(shownRow))
        return;
    career->repairCar(rows[static_cast<std::size_t>(shownRow)].slot);
    repairOffered = false;
    showRepair(window, false);
    // Builds rows and the damage marks again from the repaired garage. The slot above had to be
    // read from the old rows first.
    fillMenu(window);
    if (frontend::Menu* menu = window.menus->find("CARMENU"))
        menu->select(0);
    // Makes stepList load the car again, so the turntable and the repair button reflect its new
    // state.
    shownRow = -1;
    window.screen->setText("CASH", careerMoney(career->state.player.money));
}

void CareerDealer::animateList(play::FrontEndWindow& window, float dt) {
    if (!turntable)
        return;
    turntable->step(dt);
    // The box covers the car in inverse to the fade: a fade of 0.25 gives an alpha of 0.75.
    window.screen->setAlpha("FADEBOX", 1.0f - turntable->fade);
}

void CareerDealer::openBuy(play::FrontEndWindow& window) {
    if (!validStock(chosen))
        return;
    const game::career::StockCar& stock = career->state.stock[static_cast<std::size_t>(chosen)];
    const game::career::CarRecord car = stockRecord(stock);
    career->viewStock(chosen);
    // An unused car goes to the showroom whatever its condition. Only a used car of condition 2
    // goes to the scrapyard.
    const play::ShowroomView::Kind kind = stock.used == 0       ? play::ShowroomView::Showroom
                                          : stock.condition == 2 ? play::ShowroomView::Scrapyard
                                                                 : play::ShowroomView::Dealer;
    const game::career::CareerCar& entry =
        career->data->cars[static_cast<std::size_t>(game::career::recordCar(car, *career->data))];
    // Freed before the new view is built, so that two showrooms are never held at once.
    showroom.reset();
    showroom = std::make_unique<play::ShowroomView>(device, gameFolder, widescreen, kind, entry.name,
                                                    game::career::recordLook(car, *career->data));
    window.screen->setView("FRAME_CAR3D", [this](gfx::Device& target, const scene::UiScreen::ViewRect& rect) {
        if (showroom)
            showroom->draw(target, rect);
    });
    window.screen->setVisible("MESSAGE", false);
    window.screen->setText("CASHVAL", careerMoney(career->state.player.money));
    window.screen->setText("DATE", careerDate(career->state.date, *lines));
    window.screen->setText("PRICEVAL", careerMoney(stock.price));
    window.screen->setText("SEL_TEXT", line(kBuyLine));
    // Cleared for each new page; otherwise stepBuy would treat the car as already paid for.
    bought = false;
}

std::string CareerDealer::price() const {
    if (!validStock(chosen))
        return {};
    return careerMoney(career->state.stock[static_cast<std::size_t>(chosen)].price);
}

// Reports the purchase stage without buying anything.
int CareerDealer::stepBuy(play::FrontEndWindow&, frontend::UiCode code, frontend::UiSounds& sounds) {
    if (code == frontend::UiCode::Back && !bought) {
        sounds.play("CLICK");
        return kBuyBack;
    }
    // After a purchase only Select leads out and Back is ignored. This comes before the stock
    // check, so leaving does not depend on chosen still being valid.
    if (bought)
        return code == frontend::UiCode::Select ? kBuyLeave : kBuyNothing;
    if (code != frontend::UiCode::Select || !validStock(chosen))
        return kBuyNothing;
    // A price equal to the money passes. Money is tested before garage space, so a player lacking
    // both gets kBuyNoCash.
    if (career->state.player.money < career->state.stock[static_cast<std::size_t>(chosen)].price) {
        sounds.play("NO");
        return kBuyNoCash;
    }
    sounds.play("CLICK");
    return career->state.garage.size() < game::career::kGarageMost ? kBuyAsk : kBuyFull;
}

bool CareerDealer::buy(play::FrontEndWindow& window) {
    // buyCar returns 0 on success; any other result leaves the page as it was.
    if (career == nullptr || career->buyCar(chosen) != 0)
        return false;
    bought = true;
    // The stock list reopens at the top instead of at the row of the car just bought.
    rememberedRows[kStock] = 0;
    window.screen->setText("CASHVAL", careerMoney(career->state.player.money));
    return true;
}

void CareerDealer::animateBuy(float dt) {
    if (showroom)
        showroom->step(dt);
}

// The draw callbacks and animate methods test these pointers, so they do nothing until the views
// are made again.
void CareerDealer::releaseViews() {
    turntable.reset();
    showroom.reset();
}

}  // namespace tarnvale
