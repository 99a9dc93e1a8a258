// One of the game's menu windows loaded for drawing: its layout and captions from "ui.dat", the
// run-time record of every element the program touches, the textures and bitmap fonts it draws
// with, the mapping from layout fractions to output pixels, and the text layout the race HUD uses.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/game_files.h"
#include "gamedata/d8f_font.h"
#include "gamedata/ui_window.h"
#include "platform/gfx_device.h"

namespace scene {

class UiScreen {
public:
    using Colour = std::array<float, 4>;

    // The run-time record of one element, kept by lower-cased id and made with these defaults
    // on first use.
    struct State {
        struct Ticker {
            std::string text;
            int id = -1;
            bool active = false;
            float offset = 0;  // pixels scrolled
            float fade = 0;    // fade-in, 0 to 1
            float ramp = 0;    // speed ramp, 0 to 1
            float end = 0;     // the offset at which the text starts again
        };

        bool visible = true;
        // -1: highlighted when the layout has a "Highlight" property; 0 or 1 forces it.
        int highlighted = -1;
        bool hasText = false;
        bool wrap = false;
        bool fitCaptions = false;
        float scroll = 0;
        float textClock = 1.5f;
        unsigned movie = 0;
        std::string text;
        float value = 0;
        int chartColumn = 0;
        int chartRow = 0;
        int chartColumns = 49;
        float chartPulse = 0;
        std::string texture;
        std::vector<std::string> itemTextures;
        std::vector<std::string> itemSecondTextures;
        std::vector<std::uint32_t> itemColours;  // 0xAARRGGBB, the alpha byte unused
        bool colourSet = false;
        bool textColourSet = false;
        bool needleColourSet = false;
        bool rectSet = false;
        bool highTextColourSet = false;
        Colour colour{};
        Colour textColour{};
        Colour needleColour{};
        Colour highTextColour{};
        float pulse = 1;
        float alpha = 1;
        std::array<float, 4> rect{};  // x, y, width, height in window fractions
        bool uvsSet = false;
        std::array<float, 4> uvs{};  // left, right, top, bottom
        int selected = 0;
        float menuPosition = -1;
        float arrowSpread = -1;
        bool itemsSet = false;
        std::vector<std::string> items;
        std::array<Ticker, 2> tickers;
    };

    // A bitmap font at one size tier, with one RGBA texture per page.
    struct Font {
        assets::D8fFont font;
        int tier = 0;  // the size of the file loaded, which stands in for a missing size
        std::vector<unsigned> pages;
    };

    // An element's horizontal placement in output pixels; `unit` is one window width in pixels.
    struct Span {
        float x = 0;
        float width = 0;
        float unit = 0;
    };

    // The ghost copies of a highlighted text: their alpha cap and how far each glyph grows.
    struct Ghost {
        float alpha = 0;
        float grow = 0;
    };

    // What a "3d" element hands to its view callback.
    struct ViewRect {
        float x = 0;
        float y = 0;
        float width = 0;
        float height = 0;
        float outputWidth = 0;
        float outputHeight = 0;
        float aspect = 1;
    };

    // One element's transition look for a frame.
    struct ElementLook {
        float offsetX = 0;
        float offsetY = 0;
        float alpha = 1;
        float scale = 1;
        float flash = 0;
        bool hidden = false;
    };

    // A straight line drawn over the window after its elements.
    struct Line {
        float x0 = 0;
        float y0 = 0;
        float x1 = 0;
        float y1 = 0;
        Colour colour{1, 1, 1, 1};
        float width = 1;  // pixels at the 800 size tier
        bool shadow = false;
        bool pixels = false;  // the end points are output pixels already
    };

    // How one menu element is drawn this frame, handed over by the window that owns it.
    struct MenuView {
        int selected = 0;
        float position = 0;
        float shown = 0;
        int firstRow = 0;
        bool scrolled = false;
        float captionAlpha = 1;
        std::vector<bool> disabled;
        int helpCaption = -1;
    };

    using View = std::function<void(gfx::Device&, const ViewRect&)>;

