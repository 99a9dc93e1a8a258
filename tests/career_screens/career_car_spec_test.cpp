#include "career_screens/career_car_spec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "gamedata/car_defs.h"
#include "tests/career_screens/garage_screen_fixture.h"

namespace {

using tarnvale::CareerCarSpec;

// Makers of the catalogue parts by level 0 to 3.
const char* const kSpecSuppliers[] = {"Arlo", "Brennan", "KesTrel", "Vantor"};

// The spec sheet and its logo page over their windows, on a car of model "alpha" with no parts,
// whose every part category holds one part of each level 0 to 3; the career has unlocked level
// 1 of every part slot and nothing of the look or paint.
class CareerCarSpecTest : public career_testing::GarageScreenTest {
protected:
    void SetUp() override {
        GarageScreenTest::SetUp();
        auto parts = std::make_shared<game::PartsData>();
        for (auto& category : parts->catalogue.parts)
            for (int level = 0; level < 4; ++level) {
                assets::PerformancePart part;
                part.level = level;
                part.supplier = kSpecSuppliers[level];
                category.push_back(part);
            }
        tables.data->parts = parts;
        layout("car_stats", testing_support::carSpecLayout().elements);
        layout("car_stats_partial", testing_support::carSpecLayout(false).elements);
        layout("car_statslogos", testing_support::carSpecLogosLayout().elements);
        window = open("car_stats");
        logos = open("car_statslogos");

        sheet.lines = &lines;
        sheet.career = career.get();
        sheet.car = game::career::newCarRecord(*tables.data, 1);
        sheet.car.parts.fill(-1);
        model = static_cast<std::size_t>(game::career::recordCar(sheet.car, *tables.data));
        auto& player = career->state.player;
        player.partLevels[model].fill(1);
        player.lookLevels[model].fill(-1);
        player.paintLevels[model] = -1;
    }

    const scene::UiScreen::State& at(const std::string& id) { return window->screen->state(id); }
    bool pulses(const std::string& id) const {
        return std::find(sheet.pulsing.begin(), sheet.pulsing.end(), id) != sheet.pulsing.end();
    }

