/*
 * Reads the car groups into nested lists: a "level" line starts a group and a "car" line adds its
 * second word to the newest one, with keywords matched in any case.
 */
#include "gamedata/car_groups.h"

#include "core/byte_reader.h"
#include "core/text.h"
#include "gamedata/keyword_text.h"

namespace assets {

CarGroups parseCarGroups(std::string_view text, const std::string& sourceName) {
    CarGroups groups;
    core::forEachLine(text, [&](std::string_view raw, int number) {
        const auto words = core::splitWords(core::trimmed(withoutComment(raw)));
        if (words.empty())
            return;
        const std::string keyword = core::toLower(std::string(words[0]));
        const auto fail = [&](const std::string& message) {
            throw core::ParseError(sourceName + " line " + std::to_string(number) + ": " + message);
        };
        if (keyword == "level") {
            // The group exists from here on, so a level without cars stays as an empty group and
            // later groups keep their index.
            groups.emplace_back();
        } else if (keyword == "car") {
            // Also guards back() below, which needs at least one group.
            if (groups.empty() || words.size() < 2)
                fail("a Car outside a Level");
            groups.back().emplace_back(words[1]);
        } else {
            fail("unknown keyword " + std::string(words[0]));
        }
    });
    return groups;
}

}  // namespace assets
