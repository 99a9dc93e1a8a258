// Builds ".pmd" material texts.
#pragma once

#include "gamedata/pmd_material.h"

#include <vector>

namespace testing_support {

// "Material Program = <program>" (when the program is not empty and not among the properties)
// followed by one "key = value" line per property, lines ending in "\r\n".
std::vector<unsigned char> writePmd(const assets::PmdMaterial& material);

}  // namespace testing_support
