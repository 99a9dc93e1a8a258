#include "gamedata/numbered_list.h"

#include "core/byte_reader.h"
#include "core/layers.h"
#include "tests/support/log_capture.h"
#include "tests/support/parse_error_text.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

namespace {

using Names = std::vector<std::string>;
using testing_support::TempDir;
using testing_support::parseErrorText;

const std::string kSlotMessage = ": expected <slot> = \"<world>\", the slot 0 to 4095";
const std::string kValueMessage = ": expected <slot> = \"<world>\"";

TEST(ParseRouteList, SlotsIndexTheNames) {
    EXPECT_EQ(assets::parseRouteList("3 = 'three'\n10 = \"ten\"\n", "r.toml"),
              (Names{"", "", "", "three", "", "", "", "", "", "", "ten"}));
    EXPECT_EQ(assets::parseRouteList("", "r.toml"), Names{});
    EXPECT_EQ(assets::parseRouteList("4095 = 'last'\n", "r.toml").size(), 4096u);
    EXPECT_EQ(assets::parseRouteList("\" 2\" = 'a'\n\"+1\" = 'b'\n", "r.toml"), (Names{"", "b", "a"}));
    // "07" sorts before "7", so the name of "7" is the one kept.
    EXPECT_EQ(assets::parseRouteList("7 = 'seven'\n07 = 'oh seven'\n", "r.toml").at(7), "seven");
}

TEST(ParseRouteList, BadLinesNameTheirPlace) {
    const struct {
        const char* text;
        std::string message;
    } cases[] = {
        {"1 = 'a'\n4096 = 'x'\n", "r.toml line 2" + kSlotMessage},
        {"-1 = 'x'\n", "r.toml line 1" + kSlotMessage},
        {"0x10 = 'x'\n", "r.toml line 1" + kSlotMessage},
        {"\"1.5\" = 'x'\n", "r.toml line 1" + kSlotMessage},
        {"7a = 'x'\n", "r.toml line 1" + kSlotMessage},
        {"99999999999999999999 = 'x'\n", "r.toml line 1" + kSlotMessage},
        {"\"\" = 'x'\n", "r.toml line 1" + kSlotMessage},
        {"\n1.5 = 'x'\n", "r.toml line 2" + kValueMessage},
        {"3 = 5\n", "r.toml line 1" + kValueMessage},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseErrorText([&] { assets::parseRouteList(c.text, "r.toml"); }), c.message) << c.text;
    EXPECT_EQ(parseErrorText([] { assets::parseRouteList("3 = = 'x'", "r.toml") ; }).rfind("r.toml line 1: ", 0), 0u);
}

class NumberedListLayers : public ::testing::Test {
protected:
    void TearDown() override { core::setLayers({}); }
    TempDir dir;
};

TEST_F(NumberedListLayers, LaterLayersNameSlotsOverEarlierOnes) {
    core::Layers layers;
    layers.folder = (dir.path() / "program").string();
    layers.mods.emplace_back().id = "mod";
    layers.mods.back().folder = (dir.path() / "mod").string();
    core::setLayers(layers);

    EXPECT_EQ(assets::readRouteList(), Names{});
    dir.write("program/config/record-routes.toml", "1 = 'one'\n2 = 'two'\n");
    dir.write("mod/config/record-routes.toml", "1 = 'uno'\n2 = ''\n4 = 'four'\n");
    EXPECT_EQ(assets::readRouteList(), (Names{"", "uno", "two", "", "four"}));
    dir.write("program/config/car-table.toml", "0 = 'car'\n");
    EXPECT_EQ(assets::readNumberedList("car-table.toml"), Names{"car"});

    // A layer with a fault is left out and the others still hold: its fault is logged with its file
    // and line, once while the layers stay as they are.
    dir.write("mod/config/record-routes.toml", "1 = 1\n");
    testing_support::LogCapture log;
    EXPECT_EQ(assets::readRouteList(), (Names{"", "one", "two"}));
    EXPECT_EQ(assets::readRouteList(), (Names{"", "one", "two"}));
    const std::string told = "mod: config/record-routes.toml line 1" + kValueMessage;
    EXPECT_EQ(log.count(told, 3), 1);
    core::setLayers(layers);
    assets::readRouteList();
    EXPECT_EQ(log.count(told, 3), 2);
}

// The list found in the game's files lies below every layer: a layer's row wins over a found one
// and fills a slot nothing was found for, and its empty row leaves the found one. Once the layers
// are set again the found list is gone, so no other configuration sees it.
TEST_F(NumberedListLayers, AFoundListLiesBelowEveryLayerUntilTheLayersAreSetAgain) {
    core::setLayers({(dir.path() / "program").string(), {}});
    assets::setFoundList("record-routes.toml", {"", "found1", "found2", "", "found4"});
    EXPECT_EQ(assets::readRouteList(), (Names{"", "found1", "found2", "", "found4"}));
    EXPECT_EQ(assets::readNumberedList("car-table.toml"), Names{});
    dir.write("program/config/record-routes.toml", "2 = 'two'\n3 = 'three'\n4 = ''\n6 = 'six'\n");
    EXPECT_EQ(assets::readRouteList(), (Names{"", "found1", "two", "three", "found4", "", "six"}));

    core::setLayers({(dir.path() / "program").string(), {}});
    EXPECT_EQ(assets::readRouteList(), (Names{"", "", "two", "three", "", "", "six"}));
}

}  // namespace
