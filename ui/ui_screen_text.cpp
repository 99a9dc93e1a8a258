// Text on a UI screen: UTF-8 to code points, measuring and drawing glyph runs, an element's text
// with its highlight effects, word wrap and scrolling, the scrolling ticker, and the free text
// services the race HUD uses.
#include <algorithm>
#include <cmath>

#include "core/text.h"
#include "ui/ui_screen.h"

namespace scene {
namespace {

constexpr std::uint32_t kSpace = ' ';
constexpr std::uint32_t kUnderscore = '_';
constexpr std::uint32_t kLineFeed = 10;
constexpr std::uint32_t kCarriageReturn = 13;

}  // namespace

// UTF-8 as the game's texts hold it, read leniently: a lead byte takes up to its number of
// following bytes whatever they are, and any other byte stands for itself. Nothing is rejected.
std::vector<std::uint32_t> UiScreen::codePoints(const std::string& text) {
    // Reads one lead byte per turn and leaves `i` after the bytes it took. The bytes 195 169 give
    // 195 & 31 = 3, then 3 * 64 + (169 & 63) = 233, one code point.
    std::vector<std::uint32_t> result;
    // The byte count is an upper bound, since each code point uses up at least one byte.
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char lead = static_cast<unsigned char>(text[i++]);
        std::uint32_t value = lead;
        int following = 0;
        if (lead >= 240) {
            value = lead & 7;
            following = 3;
        } else if (lead >= 224) {
            value = lead & 15;
            following = 2;
        } else if (lead >= 192) {
            value = lead & 31;
            following = 1;
        }
        // Text that ends inside a sequence stops the loop early, and the value gathered so far is
        // still added.
        for (; following > 0 && i < text.size(); --following)
            value = value * 64 + (static_cast<unsigned char>(text[i++]) & 63);
        result.push_back(value);
    }
    return result;
}

namespace {

// The result is in font units before scaling. A positive `fixedAdvance` puts glyphs in equal
// columns, but the space and the underscore keep the font's own advance.
float advanceOf(const UiScreen::Font& font, std::uint32_t code, float fixedAdvance) {
    if (fixedAdvance > 0 && code != kSpace && code != kUnderscore)
        return fixedAdvance;
    return static_cast<float>(font.font.advance(code));
}

// Adds up the same advances that glyphs() moves its pen by, so alignment and wrapping in text()
// agree with what is drawn.
float runWidth(const UiScreen::Font& font, float scale, const std::vector<std::uint32_t>& run, float fixedAdvance) {
    float width = 0;
    for (std::uint32_t code : run)
        width += advanceOf(font, code, fixedAdvance);
    return width * scale;
}

// A state of 1 forces the highlight and -1 leaves the choice to the element's own "Highlight"
// property. Other values mean not highlighted.
bool highlightedElement(const assets::UiElement& element, const UiScreen::State& state) {
    return state.highlighted == 1 || (state.highlighted == -1 && element.find("Highlight"));
}

}  // namespace

// Unlike runWidth(), this gives underscores no width and knows no fixed advance. The ticker and
// textWidth() measure with it.
float UiScreen::measure(const Font& font, float scale, const std::vector<std::uint32_t>& run) const {
    float width = 0;
    for (std::uint32_t code : run)
        if (code != kUnderscore)
            width += static_cast<float>(font.font.advance(code));
    return width * scale;
}

void UiScreen::glyphs(gfx::Device& target, const Font& font, float scale, float x, float y,
                      const std::vector<std::uint32_t>& run, const float colour[4], float fixedAdvance) {
    float pen = x;
    for (std::uint32_t code : run) {
        if (code != kSpace) {
            const assets::D8fGlyph* glyph = font.font.find(code);
            // A glyph that is missing, has no area or names a page the font lacks draws nothing,
            // yet the pen below still moves on by its advance. The page test must come before
            // `pages` is indexed.
            if (glyph && glyph->width > 0 && glyph->height > 0 && glyph->page < font.pages.size())
                rect(target, pen + static_cast<float>(glyph->xOffset) * scale,
                     y + static_cast<float>(glyph->yOffset) * scale, static_cast<float>(glyph->width) * scale,
                     static_cast<float>(glyph->height) * scale, font.pages[glyph->page], glyph->texture.data(), colour,
                     false, nullptr);
        }
        pen += advanceOf(font, code, fixedAdvance) * scale;
    }
}

