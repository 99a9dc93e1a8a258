// The career car list of the information pages: the player's cars in two side-by-side menus,
// their names and powers beside one figure per car chosen by the filter, sorted on that figure.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "career/car_rules.h"
#include "career/career.h"
#include "career_screens/career_info_screens.h"
#include "career_screens/career_text.h"
#include "core/text.h"
#include "gamedata/car_defs.h"
#include "views/front_end_window.h"

namespace tarnvale {

namespace {

constexpr int kFirstColumnLine = 1834;
// Keys run from 0 to 9, and the switches in carText and carSortValue answer key 9 through their
// default. A new column needs a case in both and its caption on the next text line.
constexpr int kColumnCount = 10;
constexpr int kPowerUnitLine = 484;

using game::career::CarStatistic;
using enum game::career::CarStatistic;

// The counters are kept as the game's signed 16-bit values.
int counter(const game::career::CarRecord& car, CarStatistic which) {
    // The narrowing restores the sign: a stored 65535 reads as -1.
    return static_cast<std::int16_t>(car.statistics[which]);
}

// A money figure truncated to int; figures beyond int are held at its ends.
int truncated(float value) {
    // Written as a negated test so that NaN, which fails every ordered comparison, also lands here
    // and gives 0.
    if (!(value > static_cast<float>(std::numeric_limits<int>::min())))
        return value != value ? 0 : std::numeric_limits<int>::min();
    // The largest int becomes 2147483648 as a float, one more than int can hold, so equality must
    // be caught too; converting it would be undefined.
    if (value >= static_cast<float>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return static_cast<int>(value);
}

std::string pairText(int count, int wins) {
    return core::withThousands(count) + " (" + core::withThousands(wins) + ")";
}

}  // namespace

// The row text, the sort value and the garage total all go through here, so they agree on what a
// car is worth after its body damage is priced.
int CareerInfoScreens::sellValueOf(const game::career::CarRecord& car) const {
    const game::career::CareerData& data = *career->data;
    return game::career::sellValue(car, data, game::career::repairCost(car, data, game::career::bodyDamage(car)));
}

std::string CareerInfoScreens::carText(const game::career::CarRecord& car) const {
    switch (sortKey) {
    case 0: {
        // Class indices are held to 0 to 7 and shown from 1, so index 3 reads as class 4.
        const int carClass = std::clamp(career->data->classOf(car.power), 0, 7);
        return std::to_string(carClass + 1) + " (" + std::to_string(truncated(car.power)) + " " +
               line(kPowerUnitLine) + ")";
    }
    case 1:
        return careerMoney(sellValueOf(car));
    case 2:
        return careerMoney(truncated(car.spent));
    case 3:
        return careerMoney(truncated(car.won));
    case 4:
        // Both figures are already cut to int, but their difference may not fit one, so it is
        // taken in 64 bits and then held to the int range.
        return careerMoney(static_cast<int>(
            std::clamp<std::int64_t>(static_cast<std::int64_t>(truncated(car.won)) - truncated(car.spent),
                                     std::numeric_limits<int>::min(), std::numeric_limits<int>::max())));
    case 5:
        return pairText(counter(car, kRaces), counter(car, kWins));
    case 6:
        return pairText(counter(car, kCircuitRaces), counter(car, kCircuitWins));
    case 7:
        return pairText(counter(car, kSprintRaces), counter(car, kSprintWins));
    case 8:
        return core::withThousands(counter(car, kShowOffs));
    default:
        return core::withThousands(counter(car, kPinkSlipRaces));
    }
}

// Gives the number behind carText for the same key, before any truncation or formatting. A double
// holds both the float amounts and the int counters exactly. For the paired columns only the race
// count matters, not the wins.
double CareerInfoScreens::carSortValue(const game::career::CarRecord& car) const {
    switch (sortKey) {
    case 0:
        return car.power;
    case 1:
        return sellValueOf(car);
    case 2:
        return car.spent;
    case 3:
        return car.won;
    case 4:
        // Fractions still count here: 10.9 won and 5.2 spent sort as about 5.7, while the row
        // shows 10 - 5 = 5.
        return car.won - car.spent;
    case 5:
        return counter(car, kRaces);
    case 6:
        return counter(car, kCircuitRaces);
    case 7:
        return counter(car, kSprintRaces);
    case 8:
        return counter(car, kShowOffs);
    default:
        return counter(car, kPinkSlipRaces);
    }
}

void CareerInfoScreens::openCars(play::FrontEndWindow& window) {
    if (career == nullptr)
        return;
    scene::UiScreen& screen = *window.screen;
    if (frontend::Menu* filter = window.menus->find("FILTERMENU")) {
        std::vector<frontend::MenuItem> items;
        std::vector<std::string> captions;
        for (int i = 0; i < kColumnCount; ++i) {
            captions.push_back(line(kFirstColumnLine + i));
            // The item's value carries the key that stepCars later reads back; whole numbers this
            // small survive the trip through float unchanged.
            items.push_back({captions.back(), static_cast<float>(i), "", -1, true});
        }
        filter->setItems(std::move(items));
        filter->select(0);
        screen.setMenuCaptions("FILTERMENU", std::move(captions));
    }

    game::career::PlayerState& player = career->state.player;
    screen.setText("SPENTVALUE", careerMoney(player.spentOnCars));
    screen.setText("WINNINGVALUE", careerMoney(player.betWinnings));
    // Summed in 64 bits because several large values can pass the int range: three cars at
    // 1,000,000,000 make 3,000,000,000, which is then held at 2147483647.
    std::int64_t sum = 0;
    for (const game::career::CarRecord& car : career->state.garage)
        sum += sellValueOf(car);
    const int value = static_cast<int>(
        std::clamp<std::int64_t>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    // The garage value and the highest one the player has looked at, which the advice compares.
    player.collectionValue = value;
    // Only rises: if 50,000 was seen and the garage is now worth 30,000, it stays at 50,000.
    player.collectionSeen = std::max(player.collectionSeen, value);
    screen.setText("VALUEVALUE", careerMoney(value));
    screen.setText("CARSVALUE", std::to_string(career->state.garage.size()));

    // A negative car tells fillCars to start on the first car of the new order instead of reading
    // the menu's old selection. Key 0 matches the filter entry selected above, and sorting must
    // come first because fillCars walks carOrder.
    currentCar = -1;
    sortKey = 0;
    sortCars();
    fillCars(window);
}

void CareerInfoScreens::sortCars() {
    // An empty garage leaves the old order in place; fillCars returns for an empty garage before
    // using it.
    if (career == nullptr || career->state.garage.empty())
        return;
    const std::vector<game::career::CarRecord>& garage = career->state.garage;
    carOrder.resize(garage.size());
    for (std::size_t i = 0; i < carOrder.size(); ++i)
        carOrder[i] = static_cast<int>(i);
    // Worked out once per car, so the comparisons don't price the same car again and again.
    std::vector<double> values;
    values.reserve(garage.size());
    for (const game::career::CarRecord& car : garage)
        values.push_back(carSortValue(car));
    // Highest first, with equal cars left in garage order: values 5, 9, 5 give the order 1, 0, 2.
    std::stable_sort(carOrder.begin(), carOrder.end(), [&values](int a, int b) {
        return values[static_cast<std::size_t>(a)] > values[static_cast<std::size_t>(b)];
    });
}

void CareerInfoScreens::fillCars(play::FrontEndWindow& window) {
    if (career == nullptr)
        return;
    frontend::Menu* cars = window.menus->find("CARMENU");
    frontend::Menu* data = window.menus->find("DATAMENU");
    if (cars == nullptr || data == nullptr)
        return;
    scene::UiScreen& screen = *window.screen;
    const std::vector<game::career::CarRecord>& garage = career->state.garage;
    if (garage.empty()) {
        cars->setItems({});
        data->setItems({});
        screen.setMenuCaptions("CARMENU", {});
        screen.setMenuCaptions("DATAMENU", {});
        return;
    }
    // On a refill the car selected in CARMENU is kept, wherever its row ends up. Item values are
    // garage indices, not row numbers, and this must be read before setItems replaces the items.
    if (currentCar < 0)
        currentCar = carOrder.empty() ? 0 : carOrder.front();
    else if (const frontend::MenuItem* item = cars->selectedItem())
        currentCar = static_cast<int>(item->value);
    screen.setText("DATATITLE", line(kFirstColumnLine + sortKey));

    std::vector<frontend::MenuItem> carItems;
    std::vector<frontend::MenuItem> dataItems;
    std::vector<std::string> carCaptions;
    std::vector<std::string> dataCaptions;
    int row = 0;
    for (int index : carOrder) {
        // An order left from a larger garage skips the cars that have gone.
        if (index < 0 || static_cast<std::size_t>(index) >= garage.size())
            continue;
        const game::career::CarRecord& car = garage[static_cast<std::size_t>(index)];
        const game::career::CareerData& tables = *career->data;
        // The model is held inside the table, so a record with an unknown model still gets a row,
        // under the first or last entry's name.
        const auto model = static_cast<std::size_t>(
            std::clamp(game::career::recordCar(car, tables), 0, game::career::kCarModels - 1));
        const game::career::CareerCar& entry = tables.cars[model];
        const std::string name = entry.def != nullptr ? entry.def->displayName : entry.name;
        carCaptions.push_back(name + " (" + std::to_string(truncated(car.power)) + ")");
        dataCaptions.push_back(carText(car));
        carItems.push_back({carCaptions.back(), static_cast<float>(index), "", -1, true});
        dataItems.push_back({dataCaptions.back(), static_cast<float>(index), "", -1, true});
        // Counted from the rows built so far, because skipped cars take no row. If the car isn't
        // found, row 0 is selected.
        if (index == currentCar)
            row = static_cast<int>(carItems.size()) - 1;
    }
    cars->setItems(std::move(carItems));
    data->setItems(std::move(dataItems));
    cars->select(row);
    data->select(row);
    screen.setMenuCaptions("CARMENU", std::move(carCaptions));
    screen.setMenuCaptions("DATAMENU", std::move(dataCaptions));
}

int CareerInfoScreens::stepCars(play::FrontEndWindow& window, frontend::UiCode code, frontend::UiSounds& sounds) {
    if (career == nullptr)
        return kCarsLeave;
    // Select is what sorts the list again, on the key already in force.
    if (code == frontend::UiCode::Select) {
        sounds.play("CLICK");
        sortCars();
        fillCars(window);
        return kCarsStay;
    }
    if (code == frontend::UiCode::Select2) {
        const frontend::Menu* data = window.menus->find("DATAMENU");
        const frontend::MenuItem* item = data ? data->selectedItem() : nullptr;
        if (item == nullptr)
            return kCarsStay;
        sounds.play("CLICK");
        // A garage index, set before the code is returned so that the caller can read which car
        // was meant.
        chosenCar = static_cast<int>(item->value);
        return kCarsModify;
    }
    if (code == frontend::UiCode::Back) {
        sounds.play("CLICK");
        return kCarsLeave;
    }
    const frontend::Menu* filter = window.menus->find("FILTERMENU");
    const frontend::MenuItem* item = filter ? filter->selectedItem() : nullptr;
    if (item == nullptr)
        return kCarsStay;
    // The filter is polled on each step that gets this far. A new choice changes the figures and
    // the title but keeps the row order until Select sorts it.
    if (static_cast<int>(item->value) != sortKey) {
        sortKey = static_cast<int>(item->value);
        fillCars(window);
    }
    return kCarsStay;
}

}  // namespace tarnvale
