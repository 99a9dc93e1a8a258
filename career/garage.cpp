// The player's garage and the dealer: garage rows, restocking, stock cars, viewing, buying,
// selling and repairing, the garage after the introduction, the hub's help and crew logos.
#include "career/career.h"

#include "career/car_rules.h"
#include "core/math.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace game::career {

namespace {

constexpr std::int32_t kDealerNews = 487;   // the game's texts 487 to 490
constexpr std::int32_t kHubGrant = 1955;    // 1955 to 1958: money given
constexpr std::int32_t kHubRepair = 1960;   // 1960 to 1963: cars repaired
constexpr std::int32_t kHubMoney = 30000;
constexpr std::int32_t kLogoChoices = 19;
constexpr std::int32_t kLeastStockPrice = 1;

bool garageOdd(int draw) {
    return (draw & 1) != 0;
}

}  // namespace

// Rebuilds garageRows from scratch in the garage's own order, so an index means the same car in
// both. Call it after a change to state.garage or to a car's parts, power or value.
void Career::garageChanged() {
    garageRows.clear();
    for (const CarRecord& car : state.garage)
        garageRows.push_back({recordCar(car, *data), data->classOf(car.power), prototypeParts(car.parts, *data), car.power,
                              carValue(car, *data)});
}

StockCar Career::makeStockCar(std::int32_t model) {
    const CareerCar& row = data->cars[static_cast<std::size_t>(std::clamp(model, 0, kCarModels - 1))];
    StockCar car;
    car.model = model;
    car.used = row.used ? 1 : 0;
    car.price = row.value + random.next() % 5 * 100;
    bool fresh = false;
    if (!row.used) {
        // Draws 0 to 50, 51 in 100, keep the car new; the rest turn it into a used one. A model
        // listed as used skips this draw.
        if (random.next() % 100 < 51) {
            car.mileage = random.next() % 15;
            car.cornering = row.cornering;
            fresh = true;
        } else {
            car.used = 1;
        }
    }
    if (!fresh) {
        const int b = random.next();
        car.mileage = b + 5000;
        // A price of 20000 and a mileage of 15000 give 16000 - 1500 = 14500. Models listed as used
        // do not get this discount.
        if (!row.used)
            car.price = static_cast<std::int32_t>(std::trunc(std::trunc(static_cast<float>(car.price) * 0.8f) +
                                                             static_cast<float>(car.mileage) * -0.1f));
        // 1 means a mileage above 20000. The 39 draws in 100 that pass below overwrite it with 2,
        // set a damage level of 1 to 3 and take another tenth off the price.
        car.condition = b > 15000 ? 1 : 0;
        car.cornering = row.cornering;
        if (random.next() % 100 >= 61) {
            car.condition = 2;
            car.damageLevel = random.next() % 3 + 1;
            car.price = static_cast<std::int32_t>(std::trunc(static_cast<float>(car.price) * 0.9f));
        }
    }
    // The mileage discount can exceed a cheap model's price; a car is never given away or sold
    // with money paid to the buyer.
    car.price = std::max(car.price, kLeastStockPrice);
    if (!data->paintColours.empty()) {
        const std::uint32_t colour = data->paintColours[static_cast<std::size_t>(random.next()) % data->paintColours.size()];
        car.colours = {colour, colour, colour};
    }
    // -1 marks an empty slot, so this is the model's power without added parts; restock sorts by
    // it.
    std::array<std::int8_t, kSlotCount> none;
    none.fill(-1);
    car.power = core::truncateToInt(data->power(model, none, 1.0f));
    return car;
}

// Offers one to three cars of a model when three times its tier is within the race count: tier 4
// needs 12 races. The stock is replaced as a whole, so earlier indexes no longer hold.
void Career::restock() {
    state.stock.clear();
    bool newTier = false;
    const auto raceCount = static_cast<std::int16_t>(state.player.raceCount());
    for (std::int32_t model = 1; model <= 52; ++model) {
        const std::int32_t tier = data->cars[static_cast<std::size_t>(model)].dealerTier;
        if (static_cast<std::int64_t>(tier) * 3 > raceCount)
            continue;
        // dealerTier only rises here, so the news comes when a higher tier is first reached, and
        // one message covers several new tiers.
        if (tier > state.dealerTier) {
            state.dealerTier = tier;
            newTier = true;
        }
        state.stock.push_back(makeStockCar(model));
        if (garageOdd(random.next()))
            state.stock.push_back(makeStockCar(model));
        if (garageOdd(random.next()))
            state.stock.push_back(makeStockCar(model));
    }
    // The cut comes before the sort, so it drops the models added last and not the weakest cars.
    if (state.stock.size() > kStockMost)
        state.stock.resize(kStockMost);
    std::stable_sort(state.stock.begin(), state.stock.end(),
                     [](const StockCar& a, const StockCar& b) { return a.power > b.power; });
    for (std::size_t i = 0; i < state.stock.size(); ++i)
        state.stock[i].index = static_cast<std::int32_t>(i);
    if (newTier)
        messages.push_back({0, kDealerNews + random.next() % 4, 0});
}

