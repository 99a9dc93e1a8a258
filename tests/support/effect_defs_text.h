// Writes the game's effect definition texts for tests: each definition's key lines between
// its [BEGINEFFECT] and [ENDEFFECT] lines.
#pragma once

#include <string>
#include <vector>

namespace testing_support {

struct EffectText {
    std::string name;
    std::vector<std::string> lines;  // "KEY value value", as the game writes them
};

std::string effectDefsText(const std::vector<EffectText>& definitions);

}  // namespace testing_support
