// Building the career tables once for a game folder, and the memoised power function.
#include "career/career_data.h"

#include "core/byte_reader.h"
#include "core/game_files.h"
#include "core/log.h"
#include "core/text.h"
#include "gamedata/car_defs.h"
#include "gamedata/numbered_list.h"
#include "race/car_value.h"
#include "race/race_parts.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <set>
#include <stdexcept>

namespace game::career {

namespace {

// For the files the career cannot do without: a missing one ends the whole load. Optional files
// are read directly in loadCareerData and simply skipped when absent.
std::string readText(const core::GameFiles& files, const std::string& name) {
    const auto bytes = files.read(name);
    if (!bytes)
        throw std::runtime_error("no " + name + " in scripts.dat");
    return std::string(bytes->begin(), bytes->end());
}

// The search begins at 1 because 0 means no match, and the first match wins. Names must be equal
// apart from case, a stricter test than wordNumber's. The length is kept even when the route is
// not found.
RouteRef routeRef(const assets::CareerRoute& route, const std::vector<std::string>& routeList) {
    RouteRef ref;
    ref.length = route.weight;
    const std::string lower = core::toLower(route.route);
    for (std::size_t i = 1; i < routeList.size(); ++i)
        if (core::toLower(routeList[i]) == lower) {
            ref.route = static_cast<std::int32_t>(i);
            break;
        }
    return ref;
}

// The scale brings the source's range to 0..255: 255 for the paints, 1 for the look tables.
// Clamping comes before packing so that a channel cannot spill into its neighbour's bits. A paint
// component of 0.5 becomes 127.5 and is rounded to 128.
std::uint32_t packColour(float red, float green, float blue, float scale) {
    const auto channel = [&](float value) {
        const float scaled = std::clamp(value * scale, 0.0f, 255.0f);
        return static_cast<std::uint32_t>(std::lround(scaled));
    };
    return 0xFF000000u | channel(red) << 16 | channel(green) << 8 | channel(blue);
}

std::vector<std::uint32_t> packColours(const std::vector<assets::Rgb>& colours) {
    std::vector<std::uint32_t> packed;
    for (const assets::Rgb& colour : colours)
        packed.push_back(packColour(colour[0], colour[1], colour[2], 1.0f));
    return packed;
}

// Every power figure computed so far, and each car's dynamics read once, behind one lock: the
// power function may be called from any thread.
struct PowerTable {
    std::string gameFolder;
    std::shared_ptr<const PartsData> parts;
    // The table opens its own files on first need, because it outlives the ones loadCareerData
    // mounts for itself.
    std::unique_ptr<core::GameFiles> files;
    std::array<std::string, kCarModels> names;
    std::array<std::unique_ptr<assets::CarDynamics>, kCarModels> loaded;
    // Tells a car not yet looked up from one whose dynamics file is absent; without it a missing
    // file would be searched for again on each call.
    std::array<bool, kCarModels> tried = {};
    std::map<std::uint64_t, float> memo;
    std::mutex lock;

    // Runs with the lock held.
    const assets::CarDynamics* dynamics(std::int32_t model) {
        // There is no range check here: the model must be within 0 to 52. power tests it
        // beforehand, and the loop in loadCareerData stays within the table.
        const auto m = static_cast<std::size_t>(model);
        if (loaded[m] || tried[m])
            return loaded[m].get();
        // Set before the read, so a file whose parsing throws is not tried again either; later
        // calls then get null.
        tried[m] = true;
        if (!files) {
            files = std::make_unique<core::GameFiles>(gameFolder);
            files->mount("scripts.dat");
        }
        const std::string name = "dynamic_" + core::toLower(names[m]) + ".txt";
        if (const auto bytes = files->read(name))
            loaded[m] = std::make_unique<assets::CarDynamics>(assets::parseCarDynamics(
                std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), name));
        return loaded[m].get();
    }

