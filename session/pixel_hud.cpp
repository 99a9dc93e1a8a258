/*
 * Draws race information straight from the session and keeps no race state between frames.
 * `Hud::draw` places panels and pixel-font text in virtual units, measured from the left edge or
 * back from the right edge `W`. The pressure marks and name tags instead work in output pixels
 * with a UiScreen font: both check the view, project a point above each car through the camera,
 * and fade the text with depth. A car whose point cannot be projected is skipped.
 */
#include "session/pixel_hud.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>

#include "race/race_session.h"
#include "ui/ui_screen.h"

namespace play {

namespace {

constexpr float kPanel[4] = {0, 0, 0, 0.45f};
constexpr float kMain[4] = {1, 1, 1, 1};
constexpr float kSecondary[4] = {0.75f, 0.78f, 0.82f, 1};
constexpr float kOrange[4] = {1, 0.72f, 0.2f, 1};
constexpr float kGreen[4] = {0.35f, 1, 0.45f, 1};
constexpr float kRecRed[4] = {1, 0.25f, 0.2f, 1};
constexpr float kVirtualHeight = 720;
constexpr const char* kTagFont = "goodtime11";

std::string placeSuffix(int place) {
    // The teens are tested before the last digit: 21 gives ST and 22 ND, but 11 and 112 give TH.
    const int lastTwo = place % 100;
    if (lastTwo >= 11 && lastTwo <= 13)
        return "TH";
    switch (place % 10) {
    case 1:
        return "ST";
    case 2:
        return "ND";
    case 3:
        return "RD";
    default:
        return "TH";
    }
}

struct ScreenPoint {
    float x = 0;
    float y = 0;
    float depth = 0;
};

// A car's point `height` above its drawn position on the output, or nothing when it lies behind
// the camera, at or beyond `far`, or off any pixel position an int can hold.
std::optional<ScreenPoint> project(const game::RaceSession& session, int car, float height, float far,
                                   const PanicView& view) {
    core::Vec3 p = session.drawnPlacement(car).translation();
    p.y += height;
    const core::Vec3 c = view.view.transformPoint(p);
    // Written as negated comparisons so that a NaN depth is rejected as well. It also keeps the
    // divisions below away from zero depth.
    if (!(c.z > 0) || !(c.z < far))
        return std::nullopt;
    // With a 90 degree angle the tangent is 1, so x 5 at depth 10 on a 1280 pixel wide output
    // gives 0.75 of the width, 960.
    const float sx = (c.x / (c.z * std::tan(view.hfov / 2)) * 0.5f + 0.5f) * view.width;
    // The sign is turned because y points up in the camera and down on the output.
    const float sy = (-c.y / (c.z * std::tan(view.vfov / 2)) * 0.5f + 0.5f) * view.height;
    constexpr float kLimit = 2.0e9f;  // inside int with room for the text's own offsets
    if (!std::isfinite(sx) || !std::isfinite(sy) || std::fabs(sx) > kLimit || std::fabs(sy) > kLimit)
        return std::nullopt;
    return ScreenPoint{sx, sy, c.z};
}

// Zero angles would make `project` divide by a zero tangent, so both drawing functions ask this
// first.
bool viewUsable(const game::RaceSession& session, const PanicView& view) {
    return view.width > 0 && view.height > 0 && view.hfov > 0 && view.vfov > 0 && !session.cars.empty();
}

// Yellow for a calm driver to red at full pressure; drivers under high pressure flash back to
// yellow on every odd simulation step.
std::array<float, 4> pressureColour(float pressure, bool high, std::uint64_t steps, float alpha) {
    // Pressure up to 1 stays at 236, 1.5 gives 118 and 2 gives 0; higher values go negative and
    // are raised to 0 below.
    float g = std::round(std::min(236.0f, (2 - pressure) * 236.0f));
    if (!(g > 0))
        g = 0;
    if (high && (steps & 1) != 0)
        g = 236;
    return {230 / 255.0f, g / 255.0f, 0, alpha};
}

}  // namespace

std::string pixelHudTime(float seconds) {
    if (seconds < 0)
        return "-:--.--";
    // Rounding to whole hundredths comes before the split, so 59.996 becomes 6000 and prints
    // 1:00.00, not 0:60.00. The cap keeps huge times within the integer's range.
    const long long c = std::llround(std::min(seconds, 1.0e9f) * 100.0f);
    char text[40];
    std::snprintf(text, sizeof text, "%lld:%02lld.%02lld", c / 6000, (c / 100) % 60, c % 100);
    return text;
}

void Hud::draw(gfx::Device& device, const game::RaceSession& session, bool recording, bool replay) const {
    const int player = session.playerIndex();
    if (player < 0)
        return;
    const game::RaceSession::Car& c = session.cars[player];
    // Only the width follows the output's shape: at 16:9 it is 1280 units. Right-aligned items are
    // therefore placed from `W`.
    const float W = kVirtualHeight * device.frameAspect();
    const int cars = static_cast<int>(session.cars.size());
    const bool twoLaps = session.laps >= 2;

    // A car alone in a session of more than 100 laps gets no lap panel, and the same flag later
    // skips the countdown and finish texts.
    const bool lapPanel = !(cars < 2 && session.laps > 100);
    if (lapPanel) {
        // The lap under way is one more than those done; the cap keeps a finished three-lap race
        // at 3/3 instead of 4/3.
        const std::string lap = "LAP  " + std::to_string(std::min(c.lapsDone + 1, session.laps)) + "/" +
                                std::to_string(session.laps);
        // The clock is negative during the countdown; raising it to 0 shows 0:00.00 rather than
        // the dashes for a negative time. After the finish the time stands still.
        const std::string time = "TIME " + pixelHudTime(c.finished ? c.finishTime : std::max(0.0f, session.clock));
        const std::string pos = "POS  " + std::to_string(c.place) + "/" + std::to_string(cars);
        const float last = c.progress.lastLapTime, best = c.progress.bestLapTime;
        const std::string laps = "LAST " + (last > 0 ? pixelHudTime(last) : "-:--.--") + "  BEST " +
                                 (best > 0 ? pixelHudTime(best) : "-:--.--");
        // The panel starts at 12 and its text at 24, so the extra 24 leaves a margin of 12 on both
        // sides.
        const float width =
            std::max(PixelFont::width(time, 21), twoLaps ? PixelFont::width(laps, 14) : 0.0f) + 24;
        font_.rect(device, 12, 12, width, twoLaps ? 132.0f : 108.0f, kPanel);
        font_.draw(device, lap, 24, 24, 21, kMain, PixelFont::upper);
        font_.draw(device, time, 24, 54, 21, kMain, PixelFont::upper);
        font_.draw(device, pos, 24, 84, 21, kMain, PixelFont::upper);
        if (twoLaps)
            font_.draw(device, laps, 24, 114, 14, kSecondary, PixelFont::upper);
    }

    // Without a vehicle the panel shows neutral and speed 0. Gear 0 is reverse, 1 neutral, and 2
    // prints as 1.
    const int gear = c.vehicle ? c.vehicle->gearbox.gear : 1;
    const std::string speed =
        std::to_string(c.vehicle ? std::lround(std::fabs(c.vehicle->forwardSpeed()) * 3.6f) : 0L);
    const std::string gearText = "GEAR " + (gear == 0 ? std::string("R") : gear == 1 ? std::string("N")
                                                                                     : std::to_string(gear - 1));
    // Takes the wider of the two rows plus margins. The panel ends at `W` - 12 and the numbers at
    // `W` - 24, so they grow leftwards.
    const float pw = std::max(PixelFont::width("KM/H  " + gearText, 14), PixelFont::width(speed, 49)) + 24;
    font_.rect(device, W - pw - 12, 622, pw, 86, kPanel);
    font_.draw(device, speed, W - 24 - PixelFont::width(speed, 49), 634, 49, kMain, PixelFont::upper);
    font_.draw(device, "KM/H", W - pw, 692, 14, kSecondary, PixelFont::upper);
    font_.draw(device, gearText, W - 24 - PixelFont::width(gearText, 14), 692, 14, gear == 0 ? kOrange : kSecondary,
               PixelFont::upper);

    if (recording || replay) {
        // The replay tag wins when both flags are set.
        const std::string tag = replay ? "REPLAY" : "REC";
        font_.draw(device, tag, W - 24 - PixelFont::width(tag, 14), 24, 14, replay ? kGreen : kRecRed,
                   PixelFont::upper);
    }

    if (!lapPanel)
        return;
    const bool started = session.state != 0;
    std::string large;
    if (started && session.clock < 1)
        large = "GO!";
    else if (!started && session.clock >= -3 && session.clock < 0)
        large = std::to_string(static_cast<int>(std::ceil(-session.clock)));
    if (!large.empty()) {
        const float w = PixelFont::width(large, 84);
        const float x = (W - w) / 2;
        font_.rect(device, x - 24, 176, w + 48, 132, kPanel);
        font_.draw(device, large, x, 200, 84, large == "GO!" ? kGreen : kOrange, PixelFont::upper);
    } else if (c.finished) {
        const std::string finished = "FINISHED " + std::to_string(c.place) + placeSuffix(c.place);
        const float w = PixelFont::width(finished, 42);
        const float x = (W - w) / 2;
        font_.rect(device, x - 20, 186, w + 40, 100, kPanel);
        font_.draw(device, finished, x, 200, 42, kMain, PixelFont::upper);
        const std::string time = pixelHudTime(c.finishTime);
        font_.draw(device, time, (W - PixelFont::width(time, 21)) / 2, 254, 21, kSecondary, PixelFont::upper);
    }
}

void drawPanicMarks(gfx::Device& device, scene::UiScreen& screen, const game::RaceSession& session,
                    const PanicView& view) {
    if (!viewUsable(session, view))
        return;
    constexpr float kMarkHeight = 120, kMarkRange = 10000, kHighPressure = 1.9f;
    for (std::size_t i = 0; i < session.cars.size(); ++i) {
        const game::RaceSession::Car& car = session.cars[i];
        // The player's own car has no mark, whatever its pressure.
        if (car.player || car.pressure < kHighPressure)
            continue;
        const auto at = project(session, static_cast<int>(i), kMarkHeight, kMarkRange, view);
        if (!at)
            continue;
        // `project` lets through only depths between 0 and the range, so alpha stays within 0 and
        // 1: at 2500 of 10000 it is 0.75.
        const auto colour = pressureColour(car.pressure, true, session.steps, 1 - at->depth / kMarkRange);
        const float half = screen.textWidth(view.width, view.height, kTagFont, "!") / 2;
        screen.drawText(device, view.width, view.height, kTagFont, std::trunc(at->x - half), std::trunc(at->y), "!",
                        colour.data());
    }
}

void drawNameTags(gfx::Device& device, scene::UiScreen& screen, const game::RaceSession& session,
                  const PanicView& view, const std::vector<NameTag>& tags) {
    if (!viewUsable(session, view))
        return;
    constexpr float kTagHeight = 135, kTagRange = 15000, kHighPressure = 1.9f;
    // Scales the line offsets below to the output size, so that the spacing follows the font.
    const float step = screen.textStep(view.width, view.height, kTagFont, 1);
    for (std::size_t i = 0; i < session.cars.size() && i < tags.size(); ++i) {
        const NameTag& tag = tags[i];
        // The first two lines decide whether there is a tag; a third or fourth alone draws
        // nothing.
        if (tag.first.empty() && tag.second.empty())
            continue;
        const auto at = project(session, static_cast<int>(i), kTagHeight, kTagRange, view);
        if (!at)
            continue;
        const float alpha = 1 - at->depth / kTagRange;
        const game::RaceSession::Car& car = session.cars[i];
        const auto colour = tag.plain ? std::array<float, 4>{1, 1, 1, alpha}
                                      : pressureColour(car.pressure, car.pressure > kHighPressure, session.steps, alpha);
        float y = std::trunc(at->y);
        // Each offset counts from the line before, not from the car. At a step of 1, the second
        // line is 15 below the first, the third 15 above it and the fourth 45 above.
        const std::pair<const std::string*, float> lines[] = {
            {&tag.first, 0}, {&tag.second, 15}, {&tag.third, -30}, {&tag.fourth, -30}};
        for (std::size_t n = 0; n < 4; ++n) {
            const std::string& line = *lines[n].first;
            // An empty third line takes no room, so the fourth moves into its place. An empty
            // second line still adds its offset, which keeps the upper lines at the same height.
            if (n >= 2 && line.empty())
                continue;
            y = std::trunc(y + lines[n].second * step);
            if (line.empty())
                continue;
            const float x = std::trunc(at->x - screen.textWidth(view.width, view.height, kTagFont, line) / 2);
            screen.drawText(device, view.width, view.height, kTagFont, x, y, line, colour.data());
        }
    }
}

}  // namespace play
