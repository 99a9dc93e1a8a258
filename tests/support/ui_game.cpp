/*
 * Gathers the files of a small game in memory, as a map from archive name to bytes, and packs them
 * into one archive at the end. The builder methods serialise their argument and store it through
 * `file`, so a later entry replaces an earlier one of the same name, and they return the object so
 * that calls can be chained. Nothing reaches the disk until `write`. The free functions make the
 * elements and fonts that tests put into such a game.
 */
#include "tests/support/ui_game.h"

#include <sstream>

#include "core/text.h"
#include "tests/support/d8f_font.h"
#include "tests/support/dat_writer.h"
#include "tests/support/ddt_texture.h"
#include "tests/support/temp_dir.h"
#include "tests/support/ui_window.h"

namespace testing_support {

UiGame& UiGame::window(const std::string& name, const assets::UiWindow& layout) {
    return file("windows\\" + core::toLower(name) + ".ui", toBytes(writeUiWindow(layout)));
}

UiGame& UiGame::without(const std::string& name) {
    // Only drops what is stored so far: a later `window` or `add` can bring the layout back.
    // Erasing an absent name does nothing.
    entries_.erase("windows\\" + core::toLower(name) + ".ui");
    return *this;
}

UiGame& UiGame::captions(const std::string& folder, const std::string& name, const std::string& extension,
                         const std::vector<std::string>& lines) {
    // Only the name is lower-cased; folder and extension go in as given.
    return file("windows\\" + folder + "\\" + core::toLower(name) + "." + extension, writeUiCaptions(lines));
}

UiGame& UiGame::texture(const std::string& name, const assets::DdtTexture& texture) {
    // The name keeps its letter case, unlike a window's, so two spellings make two entries.
    return file("textures\\" + name + ".ddt", writeDdt(texture));
}

UiGame& UiGame::font(const std::string& name, int tier, const assets::D8fFont& font) {
    return file("fonts\\" + name + "_" + std::to_string(tier) + ".d8f", writeD8f(font));
}

UiGame& UiGame::file(const std::string& name, const std::vector<unsigned char>& bytes) {
    entries_[name] = bytes;
    return *this;
}

UiGame& UiGame::add(const UiGame& other) {
    for (const auto& [name, bytes] : other.entries_)
        entries_[name] = bytes;
    return *this;
}

std::filesystem::path UiGame::write(const TempDir& dir) const {
    DatWriter archive;
    // The map hands its entries over sorted by name, whatever the order of the builder calls.
    for (const auto& [name, bytes] : entries_)
        archive.stored(name, bytes);
    archive.write(dir, "ui.dat");
    return dir.path();
}

assets::UiElement uiElement(const std::string& kind, const std::string& id, float x, float y, float w, float h,
                            const std::vector<std::string>& properties) {
    assets::UiElement element;
    element.kind = kind;
    element.id = id;
    element.x = x;
    element.y = y;
    element.w = w;
    element.h = h;
    for (const std::string& line : properties) {
        // Words split at white space, with no quoting: "ItemHeight 0.05" becomes the name
        // "ItemHeight" and the single argument "0.05".
        std::istringstream words(line);
        assets::UiProperty property;
        words >> property.name;
        for (std::string word; words >> word;)
            property.args.push_back(word);
        element.properties.push_back(property);
    }
    return element;
}

assets::UiElement greenMenu(const std::vector<std::string>& actions) {
    std::vector<std::string> properties = {"Colour 0", "ItemHeight 0.05", "Font body", "HighFont body 255 0 255 0",
                                           "Align left"};
    // An action must be a single word, since `uiElement` would split one with a space into two
    // arguments and shift the final 0.
    for (const std::string& action : actions)
        properties.push_back("additem 0 0 " + action + " 0");
    return uiElement("Menu", "MENU", 0.1f, 0.1f, 0.5f, 0.5f, properties);
}

assets::D8fFont blockFont(const std::string& characters, int width, int height, int rise, int advance) {
    assets::D8fFont font;
    // The page's 64 bytes are all 1, the index of this opaque white entry.
    font.palette[1] = {255, 255, 255, 255};
    font.spaceWidth = advance;
    font.defaultGlyph = 0xFFFFFFFF;
    // One page of a single opaque block; every glyph samples its middle.
    assets::D8fPage page{8, 8, std::vector<unsigned char>(64, 1)};
    font.pages.push_back(page);
    // Unsigned, so that a character above 127 does not turn into a negative code.
    for (unsigned char c : characters) {
        // The rise is passed negated: 18 pixels above the base line becomes -18.
        assets::D8fGlyph glyph = makeD8fGlyph(c, width, height, -rise, advance);
        glyph.texture = {0.25f, 0.25f, 0.75f, 0.75f};
        font.glyphs.push_back(glyph);
    }
    return font;
}

assets::D8fFont upperCaseBlockFont() {
    std::string characters;
    for (char c = ' '; c <= 'Z'; ++c)
        characters += c;
    return blockFont(characters, 14, 20, 18, 16);
}

}  // namespace testing_support
