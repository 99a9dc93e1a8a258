// Button-prompt pictures: for a prompt texture of the game's windows, the picture of the control
// the player has really bound to its action, in the style of the device used last, cut from the
// program's picture sheets in "data/prompts" as "prompts.toml" ties textures to actions.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/input_actions.h"

namespace play {

class PromptPictures {
public:
    // The control names of a two-control prompt; empty where the action has no such binding.
    struct Pair {
        std::string keyFirst;
        std::string keySecond;
        std::string padFirst;
        std::string padSecond;
    };

    // Reads the sheets below programFolder/data/prompts and every layer's "prompts.toml", and
    // ties them to the bindings of the "UI" and "DRIVER1" maps. Bad files are logged and skipped.
    PromptPictures(const std::vector<input::ActionMap>& maps, std::string programFolder);

    // The picture specification for a prompt texture on that device; empty for the game's own.
    std::string picture(const std::string& name, const input::PromptDevice& device) const;
    // One control's picture in one style; empty when the style has none.
    std::string glyph(const std::string& style, const std::string& control) const;

private:
    std::string programFolder;
    std::map<std::string, std::string> padPrompts;
    std::map<std::string, std::string> keyPrompts;
    std::map<std::string, Pair> pairs;
    std::map<std::string, std::map<std::string, std::string>> glyphs;
};

// The name pictures are found by: a key's name without "KEY_" lower-cased, a pad button's or
// trigger's own word ("south", "dpad_up", "lt"); empty for every other control.
std::string promptControlName(const input::Control& control);

}  // namespace play
