// Builds ".pmd" material texts.
#pragma once

#include "gamedata/pmd_material.h"

#include <map>
#include <string>
#include <vector>

namespace testing_support {

// "Material Program = <program>" (when the program is not empty and not among the properties)
// followed by one "key = value" line per property, lines ending in "\r\n".
std::vector<unsigned char> writePmd(const assets::PmdMaterial& material);
// The same for a material of `program` with `properties`.
std::vector<unsigned char> writePmd(const std::string& program, const std::map<std::string, std::string>& properties);

}  // namespace testing_support