// Draws the run like glyphs(), but each glyph is enlarged about its own centre and its opacity is
// capped by its place in the run. At index 50 the step is 0.25, so alpha is at most 0.25 and the
// growth is three quarters of `ghost.grow`. The first glyph has step 0 and so is fully
// transparent.
void UiScreen::ghostGlyphs(gfx::Device& target, const Font& font, float scale, float x, float y,
                           const std::vector<std::uint32_t>& run, const float colour[4], float fixedAdvance,
                           const Ghost& ghost) {
    float pen = x;
    for (std::size_t i = 0; i < run.size(); ++i) {
        const std::uint32_t code = run[i];
        if (code != kSpace) {
            const assets::D8fGlyph* glyph = font.font.find(code);
            if (glyph && glyph->width > 0 && glyph->height > 0 && glyph->page < font.pages.size()) {
                const float step = static_cast<float>(i) / 200;
                const float grow = (1 - step) * ghost.grow;
                const float faded[4] = {colour[0], colour[1], colour[2], std::min({colour[3], ghost.alpha, step})};
                rect(target, pen + static_cast<float>(glyph->xOffset) * scale - grow,
                     y + static_cast<float>(glyph->yOffset) * scale - grow,
                     static_cast<float>(glyph->width) * scale + 2 * grow,
                     static_cast<float>(glyph->height) * scale + 2 * grow, font.pages[glyph->page],
                     glyph->texture.data(), faded, false, nullptr);
            }
        }
        pen += advanceOf(font, code, fixedAdvance) * scale;
    }
}

