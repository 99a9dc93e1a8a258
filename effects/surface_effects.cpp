/*
 * Turns the text into blocks of upper-cased keys and values in file order; lines outside a block,
 * comment lines and keys without a value are dropped.
 */
#include "effects/surface_effects.h"

#include "core/text.h"
#include "gamedata/keyword_text.h"

namespace assets {

std::vector<SurfaceEffects> parseSurfaceEffects(const std::string& text) {
    std::vector<SurfaceEffects> blocks;
    bool inside = false;
    std::vector<std::string_view> words;
    core::forEachLine(text, [&](std::string_view line, int) {
        core::splitWords(line, words);
        if (words.empty() || words[0].front() == ';')
            return;
        const std::string key = core::toUpper(std::string(words[0]));
        const std::string value = words.size() > 1 ? std::string(words[1]) : std::string();
        if (key == "[BEGINSURFACEEFFECT]") {
            blocks.push_back({value, {}});
            inside = true;
        } else if (key == "[ENDSURFACEEFFECT]") {
            inside = false;
        } else if (inside && words.size() > 1) {
            // A repeated key keeps its last value, and words after the second are ignored.
            blocks.back().values[key] = value;
        }
    });
    return blocks;
}

}  // namespace assets