    // Mounts "ui.dat" of the game folder and loads the window with its captions in the language
    // of that id (the current one when empty or unknown). Throws std::runtime_error when the
    // window does not exist and passes on errors of the archive and the layout.
    UiScreen(gfx::Device& device, const std::string& gameFolder, const std::string& window,
             const std::string& language = "");
    // A window that stands in for one the game's files cannot give: no elements, nothing drawn,
    // every setter and query harmless.
    struct Empty {};
    UiScreen(gfx::Device& device, const std::string& gameFolder, Empty);
    ~UiScreen();
    UiScreen(const UiScreen&) = delete;
    UiScreen& operator=(const UiScreen&) = delete;

    // Element state; each setter makes the element's record when it has none.
    State& state(const std::string& id);
    void setText(const std::string& id, const std::string& text);
    void setVisible(const std::string& id, bool visible);
    void setHighlighted(const std::string& id, bool highlighted);
    void setSelected(const std::string& id, int selected);
    void setValue(const std::string& id, float value);
    void setTexture(const std::string& id, const std::string& name);
    void setColour(const std::string& id, const float rgba[4]);
    void setTextColour(const std::string& id, const float rgba[4]);
    void setHighTextColour(const std::string& id, const float rgba[4]);
    void setNeedleColour(const std::string& id, const float rgba[4]);
    void setAlpha(const std::string& id, float alpha);
    void setUVs(const std::string& id, float left, float right, float top, float bottom);
    void setRect(const std::string& id, float x, float y, float width, float height);
    void setMenuItemTextures(const std::string& id, std::vector<std::string> first);
    void setMenuItemTextures(const std::string& id, std::vector<std::string> first, std::vector<std::string> second);
    void setMenuView(const std::string& id, MenuView view);
    // A menu element's own item texts, drawn instead of the layout's item captions.
    void setMenuCaptions(const std::string& id, std::vector<std::string> captions);

    // True for an element never touched; makes no record.
    bool visible(const std::string& id) const;
    void restartTickers();
    // Moves every layout element whose y lies in [from, to) down by `distance`.
    void moveElements(float from, float to, float distance);
    // A fixed glyph advance, in units of a 640-wide window, for the fonts of that element.
    void setFixedWidth(const std::string& id, float width);
    void setView(const std::string& id, View view);
    // The process-wide resolver from a lower-cased texture name to a prompt-picture
    // specification; an empty function switches prompt pictures off.
    static void setPromptPictures(std::function<std::string(const std::string&)> resolver);

    // The item lines ("additem", "addtextureditem") of a menu element.
    std::vector<std::string> menuCaptions(const std::string& id) const;
    std::vector<std::string> menuActions(const std::string& id) const;
    bool verticalMenu(const std::string& id) const;
    void eraseMenuItem(const std::string& id, const std::string& action);
    void eraseMenuItemAt(const std::string& id, std::size_t index);
    void duplicateMenuItem(const std::string& id, std::size_t index);

    // Draws the window for an output of width x height pixels at `clock` seconds, into the frame
    // the caller has begun: every element by its kind, then the free lines.
    void draw(gfx::Device& device, float width, float height, float clock);
    // Draws a menu element's items in the output-pixel rectangle x, y, w, h.
    void drawMenu(gfx::Device& device, const assets::UiElement& element, State& state, float x, float y, float w,
                  float h, float alpha, float clock);

    // Textures by name (the game's ".ddt" with language variants, or a composed prompt
    // picture); 0 when nothing could be made. Misses are cached.
    unsigned texture(const std::string& name);
    // The size tiers of the game's fonts.
    static constexpr int kFontTiers[] = {640, 800, 1024, 1280, 1600};
    // A font at a size tier, or at the nearest tier the game has when it lacks that one; null
    // when it cannot be loaded. Misses are cached.
    Font* font(const std::string& name, int tier);
    // What a font loaded for a tier is scaled by to draw at that tier's size.
    static float tierScale(const Font& font, int tier);
    int fontWidth(float width, float height) const;
    int nativeFontWidth(float width, float height) const;
    // The font named by the property's first word and the scale to draw it at.
    Font* fontFor(const assets::UiProperty* property, float unitWidth, float& scale);
    Span span(float x, float width, int mode, float parentX, float parentWidth) const;
    // One quad from output-pixel corners in the order top-left, top-right, bottom-right,
    // bottom-left (the third is implied); uv is left, top, right, bottom.
    void quad(gfx::Device& device, const float corners[4][2], unsigned texture, const float uv[4],
              const float colour[4], bool additive, const float cornerColours[4][4]) const;
    void rect(gfx::Device& device, float x, float y, float width, float height, unsigned texture, const float uv[4],
              const float colour[4], bool additive, const float cornerColours[4][4]) const;

