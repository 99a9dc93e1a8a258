/*
 * Checks that parseCarGroups turns Level and Car lines into one list of car names per level, and
 * that its errors give the file name and line.
 */
#include "gamedata/car_groups.h"

#include "tests/support/parse_error_text.h"

#include <gtest/gtest.h>

namespace {

TEST(CarGroups, GroupsCarsByLevel) {
    const auto groups = assets::parseCarGroups(
        "; car groups\n"
        "LEVEL 1\n"
        "  Car Civic_Type_R ; comment\n"
        "  car Golf extra words\n"
        "\n"
        "level 2\n"
        "Level 3\n"
        "CAR Supra\r\n",
        "arcadeunlock.txt");
    // Keywords match in any case and only the first word after Car is kept. Level 2 has no cars
    // but stays as an empty group.
    EXPECT_EQ(groups, (assets::CarGroups{{"Civic_Type_R", "Golf"}, {}, {"Supra"}}));
}

TEST(CarGroups, ErrorsNameTheLineCountedFromOne) {
    // A Car without a name gets the same message as one outside a level.
    const std::pair<std::string, std::string> cases[] = {
        {"; note\n\nCar Civic\n", "arcadeunlock.txt line 3: a Car outside a Level"},
        {"Level 1\nCar\n", "arcadeunlock.txt line 2: a Car outside a Level"},
        {"Level 1\nTrack Docks\n", "arcadeunlock.txt line 2: unknown keyword Track"},
    };
    for (const auto& [text, message] : cases)
        EXPECT_EQ(testing_support::parseErrorText([&] { assets::parseCarGroups(text, "arcadeunlock.txt"); }), message)
            << text;
}

}  // namespace