void Career::viewStock(std::int32_t index) {
    viewedStock = index;
    viewedDamage = RaceDamage{};
    // The damage is drawn when the car is viewed and then kept, so that buyCar hands over the same
    // damage.
    if (index >= 0 && static_cast<std::size_t>(index) < state.stock.size())
        viewedDamage = poorCarDamage(state.stock[static_cast<std::size_t>(index)].damageLevel, random);
}

// Returns 0 when bought, 1 for a bad index or too little money and 2 for a full garage. These
// checks come before the first change, so a refusal leaves the career as it was.
std::int32_t Career::buyCar(std::int32_t index) {
    if (index < 0 || static_cast<std::size_t>(index) >= state.stock.size())
        return 1;
    const StockCar car = state.stock[static_cast<std::size_t>(index)];
    if (state.player.money < car.price)
        return 1;
    if (state.garage.size() >= kGarageMost)
        return 2;
    CarRecord record = newCarRecord(*data, car.model);
    record.baseColour = record.metalColour = record.pearlColour = car.colours[0];
    computePower(record, *data);
    if (index == viewedStock)
        addRaceDamage(record, viewedDamage);
    record.spent += static_cast<float>(car.price);
    state.player.spentOnCars += car.price;
    meetingSpent += car.price;
    state.player.money = std::max(0, state.player.money - car.price);
    state.garage.push_back(record);
    state.stock.erase(state.stock.begin() + index);
    // The rows behind the bought car have moved up by one, so a kept index could point at another
    // car and give it this car's damage.
    viewedStock = -1;
    for (std::size_t i = 0; i < state.stock.size(); ++i)
        state.stock[i].index = static_cast<std::int32_t>(i);
    garageChanged();
    return 0;
}

void Career::sellCar(std::int32_t index) {
    if (index < 0 || static_cast<std::size_t>(index) >= state.garage.size())
        return;
    const CarRecord& car = state.garage[static_cast<std::size_t>(index)];
    // car is a reference into the garage, so its value must be taken before the erase.
    addMoney(sellValue(car, *data, game::career::repairCost(car, *data, bodyDamage(car))));
    state.garage.erase(state.garage.begin() + index);
    garageChanged();
}

std::int32_t Career::repairCar(std::int32_t index) {
    if (index < 0 || static_cast<std::size_t>(index) >= state.garage.size())
        return 1;
    CarRecord& car = state.garage[static_cast<std::size_t>(index)];
    const float cost = game::career::repairCost(car, *data, bodyDamage(car));
    if (cost > static_cast<float>(state.player.money))
        return 1;
    car.spent += cost;
    state.player.spentOnCars = static_cast<std::int32_t>(std::trunc(static_cast<float>(state.player.spentOnCars) + cost));
    // A cost of 1250.75 takes 1250 from the money, while the car's own total keeps the fraction.
    const auto paid = static_cast<std::int32_t>(std::trunc(cost));
    meetingSpent += paid;
    state.player.money = std::max(0, state.player.money - paid);
    // The qualified name reaches the free function; a plain repairCar would find this method.
    game::career::repairCar(car);
    garageChanged();
    return 0;
}

void Career::openGarage() {
    // intro is both the condition and what is cleared below, so a second call does not empty the
    // garage again.
    if (state.player.intro == 0)
        return;
    state.garageOpen = 1;
    state.player.intro = 0;
    state.garage.clear();
    garageChanged();
    sampleHistory();
}

// Returns 0 or the number of a text, and helps only a player who cannot go on: one with no cars
// and less than 30000, or one whose cars are all worn or damaged and cost at least the whole money
// to repair. A single car in full order, or one cheaper to repair, ends the search with 0.
std::int32_t Career::hubOpened() {
    if (state.garage.empty()) {
        if (state.player.money >= kHubMoney)
            return 0;
        state.player.money = kHubMoney;
        return kHubGrant + random.next() % 4;
    }
    for (const CarRecord& car : state.garage) {
        const bool noNitroPart = car.parts[2] == -1;
        if (bodyDamage(car) == 0.0f && car.tyreWear <= 0.1f && car.brakeWear <= 0.1f && (noNitroPart || car.nitro == 15.0f))
            return 0;
        if (static_cast<float>(state.player.money) > game::career::repairCost(car, *data, bodyDamage(car)))
            return 0;
    }
    const int draw = random.next();
    for (CarRecord& car : state.garage)
        game::career::repairCar(car);
    return kHubRepair + draw % 4;
}

std::string Career::crewLogo(std::int32_t crew) const {
    if (crew == 0) {
        if (playerLogo < 0 || playerLogo >= kLogoChoices)
            return {};
        char name[32];
        // playerLogo runs from 0 to 18 here: 4 gives ui_chooselogo_05, and 18 gives 20, so number
        // 19 is not used.
        std::snprintf(name, sizeof name, "ui_chooselogo_%02d", playerLogo == 18 ? 20 : playerLogo + 1);
        return name;
    }
    if (crew >= 1 && crew < kCrewCount)
        return data->crewLogos[static_cast<std::size_t>(crew)];
    return {};
}

}  // namespace game::career
