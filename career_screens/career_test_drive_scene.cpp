/*
 * Turns up to four garage records into race cars and matching view cars, then plays them as one
 * timed scene with a single engine sound. `open` fills the scene, the view and the engine bank;
 * `step` advances the scene, copies its vehicles and camera into the view, and reports when the
 * drive is confirmed or cancelled. The engine is fed from a vehicle reached through the scene, so
 * it is stopped before the scene is dropped. The view may be missing, and the scene then runs
 * undrawn.
 */
#include "career_screens/career_test_drive_scene.h"

#include "career/car_rules.h"
#include "core/log.h"
#include "race/race_car.h"
#include "views/front_end_window.h"

#include <exception>

namespace tarnvale {

namespace {

constexpr std::size_t kTestDriveExhaust = 1;
constexpr std::size_t kMostCars = 4;

}  // namespace

CareerTestDriveScene::~CareerTestDriveScene() {
    engine.stop();
    view.reset();
    scene.reset();
}

void CareerTestDriveScene::open(play::FrontEndWindow& window, game::career::Career& career, int slot,
                                float soundVolume) {
    engine.stop();
    scene.reset();
    view.reset();
    volume = soundVolume;
    bank.clear();
    const auto& garage = career.state.garage;
    const auto valid = [&](std::int32_t number) {
        return number >= 0 && static_cast<std::size_t>(number) < garage.size();
    };
    std::vector<std::int32_t> shown;
    for (const std::int32_t number : eligible)
        if (valid(number) && shown.size() < kMostCars)
            shown.push_back(number);
    // `slot` is the fallback only when no eligible number is in the garage: with five cars,
    // eligible {7, 2, -1} shows car 2 alone, whatever `slot` is.
    if (shown.empty() && valid(slot))
        shown.push_back(slot);

    const game::career::CareerData& data = *career.data;
    std::vector<game::RaceCar> raceCars;
    raceCars.reserve(shown.size());
    std::vector<play::TestDriveView::Car> viewCars;
    for (const std::int32_t number : shown) {
        const game::career::CarRecord& record = garage[static_cast<std::size_t>(number)];
        try {
            const std::int32_t model = game::career::recordCar(record, data);
            const bool known = model >= 0 && static_cast<std::size_t>(model) < data.cars.size();
            const std::string carName = known ? data.cars[static_cast<std::size_t>(model)].name : record.id();
            raceCars.push_back(
                game::loadRaceCar(gameFolder, carName, game::career::recordParts(record, false), data.parts.get()));
            viewCars.push_back({carName, game::career::recordLook(record, data)});
            // The first car to load fully names the bank. An engine sound "x" with an exhaust part
            // fitted gives "xb".
            if (bank.empty()) {
                const assets::CarDef* def = known ? data.cars[static_cast<std::size_t>(model)].def : nullptr;
                bank = def && !def->engineSound.empty() ? def->engineSound : carName;
                if (record.parts[kTestDriveExhaust] >= 0)
                    bank += "b";
            }
        } catch (const std::exception& error) {
            core::log(2, std::string("test drive scene: ") + error.what());
            // A throw after the race car went in but before its view car did leaves one too many.
            // Dropping it keeps both lists paired by index, as `step` needs when it poses car i.
            if (raceCars.size() > viewCars.size())
                raceCars.pop_back();
        }
    }
    std::vector<const game::RaceCar*> pointers;
    for (const game::RaceCar& car : raceCars)
        pointers.push_back(&car);
    scene = std::make_unique<game::career::TestDriveScene>(pointers);
    // A scene the game's files cannot build is logged and left undrawn, as a car is.
    try {
        view = std::make_unique<play::TestDriveView>(device, gameFolder, widescreen, viewCars, "showroom");
    } catch (const std::exception& error) {
        core::log(2, std::string("test drive scene: ") + error.what());
    }
    // The callback tests `view` on each draw, so after `close` it draws nothing; it holds `this`,
    // so the object must stay at its address while the callback is set.
    window.screen->setView("CAR3D", [this](gfx::Device& target, const scene::UiScreen::ViewRect& rect) {
        if (view)
            view->draw(target, rect);
    });
    if (!scene->cars.empty() && !bank.empty())
        engine.start(gameFolder, bank, *scene->cars.front().vehicle);
}

CareerTestDriveScene::Result CareerTestDriveScene::step(frontend::UiCode code, frontend::UiSounds& sounds,
                                                        float seconds) {
    if (!scene)
        return code == frontend::UiCode::Back ? kCancelled : kStay;
    scene->step(seconds);
    if (view)
        for (std::size_t i = 0; i < scene->cars.size(); ++i)
            view->pose(static_cast<int>(i), *scene->cars[i].vehicle, seconds);
    if (view) {
        view->eye = scene->eye;
        view->target = scene->target;
    }
    if (!scene->cars.empty())
        engine.update(*scene->cars.front().vehicle, seconds, scene->engineLevel() * volume);
    if (code == frontend::UiCode::Select) {
        sounds.play("CLICK");
        scene->select();
    } else if (code == frontend::UiCode::Back) {
        sounds.play("CLICK");
        engine.stop();
        return kCancelled;
    }
    // Select does not confirm directly: it goes to the scene, and confirmation waits until `shot`
    // reaches 4. Back has returned before this, so it cancels even on that step.
    if (scene->shot >= 4) {
        engine.stop();
        return kConfirmed;
    }
    return kStay;
}

void CareerTestDriveScene::close() {
    engine.stop();
    scene.reset();
    view.reset();
}

}  // namespace tarnvale
