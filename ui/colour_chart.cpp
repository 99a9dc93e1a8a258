/*
 * Computes the colours of the paint chart and moves a cursor over it. cell() gives the colour of a
 * position by formula, colour() darkens the one under the cursor, and find() reverses that
 * darkening and searches the cells for the nearest fit in order. step() moves the cursor from held
 * keys at a limited rate.
 */
#include "ui/colour_chart.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace frontend {
namespace {

// The middle of the 23 rows, where the hues appear unmixed; 11 rows lie above it and 11 below.
constexpr int kPureRow = 11;
constexpr int kFirstGrey = 42;
constexpr int kBandWidth = 7;
constexpr float kRepeat = 0.03f;
// What paint stores of a chart colour, and the factor that undoes it.
constexpr float kPaintShade = 0.75f;
constexpr float kUndoShade = 1.3333334f;
constexpr int kMatchTolerance = 7;

// Clamped to a byte and rounded to the nearest, halves to even.
std::uint32_t channel(float value) {
    return static_cast<std::uint32_t>(std::nearbyint(std::clamp(value, 0.0f, 255.0f)));
}

std::uint32_t pack(std::uint32_t r, std::uint32_t g, std::uint32_t b) { return 0xFF000000u | r << 16 | g << 8 | b; }

}  // namespace

std::uint32_t ColourChart::cell(int column, int row) {
    // Runs from 1 in row 0 through 0 in row 11 to -1 in row 22.
    const float d = static_cast<float>(kPureRow - row) / kPureRow;
    if (column >= kFirstGrey) {
        // Greys depend on the row alone: row 0 gives 255.5, held to 255, row 11 gives 128, and row
        // 22 gives 0.5, which rounds to the even 0.
        const std::uint32_t g = channel(127.5f * d + 128);
        return pack(g, g, g);
    }
    // Reaches 6 * 255 / 7, about 218.6, in a band's last column; the full 255 is the first column
    // of the next band, so no hue appears twice.
    const float t = static_cast<float>(column % kBandWidth) * (255.0f / 7.0f);
    float rgb[3] = {0, 0, 0};
    // The bands go from red through yellow, green, cyan, blue and magenta back toward red, with
    // one channel rising or falling in each.
    switch (column / kBandWidth) {
    case 0:
        rgb[0] = 255, rgb[1] = t;
        break;
    case 1:
        rgb[0] = 255 - t, rgb[1] = 255;
        break;
    case 2:
        rgb[1] = 255, rgb[2] = t;
        break;
    case 3:
        rgb[1] = 255 - t, rgb[2] = 255;
        break;
    case 4:
        rgb[0] = t, rgb[2] = 255;
        break;
    default:
        rgb[0] = 255, rgb[2] = 255 - t;
        break;
    }
    // Above the middle the same amount is added to all channels, so row 0 adds 255 and is white in
    // every column. Below it they are scaled, so row 22 is black. Sums over 255 are cut off by
    // channel().
    for (float& value : rgb)
        value = d >= 0 ? value + 255 * d * d : value * (1 + d);
    return pack(channel(rgb[0]), channel(rgb[1]), channel(rgb[2]));
}

std::uint32_t ColourChart::colour() const {
    const std::uint32_t c = cell(column, row);
    return pack(channel(static_cast<float>(c >> 16 & 0xFF) * kPaintShade),
                channel(static_cast<float>(c >> 8 & 0xFF) * kPaintShade),
                channel(static_cast<float>(c & 0xFF) * kPaintShade));
}

void ColourChart::find(std::uint32_t rgb) {
    // Example: 255 is stored as 191, and 191 * 1.3333334 rounds back to 255. Rounding loses a
    // little for other values, which the tolerance absorbs. The alpha byte is ignored.
    const int wanted[3] = {static_cast<int>(channel(static_cast<float>(rgb >> 16 & 0xFF) * kUndoShade)),
                           static_cast<int>(channel(static_cast<float>(rgb >> 8 & 0xFF) * kUndoShade)),
                           static_cast<int>(channel(static_cast<float>(rgb & 0xFF) * kUndoShade))};
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c) {
            const std::uint32_t candidate = cell(c, r);
            const int have[3] = {static_cast<int>(candidate >> 16 & 0xFF), static_cast<int>(candidate >> 8 & 0xFF),
                                 static_cast<int>(candidate & 0xFF)};
            if (std::abs(have[0] - wanted[0]) <= kMatchTolerance && std::abs(have[1] - wanted[1]) <= kMatchTolerance &&
                std::abs(have[2] - wanted[2]) <= kMatchTolerance) {
                // The first match wins, so white goes to column 0 of row 0 although the whole row
                // is white.
                column = c;
                row = r;
                return;
            }
        }
}

void ColourChart::step(const UiKeys& keys, float dt) {
    // Climbs from 0 to 1 in half a second and starts over.
    blink += 2 * dt;
    if (blink > 1)
        blink = 0;
    // Counts down whether or not a key is held, and keys are ignored until it reaches 0. One
    // direction is taken per move, with left before right, up and down.
    repeatTimer = std::clamp(repeatTimer - dt, 0.0f, kRepeat);
    if (repeatTimer > 0)
        return;
    if (keys.left)
        column = std::max(0, column - 1);
    else if (keys.right)
        column = std::min(kColumns - 1, column + 1);
    else if (keys.up)
        row = std::max(0, row - 1);
    else if (keys.down)
        row = std::min(kRows - 1, row + 1);
    else
        return;
    // Set even when the cursor was already at the edge; only a step without a direction leaves the
    // timer at 0.
    repeatTimer = kRepeat;
}

}  // namespace frontend
