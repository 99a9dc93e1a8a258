// Builds the game's profile name file ("USERDATA" of a profile folder): the 4-byte tag, the
// name's UTF-16 units and, unless left out, the ending 0 unit.
#pragma once

#include <string>
#include <vector>

namespace testing_support {

std::vector<unsigned char> profileNameFile(const std::u16string& units, bool ended = true);

}  // namespace testing_support