    float power(std::int32_t model, const std::array<std::int8_t, 10>& partSlots, float chip) {
        if (model < 1 || model >= kCarModels)
            return 0.0f;
        // Only the exhaust, induction and turbo change the engine's torque; each index keeps
        // its own byte of the key, so two part sets never share a figure.
        std::uint32_t chipBits = 0;
        // The key holds the chip's bit pattern, not its numeric value. Copying the bytes is the
        // defined way to get at it, where a pointer cast would break the aliasing rules.
        std::memcpy(&chipBits, &chip, sizeof chipBits);
        // The upper half holds the model and three part indices, the lower half the chip. Model 5
        // with part 1 at 2, part 8 at -1, part 3 at 0 and a chip of 1.0 gives 0x0502FF003F800000.
        // The casts to an unsigned byte matter: a negative index would otherwise spread its sign
        // bits over the model and the other parts.
        const std::uint64_t key = static_cast<std::uint64_t>(static_cast<std::uint32_t>(model) << 24 |
                                                             static_cast<std::uint32_t>(static_cast<std::uint8_t>(partSlots[1])) << 16 |
                                                             static_cast<std::uint32_t>(static_cast<std::uint8_t>(partSlots[8])) << 8 |
                                                             static_cast<std::uint32_t>(static_cast<std::uint8_t>(partSlots[3])))
                                      << 32 |
                                  chipBits;
        // Held until the figure is stored, file reading included, so two threads asking for the
        // same figure do not compute it twice. A first call for a car can therefore make the
        // others wait.
        std::lock_guard guard(lock);
        if (const auto found = memo.find(key); found != memo.end())
            return found->second;
        float figure = 0.0f;
        if (const assets::CarDynamics* read = dynamics(model)) {
            // The parts are applied to a copy, so the stored dynamics stay as the file gave them
            // and one set of parts cannot carry over into the next figure.
            assets::CarDynamics copy = *read;
            FittedParts fitted;
            for (std::size_t c = 0; c < partSlots.size(); ++c)
                fitted.parts[c] = partSlots[c];
            fitted.torqueFactor = chip;
            fitted.nitroCharge = 0.0f;
            fitted.horn = 1;
            physics::VehicleUpgrades upgrades;
            // The definition may be absent; the car then counts as having no stock turbo.
            const assets::CarDef* def = parts->cars.find(names[static_cast<std::size_t>(model)]);
            applyParts(fitted, parts->catalogue, def && def->stockTurbo, copy, upgrades);
            figure = carPower(copy, upgrades.boost);
        }
        // The 0 of a car without dynamics is remembered as well. The memo has no limit and grows
        // with each new combination of model, parts and chip.
        memo.emplace(key, figure);
        return figure;
    }
};

}  // namespace

