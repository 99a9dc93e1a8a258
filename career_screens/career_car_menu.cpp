/*
 * Runs the page of one garage car, from filling its texts and menu to carrying out a repair or
 * sale. open binds a career and a slot, leaves out or disables menu entries by the car's damage,
 * and builds the 3D view that the screen draws through a callback. step follows the selected entry
 * with the repair price and turns input into a code, without changing the car or the cash itself.
 * repair and sell do that work when called; repair and refresh then go through open again, while
 * sell clears the slot so that later calls find nothing bound.
 */
#include "career_screens/career_car_menu.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "career/car_rules.h"
#include "career/career.h"
#include "career_screens/career_text.h"
#include "views/front_end_window.h"
#include "views/showroom_view.h"

namespace tarnvale {

namespace {

constexpr int kBackToHubLine = 1970;
constexpr int kBackLine = 1953;
constexpr int kPrototypeMark = 4;  // prototype parts from which a car's class reads " (P)"

// The elements that showMenu shows and hides together.
constexpr const char* kPanel[] = {"MENU", "BACKMENU", "FRAME_METALLINE2", "INFOBOX"};

// The items a car that needs repair keeps, but disabled.
bool offWhileDamaged(const std::string& action) {
    // Whole words are compared, so entries such as "sell", "details" and "repair" stay usable on a
    // damaged car.
    for (const char* word : {"cust", "race", "shop", "scheme", "rolling", "testtrack"})
        if (action == word)
            return true;
    return false;
}

}  // namespace

// Only a reference to the device and a pointer to the text lines are kept, so both must outlive
// the page.
CareerCarMenu::CareerCarMenu(gfx::Device& device, std::string gameFolder, const std::vector<std::string>& lines,
                             bool widescreen)
    : device(device), gameFolder(std::move(gameFolder)), lines(&lines), widescreen(widescreen) {}

// Defined here because the header only declares ShowroomView, and deleting it through the
// unique_ptr needs the full type.
CareerCarMenu::~CareerCarMenu() = default;

std::string CareerCarMenu::line(int index) const {
    return careerLine(*lines, index);
}

// Hands out a copy, so changes made to it don't reach the garage.
game::career::CarRecord CareerCarMenu::record() const {
    if (!bound() || static_cast<std::size_t>(slot) >= career->state.garage.size())
        return {};
    return career->state.garage[static_cast<std::size_t>(slot)];
}

void CareerCarMenu::showMenu(play::FrontEndWindow& window, bool shown) {
    for (const char* id : kPanel)
        window.screen->setVisible(id, shown);
    menuHidden = !shown;
}

void CareerCarMenu::open(play::FrontEndWindow& window, game::career::Career& bind, int carSlot, bool backToHub) {
    career = &bind;
    slot = carSlot;
    backToHub_ = backToHub;
    showMenu(window, true);
    if (slot < 0 || static_cast<std::size_t>(slot) >= career->state.garage.size())
        return;
    const game::career::CarRecord& car = career->state.garage[static_cast<std::size_t>(slot)];
    const game::career::CareerData& data = *career->data;
    scene::UiScreen& screen = *window.screen;

    screen.setText("BACK_TEXT", line(backToHub ? kBackToHubLine : kBackLine));
    screen.setText("FRAME_CASH", careerMoney(career->state.player.money));
    // The price starts hidden, and clearing priceShown lets step write it afresh once the repair
    // entry is selected.
    screen.setText("PRICE", "");
    screen.setVisible("PRICE", false);
    screen.setVisible("PRICEBOX", false);
    priceShown = false;

    screen.setText("FRAME_CLASS", careerClassName(*lines, data, car.power) +
                                      (game::career::prototypeParts(car.parts, data) >= kPrototypeMark ? " (P)" : ""));
    // Rounded to the nearest whole number: 249.6 shows as 250.
    screen.setText("FRAME_BHP", std::to_string(static_cast<long long>(std::lround(car.power))));
    screen.setValue("FRAME_CLASSMETER", careerClassMeter(car.power));

    needsRepair = game::career::needsRepair(car, data);

    if (frontend::Menu* menu = window.menus->find("MENU")) {
        // The menu's own items are saved on the first fill, because setItems below replaces them
        // with a filtered list. Without this copy, a repair entry left out once could not come
        // back for a damaged car.
        if (menuTemplate.empty())
            menuTemplate = menu->items;
        std::vector<frontend::MenuItem> items;
        std::vector<std::string> texts;
        for (const frontend::MenuItem& item : menuTemplate) {
            if (item.action == "repair" && !needsRepair)
                continue;
            frontend::MenuItem copy = item;
            copy.enabled = !(needsRepair && offWhileDamaged(item.action));
            // An item's caption is a number in text form that picks one of the screen's captions:
            // "12" takes entry 12, and a number out of range gives an empty text. One text is
            // added per kept item, so the two lists stay in step.
            const int caption = std::atoi(item.caption.c_str());
            texts.push_back(caption >= 0 && static_cast<std::size_t>(caption) < screen.captions.size()
                                ? screen.captions[static_cast<std::size_t>(caption)]
                                : std::string());
            items.push_back(std::move(copy));
        }
        menu->setItems(std::move(items));
        screen.setMenuCaptions("MENU", std::move(texts));
        menu->select(0);
    }

    const std::int32_t model = game::career::recordCar(car, data);
    view = std::make_unique<play::ShowroomView>(device, gameFolder, widescreen, play::ShowroomView::Garage,
                                                data.cars[static_cast<std::size_t>(model)].name,
                                                game::career::recordLook(car, data), data.names.garageScene);
    // The callback looks up view at draw time, so after a reopening it draws the new one. It holds
    // this page's address, so the page must live as long as the screen can draw it.
    screen.setView("FRAME_CAR3D", [this](gfx::Device& target, const scene::UiScreen::ViewRect& rect) {
        if (view)
            view->draw(target, rect);
    });
}

// Reads career without a check, so callers test bound() first.
float CareerCarMenu::repairBill() const {
    const game::career::CarRecord car = record();
    return game::career::repairCost(car, *career->data, game::career::bodyDamage(car));
}

int CareerCarMenu::step(play::FrontEndWindow& window, frontend::UiCode code, frontend::UiSounds& sounds) {
    if (!bound())
        return kNothing;
    // A panel hidden by refresh or hideMenu comes back on the next step.
    if (menuHidden)
        showMenu(window, true);
    const frontend::Menu* menu = window.menus->find("MENU");
    const frontend::MenuItem* item = menu ? menu->selectedItem() : nullptr;
    // priceShown limits the screen calls to the moments when the selection moves onto or off the
    // repair entry.
    if (item && item->action == "repair" && needsRepair) {
        if (!priceShown) {
            window.screen->setText("PRICE", repairPrice());
            window.screen->setVisible("PRICE", true);
            window.screen->setVisible("PRICEBOX", true);
            priceShown = true;
        }
    } else if (priceShown) {
        window.screen->setVisible("PRICE", false);
        window.screen->setVisible("PRICEBOX", false);
        priceShown = false;
    }
    if (code == frontend::UiCode::Back) {
        sounds.play("CLICK");
        return kLeave;
    }
    if (code != frontend::UiCode::Select || item == nullptr)
        return kNothing;
    sounds.play("CLICK");
    const std::string& action = item->action;
    if (action == "sell")
        return kSell;
    if (action == "details")
        return kDetails;
    if (action == "leave")
        return kLeave;
    if (action == "shop")
        return kShop;
    if (action == "cust")
        return kCustomise;
    if (action == "scheme")
        return kScheme;
    if (action == "testtrack")
        return kTestTrack;
    if (action == "rolling")
        return kRollingRoad;
    if (action == "repair") {
        if (!needsRepair)
            return kNothing;
        // A bill equal to the cash is accepted. Either way only a code is returned; the repair
        // itself waits for a call to repair.
        if (repairBill() > static_cast<float>(career->state.player.money)) {
            sounds.play("NO");
            return kRepairNoCash;
        }
        sounds.play("CLICK");
        return kRepair;
    }
    // Reached by actions without a branch above, such as "race".
    return kNotYet;
}

std::string CareerCarMenu::repairPrice() const {
    if (!bound())
        return {};
    return careerMoney(static_cast<int>(repairBill()));
}

std::string CareerCarMenu::sellPrice() const {
    if (!bound())
        return {};
    return careerMoney(game::career::sellValue(record(), *career->data, repairBill()));
}

// Reopening works out needsRepair and the cash again, so the repair entry goes once the car no
// longer needs it.
void CareerCarMenu::repair(play::FrontEndWindow& window) {
    if (!bound())
        return;
    career->repairCar(slot);
    open(window, *career, slot, backToHub_);
}

// The selection is read before open, which resets it to 0, and the panel is hidden last, because
// open shows it.
void CareerCarMenu::refresh(play::FrontEndWindow& window) {
    if (!bound())
        return;
    frontend::Menu* menu = window.menus->find("MENU");
    const int selected = menu ? menu->selected : 0;
    open(window, *career, slot, backToHub_);
    if (menu)
        menu->select(selected);
    hideMenu(window);
}

void CareerCarMenu::sell() {
    if (!bound())
        return;
    career->sellCar(slot);
    // Makes bound() false, so a second sale or a late repair does nothing to whichever car the old
    // index would now name.
    slot = -1;
}

void CareerCarMenu::hideMenu(play::FrontEndWindow& window) {
    showMenu(window, false);
}

void CareerCarMenu::animate(float dt) {
    if (view)
        view->step(dt);
}

}  // namespace tarnvale
