// The playable game's text lines: words for every line the program reads, so that a page that
// shows a wrong line shows wrong words; the other lines keep their numbers ("L<n>").
#pragma once

#include <string>
#include <vector>

namespace testing_support {

// The rival crews' names, crew 1 first (text lines 109 to 116, and 118 to 125 on the pages
// that show a crew's short name).
const std::vector<std::string>& playableCrewNames();

// The English lines of the playable game.
std::vector<std::string> playableGameLines();
// The lines of its second language.
std::vector<std::string> playableSecondLanguageLines();

}  // namespace testing_support
