/*
 * Loads a window's layout and captions from the game files and keeps what the game changes on it
 * at run time. Most setters store their value in a state record found by the lower-cased element
 * id and leave the layout alone, while moving elements and erasing or duplicating menu items edit
 * the loaded layout itself. The menu methods all find their items through the same helpers, which
 * know the two kinds of item line and where each keeps its words. Meshes and textures are made on
 * the device passed in and released by the destructor, so the device must outlive the screen.
 */
#include "ui/ui_screen.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include "core/text.h"
#include "gamedata/languages.h"
#include "gamedata/ui_captions.h"

namespace scene {
namespace {

bool isItemLine(const assets::UiProperty& property) {
    const std::string name = core::toLower(property.name);
    return name == "additem" || name == "addtextureditem";
}

bool isTexturedItem(const assets::UiProperty& property) { return core::toLower(property.name) == "addtextureditem"; }

// Where an item line keeps its caption number and its action word.
std::size_t captionWord(const assets::UiProperty& item) { return isTexturedItem(item) ? 2 : 0; }
// A textured item has both words two places further on: caption in args[2] and action in args[4],
// against args[0] and args[2] for a plain item.
std::size_t actionWord(const assets::UiProperty& item) { return isTexturedItem(item) ? 4 : 2; }

// The positions of the element's item lines among its properties.
std::vector<std::size_t> itemLines(const assets::UiElement& element) {
    // These are positions in the full property list, so they can be used to erase or insert there;
    // after such an edit they must be worked out again.
    std::vector<std::size_t> lines;
    for (std::size_t i = 0; i < element.properties.size(); ++i)
        if (isItemLine(element.properties[i]))
            lines.push_back(i);
    return lines;
}

// Several elements may share an id, and case is ignored. The pointers lead into the window's own
// list and hold only while no element is added or removed.
std::vector<assets::UiElement*> elementsWithId(assets::UiWindow& window, const std::string& id) {
    std::vector<assets::UiElement*> found;
    const std::string lower = core::toLower(id);
    for (assets::UiElement& element : window.elements)
        if (core::toLower(element.id) == lower)
            found.push_back(&element);
    return found;
}

// The first element with that id that has more than `index` item lines.
assets::UiElement* elementWithItem(assets::UiWindow& window, const std::string& id, std::size_t index) {
    // The index counts within one element, not across those sharing the id: if the first has 2
    // items and the second 5, index 3 means the second element's fourth item.
    for (assets::UiElement* element : elementsWithId(window, id))
        if (itemLines(*element).size() > index)
            return element;
    return nullptr;
}

// Copies a colour given to an element and marks it given, so drawing takes it over the layout's.
void keepColour(bool& given, UiScreen::Colour& to, const float rgba[4]) {
    given = true;
    for (int i = 0; i < 4; ++i)
        to[i] = rgba[i];
}

}  // namespace

// The prompt-picture resolver is shared by every screen; the shell installs it at start-up.
std::function<std::string(const std::string&)>& UiScreen::promptResolver() {
    // A local static is built on first use, so it is ready whenever a caller first asks for it.
    static std::function<std::string(const std::string&)> resolver;
    return resolver;
}

// Keeps an absent word apart from a number too large for an int, so callers can choose a result
// for each. Text that does not start with a number reads as 0, and "12abc" reads as 12.
int layoutInt(const assets::UiProperty* property, std::size_t word, int missing, int outOfRange) {
    if (!property || word >= property->args.size())
        return missing;
    // strtoll sets errno on overflow but never clears it, so an old ERANGE would otherwise look
    // like a new one.
    errno = 0;
    const long long value = std::strtoll(property->args[word].c_str(), nullptr, 10);
    // The limits are tested as well because long long is wider than int: 3000000000 parses without
    // ERANGE but does not fit.
    if (errno == ERANGE || value > INT_MAX || value < INT_MIN)
        return outOfRange;
    return static_cast<int>(value);
}

// Only an absent word gives the missing value; text that is not a number reads as 0.
float layoutFloat(const assets::UiProperty* property, std::size_t word, float missing) {
    if (!property || word >= property->args.size())
        return missing;
    return std::strtof(property->args[word].c_str(), nullptr);
}

// The layout writes alpha first and the result holds it last: the words 128 255 0 0 become red 1,
// green 0, blue 0 and alpha about 0.5. Absent words count as 255, so no property at all and one
// without colour words both give opaque white.
UiScreen::Colour colourOf(const assets::UiProperty* property, std::size_t first) {
    if (!property)
        return {1, 1, 1, 1};
    const float alpha = layoutFloat(property, first, 255) / 255;
    return {layoutFloat(property, first + 1, 255) / 255, layoutFloat(property, first + 2, 255) / 255,
            layoutFloat(property, first + 3, 255) / 255, alpha};
}

namespace {

// The unit quad every element is drawn with.
unsigned unitQuad(gfx::Device& device) {
    // Texture coordinates equal the corner position, so the quad spans a texture exactly once.
    const auto corner = [](float x, float y) {
        gfx::Vertex vertex;
        vertex.position = {x, y, 0};
        vertex.colour = {255, 255, 255, 255};
        vertex.uv = {x, y};
        return vertex;
    };
    // Two triangles that share the diagonal between corners 1 and 3.
    return device.createMesh({corner(0, 0), corner(1, 0), corner(1, 1), corner(0, 1)}, {0, 1, 3, 1, 2, 3});
}

}  // namespace

UiScreen::UiScreen(gfx::Device& device, const std::string& gameFolder, const std::string& windowName,
                   const std::string& languageId)
    : device(device), files(gameFolder) {
    // The archive has to be mounted before the reads below can find the layout and captions in it.
    files.mount("ui.dat");
    const std::string lowerName = core::toLower(windowName);
    const auto layout = files.read("windows\\" + lowerName + ".ui");
    if (!layout)
        throw std::runtime_error("no window " + windowName + " in ui.dat");
    window = assets::parseUiWindow(std::string(layout->begin(), layout->end()), windowName);

    // The current language is the default and stays in use when the given id is empty or matches
    // no loaded language.
    assets::Language language = assets::language();
    if (!languageId.empty()) {
        const std::string wanted = core::toLower(languageId);
        for (const assets::Language& candidate : assets::loadLanguages())
            if (candidate.id == wanted) {
                language = candidate;
                break;
            }
    }
    const auto captionPath = [&](const assets::Language& l) {
        return "windows\\" + l.captions + "\\" + lowerName + "." + l.extension;
    };
    auto captionBytes = files.read(captionPath(language));
    // A window without captions in the chosen language falls back to the English ones. If those
    // are absent too, the caption list stays empty and the menu labels come out blank, but the
    // screen still loads.
    if (!captionBytes)
        captionBytes = files.read(captionPath(assets::englishLanguage()));
    if (captionBytes)
        captions = assets::parseUiCaptions(*captionBytes);

    // Made last, because a constructor that throws does not run the destructor: a missing window
    // above then leaves no mesh behind on the device.
    quadMesh = unitQuad(device);
}

// Reads neither layout nor captions, so no window name is needed and none can be missing.
UiScreen::UiScreen(gfx::Device& device, const std::string& gameFolder, Empty)
    : device(device), files(gameFolder), quadMesh(unitQuad(device)) {}

UiScreen::~UiScreen() { releaseGpu(); }

// Zeroes the mesh handle and empties the maps, so that a second call, such as the destructor's
// after an earlier release, destroys nothing twice.
void UiScreen::releaseGpu() {
    if (quadMesh)
        device.destroyMesh(quadMesh);
    quadMesh = 0;
    // An entry may hold handle 0, which stands for no texture and must not be passed to the
    // device.
    for (const auto& [key, handle] : textures)
        if (handle)
            device.destroyTexture(handle);
    textures.clear();
    // A font entry can be null; otherwise the screen owns each of its page textures.
    for (const auto& [key, font] : fonts)
        if (font)
            for (unsigned page : font->pages)
                device.destroyTexture(page);
    fonts.clear();
    samplers.clear();
}

// Creates the record on first use, so a setter works for an id before, or without, an element of
// that name. Lower-casing here is what makes the setters ignore case; direct lookups in the map
// must do the same.
UiScreen::State& UiScreen::state(const std::string& id) { return states[core::toLower(id)]; }

void UiScreen::setText(const std::string& id, const std::string& text) {
    State& s = state(id);
    s.hasText = true;
    s.text = text;
    // Started again by every call, even when the text has not changed.
    s.textClock = 1.5f;
}

void UiScreen::setVisible(const std::string& id, bool visible) { state(id).visible = visible; }
void UiScreen::setHighlighted(const std::string& id, bool highlighted) { state(id).highlighted = highlighted ? 1 : 0; }
void UiScreen::setSelected(const std::string& id, int selected) { state(id).selected = selected; }
void UiScreen::setValue(const std::string& id, float value) { state(id).value = value; }
void UiScreen::setTexture(const std::string& id, const std::string& name) { state(id).texture = name; }

void UiScreen::setColour(const std::string& id, const float rgba[4]) {
    State& s = state(id);
    // The separate flag lets any colour be given, including all zeros, without it being taken for
    // unset.
    keepColour(s.colourSet, s.colour, rgba);
}

void UiScreen::setTextColour(const std::string& id, const float rgba[4]) {
    State& s = state(id);
    keepColour(s.textColourSet, s.textColour, rgba);
}

void UiScreen::setHighTextColour(const std::string& id, const float rgba[4]) {
    State& s = state(id);
    keepColour(s.highTextColourSet, s.highTextColour, rgba);
}

void UiScreen::setNeedleColour(const std::string& id, const float rgba[4]) {
    State& s = state(id);
    keepColour(s.needleColourSet, s.needleColour, rgba);
}

void UiScreen::setAlpha(const std::string& id, float alpha) { state(id).alpha = alpha; }

void UiScreen::setUVs(const std::string& id, float left, float right, float top, float bottom) {
    State& s = state(id);
    s.uvsSet = true;
    // Both horizontal edges come first, then both vertical ones, rather than corner by corner.
    s.uvs = {left, right, top, bottom};
}

// Kept beside the layout rather than written into it, so moveElements does not shift this
// rectangle.
void UiScreen::setRect(const std::string& id, float x, float y, float width, float height) {
    State& s = state(id);
    s.rectSet = true;
    s.rect = {x, y, width, height};
}

void UiScreen::setMenuItemTextures(const std::string& id, std::vector<std::string> first) {
    State& s = state(id);
    s.itemTextures = std::move(first);
    // Without this, second textures from an earlier call of the other overload would stay paired
    // with the new first ones.
    s.itemSecondTextures.clear();
}

void UiScreen::setMenuItemTextures(const std::string& id, std::vector<std::string> first,
                                   std::vector<std::string> second) {
    State& s = state(id);
    s.itemTextures = std::move(first);
    s.itemSecondTextures = std::move(second);
}

void UiScreen::setMenuCaptions(const std::string& id, std::vector<std::string> captions) {
    State& s = state(id);
    s.items = std::move(captions);
    // Tells an empty list that was given from no list at all. menuCaptions reads only the layout
    // and does not return these.
    s.itemsSet = true;
}

void UiScreen::setMenuView(const std::string& id, MenuView view) { menuViews[core::toLower(id)] = std::move(view); }

// Looks up without creating a record. An id that no setter has touched counts as visible, and so
// does one that no element has.
bool UiScreen::visible(const std::string& id) const {
    const auto found = states.find(core::toLower(id));
    return found == states.end() || found->second.visible;
}

void UiScreen::restartTickers() {
    for (auto& [id, s] : states)
        for (State::Ticker& ticker : s.tickers)
            ticker.active = false;
}

// The range includes from but not to, and the layout itself changes, so calls add up: moving 100
// to 200 by 50 takes an element at 100 to 150, and the same call again takes it to 200.
void UiScreen::moveElements(float from, float to, float distance) {
    for (assets::UiElement& element : window.elements)
        if (element.y >= from && element.y < to)
            element.y += distance;
}

// The width is stored under the font's name, not the element's id, so elements that name the same
// font share it. Both the normal and the highlighted font are covered.
void UiScreen::setFixedWidth(const std::string& id, float width) {
    const assets::UiElement* element = window.find(id);
    if (!element)
        return;
    for (const char* name : {"Font", "HighFont"}) {
        const assets::UiProperty* font = element->find(name);
        if (font && !font->args.empty())
            fixedWidths[core::toLower(font->args[0])] = width;
    }
}

void UiScreen::setView(const std::string& id, View view) { views[core::toLower(id)] = std::move(view); }

void UiScreen::setPromptPictures(std::function<std::string(const std::string&)> resolver) {
    promptResolver() = std::move(resolver);
}

std::vector<std::string> UiScreen::menuCaptions(const std::string& id) const {
    std::vector<std::string> result;
    const assets::UiElement* element = window.find(id);
    if (!element)
        return result;
    for (std::size_t line : itemLines(*element)) {
        const assets::UiProperty& item = element->properties[line];
        const int number = layoutInt(&item, captionWord(item), -1, -1);
        // A number that is absent, negative or past the last caption gives an empty label instead
        // of being skipped, so the result has one entry per item line.
        result.push_back(number >= 0 && static_cast<std::size_t>(number) < captions.size() ? captions[number] : "");
    }
    return result;
}

std::vector<std::string> UiScreen::menuActions(const std::string& id) const {
    std::vector<std::string> result;
    const assets::UiElement* element = window.find(id);
    if (!element)
        return result;
    for (std::size_t line : itemLines(*element)) {
        const assets::UiProperty& item = element->properties[line];
        if (item.args.empty())
            continue;
        const std::size_t word = actionWord(item);
        // A line too short to hold an action still gives an empty entry; only a line with no words
        // at all is left out.
        result.push_back(word < item.args.size() ? core::toLower(item.args[word]) : "");
    }
    return result;
}

bool UiScreen::verticalMenu(const std::string& id) const {
    const assets::UiElement* element = window.find(id);
    const assets::UiProperty* type = element ? element->find("MenuType") : nullptr;
    // Vertical is the default: an unknown id, an absent MenuType and any word but "horizontal" all
    // count as vertical.
    return !(type && !type->args.empty() && core::toLower(type->args[0]) == "horizontal");
}

void UiScreen::eraseMenuItem(const std::string& id, const std::string& action) {
    const std::string wanted = core::toLower(action);
    // Removes each match from every element with the id, unlike the two methods below, which
    // change a single element.
    for (assets::UiElement* element : elementsWithId(window, id)) {
        auto& properties = element->properties;
        std::erase_if(properties, [&](const assets::UiProperty& property) {
            if (!isItemLine(property))
                return false;
            // An item too short to have an action never matches, not even when the wanted action
            // is empty.
            const std::size_t word = actionWord(property);
            return word < property.args.size() && core::toLower(property.args[word]) == wanted;
        });
    }
}

// Later items of that element move down by one, so erasing several by index should go from the
// highest to the lowest. An index no element has changes nothing.
void UiScreen::eraseMenuItemAt(const std::string& id, std::size_t index) {
    if (assets::UiElement* element = elementWithItem(window, id, index))
        element->properties.erase(element->properties.begin() + itemLines(*element)[index]);
}

// The copy goes right behind its original: duplicating index 1 of A, B, C gives A, B, B, C. An
// index no element has changes nothing.
void UiScreen::duplicateMenuItem(const std::string& id, std::size_t index) {
    if (assets::UiElement* element = elementWithItem(window, id, index)) {
        const std::size_t at = itemLines(*element)[index];
        const assets::UiProperty copy = element->properties[at];
        element->properties.insert(element->properties.begin() + at + 1, copy);
    }
}

}  // namespace scene
