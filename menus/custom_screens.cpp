/*
 * Runs the custom race menus: the group, car, type and set-up screens each have an open method
 * that fills a window and a step method that turns one input code into a Choice for the owner. The
 * player's picks gather in choices_ from screen to screen, and build() makes pending_ from them at
 * the end of the set-up. unlocks_ decides which cars and routes can be had, and lookSeed_ ties the
 * car on the turntable to the same car in the race. Parts, routes, flags and car figures are
 * cached even when reading them fails, so a bad file is not tried again at every step.
 */
#include "menus/custom_screens.h"

#include <algorithm>
#include <exception>

#include "core/config.h"
#include "core/log.h"
#include "core/text.h"
#include "core/timing.h"
#include "gamedata/car_collection.h"
#include "gamedata/car_groups.h"
#include "gamedata/numbered_list.h"
#include "race/car_value.h"
#include "race/race_car.h"
#include "race/race_entry.h"
#include "race/race_parts.h"
#include "race/race_track.h"
#include "views/front_end_window.h"
#include "views/game_names.h"
#include "views/route_preview.h"
#include "views/turntable_view.h"

namespace tarnvale {

namespace {

using frontend::UiCode;

// The eighth group stands for the player's own cars elsewhere: one fixed item.
constexpr int kOwnCarsGroup = 7;
// The numbers from here to kOpponents are indexes into the game text read by line(). Some are the
// start of a run: the drive class, district or time of day is added to them.
constexpr std::size_t kOwnCarsCaption = 1910;
constexpr std::size_t kCustomPowerUnit = 484;
constexpr std::size_t kDriveClasses = 1830;
constexpr std::size_t kCustomDistrictNames = 576;
constexpr std::size_t kRouteWord = 126;
constexpr std::size_t kCustomReverseWord = 127;
constexpr std::size_t kCustomPointToPointWord = 150;
constexpr std::size_t kOneLap = 1940;
constexpr std::size_t kLaps = 175;
constexpr std::size_t kTimes = 67;  // four lines, morning to night
constexpr std::size_t kCustomDry = 71;
constexpr std::size_t kCustomWet = 72;
constexpr std::size_t kOpponents = 65;
constexpr int kMaxLaps = 6;
// Cornering factors beyond these bounds put a car in the grippy or the loose class.
constexpr float kGrippy = 1.05f;
constexpr float kLoose = 0.975f;

// groupCars returns a reference, so its empty answer needs a list that outlives the call.
const std::vector<std::string> kNoCars;

// The action word of a race type in the type menu.
std::string typeWord(int type) {
    switch (type) {
    case game::kCustomSprint:
        return "sprint";
    case game::kCustomShowOff:
        return "cruise";
    case game::kCustomSolo:
        return "solo";
    default:
        return "race";
    }
}

}  // namespace

// device, lines, progress and races are kept as references and must outlive this object; the
// folder name is copied.
CustomScreens::CustomScreens(gfx::Device& device, const std::string& gameFolder, const std::vector<std::string>& lines,
                             bool widescreen, const game::ArcadeProgress& progress, const assets::ArcadeRaces& races,
                             const std::vector<std::string>& foundDistricts)
    : device_(device), gameFolder_(gameFolder), lines_(lines), widescreen_(widescreen), progress_(progress),
      races_(races), uiFiles_(gameFolder) {
    // A negative paint means the player has picked none, which lets a collection car keep its own
    // paint in carLook.
    choices_.paint = -1;
    choices_.type = game::kCustomCircuit;
    choices_.laps = 3;
    choices_.time = 1;
    choices_.wet = false;
    choices_.opponents = 5;

    // The generator multiplies its state, so a state of 0 would stay 0. The remainder lies in 0 to
    // 2147483646 and 0 is turned into 1: a draw of 2147483647 gives 0 and so seeds with 1.
    const auto draw = static_cast<unsigned long>(std::random_device{}()) % 2147483647UL;
    random_.seed(static_cast<std::minstd_rand::result_type>(draw == 0 ? 1 : draw));

    // One try covers the three files: a missing one is skipped, but an exception also leaves the
    // ones after it unread. What was parsed before it is kept.
    try {
        core::GameFiles files(gameFolder_);
        files.mount("scripts.dat");
        if (const auto bytes = files.read("arcadeunlock.txt"))
            carGroups_ = assets::parseCarGroups(assets::textOf(*bytes), "arcadeunlock.txt");
        if (const auto bytes = files.read("cardefs.txt"))
            carDefs_ = assets::parseCarDefs(*bytes);
        if (const auto bytes = files.read("arcadecollection.txt"))
            collection_ = assets::parseCarCollection(*bytes);
    } catch (const std::exception& error) {
        // An error, not a warning: the custom race is missing cars.
        core::log(3, std::string("custom race: ") + error.what());
    }
    // The same districts number the lap records' routes (views/game_numbering.h).
    districts_ = play::districtTracks(foundDistricts);
    // The first look seed; stepCar and answerMod draw a new one whenever a car's modification
    // level changes.
    lookSeed_ = static_cast<std::uint32_t>(random_());
    // Mounted apart from the car data, so that a failure in either leaves the other usable.
    try {
        uiFiles_.mount("ui.dat");
    } catch (const std::exception& error) {
        // Without the archive no maker has a logo.
        core::log(3, std::string("custom race: ") + error.what());
    }
}

// Defined here because the header just declares the view and parts types, and unique_ptr needs
// them complete to delete them.
CustomScreens::~CustomScreens() = default;

std::string CustomScreens::line(std::size_t i) const { return i < lines_.size() ? lines_[i] : std::string(); }

// The reference points into carGroups_ or to kNoCars, so it stays good as long as the groups are
// not changed.
const std::vector<std::string>& CustomScreens::groupCars() const {
    if (choices_.group < 0 || static_cast<std::size_t>(choices_.group) >= carGroups_.size())
        return kNoCars;
    return carGroups_[static_cast<std::size_t>(choices_.group)];
}

// Builds the unlocks anew from the progress, and from the profile's save as well when the owner
// has set one. The two lists are read again on each such call, so callers keep the result in
// unlocks_.
std::unique_ptr<game::ArcadeUnlocks> CustomScreens::makeUnlocks() const {
    if (arcadeSave_) {
        try {
            return std::make_unique<game::ArcadeUnlocks>(progress_, races_, *arcadeSave_,
                                                         assets::readNumberedList("car-table.toml"),
                                                         assets::readRouteList());
        } catch (const std::exception& error) {
            // A damaged list leaves the save's own unlocks out; progress still opens the rest.
            core::log(3, std::string("custom race: ") + error.what());
        }
    }
    return std::make_unique<game::ArcadeUnlocks>(progress_, races_);
}

// Until unlocks_ has been made, every car counts as locked.
bool CustomScreens::carLocked(const std::string& car) const { return !unlocks_ || !unlocks_->carUnlocked(car); }

// Loads on the first call and hands out the same object from then on, so carLook, driveClass and
// carBhp share one read.
const game::PartsData& CustomScreens::partsData() {
    if (!partsData_) {
        partsData_ = std::make_unique<game::PartsData>();
        try {
            *partsData_ = game::loadPartsData(gameFolder_);
        } catch (const std::exception& error) {
            // Kept empty, and not read again: every car goes without parts.
            core::log(3, std::string("custom race: ") + error.what());
        }
    }
    return *partsData_;
}

// Never below 1, because stepCar takes a remainder by this count and a missing paint list would
// make it divide by zero.
int CustomScreens::paintCount() const {
    const auto count = static_cast<int>(carDefs_.paints.size());
    return count < 2 ? 1 : count;
}

// ---------------------------------------------------------------------------------------------
// Groups

void CustomScreens::openGroups(play::FrontEndWindow& window) {
    // Made again at every opening, so that cars won since the last visit show as open.
    unlocks_ = makeUnlocks();
    // Modification levels last until the groups are opened again, while the paints in paintByCar_
    // are kept.
    modLevelByCar_.clear();
    // The first opening moves the menu to the first group with an unlocked car; later ones leave
    // the player's selection alone. If the menu is not there, the flag stays set and the next
    // opening tries again.
    if (frontend::Menu* menu = window.menus->find("MENU"); menu && firstGroupsOpen_) {
        firstGroupsOpen_ = false;
        for (std::size_t g = 0; g < carGroups_.size(); ++g)
            if (std::any_of(carGroups_[g].begin(), carGroups_[g].end(),
                            [this](const std::string& car) { return !carLocked(car); })) {
                menu->select(static_cast<int>(g));
                break;
            }
    }
    showGroup(window);
}

// Takes the group from the selection in "MENU" and rebuilds "CARMENU" from it, so the menu must
// already stand on the wanted row.
void CustomScreens::showGroup(play::FrontEndWindow& window) {
    const frontend::Menu* groups = window.menus->find("MENU");
    if (!groups)
        return;
    // A menu without a selection may give a negative index, which counts as the first group.
    choices_.group = std::max(groups->selected, 0);
    std::vector<std::string> captions;
    std::vector<frontend::MenuItem> items;
    const auto add = [&](const std::string& caption, bool enabled) {
        frontend::MenuItem item;
        item.caption = caption;
        item.action = "none";
        item.enabled = enabled;
        captions.push_back(caption);
        items.push_back(std::move(item));
    };
    if (choices_.group == kOwnCarsGroup) {
        add(line(kOwnCarsCaption), true);
    } else {
        for (const std::string& car : groupCars()) {
            const assets::CarDef* def = carDefs_.find(car);
            // A car without a definition is listed under its own key rather than left out, and a
            // locked one is listed but disabled.
            add(def ? def->displayName : car, !carLocked(car));
        }
    }
    window.screen->setMenuCaptions("CARMENU", captions);
    if (frontend::Menu* cars = window.menus->find("CARMENU")) {
        cars->setItems(items);
        // The list opens on its middle item: 5 cars give index 2, and 4 cars also give index 2.
        cars->select(static_cast<int>(items.size() / 2));
        cars->pulse = false;
    }
}

// The group is refreshed on every step before the code is looked at, so a Select acts on the group
// the menu shows now and not on the one of the step before.
CustomScreens::Choice CustomScreens::stepGroups(play::FrontEndWindow& window, UiCode code, frontend::UiSounds&) {
    const int before = choices_.group;
    showGroup(window);
    if (choices_.group == before)
        if (frontend::Menu* cars = window.menus->find("CARMENU"))
            cars->select(static_cast<int>(cars->items.size() / 2));
    if (code == UiCode::Back)
        return kBack;
    if (code != UiCode::Select)
        return kStay;
    // A group the game's car list leaves without cars would open a car page with nothing on it.
    return groupCars().empty() ? kNo : kSelect;
}

// ---------------------------------------------------------------------------------------------
// Car

void CustomScreens::openCar(play::FrontEndWindow& window) {
    // The groups screen normally makes the unlocks; this covers a car page opened without it.
    if (!unlocks_)
        unlocks_ = makeUnlocks();
    // The cursor moves before it is stored, so with 8 paints the first Up gives paint 1 and the
    // first Down gives paint 7.
    paintCursor_ = 0;
    const std::vector<std::string>& cars = groupCars();
    // The index is kept between visits and may come from a longer group, so it is brought back
    // into range before it is used.
    if (carIndex_ >= cars.size())
        carIndex_ = 0;
    // If the whole group is locked, the index stays as it is and the page shows a locked car.
    if (!cars.empty() && unlocks_ && carLocked(cars[carIndex_]))
        for (std::size_t i = 0; i < cars.size(); ++i)
            if (!carLocked(cars[i]))
                carIndex_ = i;
    // Read once per opening; it shows the "PROT_" elements below and lets stepCar accept level 4.
    allNormalDone_ = progress_.allNormalDone();

    scene::UiScreen& screen = *window.screen;
    for (const assets::UiElement& element : screen.window.elements)
        if (core::toUpper(element.id).find("PROT_") != std::string::npos)
            screen.setVisible(element.id, allNormalDone_);
    for (const char* id : {"MODDING_BOX", "MODDING_TEXT", "COUNTDOWN"})
        screen.setVisible(id, false);

    // Also makes the turntable again after releaseViews has dropped it.
    if (!turntable_)
        turntable_ = std::make_unique<play::TurntableView>(device_, gameFolder_, widescreen_);
    // The window may keep this callback after releaseViews, hence the test for the turntable on
    // each draw.
    screen.setView("FRAME_CAR3D", [this](gfx::Device& target, const scene::UiScreen::ViewRect& rect) {
        if (turntable_)
            turntable_->draw(target, rect);
    });
    turntable_->restart();
    // An empty key matches no car, so showCar hands the car to the turntable again even if it is
    // the one shown last.
    shownLookKey_.clear();
    showCar(window);
}

// Copies what is remembered for the current car into choices_ and then fills the page from it.
// Everything after the copying, carLook included, relies on choices_ being up to date.
void CustomScreens::showCar(play::FrontEndWindow& window) {
    const std::vector<std::string>& cars = groupCars();
    if (cars.empty())
        return;
    const std::string car = cars[carIndex_ % cars.size()];
    choices_.car = car;
    // A car not met before gets an entry with level 0 here, the level at which stepCar asks about
    // modifying it.
    choices_.level = modLevelByCar_[car];
    const auto paint = paintByCar_.find(car);
    choices_.paint = paint != paintByCar_.end() ? paint->second : -1;
    const auto collected = collection_.find(core::toLower(car));
    choices_.customPaint = collected != collection_.end();
    // For a car outside the collection the former car's paint values stay in choices_; customPaint
    // tells carLook whether they count.
    if (choices_.customPaint) {
        choices_.paintName = collected->second.name;
        choices_.paintValues = collected->second;
    }

    scene::UiScreen& screen = *window.screen;
    const assets::CarDef* def = carDefs_.find(car);
    screen.setText("CARNAME", def ? def->displayName : car);
    const std::string maker = def ? core::toLower(def->make) : std::string();
    // One test covers the logo and the flag, so a maker without a logo shows no origin either.
    const bool logo = hasLogo(maker);
    screen.setVisible("CARLOGO", logo);
    screen.setVisible("CARORIGIN", logo);
    // hasLogo refuses an empty maker, and the maker is empty without a definition, so def is not
    // null inside this block.
    if (logo) {
        screen.setTexture("CARLOGO", "ui_" + maker);
        screen.setTexture("CARORIGIN", flagFor(def->country));
    }
    screen.setText("DRIVE", line(kDriveClasses + static_cast<std::size_t>(driveClass(car))));
    // The part level of -1 makes carBhp fit parts by modification level.
    screen.setText("BHP", std::to_string(carBhp(car, choices_.level, -1)) + " " + line(kCustomPowerUnit));
    const bool locked = carLocked(car);
    screen.setVisible("LOCKED", locked);
    screen.setVisible("LOCKED_TEXT", locked);

    // Names all that changes the look: car, paint, level and seed. showCar runs on every step that
    // stays on the page, and the key keeps it from rebuilding an unchanged car: a paint going from
    // -1 to 1 changes the key, a step without input does not.
    const std::string key = car + "/" + std::to_string(choices_.paint) + "/" + std::to_string(choices_.level) + "/" +
                            std::to_string(lookSeed_);
    if (turntable_ && key != shownLookKey_) {
        shownLookKey_ = key;
        turntable_->show(car, carLook());
    }
}

// choices_.car is the car showCar displayed last, so the lock and the paint and level changes
// apply to what the player sees. Codes that leave the switch by break end in showCar, which picks
// up the new state.
CustomScreens::Choice CustomScreens::stepCar(play::FrontEndWindow& window, UiCode code, frontend::UiSounds& sounds) {
    const std::vector<std::string>& cars = groupCars();
    const bool locked = carLocked(choices_.car);
    switch (code) {
    case UiCode::Up:
    case UiCode::Down: {
        const int count = paintCount();
        // Adding count - 1 steps back without going negative: with 8 paints, Down from 0 gives (0
        // + 7) % 8 = 7. The cursor is not reset on a change of car, so the next car goes on from
        // the same place.
        paintCursor_ = (paintCursor_ + (code == UiCode::Up ? 1 : count - 1)) % count;
        paintByCar_[choices_.car] = paintCursor_;
        sounds.play("CLICK");
        break;
    }
    case UiCode::Left:
    case UiCode::Right:
        // The index wraps the same way: with 5 cars, Left from 0 gives (0 + 4) % 5 = 4. An empty
        // group is left out, as the remainder would divide by zero.
        if (!cars.empty())
            carIndex_ = (carIndex_ + (code == UiCode::Right ? 1 : cars.size() - 1)) % cars.size();
        sounds.play("SELECT");
        break;
    case UiCode::Select:
        if (locked)
            return kNo;
        // A car still at level 0 brings up the question first; answerMod deals with the reply.
        return choices_.level != 0 ? kSelect : kAskMod;
    case UiCode::Select2:
    case UiCode::Select3:
    case UiCode::Select4: {
        // Locked cars take no modification, and level 4 also needs all normal races done.
        if (locked || (code == UiCode::Select4 && !allNormalDone_))
            break;
        const int level = code == UiCode::Select2 ? 2 : code == UiCode::Select3 ? 0 : 4;
        int& stored = modLevelByCar_[choices_.car];
        // Choosing the level the car already has keeps the seed, so its look does not change under
        // the player.
        if (stored != level) {
            stored = level;
            lookSeed_ = static_cast<std::uint32_t>(random_());
        }
        break;
    }
    case UiCode::Back:
        return kBack;
    default:
        break;
    }
    showCar(window);
    return kStay;
}

// No goes on with the car at level 0. Yes stays on the page to show the modified car, and the next
// Select passes without a question because the level is then 2.
CustomScreens::Choice CustomScreens::answerMod(play::FrontEndWindow& window, bool yes) {
    if (!yes)
        return kSelect;
    modLevelByCar_[choices_.car] = 2;
    lookSeed_ = static_cast<std::uint32_t>(random_());
    showCar(window);
    return kStay;
}

// Builds a race of one car and takes its look from the race's own functions. choices_ must be
// current, so showCar calls this after filling it.
assets::CarLook CustomScreens::carLook() {
    game::RaceSpec spec;
    // build() gives the race this same seed, so the draws behind the look start alike in both
    // places.
    spec.seed = static_cast<std::int32_t>(lookSeed_);
    spec.custom = true;
    game::RaceSpecCar player;
    player.driver = 0;
    player.car = choices_.car;
    player.partsLevel = choices_.level;
    player.paintIndex = choices_.paint;
    // As the built race has it, so that the race shows the car the player chose.
    player.hasPaint = choices_.paint < 0 && choices_.customPaint;
    player.paint = choices_.paintValues;
    // Set after the whole paint has been assigned, which would overwrite the name.
    player.paint.name = choices_.paintName;
    spec.cars.push_back(player);

    const game::PartsData& parts = partsData();
    try {
        const auto entries = game::arcadeEntries(spec, {}, &parts.catalogue);
        const auto looks =
            game::arcadeLooks(spec, entries, parts.cars, parts.catalogue, game::loadLookTables(gameFolder_));
        if (!looks.empty())
            return looks.front();
    } catch (const std::exception& error) {
        // A look that cannot be made is logged, and the caller gets an empty one instead of an
        // exception.
        core::log(3, std::string("custom race: ") + error.what());
    }
    return {};
}

std::string CustomScreens::flagFor(const std::string& origin) {
    // An unset optional means not read yet. It is filled before the file is opened, so a missing
    // or damaged file leaves an empty table and is not read again.
    if (!carFlags_) {
        carFlags_.emplace();
        try {
            if (const auto bytes = core::GameFiles::readConfig("car-flags.toml")) {
                const toml::table table = core::parseConfig(std::string(assets::textOf(*bytes)), "car-flags.toml");
                // Keys are stored as the file writes them but looked up in lower case, so the file
                // must have them in lower case.
                for (const auto& [key, value] : table)
                    (*carFlags_)[std::string(key.str())] = core::configText(value);
            }
        } catch (const std::exception& error) {
            core::log(3, error.what());
        }
    }
    auto found = carFlags_->find(core::toLower(origin));
    // An origin listed with an empty texture falls back to "other" just like an unlisted one;
    // without "other" the result is an empty name.
    if (found == carFlags_->end() || found->second.empty())
        found = carFlags_->find("other");
    return found != carFlags_->end() ? found->second : std::string();
}

bool CustomScreens::hasLogo(const std::string& maker) {
    if (maker.empty())
        return false;
    // Misses are cached too, so the archive is asked once for each maker.
    if (const auto cached = logoCache_.find(maker); cached != logoCache_.end())
        return cached->second;
    return logoCache_[maker] = uiFiles_.contains("textures\\ui_" + maker + ".ddt");
}

// Measured on the car without fitted parts, so the class does not depend on the modification level
// and the car's name is enough as the cache key.
int CustomScreens::driveClass(const std::string& car) {
    if (const auto cached = driveClassCache_.find(car); cached != driveClassCache_.end())
        return cached->second;
    int result = 0;
    const game::PartsData& parts = partsData();
    try {
        const game::RaceCar loaded = game::loadCarDynamics(gameFolder_, car, game::FittedParts{}, &parts);
        const float cornering = game::carCornering(car, loaded.dynamics);
        // A factor of 1.10 gives class 2 and 0.95 gives class 1. The bounds themselves belong to
        // class 0, since both tests are strict.
        result = cornering > kGrippy ? 2 : cornering < kLoose ? 1 : 0;
    } catch (const std::exception&) {
        // A car that cannot be loaded counts as class 0, and that answer is cached like the
        // others.
        result = 0;
    }
    return driveClassCache_[car] = result;
}

int CustomScreens::carBhp(const std::string& car, int level, int partLevel) {
    // Both levels are in the key because the same car gives another figure for each pair.
    const std::string key = car + "/" + std::to_string(level) + "/" + std::to_string(partLevel);
    if (const auto cached = bhpCache_.find(key); cached != bhpCache_.end())
        return cached->second;
    int result = 0;
    const game::PartsData& parts = partsData();
    try {
        // A fixed draw, so that the same car, level and part level always give the same figure.
        std::minstd_rand generator(1);
        std::int32_t horn = 1;
        // A part level of 0 or more takes over and the modification level is then not used; a
        // negative one leaves the choice to the modification level.
        const game::FittedParts fitted = partLevel >= 0
                                             ? game::randomParts(parts.catalogue, false, partLevel, generator, horn)
                                             : game::arcadeParts(parts.catalogue, level, generator, horn);
        const game::RaceCar loaded = game::loadCarDynamics(gameFolder_, car, fitted, &parts);
        result = game::carBhp(loaded.dynamics, loaded.upgrades.boost);
    } catch (const std::exception&) {
        result = 0;
    }
    return bhpCache_[key] = result;
}

// ---------------------------------------------------------------------------------------------
// Race type

void CustomScreens::openType(play::FrontEndWindow& window) {
    frontend::Menu* menu = window.menus->find("MENU");
    if (!menu)
        return;
    // Puts the menu on the type chosen last, through the same words stepType reads back. A menu
    // without that word keeps its selection.
    if (const int index = menu->find(typeWord(choices_.type)); index >= 0)
        menu->select(index);
}

// The reverse of typeWord: the two must use the same action words. An action not named here counts
// as a circuit race.
CustomScreens::Choice CustomScreens::stepType(play::FrontEndWindow& window, UiCode code, frontend::UiSounds&) {
    if (code == UiCode::Back)
        return kBack;
    if (code != UiCode::Select)
        return kStay;
    const frontend::Menu* menu = window.menus->find("MENU");
    const frontend::MenuItem* item = menu ? menu->selectedItem() : nullptr;
    if (!item)
        return kStay;
    const std::string action = core::toLower(item->action);
    if (action == "solo") {
        choices_.type = game::kCustomSolo;
    } else if (action == "sprint") {
        choices_.type = game::kCustomSprint;
    } else if (action == "cruise") {
        choices_.type = game::kCustomShowOff;
        // Choosing the show-off again lets askTutorial answer true once more.
        tutorialAsked_ = false;
    } else {
        choices_.type = game::kCustomCircuit;
    }
    return kSelect;
}

bool CustomScreens::askTutorial() {
    if (choices_.type != game::kCustomShowOff || tutorialAsked_)
        return false;
    // Marked when asked, not when answered, so a second call returns false until stepType clears
    // it.
    tutorialAsked_ = true;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Set-up

const std::vector<std::string>& CustomScreens::districtRoutes(int district) {
    // A district out of range or one that fails to read is cached as an empty list, so the error
    // is logged once.
    if (const auto cached = districtRouteCache_.find(district); cached != districtRouteCache_.end())
        return cached->second;
    std::vector<std::string> routes;
    if (district >= 0 && static_cast<std::size_t>(district) < districts_.size()) {
        try {
            routes = game::trackRoutes(gameFolder_, districts_[static_cast<std::size_t>(district)]);
        } catch (const std::exception& error) {
            core::log(3, std::string("custom race: ") + error.what());
        }
    }
    // std::map does not move its elements, so references handed out earlier stay valid when
    // another district is added.
    return districtRouteCache_[district] = std::move(routes);
}

// Offers the districts that have something for the race type, so choices_.type must be set before
// this call.
void CustomScreens::openSetup(play::FrontEndWindow& window) {
    if (!unlocks_)
        unlocks_ = makeUnlocks();
    game::resetCustomSetup(choices_);
    page_ = game::kPageDistrict;
    window.screen->setVisible("LOCKED_TRACK", false);

    offeredDistricts_.clear();
    std::vector<std::string> routes;
    for (int d = 0; static_cast<std::size_t>(d) < districts_.size(); ++d) {
        const std::vector<std::string>& own = districtRoutes(d);
        if (!game::districtOffers(own, choices_.type, *unlocks_))
            continue;
        // Holds district numbers, not rows: if districts 0 and 2 are offered, the second row
        // stands for district 2.
        offeredDistricts_.push_back(d);
        // The map gets the unlocked routes of all offered districts at once, so that moving
        // through the menu needs a select and no further load.
        for (const std::string& route : own)
            if (unlocks_->routeUnlocked(route))
                routes.push_back(route);
    }

    if (!routePreview_)
        routePreview_ = std::make_unique<play::RoutePreview>(device_, gameFolder_, widescreen_);
    // Loaded before showPage, which ends in pageChanged and already selects a route on the map.
    routePreview_->load(routes);
    window.screen->setView("MAP3D", [this](gfx::Device& target, const scene::UiScreen::ViewRect& rect) {
        if (routePreview_)
            routePreview_->draw(target, rect);
    });
    showPage(window);
}

// Rebuilds "MENU" for page_ with the earlier choice selected, then calls pageChanged so that
// choices_ matches the row shown. wanted is a row number, while each item's value is what
// pageChanged stores.
void CustomScreens::showPage(play::FrontEndWindow& window) {
    std::vector<frontend::MenuItem> items;
    int wanted = 0;
    const auto add = [&](std::string caption, int value) {
        frontend::MenuItem item;
        item.caption = std::move(caption);
        item.value = static_cast<float>(value);
        item.action = "choice";
        items.push_back(std::move(item));
    };
    switch (page_) {
    case game::kPageDistrict:
        for (std::size_t i = 0; i < offeredDistricts_.size(); ++i) {
            const int d = offeredDistricts_[i];
            add(line(kCustomDistrictNames + static_cast<std::size_t>(d)), d);
            if (d == district_)
                wanted = static_cast<int>(i);
        }
        break;
    case game::kPageRoute: {
        // Without a chosen district the page falls back to the first one.
        const int district = choices_.district.empty() ? 0 : district_;
        const std::vector<std::string>& routes = districtRoutes(district);
        offeredRoutes_ = game::customRoutes(routes, choices_.type, *unlocks_);
        int reversed = 0;
        for (std::size_t i = 0; i < routes.size(); ++i) {
            const std::string& route = routes[i];
            const bool reverse = game::routeReversed(route);
            // Counted before unoffered routes are skipped, so a locked route leaves a gap and does
            // not renumber the rest.
            if (reverse)
                ++reversed;
            if (std::find(offeredRoutes_.begin(), offeredRoutes_.end(), route) == offeredRoutes_.end())
                continue;
            // A forward route is numbered by its place in the list, a reversed one by its place
            // among the reversed. Two forward routes followed by two reversed ones read 1, 2, 1
            // reverse, 2 reverse, so the forward ones have to come first in the list.
            std::string caption = game::routeKind(route) == 1
                                      ? line(kCustomPointToPointWord)
                                      : line(kRouteWord) + " " + std::to_string(reverse ? reversed : static_cast<int>(i) + 1);
            if (reverse)
                caption += " " + line(kCustomReverseWord);
            if (core::equalsIgnoringCase(route, choices_.route))
                wanted = static_cast<int>(items.size());
            // The value is the place in the district's full list, which pageChanged indexes, and
            // not the row in this menu.
            add(std::move(caption), static_cast<int>(i));
        }
        break;
    }
    case game::kPageLaps:
        for (int n = 1; n <= kMaxLaps; ++n)
            add(std::to_string(n) + " " + line(n == 1 ? kOneLap : kLaps), n);
        wanted = choices_.laps - 1;
        break;
    case game::kPageTime:
        for (int t = 1; t <= 4; ++t)
            add(line(kTimes + static_cast<std::size_t>(t - 1)), t);
        wanted = choices_.time - 1;
        break;
    case game::kPageWeather:
        add(line(kCustomDry), 1);
        add(line(kCustomWet), 2);
        wanted = choices_.wet ? 1 : 0;
        break;
    case game::kPageOpponents: {
        // The limit depends on type, time and weather, so it is worked out each time the page is
        // shown.
        const int count = game::maxCustomOpponents(choices_.type, choices_.time, choices_.wet);
        // The caption counts the player as well: the item for 1 opponent reads 2, while its value
        // stays 1.
        for (int i = 1; i <= count; ++i)
            add(std::to_string(i + 1) + " " + line(kOpponents), i);
        // A choice above the limit falls to the last row: 5 opponents with a limit of 3 select row
        // 2.
        wanted = std::min(choices_.opponents, count) - 1;
        break;
    }
    default:
        break;
    }

    std::vector<std::string> captions;
    for (const frontend::MenuItem& item : items)
        captions.push_back(item.caption);
    window.screen->setMenuCaptions("MENU", captions);
    if (frontend::Menu* menu = window.menus->find("MENU")) {
        const int count = static_cast<int>(items.size());
        menu->setItems(std::move(items));
        // std::clamp needs its lower bound not above the upper one, which an empty page would
        // break with 0 and -1; short pages therefore take row 0 directly.
        menu->select(count < 2 ? 0 : std::clamp(wanted, 0, count - 1));
    }
    // Rows are numbered from 0 on every page, so without this reset the same row on a new page
    // would look unmoved and its value would not be applied.
    seenMenuIndex_ = -1;
    pageChanged(window);
}

void CustomScreens::pageChanged(play::FrontEndWindow& window) {
    const frontend::Menu* menu = window.menus->find("MENU");
    const frontend::MenuItem* item = menu ? menu->selectedItem() : nullptr;
    if (!item || menu->selected == seenMenuIndex_)
        return;
    seenMenuIndex_ = menu->selected;
    const int v = static_cast<int>(item->value);
    switch (page_) {
    case game::kPageDistrict: {
        // The number is kept for finding routes and the name below for the race; both must change
        // together.
        district_ = v;
        choices_.district = v >= 0 && static_cast<std::size_t>(v) < districts_.size()
                                ? districts_[static_cast<std::size_t>(v)]
                                : std::string();
        const std::vector<std::string>& routes = districtRoutes(v);
        // This just moves the map to a route typical of the district; choices_.route is set on the
        // route page or when the set-up ends.
        std::optional<std::string> first;
        if (choices_.type == game::kCustomSprint) {
            first = game::firstRouteOf(routes, 2);
        } else if (choices_.type == game::kCustomShowOff) {
            first = game::firstRouteOf(routes, 3);
        } else {
            const auto offered = game::customRoutes(routes, choices_.type, *unlocks_);
            if (!offered.empty())
                first = offered.front();
        }
        if (first && routePreview_)
            routePreview_->select(*first);
        break;
    }
    case game::kPageRoute: {
        const std::vector<std::string>& routes = districtRoutes(district_);
        if (v >= 0 && static_cast<std::size_t>(v) < routes.size()) {
            choices_.route = routes[static_cast<std::size_t>(v)];
            if (routePreview_)
                routePreview_->select(choices_.route);
        }
        break;
    }
    case game::kPageLaps:
        choices_.laps = v;
        break;
    case game::kPageTime:
        choices_.time = v;
        break;
    case game::kPageWeather:
        // The weather page gives its items the values 1 for dry and 2 for wet.
        choices_.wet = v == 2;
        break;
    case game::kPageOpponents:
        choices_.opponents = v;
        break;
    default:
        break;
    }
}

// pageChanged runs before the code is read, so a move and a Select in the same step confirm the
// new row and not the old one.
CustomScreens::Choice CustomScreens::stepSetup(play::FrontEndWindow& window, UiCode code, frontend::UiSounds& sounds) {
    pageChanged(window);
    if (code == UiCode::Select) {
        const frontend::Menu* menu = window.menus->find("MENU");
        // An empty page has no selected item and cannot be confirmed.
        if (!menu || !menu->selectedItem())
            return kStay;
        sounds.play("CLICK");
        const int next = game::nextCustomPage(choices_.type, page_, game::routeKind(choices_.route) == 1);
        if (next != game::kPageDone) {
            page_ = next;
            showPage(window);
            return kStay;
        }
        // These two types drive the district's first route of their own kind, 2 for the sprint and
        // 3 for the show-off, whatever choices_.route held. Without such a route no race is built.
        if (choices_.type == game::kCustomSprint || choices_.type == game::kCustomShowOff) {
            const auto route = game::firstRouteOf(districtRoutes(district_), choices_.type == game::kCustomSprint ? 2 : 3);
            if (!route)
                return kNo;
            choices_.route = *route;
        }
        // The race is in pending_ before kGo is returned, so the owner can take it on that answer.
        build();
        return kGo;
    }
    if (code == UiCode::Back) {
        sounds.play("CLICK");
        // No earlier page means the player leaves the set-up.
        const auto previous = game::previousCustomPage(choices_.type, page_);
        if (!previous)
            return kBack;
        page_ = *previous;
        showPage(window);
    }
    return kStay;
}

void CustomScreens::build() {
    auto spec = std::make_unique<game::RaceSpec>(game::buildCustomRace(
        choices_, groupCars(), static_cast<std::int32_t>(carDefs_.paints.size()),
        [this](const std::string& car, std::int32_t level, std::int32_t partLevel) {
            // Goes through the cache, so comparing many cars loads each combination of car and
            // levels once.
            return carBhp(car, level, partLevel);
        },
        random_));
    // Replaces whatever seed the spec came with, so that the player's car looks as it did on the
    // turntable.
    spec->seed = static_cast<std::int32_t>(lookSeed_);
    std::string text = "custom race: " + spec->type + " " + spec->location + ", " + std::to_string(spec->laps) +
                       " laps,";
    for (const game::RaceSpecCar& car : spec->cars)
        text += " " + car.car;
    core::log(1, text);
    // Moved last because the log text reads the spec; a race still waiting here is replaced.
    pending_ = std::move(spec);
}

void CustomScreens::openLoading(play::FrontEndWindow& window, game::LoadingTips& tips) {
    game::LoadingTips::Race race;
    // Solo races share the circuit's tips, as just the sprint and the show-off have a kind of
    // their own.
    race.kind = choices_.type == game::kCustomSprint    ? "Sprint"
                : choices_.type == game::kCustomShowOff ? "ShowOff"
                                                        : "Circuit";
    const int tip = tips.pick(race);
    // The tip is an index into the game text; a negative one means there is none and clears the
    // message.
    window.screen->setText("TIP_MSG", tip >= 0 ? line(static_cast<std::size_t>(tip)) : std::string());
    window.screen->state("TIP_MSG").wrap = true;
}

// ---------------------------------------------------------------------------------------------
// Views

void CustomScreens::stepViews(play::FrontEndWindow& window, float dt) {
    if (routePreview_)
        routePreview_->step(dt);
    if (turntable_) {
        // Registered so that the timing report lists the turntable's step beside the others.
        static core::Section& timing = core::section("menu step: turntable");
        (void)timing;
        turntable_->step(dt);
        // Set after the step so that it uses this frame's fade: a fade of 0.25 gives an alpha of
        // 0.75.
        window.screen->setAlpha("CARFADE", 1 - turntable_->fade);
    }
}

// Frees both views while the choices and caches stay; openCar and openSetup make the views again
// when needed.
void CustomScreens::releaseViews() {
    turntable_.reset();
    routePreview_.reset();
}

}  // namespace tarnvale