// The order of the steps carries the load: the configuration and the fallback names come before
// the cars, which are numbered by the country and make lists and the dealer tiers, and the cars
// come before the crews, whose challenge cars are looked up in carIndexByName.
std::shared_ptr<const CareerData> loadCareerData(const std::string& gameFolder, const play::GameNames& names) {
    auto data = std::make_shared<CareerData>();
    data->names = names;
    core::GameFiles files(gameFolder);
    files.mount("scripts.dat");

    const assets::CareerCrews crewFiles = assets::parseCareerCrews(readText(files, "cmscrews.txt"), names.crewNames);
    data->mates = assets::parseCrewMates(readText(files, "cmscrewmates.txt"));
    const assets::CrewChallenges challenges = assets::parseCrewChallenges(readText(files, "cmscrewchallenges.txt"));
    if (const auto bytes = files.read("cmsplayerscrewcollection.txt"))
        data->playerCollection = assets::parseCarCollectionList(*bytes);
    if (const auto bytes = files.read("cmsflyers.txt"))
        readFlyers(*data, std::string(bytes->begin(), bytes->end()));

    const auto config = core::GameFiles::readConfig("career.toml");
    if (!config)
        throw std::runtime_error("no config/career.toml");
    readCareerConfig(*data, std::string(config->begin(), config->end()), "career.toml");
    // What "career.toml" leaves unset is what the game's files give: the makes, countries and
    // districts their text lines name, and the crews' names of the text.
    for (auto [list, found] : {std::pair{&data->makes, &names.makes}, std::pair{&data->countries, &names.countries},
                               std::pair{&data->districts, &names.districts}})
        if (list->empty())
            *list = *found;
    // Filled in crew by crew, unlike the three lists above, which are taken over whole and only
    // when empty. A configured name therefore stays while its empty neighbours are filled.
    for (std::size_t crew = 0; crew < data->crewNames.size() && crew < names.crewNames.size(); ++crew)
        if (data->crewNames[crew].empty())
            data->crewNames[crew] = names.crewNames[crew];

    data->parts = std::make_shared<const PartsData>(loadPartsData(gameFolder));
    auto table = std::make_shared<PowerTable>();
    table->gameFolder = gameFolder;
    // The power table shares ownership of the parts data, so figures can still be computed if a
    // copy of the power function outlives the CareerData.
    table->parts = data->parts;

    const std::vector<std::string> carTable = assets::readNumberedList("car-table.toml");
    // The position in the list is the model index. Entry 0 is skipped and entries past 52 are
    // ignored, as the table has no row for them.
    for (std::size_t i = 1; i < carTable.size() && i < static_cast<std::size_t>(kCarModels); ++i) {
        CareerCar& car = data->cars[i];
        car.name = carTable[i];
        // The definition is kept as a plain pointer, so it depends on the parts data that
        // data->parts holds. Without a definition the car keeps its name but has a value, country
        // and make of 0.
        if (const assets::CarDef* def = data->parts->cars.find(car.name)) {
            car.def = def;
            car.value = def->value;
            car.used = def->used;
            car.country = wordNumber(data->countries, def->country);
            car.make = wordNumber(data->makes, def->make);
            for (std::size_t slot = 0; slot < car.partCounts.size(); ++slot)
                car.partCounts[slot] = static_cast<std::int32_t>(assets::partList(*def, static_cast<std::int32_t>(slot)).names.size());
        }
        const std::string lower = core::toLower(car.name);
        if (const auto tier = data->dealerTiers.find(lower); tier != data->dealerTiers.end())
            car.dealerTier = tier->second;
        // If two rows carry the same name apart from case, the later one takes the index.
        data->carIndexByName[lower] = static_cast<std::int32_t>(i);
        // The name has to be in the power table before dynamics is called below, which builds the
        // file name from it.
        table->names[i] = car.name;
        // dynamics expects the lock to be held. The guard lasts for one pass of the loop.
        std::lock_guard guard(table->lock);
        if (const assets::CarDynamics* dynamics = table->dynamics(static_cast<std::int32_t>(i))) {
            const float cornering = carCornering(car.name, *dynamics);
            // Both limits belong to the middle: exactly 1.05f or 0.975f gives 0, while 1.1 gives 2
            // and 0.9 gives 1. A car without dynamics also stays at 0.
            car.cornering = cornering > 1.05f ? 2 : cornering < 0.975f ? 1 : 0;
        }
    }
    // The function owns the table through the captured pointer, so copies of it share one memo and
    // one lock. Capturing data instead would make the record own itself through data->power, and
    // it would never be freed.
    data->power = [table](std::int32_t model, const std::array<std::int8_t, 10>& parts, float chip) {
        return table->power(model, parts, chip);
    };

    // Colours are appended in the order of the paints, so a paint's index is also the index of its
    // packed colour.
    for (const assets::Paint& paint : data->parts->cars.paints)
        data->paintColours.push_back(packColour(paint.base[0], paint.base[1], paint.base[2], 255.0f));
    const LookTables looks = loadLookTables(gameFolder);
    data->neonColours = packColours(looks.neonColours);
    data->decalColours = packColours(looks.decalColours);
    data->wheelColours = packColours(looks.wheelColours);

    const std::vector<std::string> routes = assets::readRouteList();
    // Shared by all the crews, so a route that several of them list is reported once. It holds
    // lower-cased names to match the way routeRef compares them.
    std::set<std::string> unnumberedRoutes;
    // A number the lists leave empty is logged at start, with its text line; a name no car
    // definition has is logged here.
    for (std::size_t i = 1; i < data->cars.size(); ++i)
        if (!data->cars[i].name.empty() && !data->cars[i].def)
            core::log(3, "config/car-table.toml: car " + std::to_string(i) + " \"" + data->cars[i].name +
                             "\": no car definition of cardefs.txt has that identifier; the career's car " +
                             std::to_string(i) + " has no definition or value");
    // Each crew's four route lists keep the order and length of the crew file, because a route
    // that is not found is still added, with number 0.
    for (std::size_t c = 0; c < data->crews.size(); ++c) {
        CrewData& crew = data->crews[c];
        crew.file = crewFiles[c];
        for (const auto& route : crew.file.circuits)
            crew.circuitRoutes.push_back(routeRef(route, routes));
        for (const auto& route : crew.file.pointToPoints)
            crew.p2pRoutes.push_back(routeRef(route, routes));
        for (const auto& route : crew.file.cruises)
            crew.cruiseRoutes.push_back(routeRef(route, routes));
        for (const auto& route : crew.file.sprints)
            crew.sprintRoutes.push_back(routeRef(route, routes));
        crew.challenges = challenges[c];
        // A challenge whose car is not in the table gets model 0, the empty row.
        for (std::size_t k = 0; k < crew.challenges.size(); ++k)
            crew.challengeCars[k] = data->carIndex(crew.challenges[k].route);  // the challenge's car
        // The one preference word is looked up among the countries here and among the makes below.
        // A word found in just one list leaves the other number at 0, and a word in neither leaves
        // both at 0.
        crew.prefCountry = wordNumber(data->countries, crew.file.carPref);
        // A route the list lacks resolves to 0, which races nowhere: named once for each route.
        for (const auto* list : {&crew.file.circuits, &crew.file.pointToPoints, &crew.file.cruises, &crew.file.sprints})
            for (const assets::CareerRoute& route : *list)
                if (routeRef(route, routes).route == 0 && unnumberedRoutes.insert(core::toLower(route.route)).second)
                    assets::logUnnumbered("record-routes.toml", "the route \"" + route.route + "\"",
                                          "the career's races on it have no route to be driven on");
        crew.prefMake = wordNumber(data->makes, crew.file.carPref);
    }
    return data;
}

}  // namespace game::career
