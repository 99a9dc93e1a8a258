// A small game folder for the UI tests: a "ui.dat" of window layouts, captions, ".ddt" textures
// and ".d8f" fonts built in code, and a bitmap font whose glyphs are solid blocks so that drawn
// text can be found in a frame read back from the GPU.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "gamedata/d8f_font.h"
#include "gamedata/ddt_texture.h"
#include "gamedata/ui_window.h"

namespace testing_support {

class TempDir;

class UiGame {
public:
    // "windows\<name>.ui" (the name lower-cased, as the game stores it).
    UiGame& window(const std::string& name, const assets::UiWindow& layout);
    // Leaves out the window's layout "windows\<name>.ui", as a game that lacks the window.
    UiGame& without(const std::string& name);
    // "windows\<folder>\<name>.<extension>", for example the folder "english" and "eng".
    UiGame& captions(const std::string& folder, const std::string& name, const std::string& extension,
                     const std::vector<std::string>& lines);
    // "textures\<name>.ddt".
    UiGame& texture(const std::string& name, const assets::DdtTexture& texture);
    // "fonts\<name>_<tier>.d8f".
    UiGame& font(const std::string& name, int tier, const assets::D8fFont& font);
    // Any entry, as given.
    UiGame& file(const std::string& name, const std::vector<unsigned char>& bytes);
    // Every entry of `other`, in place of an entry of the same name.
    UiGame& add(const UiGame& other);

    // Writes "ui.dat" into the folder and returns the folder, the game folder of the screens.
    std::filesystem::path write(const TempDir& dir) const;

private:
    std::map<std::string, std::vector<unsigned char>> entries_;
};

// An element for a layout: kind, id, rectangle and property lines ("Name word word ...").
assets::UiElement uiElement(const std::string& kind, const std::string& id, float x, float y, float w, float h,
                            const std::vector<std::string>& properties = {});

// A "Menu" element "MENU" over the window's top-left quarter in font "body", its items white and
// the selected one green: one item for each action word, in order.
assets::UiElement greenMenu(const std::vector<std::string>& actions);

// A font of one opaque white page in which every character of `characters` is a solid block of
// `width` x `height` pixels, `rise` pixels above the pen's base line, advancing by `advance`;
// spaces advance by `advance` too.
assets::D8fFont blockFont(const std::string& characters, int width, int height, int rise, int advance);

// The block font the benchmarks draw text with: every character from ' ' to 'Z' a 14 x 20 block,
// rising 18 pixels and advancing 16.
assets::D8fFont upperCaseBlockFont();

}  // namespace testing_support