    std::unique_ptr<play::FrontEndWindow> window;
    std::unique_ptr<play::FrontEndWindow> logos;
    CareerCarSpec sheet;
    std::size_t model = 0;
};

struct SpecIcon {
    const char* id;
    const char* texture;
    bool pulse;
};

TEST_F(CareerCarSpecTest, PerformanceRowsShowTheFittedLevelWhatCanBeBoughtAndWhatIsLocked) {
    sheet.car.parts[0] = 2;  // row P2: the level-2 part; row P1 has none
    sheet.own = true;
    EXPECT_FALSE(sheet.open(*window));
    EXPECT_FALSE(sheet.logosShown);

    const SpecIcon own[] = {
        {"P1-1", "ui_mod_available", true},  {"P1-2", "ui_mod_available", true},
        {"P1-3", "ui_mod_locked", false},    {"P1-4", "ui_mod_locked", false},
        {"P2-1", "ui_mod_available", false}, {"P2-2", "ui_mod_available", false},
        {"P2-3", "ui_mod_got", false},       {"P2-4", "ui_mod_locked", false},
    };
    for (const SpecIcon& icon : own) {
        SCOPED_TRACE(icon.id);
        EXPECT_TRUE(at(icon.id).visible);
        EXPECT_FLOAT_EQ(at(icon.id).alpha, 1.0f);
        EXPECT_EQ(at(icon.id).texture, icon.texture);
        EXPECT_EQ(pulses(icon.id), icon.pulse);
    }
    EXPECT_TRUE(pulses("KEYICON3"));
    EXPECT_TRUE(at("LOGO_BUT").visible);
    EXPECT_TRUE(at("LOGO_TEXT").visible);

    // A rival's car with the same parts: nothing is locked and the logo page comes at once.
    sheet.own = false;
    EXPECT_TRUE(sheet.open(*window));
    EXPECT_TRUE(sheet.logosShown);
    const SpecIcon rival[] = {
        {"P1-3", "ui_mod_available", true},
        {"P1-4", "ui_mod_available", true},
        {"P2-3", "ui_mod_got", false},
        {"P2-4", "ui_mod_available", true},
    };
    for (const SpecIcon& icon : rival) {
        SCOPED_TRACE(icon.id);
        EXPECT_EQ(at(icon.id).texture, icon.texture);
        EXPECT_EQ(pulses(icon.id), icon.pulse);
    }
    EXPECT_FALSE(at("LOGO_BUT").visible);
    EXPECT_FALSE(at("LOGO_TEXT").visible);
}

TEST_F(CareerCarSpecTest, LookRowsFollowTheModelsPartListsAndPaintFollowsTheFinishes) {
    assets::CarDef def;
    def.id = "alpha";
    def.displayName = "Alpha Coupe";
    def.standardParts = {{"FBUMP", "fb_std"}, {"BONNET", "none"}, {"RBUMP", "rb_std"}};
    def.customParts = {{"BONNET", "bonnet_a", ""}, {"RBUMP", "rb_a", ""}, {"SPOILER", "wing_a", ""}};
    tables.data->cars[model].def = &def;
    auto& player = career->state.player;
    player.lookLevels[model][2] = 0;  // bonnets unlocked
    player.lookLevels[model][9] = 0;  // neon unlocked
    player.paintLevels[model] = 0;    // metallic unlocked, pearl not
    sheet.car.visual[2] = 1;
    sheet.car.metalColour = 0x00C3C3C3;  // differs from the base colour
    sheet.car.pearlColour = 0x008B8B8B;  // the base colour but for the top byte
    sheet.own = true;
    sheet.open(*window);

    EXPECT_EQ(at("CARVAL").text, "Alpha Coupe");
    // Front bumper: only its standard part; side skirts: nothing at all.
    for (const char* n : {"1", "3"}) {
        SCOPED_TRACE(n);
        EXPECT_FLOAT_EQ(at(std::string("VB") + n).colour[0], 40.0f / 255.0f);
        EXPECT_FALSE(at(std::string("V") + n + "-1").visible);
    }
    const SpecIcon own[] = {
        {"V2-1", "ui_mod_got", false},       // a bonnet fitted
        {"V4-1", "ui_mod_locked", false},    // rear bumpers offered but locked
        {"V5-1", "ui_mod_locked", false},    // a spoiler without a standard part
        {"V8-1", "ui_mod_available", true},  // neon: every model offers it
        {"V7-1", "ui_mod_got", false},
        {"V7-2", "ui_mod_locked", false},
    };
    for (const SpecIcon& icon : own) {
        SCOPED_TRACE(icon.id);
        EXPECT_TRUE(at(icon.id).visible);
        EXPECT_EQ(at(icon.id).texture, icon.texture);
        EXPECT_EQ(pulses(icon.id), icon.pulse);
    }
    EXPECT_FLOAT_EQ(at("VB2").colour[0], 1.0f);

    // A rival's car: finishes still locked for the player show got when it has them.
    sheet.own = false;
    player.paintLevels[model] = -1;
    sheet.open(*window);
    EXPECT_EQ(at("V4-1").texture, "ui_mod_available");
    EXPECT_EQ(at("V7-1").texture, "ui_mod_got");
    EXPECT_EQ(at("V7-2").texture, "ui_mod_available");
    tables.data->cars[model].def = nullptr;
}

TEST_F(CareerCarSpecTest, IconsMissingFromTheWindowAreSkipped) {
    window = open("car_stats_partial");
    career->state.player.paintLevels[model] = 1;
    sheet.car.metalColour = sheet.car.baseColour;
    sheet.own = true;
    sheet.open(*window);
    EXPECT_FALSE(pulses("P1-4"));
    EXPECT_FALSE(pulses("V7-2"));
    EXPECT_TRUE(pulses("P1-2"));
    EXPECT_TRUE(pulses("V7-1"));
}

TEST_F(CareerCarSpecTest, ValuesShowTruncatedPowerModelClassAndMoney) {
    sheet.car.power = 199.9f;
    sheet.car.spent = 0;
    sheet.car.won = 1500.7f;
    sheet.own = true;
    sheet.open(*window);
    EXPECT_EQ(at("BHPVAL").text, "199");
    EXPECT_EQ(at("CARVAL").text, "alpha");
    EXPECT_EQ(at("CLASSVAL").text, std::to_string(tables.data->classOf(199.9f) + 1));
    EXPECT_EQ(at("SPENT").text, "L432");
    EXPECT_EQ(at("WINNINGS").text, tarnvale::careerMoney(1500));
    EXPECT_FALSE(at("VALUE").text.empty());

    sheet.car.spent = 2000;
    sheet.car.won = 0;
    sheet.car.power = 5000;
    sheet.open(*window);
    EXPECT_EQ(at("SPENT").text, tarnvale::careerMoney(2000));
    EXPECT_EQ(at("WINNINGS").text, "L432");
    EXPECT_EQ(at("CLASSVAL").text, "1");
}

TEST_F(CareerCarSpecTest, LogoPageShowsTheMakersOfFittedPartsAndStockForTheRest) {
    sheet.car.parts[0] = 2;  // row 2: suspension by "KesTrel"
    sheet.car.parts[2] = 3;  // row 7: nitro by "Vantor"
    sheet.openLogos(*logos);
    for (int k = 1; k <= 7; ++k) {
        SCOPED_TRACE(k);
        const bool fitted = k == 2 || k == 7;
        EXPECT_EQ(logos->screen->state("LOGO" + std::to_string(k)).visible, fitted);
        EXPECT_EQ(logos->screen->state("STOCK" + std::to_string(k)).visible, !fitted);
    }
    EXPECT_EQ(logos->screen->state("LOGO2").texture, "ui_kestrel_on");
    EXPECT_EQ(logos->screen->state("LOGO7").texture, "ui_vantor_on");
}

TEST_F(CareerCarSpecTest, SelectTwoTogglesTheLogoPageOfAnOwnCarOnly) {
    sheet.own = true;
    sheet.open(*window);
    EXPECT_EQ(sheet.step(frontend::UiCode::Select2, sounds), CareerCarSpec::kShowLogos);
    later();
    EXPECT_EQ(sheet.step(frontend::UiCode::Select2, sounds), CareerCarSpec::kHideLogos);
    later();
    EXPECT_EQ(sheet.step(frontend::UiCode::Select, sounds), CareerCarSpec::kNothing);
    EXPECT_EQ(sheet.step(frontend::UiCode::Back, sounds), CareerCarSpec::kBack);
    EXPECT_EQ(timesPlayed("CLICK"), 3);

    sheet.own = false;
    EXPECT_TRUE(sheet.open(*window));
    later();
    EXPECT_EQ(sheet.step(frontend::UiCode::Select2, sounds), CareerCarSpec::kNothing);
    EXPECT_TRUE(sheet.logosShown);
    EXPECT_EQ(timesPlayed("CLICK"), 3);
}

TEST_F(CareerCarSpecTest, AvailableIconsOfAnOwnCarPulseTogether) {
    sheet.car.parts[0] = 2;
    sheet.own = true;
    sheet.open(*window);
    sheet.animate(*window, 1.0f);  // past a full turn: the phase restarts at 0
    EXPECT_FLOAT_EQ(at("P1-1").alpha, 0.5f);
    EXPECT_FLOAT_EQ(at("KEYICON3").alpha, 0.5f);
    sheet.animate(*window, 0.1f);
    EXPECT_NEAR(at("P1-1").alpha, (std::sin(0.8f) + 1.0f) * 0.5f, 1e-5f);
    EXPECT_FLOAT_EQ(at("P2-3").alpha, 1.0f);  // got: still
    EXPECT_FLOAT_EQ(at("P2-1").alpha, 1.0f);  // below the fitted level: still

    // Refilling the grid stills the pulse first; a rival's car does not pulse.
    sheet.own = false;
    sheet.open(*window);
    sheet.animate(*window, 1.0f);
    EXPECT_FLOAT_EQ(at("P1-1").alpha, 1.0f);
}

TEST_F(CareerCarSpecTest, WithoutACareerTheSheetDoesNothing) {
    sheet.career = nullptr;
    sheet.own = true;
    EXPECT_FALSE(sheet.open(*window));
    sheet.openLogos(*logos);
    EXPECT_TRUE(at("BHPVAL").text.empty());
    EXPECT_TRUE(at("P1-1").texture.empty());
    EXPECT_TRUE(logos->screen->state("LOGO1").texture.empty());
    EXPECT_TRUE(logos->screen->visible("STOCK1"));
}

}  // namespace