// Picks font and colour, applies the highlight effects, then draws one centred line or wraps the
// text into the span. The pulse, the ghost clock and the scroll position live in `state` and move
// by `frameTime` on each call, so a second call with the same state in one frame would run them at
// double speed.
void UiScreen::text(gfx::Device& target, const assets::UiElement& element, State& state, const Span& span, float y,
                    float height, const std::string& text, float alpha) {
    const bool highlighted = highlightedElement(element, state);
    const assets::UiProperty* highFont = element.find("HighFont");
    const bool useHigh = highlighted && highFont && !highFont->args.empty();
    const assets::UiProperty* fontProperty = useHigh ? highFont : element.find("Font");
    if (!fontProperty || fontProperty->args.empty() || text.empty())
        return;
    float scale = 1;
    const Font* chosen = fontFor(fontProperty, span.unit, scale);
    if (!chosen)
        return;

    // Later choices win: the font property's colour, then the state's text colour, then its
    // highlight colour while highlighted. The caller's alpha multiplies whichever was chosen.
    Colour colour = colourOf(fontProperty, 1);
    if (state.textColourSet)
        colour = state.textColour;
    if (highlighted && state.highTextColourSet)
        colour = state.highTextColour;
    colour[3] *= alpha;

    const std::string kind = core::toLower(element.kind);
    if (useHigh && kind == "button") {
        // A dip to a quarter of full every two thirds of a second.
        state.pulse -= 3 * frameTime;
        if (state.pulse < -1)
            state.pulse = 1;
        colour[3] = std::min(colour[3], std::clamp(std::fabs(state.pulse) + 0.25f, 0.25f, 1.0f));
    }

    float fixedAdvance = 0;
    if (const auto fixed = fixedWidths.find(core::toLower(fontProperty->args[0])); fixed != fixedWidths.end()) {
        // Without span fonts or a 4:3 layout the width is capped at that of a 16:9 picture: a 3440
        // by 1440 output counts as 2560 wide.
        const float w = spanFonts ? span.unit : fourByThree ? outputWidth : std::min(outputHeight * 16 / 9, outputWidth);
        // The stored advance is for a screen 640 wide. It is divided by `scale` because glyphs()
        // and runWidth() multiply by it again: 8 on a width of 1280 at scale 2 becomes 8 here and
        // 16 pixels on screen.
        fixedAdvance = fixed->second * w / 640 / scale;
    }

    // Text is centred when the element has no "Align" value. A value that is neither right nor a
    // spelling of centre leaves the line at the left edge, 2 pixels in.
    std::string align = "centre";
    if (const assets::UiProperty* property = element.find("Align"); property && !property->args.empty())
        align = core::toLower(property->args[0]);

    const std::vector<std::uint32_t> all = codePoints(text);
    Ghost ghost;
    float spread = 0;
    if (useHigh && kind == "text") {
        // The clock counts down from 1.5 seconds, and ghosts show only in its last second, so each
        // cycle starts with half a second of plain text. At clock 0.5 with ten characters on a
        // 1080 high output, the two copies stand 0.75 * 10 * 7 = 52.5 pixels to either side, with
        // alpha 0.25 and growth 5.
        state.textClock -= frameTime;
        if (state.textClock < 0)
            state.textClock = 1.5f;
        const float clock = state.textClock;
        if (clock < 1) {
            const float e = outputHeight / 1080;
            spread = (1 - clock * clock) * static_cast<float>(all.size()) * 7 * e;
            ghost.alpha = 0.5f * clock;
            ghost.grow = (1 - clock) * 10 * e;
        }
    }

    const float lineHeight = static_cast<float>(chosen->font.lineHeight()) * scale;
    const auto drawLine = [&](const std::vector<std::uint32_t>& line, float lineY) {
        const float width = runWidth(*chosen, scale, line, fixedAdvance);
        float x = span.x + 2;
        if (align == "right")
            x = span.x + span.width - width - 2;
        else if (align == "centre" || align == "center")
            x = span.x + (span.width - width) / 2;
        // The line starts on a whole pixel. The ghosts are drawn first so that the real text lies
        // on top of them.
        const float penX = std::trunc(x), penY = std::trunc(lineY);
        if (ghost.alpha > 0) {
            ghostGlyphs(target, *chosen, scale, penX + spread, penY, line, colour.data(), fixedAdvance, ghost);
            ghostGlyphs(target, *chosen, scale, penX - spread, penY, line, colour.data(), fixedAdvance, ghost);
        }
        glyphs(target, *chosen, scale, penX, penY, line, colour.data(), fixedAdvance);
    };

    if (!state.wrap) {
        drawLine(all, y + height / 2 + 0.325f * lineHeight);
        return;
    }

    // The wrapped text is built one character at a time, and the whole line is measured again
    // after each one.
    const float available = std::trunc(span.width);
    const bool autoscroll = element.find("Autoscroll") != nullptr;
    const auto savedClip = clip;
    float lineY = y + lineHeight;
    if (autoscroll) {
        // Scrolls 30 pixels a second, and faster for large fonts: a tier of 1600 at scale 1 gives
        // 60.
        state.scroll += frameTime * 30 * std::max(1.0f, static_cast<float>(chosen->tier) * scale / 800);
        // The clip rectangle is held in fractions of the output, not in pixels. The old one is put
        // back after the last line.
        clip = {span.x / outputWidth, y / outputHeight, span.width / outputWidth, height / outputHeight};
        // At scroll 0 the first line lies one line height below the box, so the text enters from
        // the bottom.
        lineY = y + height + lineHeight - state.scroll;
    }
    const float firstY = lineY;
    std::vector<std::uint32_t> line;
    // Draws nothing for an empty line and does not move `lineY`. The callers add the line height
    // themselves, which keeps blank lines as gaps.
    const auto flush = [&]() {
        if (!line.empty())
            drawLine(line, lineY);
        line.clear();
    };
    // The line's last space: its place in the line plus one (0 for none) and in the text.
    std::size_t spaceInLine = 0, spaceInText = 0;
    for (std::size_t i = 0; i < all.size(); ++i) {
        const std::uint32_t code = all[i];
        if (code == kCarriageReturn)
            continue;
        if (code == kLineFeed) {
            flush();
            spaceInLine = 0;
            lineY += lineHeight;
            continue;
        }
        // Saved before the new character is noted, so that a space which itself overflows is not
        // taken as the break point.
        const std::size_t earlierSpace = spaceInLine, earlierSpaceInText = spaceInText;
        line.push_back(code);
        if (code == kSpace) {
            spaceInLine = line.size();
            spaceInText = i;
        }
        if (runWidth(*chosen, scale, line, fixedAdvance) <= available)
            continue;
        // Break before the line's last space unless that space is what overflowed, and walk on
        // from after it; a word longer than the line breaks at the character that overflowed.
        if (earlierSpace) {
            // In "ab cd" the space makes `spaceInLine` 3, so the line is cut to "ab". Setting `i`
            // to the space's index lets the loop's increment go on at "c". That the space is
            // dropped also guarantees progress.
            line.resize(earlierSpace - 1);
            i = earlierSpaceInText;
        }
        flush();
        spaceInLine = 0;
        lineY += lineHeight;
    }
    flush();
    if (autoscroll) {
        // Starts over once the last line's position has reached the top of the box. Both line
        // positions contain the scroll, so their difference is just the height of the lines.
        if (state.scroll > height + lineHeight + (lineY - firstY))
            state.scroll = 0;
        clip = savedClip;
    }
}

