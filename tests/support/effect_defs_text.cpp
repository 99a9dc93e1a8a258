/*
 * Joins effect definitions into one CR LF text in the order given, without checking or escaping
 * names or lines; an empty list leaves only the heading line.
 */
#include "tests/support/effect_defs_text.h"

namespace testing_support {

std::string effectDefsText(const std::vector<EffectText>& definitions) {
    std::string text = "; effect definitions\r\n";
    for (const EffectText& def : definitions) {
        text += "[BEGINEFFECT] " + def.name + "\r\n";
        for (const std::string& line : def.lines)
            text += "\t" + line + "\r\n";
        text += "[ENDEFFECT]\r\n\r\n";
    }
    return text;
}

}  // namespace testing_support
