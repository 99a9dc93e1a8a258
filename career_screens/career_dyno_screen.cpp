/*
 * Runs a dynamometer test on one garage car and shows live readings, then the results beside the
 * stored ones and two growing curves. open builds the dynamometer, engine sound and rolling-road
 * view; step must follow it and advances them together. The dynamometer's state steers the page: 0
 * waits for Select, later states change the message, and 4 brings up the results. On entering
 * state 4, results writes the new peaks into the garage record, and drawCurves then adds a point
 * per step.
 */
#include "career_screens/career_dyno_screen.h"

#include "career/car_rules.h"
#include "career_screens/career_text.h"
#include "core/log.h"
#include "race/race_car.h"
#include "views/front_end_window.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>

namespace tarnvale {

namespace {

// Index into a car record's parts; a value of 0 or more there counts as fitted.
constexpr std::size_t kExhaustCategory = 1;
// The plot in the window's 640 x 480 design space: 2 units per sample from x = 130, the zero
// level at y = 342 and the best value 136 / 1.2 units above it.
constexpr float kDesignWidth = 640;
constexpr float kDesignHeight = 480;
constexpr float kPlotLeft = 130;
constexpr float kPlotZero = 342;
constexpr float kPlotStep = 2;
constexpr float kPlotHeight = 136;

// Matches the text anywhere in an element's id, not just at the start, so a short part can catch
// more elements than intended.
void showAll(scene::UiScreen& screen, const std::string& part, bool visible) {
    for (const assets::UiElement& element : screen.window.elements)
        if (element.id.find(part) != std::string::npos)
            screen.setVisible(element.id, visible);
}

// Takes the base text from the caption number in the layout. A missing element or a number outside
// the table leaves the suffix alone: number 7 with 5 captions shows just the suffix.
void appendCaption(scene::UiScreen& screen, const std::string& id, const std::string& suffix) {
    const assets::UiElement* element = screen.window.find(id);
    const int number = element ? scene::layoutInt(element->find("Caption"), 0, -1, -1) : -1;
    const bool known = number >= 0 && static_cast<std::size_t>(number) < screen.captions.size();
    screen.setText(id, (known ? screen.captions[static_cast<std::size_t>(number)] : std::string()) + suffix);
}

// The format must take exactly one int. Text beyond 31 characters is cut to fit the buffer.
std::string padded(const char* format, int value) {
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Pads but never shortens: 7 becomes "007" and 1234 stays "1234".
std::string threeDigits(int value) { return padded("%03d", value); }

}  // namespace

CareerDynoScreen::CareerDynoScreen(gfx::Device& device, std::string gameFolder,
                                   const std::vector<std::string>& lines, bool widescreen)
    : device(device), gameFolder(std::move(gameFolder)), lines(&lines), widescreen(widescreen) {}

// The engine was started on the dynamometer's vehicle, so it is stopped before that vehicle is
// freed.
CareerDynoScreen::~CareerDynoScreen() {
    engine.stop();
    view.reset();
    dynamometer.reset();
}

std::string CareerDynoScreen::line(int index) const { return careerLine(*lines, index); }

void CareerDynoScreen::say(play::FrontEndWindow& window, int i) { window.screen->setText("MSG", line(i)); }

void CareerDynoScreen::open(play::FrontEndWindow& window, game::career::Career& openCareer, int garageSlot,
                            bool imperialUnits, float soundVolume) {
    career = &openCareer;
    slot = garageSlot;
    imperial = imperialUnits;
    volume = soundVolume;
    // Everything from the previous car is torn down before the slot is checked, so an invalid slot
    // leaves an empty page rather than the old test.
    engine.stop();
    dynamometer.reset();
    bank.clear();
    scene::UiScreen& screen = *window.screen;
    screen.setView("FRAME_CAR3D", {});
    view.reset();
    auto& garage = openCareer.state.garage;
    if (garageSlot < 0 || static_cast<std::size_t>(garageSlot) >= garage.size())
        return;
    const game::career::CarRecord& record = garage[static_cast<std::size_t>(garageSlot)];
    const game::career::CareerData& data = *openCareer.data;
    const std::int32_t model = game::career::recordCar(record, data);
    const bool known = model >= 0 && static_cast<std::size_t>(model) < data.cars.size();
    // A model outside the table still gets a name to load by, the record's own id.
    const std::string carName = known ? data.cars[static_cast<std::size_t>(model)].name : record.id();
    // The test and the view are built in separate try blocks, so a failure in one is logged and
    // the other can still work. If the engine sound throws, the dynamometer already exists and the
    // test can still run.
    try {
        const game::RaceCar raceCar = game::loadRaceCar(gameFolder, carName, game::career::recordParts(record, false),
                                                        data.parts.get());
        dynamometer = std::make_unique<game::career::Dynamometer>(raceCar, imperial, openCareer.random);
        const assets::CarDef* def = known ? data.cars[static_cast<std::size_t>(model)].def : nullptr;
        // The sound bank is the definition's engine sound, or the car's name when there is none. A
        // fitted part in the exhaust category adds a "b", so "engine1" becomes "engine1b".
        bank = def && !def->engineSound.empty() ? def->engineSound : carName;
        if (record.parts[kExhaustCategory] >= 0)
            bank += "b";
        engine.start(gameFolder, bank, *dynamometer->vehicle);
    } catch (const std::exception& error) {
        core::log(2, std::string("dynamometer: ") + error.what());
    }
    try {
        view = std::make_unique<play::ShowroomView>(device, gameFolder, widescreen, play::ShowroomView::RollingRoad,
                                                    carName, game::career::recordLook(record, data));
    } catch (const std::exception& error) {
        core::log(2, std::string("dynamometer: ") + error.what());
    }
    // The view is tested at draw time because it may have failed to load or been released since.
    screen.setView("FRAME_CAR3D", [this](gfx::Device& target, const scene::UiScreen::ViewRect& rect) {
        if (view)
            view->draw(target, rect);
    });
    // step compares this with the dynamometer's state, so the page must begin from the waiting
    // phase with no curve points drawn.
    shownPhase = 0;
    curvePoints = 0;
    say(window, 97);
    showAll(screen, "DATA_", false);
    showAll(screen, "RESULT_", false);
    showAll(screen, "SEL_", true);
    // Removes the curves left on the window by an earlier test.
    screen.lines.clear();
    // One flag picks the speed unit and the torque unit; the power unit is the same for both.
    const std::string unit = line(imperial ? 1494 : 1495);
    screen.setText("DATA_SPEED_TEXT", unit);
    appendCaption(screen, "RESULT_SPEEDTEXT", " (" + unit + ")");
    const std::string torque = imperial ? " (lbft)" : " (NM)";
    appendCaption(screen, "DATA_TORQUE_TEXT", torque);
    appendCaption(screen, "RESULT_TORQUETEXT", torque);
    const std::string power = " (" + line(484) + ")";
    appendCaption(screen, "DATA_BHP_TEXT", power);
    appendCaption(screen, "RESULT_BHPTEXT", power);
}

void CareerDynoScreen::animate(float seconds) {
    if (view)
        view->step(seconds);
}

// Returns true when the page is to be left. Back does so at any moment, even in the middle of a
// run.
bool CareerDynoScreen::step(play::FrontEndWindow& window, frontend::UiCode code, frontend::UiSounds& sounds,
                            float seconds) {
    if (code == frontend::UiCode::Back) {
        sounds.play("CLICK");
        engine.stop();
        return true;
    }
    // Without a dynamometer there is nothing to run, so Select also leaves.
    if (!dynamometer)
        return code == frontend::UiCode::Select;
    scene::UiScreen& screen = *window.screen;
    game::career::Dynamometer& dyno = *dynamometer;
    if (code == frontend::UiCode::Select) {
        // Select leaves once the test has finished and starts it from state 0. In the states
        // between, it has no effect.
        if (dyno.state == 4) {
            sounds.play("CLICK");
            engine.stop();
            return true;
        }
        if (dyno.state == 0) {
            sounds.play("CLICK");
            dyno.start();
            showAll(screen, "DATA_", true);
            showAll(screen, "SEL_", false);
        }
    }
    // The dynamometer moves first, so the sound and the view both follow the vehicle as it is
    // after this step.
    dyno.step(seconds);
    engine.update(*dyno.vehicle, seconds, volume);
    if (view)
        view->pose(*dyno.vehicle, seconds);
    if (dyno.takeWarning())
        sounds.play("WARNING");
    screen.setText("DATA_REVS", threeDigits(dyno.rpmShown));
    screen.setText("DATA_MAXREVS", threeDigits(dyno.peakRpmShown));
    screen.setText("DATA_GEAR", dyno.gear());
    screen.setText("DATA_SPEED", threeDigits(dyno.speedShown));
    screen.setText("DATA_MAXSPEED", threeDigits(dyno.peakSpeedShown));
    screen.setText("DATA_TORQUE", threeDigits(dyno.torqueShown));
    screen.setText("DATA_MAXTORQUE", threeDigits(game::career::Dynamometer::whole(dyno.peakTorque)));
    screen.setText("DATA_BHP", threeDigits(dyno.powerShown));
    screen.setText("DATA_MAXBHP", std::to_string(game::career::Dynamometer::whole(dyno.peakPower)));
    // Acts once per change of state, so results stores its values a single time. If one step
    // passes through several states, only the last one's message appears.
    if (dyno.state != shownPhase) {
        shownPhase = dyno.state;
        switch (shownPhase) {
        case 1: say(window, 98); break;
        case 2: say(window, 99); break;
        case 3: say(window, 100); break;
        case 4:
            results(window);
            drawCurves(window);
            break;
        default: break;
        }
    } else if (shownPhase == 4) {
        // Later steps in state 4 come here, which is what makes the curves grow.
        drawCurves(window);
    }
    return false;
}

void CareerDynoScreen::results(play::FrontEndWindow& window) {
    scene::UiScreen& screen = *window.screen;
    say(window, 101);
    showAll(screen, "SEL_", true);
    // Without the underscore this hides each element whose id contains DATA, a wider match than
    // the one that showed them.
    showAll(screen, "DATA", false);
    showAll(screen, "RESULT_", true);
    if (!dynamometer)
        return;
    const game::career::Dynamometer& dyno = *dynamometer;
    using game::career::Dynamometer;
    screen.setText("RESULT_SPEED", threeDigits(dyno.peakSpeedShown));
    screen.setText("RESULT_TORQUE", threeDigits(Dynamometer::whole(dyno.peakTorque)));
    screen.setText("RESULT_BHP", std::to_string(Dynamometer::whole(dyno.peakPower)));
    screen.setText("RESULT_BHPREV", padded("%04d", Dynamometer::whole(dyno.peakPowerRpm)));
    if (!career || slot < 0 || static_cast<std::size_t>(slot) >= career->state.garage.size())
        return;
    // The stored results: best torque, best power, best speed; -1 or below when never run.
    auto& stored = career->state.garage[static_cast<std::size_t>(slot)].kept;
    // Rounds to the nearest whole number: 87.6 shows as "088", while -1 shows as "---".
    const auto old = [&](float value) {
        return value <= -1 ? std::string("---") : threeDigits(static_cast<int>(std::lround(value)));
    };
    screen.setText("RESULT_SPEED_OLD", old(stored[2]));
    screen.setText("RESULT_BHP_OLD", old(stored[1]));
    screen.setText("RESULT_TORQUE_OLD", old(stored[0]));
    screen.setText("RESULT_KEY5", line(1600));
    // Overwritten only after the old values are on the screen, or the page would compare the run
    // with itself. The order of torque, power, speed must match the indexes read above.
    stored = {dyno.peakTorque, dyno.peakPower, dyno.peakSpeed};
    // Called after the write, so the career is notified with the new values already in place.
    career->garageChanged();
}

// Rebuilds the whole chart on each call with one more point than before: the tenth call draws 10
// points, joined by 9 segments per curve.
void CareerDynoScreen::drawCurves(play::FrontEndWindow& window) {
    if (!dynamometer)
        return;
    const game::career::Dynamometer& dyno = *dynamometer;
    const auto& torque = dyno.torqueCurve;
    // The chart's columns; the curves may hold fewer samples, the rest read as 0.
    const int samples = dyno.sampleSpan;
    // Stops at the chart's width, after which further calls draw the same picture.
    curvePoints = std::min(samples, curvePoints + 1);
    std::vector<scene::UiScreen::Line> drawn;
    // The baseline under the curves, scaled with them so that it meets them at every size.
    scene::UiScreen::Line base;
    // Lines are given as fractions of the window. With 200 samples the baseline ends at (130 + 2 *
    // 199) / 640 = 0.825.
    base.x0 = kPlotLeft / kDesignWidth;
    base.y0 = kPlotZero / kDesignHeight;
    base.x1 = (kPlotLeft + kPlotStep * static_cast<float>(std::max(samples - 1, 0))) / kDesignWidth;
    base.y1 = base.y0;
    base.colour = {1, 1, 1, 128.0f / 255};
    drawn.push_back(base);
    const auto curve = [&](const std::vector<float>& values, float best, scene::UiScreen::Colour colour) {
        if (curvePoints < 2)
            return;
        // Each curve is scaled by its own peak, so both reach the same height. A best of 200 gives
        // 136 / 240, or about 0.567, which puts the peak near y = 228.7. A best of 0 gives a flat
        // line and avoids dividing by zero.
        const float scale = best > 0 ? kPlotHeight / (1.2f * best) : 0.0f;
        const auto sample = [&](int i) { return i < static_cast<int>(values.size()) ? values[static_cast<std::size_t>(i)] : 0.0f; };
        for (int i = 0; i + 1 < curvePoints; ++i) {
            const float x = kPlotLeft + kPlotStep * static_cast<float>(i);
            const float x2 = x + kPlotStep;
            const float y = kPlotZero - scale * sample(i);
            const bool nextExists = i + 1 < static_cast<int>(values.size());
            // Past the last sample the line drops to the baseline.
            const float y2 = nextExists ? kPlotZero - scale * sample(i + 1) : kPlotZero;
            // The shadow lies 3 units right and 2 down, and is added before its segment. It is
            // left out where the next sample is missing or 0, so the flat tail has none.
            if (nextExists && sample(i + 1) != 0) {
                scene::UiScreen::Line shadow;
                shadow.x0 = (x + 3) / kDesignWidth;
                shadow.y0 = (y + 2) / kDesignHeight;
                shadow.x1 = (x2 + 3) / kDesignWidth;
                shadow.y1 = (y2 + 2) / kDesignHeight;
                shadow.colour = {0, 0, 0, 1};
                drawn.push_back(shadow);
            }
            scene::UiScreen::Line segment;
            segment.x0 = x / kDesignWidth;
            segment.y0 = y / kDesignHeight;
            segment.x1 = x2 / kDesignWidth;
            segment.y1 = y2 / kDesignHeight;
            segment.colour = colour;
            drawn.push_back(segment);
        }
    };
    curve(torque, dyno.peakTorque, {0x4E / 255.0f, 0xAC / 255.0f, 0xD4 / 255.0f, 1});
    curve(dyno.powerCurve, dyno.peakPower, {1, 1, 0, 1});
    // Replaces the previous list, so lines from earlier calls do not pile up.
    window.screen->lines = std::move(drawn);
}

// The dynamometer and engine are left alone; step and animate carry on without a view.
void CareerDynoScreen::releaseViews() {
    view.reset();
}

}  // namespace tarnvale
