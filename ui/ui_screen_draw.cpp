// Drawing a whole window: every element in file order by its kind, with the run-time state and
// transition look of each, then the free lines over it.
#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

#include "core/text.h"
#include "ui/ui_screen.h"

namespace scene {
namespace {

// A meter's fill is cut into this many strips so that its colour can step along its length. A
// value of 0.5 fills 16 of them.
constexpr int kMeterSegments = 32;
constexpr int kChartRows = 23;
// Texture coordinates in the order left, top, right, bottom.
const float kWholeUv[4] = {0, 0, 1, 1};

// The corner of a "vertexcolour" word, in the order quad takes corner colours; -1 for none.
int cornerIndex(const std::string& word) {
    const std::string lower = core::toLower(word);
    if (lower == "topleft")
        return 0;
    if (lower == "topright")
        return 1;
    if (lower == "botleft")
        return 2;
    if (lower == "botright")
        return 3;
    return -1;
}

// Covers both a missing property and one without words, so a caller may read args[0] once this
// returns true.
bool hasWord(const assets::UiProperty* property) { return property && !property->args.empty(); }

std::string firstLower(const assets::UiProperty* property) {
    return hasWord(property) ? core::toLower(property->args[0]) : std::string();
}

}  // namespace

// The first word of the Caption line is an index into captions. A missing line, a negative number
// or one past the end gives an empty string.
std::string UiScreen::caption(const assets::UiElement& element) const {
    const int number = layoutInt(element.find("Caption"), 0, -1, -1);
    return number >= 0 && static_cast<std::size_t>(number) < captions.size() ? captions[number] : std::string();
}

// Elements are drawn in list order, so a later one covers an earlier one. For each, the run-time
// state is read first and the file's properties fill in what it leaves unset. Positions are
// fractions of the window until they are scaled to pixels here.
void UiScreen::draw(gfx::Device& target, float width, float height, float clock) {
    // The step is zero on the first draw, when lastClock is still negative. Later it is held to 0
    // to 0.1 seconds, so a clock that goes back, or jumps from 5 to 7 after a pause, cannot throw
    // the menu's easing far ahead.
    frameTime = lastClock < 0 ? 0 : std::clamp(clock - lastClock, 0.0f, 0.1f);
    lastClock = clock;
    // At least one pixel each way, because the drawing code divides by these sizes.
    outputWidth = std::max(1.0f, width);
    outputHeight = std::max(1.0f, height);
    std::set<std::string> seen;

    for (std::size_t i = 0; i < window.elements.size(); ++i) {
        const assets::UiElement& element = window.elements[i];
        const std::string id = core::toLower(element.id);
        State& s = state(id);
        // Elements with the same id, whatever its case, share one State. Only the first of them
        // shows the run-time text; the others keep their own captions. The id is recorded before
        // the visibility tests, so a skipped element still counts as the first.
        const bool firstOfId = seen.insert(id).second;
        if (!s.visible)
            continue;
        if (framesOnly && core::toUpper(element.id).find("FRAME_") == std::string::npos)
            continue;

        // looks runs parallel to window.elements and may be shorter. An element that has a look
        // takes its alpha from there, and its Transition line is not consulted.
        const ElementLook* look = i < looks.size() ? &looks[i] : nullptr;
        float a = 1;
        if (look) {
            if (look->hidden)
                continue;
            a = look->alpha;
        } else if (const assets::UiProperty* transition = element.find("Transition");
                   transition && firstLower(transition) == "fadein") {
            // With a duration of 2 and a delay of 1, a clock of 2 gives an alpha of 0.5. A
            // duration of zero or less would spoil the division, so the element then appears at
            // once when the delay is over.
            const float duration = layoutFloat(transition, 1, 0);
            const float delay = layoutFloat(transition, 2, 0);
            a = duration > 0 ? std::clamp((clock - delay) / duration, 0.0f, 1.0f) : clock >= delay ? 1.0f : 0.0f;
        }
        const float alpha = a * s.alpha;
        // Written as a negated test so that an alpha that is not a number is skipped as well as
        // zero and below.
        if (!(alpha > 0))
            continue;

        // A run-time rectangle replaces all four numbers together. span still receives the file's
        // own x and w beside the current ones.
        const float x = s.rectSet ? s.rect[0] : element.x;
        const float y = s.rectSet ? s.rect[1] : element.y;
        const float w = s.rectSet ? s.rect[2] : element.w;
        const float h = s.rectSet ? s.rect[3] : element.h;
        const std::string kind = core::toLower(element.kind);
        const int mode = kind == "text" || kind == "button" ? 0 : kind == "menu" ? 2 : 1;
        Span placed = span(x, w, mode, element.x, element.w);
        float X = placed.x, W = placed.width, Y = y * outputHeight, H = h * outputHeight;
        if (look) {
            X += outputWidth * look->offsetX;
            Y += outputHeight * look->offsetY;
            if (look->scale < 1) {
                // The shrink is the square of what the scale lacks, not the scale itself: a scale
                // of 0.5 gives 0.25, so the box is drawn at 75% of its size. Half of the loss is
                // added to X and Y to keep it centred.
                const float shrink = (1 - look->scale) * (1 - look->scale);
                X += W * shrink / 2;
                Y += H * shrink / 2;
                W *= 1 - shrink;
                H *= 1 - shrink;
            }
            // Text and tickers are laid out from placed, not from X and W, so the moved and
            // shrunken box has to be written back.
            placed.x = X;
            placed.width = W;
        }
        const bool additive = element.find("Additive") != nullptr;

        if (kind == "movie") {
            if (!s.movie)
                continue;
            // When the placed box is wider than w in layout units, the picture is cropped at top
            // and bottom instead of being stretched. With k at 600 and W at 800, r is 0.75 and v
            // runs from 0.125 to 0.875.
            const float k = w * placed.unit;
            const float r = k > 0 && k < W ? k / W : 1;
            const float uv[4] = {0, 0.5f - r / 2, 1, 0.5f + r / 2};
            const float colour[4] = {1, 1, 1, alpha};
            rect(target, X, Y, W, H, s.movie, uv, colour, false, nullptr);
            continue;
        }
        if (kind == "3d") {
            // The picture comes from a callback registered under the lower-case id; without one
            // nothing is drawn. The last number is the aspect ratio on a 4:3 layout, so equal w
            // and h give 4/3, and a height of zero falls back to 1.
            const auto view = views.find(id);
            if (view != views.end() && view->second)
                view->second(target, ViewRect{X, Y, W, H, outputWidth, outputHeight, h > 0 ? 4 * w / (3 * h) : 1});
            continue;
        }

        // The framed quad's colour, texture and texture coordinates; the meter reuses the latter.
        Colour colour = colourOf(element.find("Colour"), 0);
        // The run-time colour replaces the file's before the alpha is multiplied in, so fades work
        // on either.
        if (s.colourSet)
            colour = s.colour;
        colour[3] *= alpha;
        std::string textureName = s.texture;
        if (textureName.empty())
            if (const assets::UiProperty* property = element.find("Texture"); hasWord(property))
                textureName = property->args[0];
        // uL, vT, uR, vB as quad takes them.
        float uv[4] = {0, 0, 1, 1};
        // The file gives left, right, top, bottom, while uv holds left, top, right, bottom. That
        // is why the second and third indexes cross, here and for the run-time values below.
        if (const assets::UiProperty* uvs = element.find("UVs")) {
            uv[0] = layoutFloat(uvs, 0, 0);
            uv[2] = layoutFloat(uvs, 1, 1);
            uv[1] = layoutFloat(uvs, 2, 0);
            uv[3] = layoutFloat(uvs, 3, 1);
        }
        if (s.uvsSet) {
            uv[0] = s.uvs[0];
            uv[2] = s.uvs[1];
            uv[1] = s.uvs[2];
            uv[3] = s.uvs[3];
        }
        // A texture name for which the prompt resolver has an answer is shown whole, so
        // coordinates set above are dropped. An Animated line still replaces them afterwards.
        if (!textureName.empty())
            if (const auto& resolver = promptResolver(); resolver && !resolver(core::toLower(textureName)).empty())
                std::copy_n(kWholeUv, 4, uv);
        if (const assets::UiProperty* animated = element.find("Animated")) {
            // At least one column and one row keeps the divisions below valid, and the wide type
            // keeps their product from overflowing.
            const long long columns = std::max(1, layoutInt(animated, 0, 1, 1));
            const long long rows = std::max(1, layoutInt(animated, 1, 1, 1));
            const double rate = layoutFloat(animated, 2, 0);
            const double frame = std::max(0.0, std::floor(rate * static_cast<double>(clock)));
            const double cells = static_cast<double>(columns * rows);
            // The remainder is taken as a double before the cast, so a very large frame number
            // cannot overflow the integer. For 4 columns, 2 rows, a rate of 10 and a clock of 1.5,
            // frame 15 becomes cell 7: column 3, row 1, so u runs from 0.75 to 1 and v from 0.5 to
            // 1.
            const long long n = std::isfinite(frame) ? static_cast<long long>(std::fmod(frame, cells)) : 0;
            const long long column = n % columns, row = n / columns;
            uv[0] = static_cast<float>(column) / static_cast<float>(columns);
            uv[1] = static_cast<float>(row) / static_cast<float>(rows);
            uv[2] = static_cast<float>(column + 1) / static_cast<float>(columns);
            uv[3] = static_cast<float>(row + 1) / static_cast<float>(rows);
        }
        // Each corner starts with the element's colour, so a file that names only some corners
        // blends from those to the plain colour. If a corner is named twice, the later line wins.
        float corners[4][4];
        for (auto& corner : corners)
            std::copy(colour.begin(), colour.end(), corner);
        bool cornerColours = false;
        for (const assets::UiProperty& property : element.properties) {
            if (core::toLower(property.name) != "vertexcolour" || property.args.empty())
                continue;
            const int corner = cornerIndex(property.args[0]);
            if (corner < 0)
                continue;
            // The colour starts at word 1 because word 0 names the corner.
            Colour given = colourOf(&property, 1);
            given[3] *= alpha;
            std::copy(given.begin(), given.end(), corners[corner]);
            cornerColours = true;
        }
        const unsigned handle = textureName.empty() ? 0 : texture(textureName);

        // Kinds that get a background quad. A ticker is not among them, so only its text is drawn.
        const bool framed = kind == "box" || kind == "text" || kind == "button" || kind == "menu" ||
                            kind == "meter" || kind == "dial" || kind == "slider" || kind == "colourchart";
        if (framed) {
            const assets::UiProperty* scroll = element.find("UVScroll");
            // Corner colours or a scrolling texture need the sliced path. The plain path can skip
            // a transparent colour, but this one cannot, since a corner may carry its own alpha.
            if (cornerColours || (scroll && handle)) {
                const float* sliceUv = handle ? uv : kWholeUv;
                // Draws the part of the box between two fractions of its width. The corner colours
                // are interpolated along the top and bottom edges, so the gradient runs on across
                // a cut: from 0 at the left to 1 at the right, a slice from 0.25 to 0.5 gets those
                // same two values.
                const auto slice = [&](float from, float to, const float part[4]) {
                    float shaded[4][4];
                    for (int c = 0; c < 4; ++c) {
                        shaded[0][c] = corners[0][c] + (corners[1][c] - corners[0][c]) * from;
                        shaded[1][c] = corners[0][c] + (corners[1][c] - corners[0][c]) * to;
                        shaded[2][c] = corners[2][c] + (corners[3][c] - corners[2][c]) * from;
                        shaded[3][c] = corners[2][c] + (corners[3][c] - corners[2][c]) * to;
                    }
                    rect(target, X + W * from, Y, W * (to - from), H, handle, part, colour.data(), additive, shaded);
                };
                // A positive speed lowers u as time passes, which moves the picture to the right.
                const float offset = scroll ? layoutFloat(scroll, 0, 0) * clock : 0;
                const float uA = uv[0] - offset, uB = uv[2] - offset;
                // Mirrored or empty u ranges would break the division by uB - uA, or its
                // direction, so they are drawn as one slice without the shift.
                if (scroll && handle && uA < uB) {
                    // Cut where the shifted u crosses a whole number, so each slice samples
                    // inside [0, 1] and the picture wraps without a seam.
                    for (float t = 0; t < 1;) {
                        const float p = uA + (uB - uA) * t;
                        const float f = std::floor(p);
                        // The fraction of the width where u reaches the next whole number. With u
                        // from 0 to 1 and an offset of 0.25, the first slice covers 0 to 0.25 with
                        // u from 0.75 to 1, and the second covers the rest with u from 0 to 0.75.
                        const float e = std::min(1.0f, (f + 1 - uA) / (uB - uA));
                        // Rounding can leave the next cut no further than the current one, and the
                        // loop would then never end.
                        if (e <= t)
                            break;
                        const float part[4] = {p - f, uv[1], std::min(1.0f, uA + (uB - uA) * e - f), uv[3]};
                        slice(t, e, part);
                        t = e;
                    }
                } else {
                    slice(0, 1, sliceUv);
                }
            } else if (colour[3] > 0) {
                rect(target, X, Y, W, H, handle, textureName.empty() ? kWholeUv : uv, colour.data(), additive,
                     nullptr);
            }
        }

        if (kind == "slider") {
            const float v = std::clamp(s.value, 0.0f, 1.0f);
            const bool vertical = hasWord(element.find("SliderType")) &&
                                  core::toUpper(element.find("SliderType")->args[0]) == "VERTICAL";
            float cx, cy, k;
            if (vertical) {
                // The margin is 4% of the length and is applied twice at each end. A horizontal
                // slider 200 pixels wide moves its knob centre between 16 and 184. On a vertical
                // one, the value 0 is at the top.
                const float m = 0.04f * H;
                k = 0.4f * W;
                cx = X + W / 2;
                cy = Y + 2 * m + (H - 4 * m) * v;
            } else {
                const float m = 0.04f * W;
                k = 0.4f * H;
                cx = X + 2 * m + (W - 4 * m) * v;
                cy = Y + H / 2;
            }
            const assets::UiProperty* knob = element.find("KnobTexture");
            const std::string knobName = hasWord(knob) ? knob->args[0] : "ui_sliderhandle";
            const assets::UiProperty* knobColour = element.find("SliderColour");
            Colour tint = knobColour ? colourOf(knobColour, 0) : Colour{1, 1, 1, 1};
            tint[3] *= alpha;
            // The knob is a square with a side of 0.8 times the slider's cross size, centred on
            // the point found above.
            rect(target, cx - k, cy - k, 2 * k, 2 * k, texture(knobName), kWholeUv, tint.data(), false, nullptr);
        } else if (kind == "colourchart") {
            const float columns = static_cast<float>(std::max(1, s.chartColumns < 2 ? 1 : s.chartColumns));
            const float cellW = W / columns, cellH = H / kChartRows;
            // The cell height that feeds the pulse is capped at 10 pixels. With a pulse of 0.5 and
            // a cell of 20 by 10, the cursor grows by 10 pixels on the left and right and by 20 at
            // the top and bottom, to 40 by 50.
            const float c = std::clamp(cellH, 0.0f, 10.0f);
            const float pulse = s.chartPulse;
            const float white[4] = {1, 1, 1, 1};
            rect(target, X + cellW * static_cast<float>(s.chartColumn) - pulse * cellW,
                 Y + cellH * static_cast<float>(s.chartRow) - 4 * pulse * c, cellW * (1 + 2 * pulse),
                 cellH + 8 * pulse * c, texture("ui_colourselect"), kWholeUv, white, false, nullptr);
        }

        // The flash has its own opacity, apart from the element's alpha. An element whose alpha is
        // zero was skipped earlier and does not flash.
        if (kind == "box" && look && look->flash > 0) {
            const float flash[4] = {1, 1, 1, look->flash};
            rect(target, X, Y, W, H, 0, kWholeUv, flash, false, nullptr);
        }

        if (kind == "dial") {
            const assets::UiProperty* data = element.find("NeedleData");
            const assets::UiProperty* needle = element.find("NeedleTexture");
            if (!data || !hasWord(needle))
                continue;
            Colour tint = colourOf(needle, 1);
            if (s.needleColourSet)
                tint = s.needleColour;
            tint[3] *= alpha;
            // The first two words are the angles, in radians, for the values 0 and 1. The pivot is
            // a fraction of the box, while length, thickness and tail are all fractions of its
            // height, so the needle's size does not depend on the box's width.
            const float from = layoutFloat(data, 0, 0), to = layoutFloat(data, 1, 0);
            const float pivotX = layoutFloat(data, 2, 0.5f), pivotY = layoutFloat(data, 3, 0.5f);
            const float length = layoutFloat(data, 4, 0.5f), thickness = layoutFloat(data, 5, 0.05f);
            const float tail = layoutFloat(data, 6, 0);
            const float angle = from + (to - from) * s.value;
            const float px = X + W * pivotX, py = Y + H * pivotY;
            const float L = length * H, half = thickness * H / 2, T = tail * H;
            // Corrects horizontal distances for the layout's stretch. It is 1 when a layout unit
            // is as wide as 4/3 of the window height.
            const float sx = placed.unit / (outputHeight * 4 / 3);
            // Angle 0 points straight up and growing angles turn clockwise, since y runs
            // downwards. The second pair, nx and ny, is the direction across the needle.
            const float dx = sx * std::sin(angle), dy = -std::cos(angle);
            const float nx = sx * std::cos(angle), ny = std::sin(angle);
            const float tipX = px + L * dx, tipY = py + L * dy, baseX = px - T * dx, baseY = py - T * dy;
            // The points go round the needle: tip left, tip right, base right, base left. This
            // differs from the row by row order of corner colours.
            const float points[4][2] = {{tipX - half * nx, tipY - half * ny},
                                        {tipX + half * nx, tipY + half * ny},
                                        {baseX + half * nx, baseY + half * ny},
                                        {baseX - half * nx, baseY - half * ny}};
            quad(target, points, texture(needle->args[0]), kWholeUv, tint.data(), additive, nullptr);
        } else if (kind == "text" || kind == "button") {
            text(target, element, s, placed, Y, H, s.hasText && firstOfId ? s.text : caption(element), alpha);
        } else if (kind == "ticker") {
            const assets::UiProperty* font = element.find("Font");
            if (!hasWord(font))
                continue;
            const Colour fontColour = colourOf(font, 1);
            const float rgb[3] = {s.textColourSet ? s.textColour[0] : fontColour[0],
                                  s.textColourSet ? s.textColour[1] : fontColour[1],
                                  s.textColourSet ? s.textColour[2] : fontColour[2]};
            // An element has two ticker states: the first for its own text, the second for a
            // menu's help text.
            ticker(target, s.tickers[0], font->args[0], rgb, placed, Y, H,
                   s.hasText && firstOfId ? s.text : caption(element), 0,
                   layoutFloat(element.find("TickerSpeed"), 0, 0.25f), alpha);
        } else if (kind == "menu") {
            drawMenu(target, element, s, X, Y, W, H, alpha, clock);
            const auto view = menuViews.find(id);
            const assets::UiProperty* help = element.find("HelpText");
            // Help needs a registered menu view and at least five words: x, y, width, height and
            // font. The rectangle is in fractions of the window, not of the menu.
            if (view == menuViews.end() || !help || help->args.size() < 5)
                continue;
            const int number = view->second.helpCaption;
            const std::string helpText =
                number >= 0 && static_cast<std::size_t>(number) < captions.size() ? captions[number] : "";
            const Colour helpColour = colourOf(help, 5);
            const float rgb[3] = {helpColour[0], helpColour[1], helpColour[2]};
            const float hx = layoutFloat(help, 0, 0), hy = layoutFloat(help, 1, 0);
            const float hw = layoutFloat(help, 2, 0), hh = layoutFloat(help, 3, 0);
            ticker(target, s.tickers[1], help->args[4], rgb, span(hx, hw, 1, 0, 0), hy * outputHeight,
                   hh * outputHeight, helpText, view->second.selected, 0.25f, alpha);
        } else if (kind == "meter") {
            drawMeter(target, element, s, X, Y, W, H, uv, alpha, additive);
        }
    }

    if (!framesOnly)
        drawLines(target);
}

// Averages the corner colours into one colour for each end of the meter, then draws the filled
// part as flat strips that step from one to the other. The element's texture coordinates are cut
// along with the strips, so the texture is uncovered, not squeezed, as the value grows.
void UiScreen::drawMeter(gfx::Device& target, const assets::UiElement& element, const State& s, float X, float Y,
                         float W, float H, const float uv[4], float alpha, bool additive) {
    const assets::UiProperty* meterTexture = element.find("MeterTexture");
    const unsigned handle = hasWord(meterTexture) ? texture(meterTexture->args[0]) : 0;
    const bool vertical = firstLower(element.find("MeterType")) == "vertical";
    Colour corners[4];
    bool given[4] = {};
    for (const assets::UiProperty& property : element.properties) {
        if (core::toLower(property.name) != "metervertexcolour" || property.args.empty())
            continue;
        const int corner = cornerIndex(property.args[0]);
        if (corner >= 0) {
            corners[corner] = colourOf(&property, 1);
            given[corner] = true;
        }
    }
    // Top-left 0, top-right 1, bottom-left 2, bottom-right 3: a missing corner copies the one
    // above or below it on a horizontal meter, the one beside it on a vertical one.
    const int neighbour[4] = {vertical ? 1 : 2, vertical ? 0 : 3, vertical ? 3 : 0, vertical ? 2 : 1};
    // A corner takes its own colour, else its neighbour's, else white. On a horizontal meter with
    // only the top two given, the bottom two copy them.
    Colour filled[4];
    for (int c = 0; c < 4; ++c)
        filled[c] = given[c] ? corners[c] : given[neighbour[c]] ? corners[neighbour[c]] : Colour{1, 1, 1, 1};
    Colour start, end;
    for (int c = 0; c < 4; ++c) {
        // The start is the left end, or the bottom of a vertical meter.
        start[c] = vertical ? (filled[2][c] + filled[3][c]) / 2 : (filled[0][c] + filled[2][c]) / 2;
        end[c] = vertical ? (filled[0][c] + filled[1][c]) / 2 : (filled[1][c] + filled[3][c]) / 2;
    }
    const float v = std::clamp(s.value, 0.0f, 1.0f);
    // Rounded up so that a partly filled strip is drawn too: 0.51 gives 17 strips, the last one
    // cut short at the value. Zero gives none.
    const int segments = static_cast<int>(std::ceil(kMeterSegments * v));
    for (int i = 0; i < segments; ++i) {
        const float a = static_cast<float>(i) / kMeterSegments;
        const float b = std::min(v, static_cast<float>(i + 1) / kMeterSegments);
        float colour[4];
        for (int c = 0; c < 4; ++c)
            colour[c] = start[c] + (end[c] - start[c]) * (a + b) / 2;
        colour[3] *= alpha;
        if (vertical) {
            // A vertical meter grows upwards, so v is measured from the bottom coordinate and the
            // strip's upper edge takes the larger fraction b.
            const float part[4] = {uv[0], uv[3] + (uv[1] - uv[3]) * b, uv[2], uv[3] + (uv[1] - uv[3]) * a};
            rect(target, X, Y + H * (1 - b), W, H * (b - a), handle, part, colour, additive, nullptr);
        } else {
            const float part[4] = {uv[0] + (uv[2] - uv[0]) * a, uv[1], uv[0] + (uv[2] - uv[0]) * b, uv[3]};
            rect(target, X + W * a, Y, W * (b - a), H, handle, part, colour, additive, nullptr);
        }
    }
}

// Draws the free lines as thin quads, with a thickness that follows the font tier but is never
// scaled below 1. At a tier of 1600 and a text correction of 1, a line of width 1 becomes 2 pixels
// thick.
void UiScreen::drawLines(gfx::Device& target) {
    const float r = UiScreen::textCorrection(outputHeight);
    const float tier = static_cast<float>(fontWidth(outputWidth * r, outputHeight * r));
    const float scale = std::max(1.0f, tier / (800 * r));
    // Turns a fraction of the layout's width into pixels. Each end of a line is mapped by itself,
    // so one that crosses 0.3 or 0.7 can be stretched when the sides are anchored.
    const auto mapX = [&](float x) {
        if (fourByThree) {
            // In a 1920 by 1080 window the area is 1440 wide. The left part stays at the left
            // edge, the right part moves by 480 and the middle by 240, so 0.1 lands on 144, 0.5 on
            // 960 and 0.9 on 1776.
            const float area = std::min(outputHeight * 4 / 3, outputWidth);
            if (area >= outputWidth)
                return x * outputWidth;
            return x * area + (x < 0.3f ? 0 : x > 0.7f ? outputWidth - area : (outputWidth - area) / 2);
        }
        const float area = std::min(outputHeight * 16 / 9, outputWidth);
        float margin = (outputWidth - area) / 2;
        if (anchorSides && x < 0.3f)
            margin = 0;
        else if (anchorSides && x > 0.7f)
            margin = outputWidth - area;
        return x * area + margin;
    };
    const float black[4] = {0, 0, 0, 1};
    for (const Line& line : lines) {
        float x0 = line.x0, y0 = line.y0, x1 = line.x1, y1 = line.y1;
        // A line given in pixels skips the mapping, but its thickness is still scaled.
        if (!line.pixels) {
            x0 = mapX(x0);
            x1 = mapX(x1);
            y0 *= outputHeight;
            y1 *= outputHeight;
        }
        // The screen's quads face one way: a line is drawn from its left end (its top end when
        // upright), so it looks the same whichever way it was given. A line is thickened
        // downwards; an upright one, which has no height to thicken, to the right.
        const bool upright = x0 == x1;
        if (upright ? y1 < y0 : x1 < x0) {
            std::swap(x0, x1);
            std::swap(y0, y1);
        }
        const auto band = [&](float dx, float dy, float thickness, const float colour[4]) {
            const float ax = x0 + dx, ay = y0 + dy, bx = x1 + dx, by = y1 + dy;
            if (upright) {
                const float points[4][2] = {{ax, ay}, {ax + thickness, ay}, {bx + thickness, by}, {bx, by}};
                quad(target, points, 0, kWholeUv, colour, false, nullptr);
            } else {
                const float points[4][2] = {{ax, ay}, {bx, by}, {bx, by + thickness}, {ax, ay + thickness}};
                quad(target, points, 0, kWholeUv, colour, false, nullptr);
            }
        };
        // Drawn first so that the line lies over it. The shadow is one scaled unit thick, whatever
        // the line's width.
        if (line.shadow)
            band(scale, 3 * scale, scale, black);
        band(0, 0, line.width * scale, line.colour.data());
    }
}

}  // namespace scene
