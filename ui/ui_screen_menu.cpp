// Drawing a menu element: its items' textures and captions, laid out vertically or across,
// scrolled, slid in and centred as the owning window's menu view says, with animated arrows.
#include <algorithm>
#include <cmath>

#include "core/text.h"
#include "ui/ui_screen.h"

namespace scene {
namespace {

// The caption colour of a disabled item: a grey blue.
constexpr float kDisabled[3] = {41.0f / 255, 69.0f / 255, 82.0f / 255};
// Arrow sheets hold 4 x 2 frames played at this rate.
constexpr float kArrowFramesPerSecond = 12;
// A word of two double quotes stands for no texture in an item line.
const char* const kNoTexture = "\"\"";

// One menu row in a common form, whether it comes from the run-time lists or the file's lines. The
// tint colours the texture only, not the caption.
struct Item {
    std::string caption;
    std::string texture;
    std::string selectedTexture;
    bool additive = false;
    float tint[3] = {1, 1, 1};
};

std::string textureWord(const std::string& word) { return word == kNoTexture ? std::string() : word; }

// Width in pixels of a run of code points. An underscore adds nothing.
float widthOf(const UiScreen::Font& font, float scale, const std::vector<std::uint32_t>& run) {
    float width = 0;
    for (std::uint32_t code : run)
        if (code != '_')
            width += static_cast<float>(font.font.advance(code));
    return width * scale;
}

// A missing property gives an empty string, which lets the caller pick the default.
std::string firstLowerWord(const assets::UiElement& element, const char* name) {
    const assets::UiProperty* property = element.find(name);
    return property && !property->args.empty() ? core::toLower(property->args[0]) : std::string();
}

}  // namespace

// Gathers the items, finds the selected one and the eased position, measures the captions, then
// places and draws each row. The rectangle is in pixels. The state is not constant because the
// eased position and the arrow spread are kept in it between frames.
void UiScreen::drawMenu(gfx::Device& target, const assets::UiElement& element, State& s, float x, float y, float w,
                        float h, float alpha, float clock) {
    const auto captionLine = [&](const assets::UiProperty& line, std::size_t word) {
        const int number = layoutInt(&line, word, -1, -1);
        return number >= 0 && static_cast<std::size_t>(number) < captions.size() ? captions[number] : std::string();
    };
    std::vector<Item> items;
    // Run-time items replace the file's lines completely, so a list that was set but is empty
    // draws no menu.
    if (s.itemsSet) {
        for (std::size_t i = 0; i < s.items.size(); ++i) {
            Item item;
            item.caption = s.items[i];
            item.texture = i < s.itemTextures.size() ? s.itemTextures[i] : "";
            // The texture lists may be shorter than the captions. A row without a second texture
            // uses its first one when selected.
            item.selectedTexture = i < s.itemSecondTextures.size() ? s.itemSecondTextures[i] : item.texture;
            if (i < s.itemColours.size()) {
                // Red, green and blue from the high byte to the low; the bits above them are
                // ignored. 0xFF8000 gives 1, about 0.5 and 0.
                const std::uint32_t packed = s.itemColours[i];
                item.tint[0] = static_cast<float>((packed >> 16) & 0xFF) / 255;
                item.tint[1] = static_cast<float>((packed >> 8) & 0xFF) / 255;
                item.tint[2] = static_cast<float>(packed & 0xFF) / 255;
            }
            items.push_back(item);
        }
    } else {
        for (const assets::UiProperty& line : element.properties) {
            const std::string name = core::toLower(line.name);
            if (name == "additem") {
                Item item;
                item.caption = captionLine(line, 0);
                items.push_back(item);
            } else if (name == "addtextureditem" && line.args.size() >= 2) {
                Item item;
                item.texture = textureWord(line.args[0]);
                item.selectedTexture = textureWord(line.args[1]);
                item.caption = captionLine(line, 2);
                // Flags are looked for from word 6 onwards; words 0 to 2 hold the two textures and
                // the caption number.
                for (std::size_t word = 6; word < line.args.size(); ++word)
                    if (core::toUpper(line.args[word]) == "ADDITIVE")
                        item.additive = true;
                items.push_back(item);
            }
        }
    }
    const int n = static_cast<int>(items.size());
    // Leaving here keeps the clamps to n - 1 below valid and comes before a clip is set.
    if (n == 0)
        return;

    const float W = outputWidth, H = outputHeight;
    const float L = fourByThree ? W : std::min(H * 16 / 9, W);
    const float dt = frameTime;
    const float itemHeight = layoutFloat(element.find("ItemHeight"), 0, 0.5f);
    // The same fraction gives a row's height from the window height and an icon's width from the
    // layout width. At 1280 by 720, 0.05 gives rows of 36 pixels, a pitch of 39 and icons 64 wide.
    const float itemH = itemHeight * H, pitch = itemH + 3, tI = itemHeight * L;
    const float cx = x + w / 2, cy = y + h / 2;

    MenuView own;
    const MenuView* view = nullptr;
    int selected = 0;
    float position = 0;
    // A registered view supplies its own selection and position. Otherwise the element's state
    // does, and own fills in the rest of a view that is at rest.
    if (const auto found = menuViews.find(core::toLower(element.id)); found != menuViews.end()) {
        view = &found->second;
        selected = std::clamp(view->selected, 0, n - 1);
        position = view->position;
    } else {
        selected = std::clamp(s.selected, 0, n - 1);
        // A negative position means not yet set. It starts on the selected item, so the menu does
        // not slide on its first frame.
        if (s.menuPosition < 0)
            s.menuPosition = static_cast<float>(selected);
        // Closes ten times the frame time of the remaining gap: a frame of 0.02 seconds covers a
        // fifth of it. The limit of 1 prevents overshooting.
        s.menuPosition += std::min(10 * dt, 1.0f) * (static_cast<float>(selected) - s.menuPosition);
        position = s.menuPosition;
        // Larger than any real row number, so no row is treated as still sliding in.
        own.shown = 1e9f;
        own.firstRow = 0;
        own.scrolled = false;
        own.captionAlpha = 1;
        view = &own;
    }
    // How far the easing still has to go, in items. It is 0 once the selection has settled.
    const float d = std::fabs(static_cast<float>(selected) - position);

    float normalScale = 1, highScale = 1;
    const assets::UiProperty* fontProperty = element.find("Font");
    const assets::UiProperty* highProperty = element.find("HighFont");
    const Font* normalFont = fontFor(fontProperty, w, normalScale);
    const Font* highFont = fontFor(highProperty, w, highScale);
    const Colour normalColour = fontProperty ? colourOf(fontProperty, 1) : Colour{1, 1, 1, 0.4f};
    const Colour highColour = highProperty ? colourOf(highProperty, 1) : Colour{1, 1, 1, 1};

    // All captions are measured in one font, the highlighted one if there is one, so the widest
    // width does not change as the selection moves.
    const Font* measureFont = highFont ? highFont : normalFont;
    const float measureScale = highFont ? highScale : normalScale;
    float maxW = 0;
    for (const Item& item : items) {
        if (measureFont && !item.caption.empty()) {
            float width = widthOf(*measureFont, measureScale, codePoints(item.caption));
            if (item.texture.empty() && item.selectedTexture.empty())
                width += 20;
            maxW = std::max(maxW, width);
        } else if (!item.texture.empty() || !item.selectedTexture.empty()) {
            maxW = itemH;
        }
    }

    const bool vertical = firstLowerWord(element, "MenuType") != "horizontal";
    // The clip is given as left, top, width and height in fractions of the window. A vertical menu
    // clips over the full window width, so rows that slide in from the side are cut only at the
    // top and bottom.
    if (element.find("ClipMenu"))
        clip = vertical ? std::array<float, 4>{0, y / H, 1, h / H} : std::array<float, 4>{x / W, y / H, w / W, h / H};

    const bool centred = element.find("OptionCentered") != nullptr;
    const float highlightRoom = layoutFloat(element.find("HighlightItemHeight"), 0, 0);
    const float unselectedOffset = layoutFloat(element.find("UnselectedOffset"), 0, 0);
    const float textXOffset = std::trunc(layoutFloat(element.find("TextXOffset"), 0, 0));
    std::string align = firstLowerWord(element, "Align");
    if (align.empty())
        align = "centre";
    // The distance between items in a centred horizontal menu. With icons 64 wide, captions up to
    // 100 wide give 120, and captions up to 50 give 74.
    const float spacing = maxW != 0 && tI < maxW ? 1.2f * maxW : tI + 10;
    // Puts the first visible row at the menu's top. While a scrolled view moves from item 3 to 4,
    // the rows start one pitch lower and slide up as the position catches up.
    float rowTop = y - static_cast<float>(view->firstRow) * pitch;
    if (view->scrolled)
        rowTop -= (position - static_cast<float>(selected)) * pitch;

    for (int i = 0; i < n; ++i) {
        const Item& item = items[i];
        const bool isSelected = i == selected;
        const Font* font = isSelected ? highFont : normalFont;
        const float scale = isSelected ? highScale : normalScale;

        std::vector<std::uint32_t> run = codePoints(item.caption);
        // Drops characters from the end until the rest and three dots fit. If even the dots are
        // too wide, they alone remain. The row's own font is used, so a caption may be cut
        // differently when it is selected.
        if (s.fitCaptions && font && widthOf(*font, scale, run) > w) {
            const std::vector<std::uint32_t> dots(3, '.');
            // An empty caption has nothing to shorten, however narrow the menu.
            std::vector<std::uint32_t> kept = run;
            while (!kept.empty()) {
                kept.pop_back();
                run = kept;
                run.insert(run.end(), dots.begin(), dots.end());
                if (widthOf(*font, scale, run) <= w)
                    break;
            }
        }
        const float width = font ? widthOf(*font, scale, run) : 0;

        float captionX = cx - width / 2;
        // Only "right" and the two spellings of centre are tested; any other word aligns left, 10
        // pixels in.
        if (align == "right")
            captionX = x + w - 10 - width - textXOffset * static_cast<float>(n);
        else if (align != "centre" && align != "center")
            captionX = x + 10;

        const float fi = static_cast<float>(i);
        float centreY = cy;
        if (vertical && !centred) {
            centreY = rowTop + fi * pitch + pitch / 2;
            // Rows slide in from the left one after another. With shown at 2.25, rows 0 and 1 are
            // in place and row 2 is still 0.75 of the widest caption to the left.
            if (view->shown - fi < 1)
                captionX -= (1 - (view->shown - fi)) * maxW;
        } else if (vertical) {
            // The list moves so that the selected row comes to rest at the middle, and the rows
            // above and below are pushed away to leave room for the highlight.
            centreY = cy + (fi - position) * (itemH + 2);
            if (i > selected)
                centreY += highlightRoom * H + 2;
            else if (i < selected)
                centreY -= highlightRoom * H + 2;
            if (!isSelected)
                captionX += unselectedOffset;
        } else if (centred) {
            captionX += (fi - position) * spacing;
            centreY = isSelected ? cy : cy + unselectedOffset;
        } else {
            // Lays the icons in a row with gaps of 3 pixels. Three icons 64 wide get the offsets
            // -64, 3 and 70.
            captionX += -static_cast<float>(n) * tI / 2 + fi * (tI + 3) + tI / 2;
        }

        float boxX = x, boxY = centreY - itemH / 2, boxW = w, boxH = itemH;
        if (!vertical) {
            boxX = captionX - tI / 2;
            boxY = y;
            boxW = tI;
            boxH = h;
        }
        if (!item.texture.empty() || !item.selectedTexture.empty()) {
            // An unselected texture is inset by 15% on each side, so it is drawn at 70% of its
            // box. The selected one grows to the full box as d falls to 0; at 0.5 it is at 85%.
            const float shrink = isSelected ? 0.15f * d : 0.15f;
            float qx = boxX + boxW * shrink, qy = boxY + boxH * shrink;
            const float qw = boxW * (1 - 2 * shrink), qh = boxH * (1 - 2 * shrink);
            unsigned handle = 0;
            float colour[4] = {item.tint[0], item.tint[1], item.tint[2], alpha};
            if (isSelected) {
                handle = item.selectedTexture.empty() ? 0 : texture(item.selectedTexture);
                // Falls back to the normal texture when the selected one is missing or gives no
                // handle.
                if (!handle && !item.texture.empty())
                    handle = texture(item.texture);
            } else {
                if (vertical)
                    qx += (1 - d) * unselectedOffset;
                else
                    qy += (1 - d) * unselectedOffset;
                handle = item.texture.empty() ? 0 : texture(item.texture);
                colour[3] = std::min(0.5f, alpha);
            }
            const float whole[4] = {0, 0, 1, 1};
            rect(target, qx, qy, qw, qh, handle, whole, colour, item.additive, nullptr);
        }

        if (font && !run.empty()) {
            float colour[4];
            // The list may be shorter than the menu; rows past its end count as enabled.
            if (i < static_cast<int>(view->disabled.size()) && view->disabled[i]) {
                colour[0] = kDisabled[0];
                colour[1] = kDisabled[1];
                colour[2] = kDisabled[2];
                colour[3] = alpha;
            } else {
                const Colour& chosen = isSelected ? highColour : normalColour;
                std::copy(chosen.begin(), chosen.end(), colour);
                // The smaller alpha is taken, not the product: a font colour at 0.4 stays there
                // until the menu's own alpha falls below it.
                colour[3] = std::min(alpha, chosen[3]);
                if (isSelected)
                    colour[3] = std::min(view->captionAlpha, colour[3]);
            }
            // Whole pixels keep the glyphs from landing between two. The text line sits 0.3 of the
            // line height below the row's centre, 6 pixels for a height of 20.
            glyphs(target, *font, scale, std::trunc(captionX),
                   std::trunc(centreY + 0.3f * static_cast<float>(font->font.lineHeight()) * scale), run, colour, 0);
        }
    }
    // A zero width ends the menu's clip, so the arrows and the elements after this one are not cut
    // by it.
    clip[2] = 0;

    if (vertical || maxW == 0 || !element.find("AutoArrows"))
        return;
    float m = 1;
    float spread = maxW;
    if (measureFont) {
        // Arrow size follows the font tier: a tier of 1600 at scale 1 doubles it, to 24 by 48
        // pixels.
        m = std::max(1.0f, static_cast<float>(measureFont->tier) * measureScale / 800);
        const float c = widthOf(*measureFont, measureScale, codePoints(items[selected].caption));
        // The arrows stand just outside the selected caption. A width of 100 with m at 1 gives
        // 82.5 pixels from the centre. Without a caption the widest width is used.
        if (c > 0)
            spread = (c + 15 * m) / 2 + 25 * m;
    }
    // As with the menu position, a negative value means unset, so the arrows start in place and
    // ease only when the caption changes.
    if (s.arrowSpread < 0)
        s.arrowSpread = spread;
    s.arrowSpread += std::min(10 * dt, 1.0f) * (spread - s.arrowSpread);
    const float size = 24 * m;
    // The remainder is taken before the cast so that a long-running clock cannot overflow the
    // integer. It keeps the sign of the clock, so a negative one is brought back into 0 to 7.
    int frame = static_cast<int>(std::fmod(std::trunc(kArrowFramesPerSecond * clock), 8.0f));
    if (frame < 0)
        frame += 8;
    const int column = frame % 4, row = frame / 4;
    const float cell[4] = {static_cast<float>(column) / 4, static_cast<float>(row) / 2,
                           static_cast<float>(column + 1) / 4, static_cast<float>(row + 1) / 2};
    const float white[4] = {1, 1, 1, alpha};
    // An arrow is shown only when there is an item on that side. The outer edges of both lie at
    // the same distance from the centre, which is why the right one subtracts its own width.
    if (selected > 0)
        rect(target, cx - s.arrowSpread, cy - size / 2, size / 2, size, texture("ui_arrow_left"), cell, white, true,
             nullptr);
    if (selected < n - 1)
        rect(target, cx + s.arrowSpread - size / 2, cy - size / 2, size / 2, size, texture("ui_arrow_right"), cell,
             white, true, nullptr);
}

}  // namespace scene