// Slides one line leftwards through the span, with position and fade kept in `t`. A new text or id
// starts it again.
void UiScreen::ticker(gfx::Device& target, State::Ticker& t, const std::string& fontName, const float colour[3],
                      const Span& span, float y, float height, const std::string& text, int id, float speed,
                      float alpha) {
    const assets::UiProperty named{fontName, {fontName}};
    float scale = 1;
    const Font* chosen = fontFor(&named, span.unit, scale);
    if (!chosen)
        return;
    const float m = std::max(1.0f, static_cast<float>(chosen->tier) * scale / 800);
    const std::vector<std::uint32_t> run = codePoints(text);
    const float width = measure(*chosen, scale, run);
    if (!t.active || t.text != text || t.id != id) {
        t.active = true;
        t.text = text;
        t.id = id;
        t.end = width + span.width;
        // A new text starts part of the way in rather than at the right edge. With a span of 1000,
        // a text 200 wide and `m` of 1, the end is 1200 and the offset is the least of 550, 950
        // and 600, which is 550.
        t.offset = std::max(0.0f, std::min({550 * m, 0.95f * span.width, 0.5f * t.end}));
        t.fade = 0;
        t.ramp = 0;
    }
    // Returns only after the reset above, so an empty text is remembered and the next real one
    // counts as new.
    if (text.empty())
        return;
    // While the caller's alpha is below 1 the fade stays at 0 and nothing is visible. At full
    // alpha the text fades in for a second standing still, then its speed builds up over another
    // second.
    if (alpha < 1) {
        t.fade = 0;
    } else if (t.fade < 1) {
        t.fade = std::min(1.0f, t.fade + frameTime);
    } else {
        t.ramp = std::min(1.0f, t.ramp + frameTime);
        t.offset += speed * frameTime * t.ramp * 400 * m;
        // Past the end the text has left on the left side, so it enters again at the right edge
        // without a new fade.
        if (t.offset > t.end)
            t.offset = 0;
    }
    const auto savedClip = clip;
    clip = {span.x / outputWidth, y / outputHeight, span.width / outputWidth, height / outputHeight};
    const float faded[4] = {colour[0], colour[1], colour[2], alpha * t.fade};
    glyphs(target, *chosen, scale, std::trunc(span.x + span.width - 2 - t.offset),
           std::trunc(y + height / 2 + 0.3f * static_cast<float>(chosen->font.lineHeight()) * scale), run, faded, 0);
    clip = savedClip;
}

void UiScreen::drawText(gfx::Device& target, float width, float height, const std::string& fontName, float x,
                        float y, const std::string& text, const float colour[4]) {
    // These members stay set after the call. The lower bound of 1 keeps a zero size out of later
    // divisions.
    outputWidth = std::max(1.0f, width);
    outputHeight = std::max(1.0f, height);
    const int tier = nativeFontWidth(outputWidth, outputHeight);
    const Font* chosen = font(fontName, tier);
    if (!chosen)
        return;
    glyphs(target, *chosen, tierScale(*chosen, tier) / textCorrection(outputHeight), x, y, codePoints(text), colour,
           0);
}

// Measures without changing `outputWidth` or `outputHeight`, unlike drawText(), and gives 0 when
// the font cannot be had.
float UiScreen::textWidth(float width, float height, const std::string& fontName, const std::string& text) {
    const float h = std::max(1.0f, height);
    const float c = textCorrection(h);
    const int tier = fontWidth(std::max(1.0f, width) * c, h * c);
    const Font* chosen = font(fontName, tier);
    if (!chosen)
        return 0;
    return measure(*chosen, tierScale(*chosen, tier) / c, codePoints(text));
}

// Scales a line step by how much taller the chosen font's line is than that of the 800 tier, and
// never shrinks it. With a correction of 1, scales of 1 and line heights of 30 and 20, a step of
// 12 becomes 18. If either font is lacking, only the correction counts.
float UiScreen::textStep(float width, float height, const std::string& fontName, float step) {
    const float h = std::max(1.0f, height);
    const float c = textCorrection(h);
    const int size = fontWidth(std::max(1.0f, width) * c, h * c);
    const Font* tier = font(fontName, size);
    const Font* base = font(fontName, 800);
    if (tier && base && base->font.lineHeight() > 0)
        return step * std::max(1.0f, (1 / c) * tierScale(*tier, size) * static_cast<float>(tier->font.lineHeight()) /
                                         (tierScale(*base, 800) * static_cast<float>(base->font.lineHeight())));
    return step * std::max(1.0f, 1 / c);
}

float UiScreen::textScale(float, float height) {
    const float h = std::max(1.0f, height);
    // Whole steps only: a height of 1440 gives 1, 2160 gives 2 and 3240 gives 3. The width plays
    // no part.
    return h >= 2160 ? std::floor(h / 1080) : 1;
}

}  // namespace scene