    // Text: measuring and drawing glyph runs, an element's text, a ticker, and free text.
    float measure(const Font& font, float scale, const std::vector<std::uint32_t>& codePoints) const;
    void glyphs(gfx::Device& device, const Font& font, float scale, float x, float y,
                const std::vector<std::uint32_t>& codePoints, const float colour[4], float fixedAdvance);
    void ghostGlyphs(gfx::Device& device, const Font& font, float scale, float x, float y,
                     const std::vector<std::uint32_t>& codePoints, const float colour[4], float fixedAdvance,
                     const Ghost& ghost);
    void text(gfx::Device& device, const assets::UiElement& element, State& state, const Span& span, float y,
              float height, const std::string& text, float alpha);
    void ticker(gfx::Device& device, State::Ticker& ticker, const std::string& fontName, const float colour[3],
                const Span& span, float y, float height, const std::string& text, int id, float speed,
                float alpha);
    void drawText(gfx::Device& device, float outputWidth, float outputHeight, const std::string& fontName, float x,
                  float y, const std::string& text, const float colour[4]);
    float textWidth(float outputWidth, float outputHeight, const std::string& fontName, const std::string& text);
    float textStep(float outputWidth, float outputHeight, const std::string& fontName, float step);
    static float textScale(float outputWidth, float outputHeight);

    float lastClock = -1;
    float frameTime = 0;
    gfx::Device& device;
    core::GameFiles files;
    assets::UiWindow window;
    std::vector<std::string> captions;
    std::map<std::string, State> states;
    std::vector<ElementLook> looks;
    std::map<std::string, MenuView> menuViews;
    bool framesOnly = false;
    std::vector<Line> lines;
    // x, y, width, height as fractions of the output; all 0 means no clipping.
    std::array<float, 4> clip{};
    std::map<std::string, View> views;
    std::map<std::string, float> fixedWidths;
    float outputWidth = 1280;
    float outputHeight = 720;
    int fourByThree = 0;
    bool anchorSides = false;
    int spanFonts = 0;

private:
    std::map<std::string, unsigned> textures;
    std::map<unsigned, gfx::Sampler> samplers;
    std::map<std::string, std::unique_ptr<Font>> fonts;
    unsigned quadMesh = 0;

    static std::function<std::string(const std::string&)>& promptResolver();
    // The caption line named by the element's "Caption" property; empty when out of range.
    std::string caption(const assets::UiElement& element) const;
    void drawMeter(gfx::Device& device, const assets::UiElement& element, const State& state, float x, float y,
                   float w, float h, const float uv[4], float alpha, bool additive);
    void drawLines(gfx::Device& device);
    static std::vector<std::uint32_t> codePoints(const std::string& text);
    static float textCorrection(float height);
    unsigned promptPicture(const std::string& specification);
    void releaseGpu();
};

// Reads word i of a layout property as a decimal integer the way the game's files mean it
// (leading digits, anything else 0); a value beyond int is out of range and gives `outOfRange`.
int layoutInt(const assets::UiProperty* property, std::size_t word, int missing, int outOfRange);
// Reads word i as a float (a word that is not a number reads as 0); `missing` when absent.
float layoutFloat(const assets::UiProperty* property, std::size_t word, float missing);
// The colour words of a property from word `first`: alpha, red, green, blue, 0 to 255 each
// (a missing word counts 255); opaque white without the property. RGBA 0 to 1.
UiScreen::Colour colourOf(const assets::UiProperty* property, std::size_t first);

}  // namespace scene
