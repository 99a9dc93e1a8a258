#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "career_screens/career_flyby.h"
#include "career_screens/career_info_screens.h"
#include "career_screens/career_text.h"
#include "tests/career_screens/info_screens_fixture.h"
#include "views/city_map_view.h"
#include "views/route_preview.h"

namespace {

using frontend::UiCode;

constexpr float kMapStep = 1.0f / 60.0f;

class CareerCityMapTest : public career_testing::InfoViewsTest {
protected:
    void SetUp() override {
        InfoViewsTest::SetUp();
        layout("careercitymap", career_testing::cityMapLayout());
        layout("careercitymap_bare", career_testing::cityMapLayout(false));
        window = open("careercitymap");
        auto& data = *tables.data;
        // "moor" is a district word that no text line names: numbered after the nine lines.
        data.districts = {"none", "Docks", "Hill", "", "", "", "", "", "", "", "Moor"};
        data.crewLogos[3] = "ui_logo_three";
        data.crews[3].file.circuits = {{"hill", "Ring", 1.0f, 0}};
        data.crews[3].file.members = {{"Leader Three", "L3", 1, 1}, {"Second", "S", 1, 1}};
        data.crews[3].file.respectFactors = {0, 0, 5, 0, 0, 0, 0, 0, 0, 0};
        data.crews[4].file.members.clear();
        data.crews[5].file.circuits = {{"moor", "Ring", 1.0f, 0}};
        // The speech clips the game's files give the city and its districts; crew 6's is unknown.
        data.names.narration = {"narrTWN", "narrRK", "narrGLM", "narrHL", "narrMOR", "narrBY", "", "narrPTS", "narrVO"};
        career->state.crews[3].respect = 1200;
        career->state.crews[3].challengesWon = {0, 1, 0};
    }
    // The menu moved to an item by the window's own handling, then the page's step.
    bool moveTo(int item, UiCode code = UiCode::None) {
        window->menus->find("MENU")->select(item);
        return info.stepMap(*window, code, sounds);
    }
    // Animates for `seconds` in frame steps and gathers every narration request.
    std::vector<std::string> frames(float seconds) {
        std::vector<std::string> asked;
        for (int i = 0; i < static_cast<int>(seconds / kMapStep + 0.5f); ++i) {
            info.animateMap(kMapStep);
            if (std::string n = info.takeNarration(); !n.empty())
                asked.push_back(n);
        }
        return asked;
    }
    bool shown(const std::string& id) { return window->screen->state(id).visible; }
    bool panelOnScreen() {
        for (const char* id : {"DATA_LOGO", "DATA_LOCATION_VAL", "DATA_BIO_VAL1", "DATA_CHALL1", "PANEL_DATA_BG"})
            if (!shown(id))
                return false;
        return true;
    }
    bool panelHidden() {
        for (const char* id : {"DATA_LOGO", "DATA_LOCATION_VAL", "DATA_BIO_VAL1", "DATA_CHALL1", "PANEL_DATA_BG"})
            if (shown(id))
                return false;
        return true;
    }

    std::unique_ptr<play::FrontEndWindow> window;
};

TEST_F(CareerCityMapTest, DistrictsAreTintedByTheirCrewsRespect) {
    const int respects[9] = {0, 500, 1000, 1200, 250, 999, 1, -40, 0};
    for (int crew = 0; crew < 9; ++crew)
        career->state.crews[static_cast<std::size_t>(crew)].respect = respects[crew];
    info.openMap(*window);
    ASSERT_TRUE(info.cityMap);
    const std::uint32_t expected[9] = {0x33FF0000, 0x33807F00, 0x3300FF00, 0x3300FF00, 0x33C03F00,
                                       0x3301FE00, 0x33FF0000, 0x33FF0000, 0x33FF0000};
    for (int crew = 0; crew < 9; ++crew)
        EXPECT_EQ(info.cityMap->tints[static_cast<std::size_t>(crew)], tarnvale::careerColour(expected[crew]))
            << crew;

    const frontend::Menu& menu = *window->menus->find("MENU");
    ASSERT_EQ(menu.items.size(), 9u);
    EXPECT_EQ(menu.items[0].caption, "L532");
    EXPECT_EQ(menu.items[8].caption, "L125");
    EXPECT_EQ(menu.items[8].value, 8.0f);
    EXPECT_EQ(window->screen->state("MENU").items.at(3), "L120");
    EXPECT_EQ(info.mapDistrict, -1);
}

TEST_F(CareerCityMapTest, FirstStepShowsTheCityAndNarrationFollowsFourSecondsLater) {
    info.openMap(*window);
    EXPECT_TRUE(panelHidden());
    EXPECT_FALSE(shown("SEL_BUT"));
    EXPECT_TRUE(frames(1.0f).empty());  // nothing shown yet: nothing asked

    EXPECT_FALSE(info.stepMap(*window, UiCode::None, sounds));
    EXPECT_EQ(info.mapDistrict, 0);
    EXPECT_EQ(info.cityMap->shown, 0);
    EXPECT_EQ(info.takeNarration(), "stop");
    EXPECT_TRUE(frames(3.9f).empty());
    const std::vector<std::string> city = frames(0.2f);
    ASSERT_EQ(city.size(), 1u);
    EXPECT_EQ(city[0], "narrTWN");
    EXPECT_TRUE(frames(10.0f).empty());  // asked once

    // Crew 3 for two seconds, then crew 4: "stop" each time, never crew 3's narration.
    moveTo(3);
    EXPECT_EQ(info.cityMap->shown, 3);
    EXPECT_EQ(info.takeNarration(), "stop");
    EXPECT_TRUE(frames(2.0f).empty());
    moveTo(4);
    EXPECT_EQ(info.takeNarration(), "stop");
    const std::vector<std::string> four = frames(4.1f);
    ASSERT_EQ(four.size(), 1u);
    EXPECT_EQ(four[0], "narrMOR");

    // Crew 3 in full: a narration of its own.
    moveTo(3);
    info.takeNarration();
    const std::vector<std::string> three = frames(4.1f);
    ASSERT_EQ(three.size(), 1u);
    EXPECT_EQ(three[0], "narrHL");
    // Staying on a district asks for nothing new.
    EXPECT_FALSE(moveTo(3));
    EXPECT_EQ(info.takeNarration(), "");
}

TEST_F(CareerCityMapTest, ADistrictWhoseClipTheGameDoesNotShowStaysSilent) {
    info.openMap(*window);
    info.stepMap(*window, UiCode::None, sounds);
    moveTo(6);
    EXPECT_EQ(info.takeNarration(), "stop");
    EXPECT_TRUE(frames(6.0f).empty());
    // The page goes on: the next district is narrated.
    moveTo(7);
    EXPECT_EQ(info.takeNarration(), "stop");
    EXPECT_EQ(frames(4.1f), std::vector<std::string>{"narrPTS"});
}

TEST_F(CareerCityMapTest, SelectOpensTheCrewPanelAndBackClosesItBeforeLeaving) {
    info.openMap(*window);
    info.stepMap(*window, UiCode::None, sounds);
    // Select on the whole city only re-reads the menu.
    EXPECT_FALSE(info.stepMap(*window, UiCode::Select, sounds));
    EXPECT_FALSE(info.panelShown);
    EXPECT_TRUE(played.empty());

    moveTo(3);
    EXPECT_TRUE(shown("SEL_BUT"));
    EXPECT_TRUE(shown("SEL_TEXT"));
    EXPECT_TRUE(panelHidden());
    EXPECT_FALSE(moveTo(3, UiCode::Select));
    EXPECT_TRUE(info.panelShown);
    EXPECT_TRUE(panelOnScreen());
    EXPECT_FALSE(shown("SEL_BUT"));
    EXPECT_FALSE(shown("SEL_TEXT"));
    EXPECT_EQ(played, std::vector<std::string>{"CLICK"});

    const auto text = [&](const char* id) { return window->screen->state(id).text; };
    EXPECT_EQ(window->screen->state("DATA_LOGO").texture, "ui_logo_three");
    EXPECT_EQ(text("DATA_LOCATION_VAL"), "L577");  // "hill" is district 2
    EXPECT_EQ(text("DATA_LEADER_VAL"), "Leader Three");
    EXPECT_EQ(text("DATA_RESPECT_VAL"), "1,200");
    EXPECT_FLOAT_EQ(window->screen->state("DATA_RESPECT_METER").value, 0.8f);
    EXPECT_EQ(text("DATA_BIO_VAL1"), "L727");
    EXPECT_EQ(text("DATA_BIO_VAL2"), "L735");
    EXPECT_EQ(text("DATA_BIO_VAL3"), "L743");
    EXPECT_TRUE(window->screen->state("DATA_BIO_VAL3").wrap);
    EXPECT_EQ(text("DATA_RESPECTS_VAL"), "L299");
    EXPECT_EQ(window->screen->state("DATA_CHALL1").texture, "ui_no");
    EXPECT_EQ(window->screen->state("DATA_CHALL2").texture, "ui_yes");
    EXPECT_EQ(window->screen->state("DATA_CHALL3").texture, "ui_no");

    // Crew 4 while the panel is open: its data, no routes and no drivers.
    moveTo(4);
    EXPECT_EQ(info.cityMap->shown, 4);
    EXPECT_TRUE(panelOnScreen());
    EXPECT_FALSE(shown("SEL_BUT"));
    EXPECT_EQ(text("DATA_LOCATION_VAL"), "L575");
    EXPECT_EQ(text("DATA_LEADER_VAL"), "");
    EXPECT_EQ(text("DATA_BIO_VAL1"), "L728");
    // Crew 5's district is a word that no text line names: shown as the game's files write it.
    moveTo(5);
    EXPECT_EQ(text("DATA_LOCATION_VAL"), "Moor");

    // Back closes the panel, a second back leaves.
    later();
    EXPECT_FALSE(info.stepMap(*window, UiCode::Back, sounds));
    EXPECT_TRUE(panelHidden());
    EXPECT_TRUE(shown("SEL_BUT"));
    EXPECT_TRUE(shown("SEL_TEXT"));
    later();
    EXPECT_TRUE(info.stepMap(*window, UiCode::Back, sounds));
    EXPECT_EQ(played, (std::vector<std::string>{"CLICK", "CLICK", "CLICK"}));

    // Back to the whole city with the panel open closes it and the prompt.
    moveTo(5, UiCode::Select);
    ASSERT_TRUE(info.panelShown);
    moveTo(0);
    EXPECT_FALSE(info.panelShown);
    EXPECT_TRUE(panelHidden());
    EXPECT_FALSE(shown("SEL_BUT"));
}

TEST_F(CareerCityMapTest, ReleasedViewDrawsNothingAndStopsTheDistricts) {
    info.openMap(*window);
    info.stepMap(*window, UiCode::None, sounds);
    const scene::UiScreen::View draw = window->screen->views.at("map3d");
    const scene::UiScreen::ViewRect rect{100, 50, 400, 300, 1280, 720, 16.0f / 9};
    const auto viewsDrawn = [&] {
        device.endFrame();
        device.beginFrame(gfx::FrameParams{});
        draw(device, rect);
        device.endFrame();
        const std::size_t count = device.frames.back().views.size();
        device.beginFrame(gfx::FrameParams{});
        return count;
    };
    EXPECT_EQ(viewsDrawn(), 1u);

    info.releaseViews();
    EXPECT_FALSE(info.cityMap);
    EXPECT_EQ(viewsDrawn(), 0u);
    EXPECT_FALSE(moveTo(6));
    EXPECT_EQ(info.mapDistrict, 0);
    info.animateMap(5.0f);

    // The next opening makes a new view.
    info.openMap(*window);
    EXPECT_TRUE(info.cityMap);
    EXPECT_EQ(viewsDrawn(), 1u);
}

TEST_F(CareerCityMapTest, WithoutAMenuTheWholeCityIsShown) {
    auto bare = open("careercitymap_bare");
    info.openMap(*bare);
    EXPECT_FALSE(info.stepMap(*bare, UiCode::Down, sounds));
    EXPECT_EQ(info.mapDistrict, 0);
    EXPECT_FALSE(info.stepMap(*bare, UiCode::Select, sounds));
    EXPECT_FALSE(info.panelShown);
    EXPECT_TRUE(info.stepMap(*bare, UiCode::Back, sounds));
}

class CareerFlybyTest : public career_testing::InfoViewsTest {
protected:
    void SetUp() override {
        InfoViewsTest::SetUp();
        layout("careerflyby", {career_testing::uiElement("3d", "MAP3D", 0, 0, 1, 1),
                               career_testing::uiElement("Box", "FADE", 0, 0, 1, 1)});
        window = open("careerflyby");
    }
    float cover() { return window->screen->state("FADE").alpha; }
    // Steps until the result is not 0; the result and the steps taken.
    std::pair<int, int> stepUntil(bool keepGoing, int most = 200) {
        for (int i = 1; i <= most; ++i)
            if (const int r = flyby.step(*window, UiCode::None, kMapStep, keepGoing); r != 0)
                return {r, i};
        return {0, most};
    }

    std::unique_ptr<play::FrontEndWindow> window;
    tarnvale::CareerFlyby flyby{device, views.folder(), false};
};

TEST_F(CareerFlybyTest, FadesInHoldsWhileSpeechPlaysAndFadesOut) {
    flyby.open(*window, {1000, 0, 2000});
    ASSERT_TRUE(flyby.routePreview);
    EXPECT_FLOAT_EQ(cover(), 1);
    EXPECT_EQ(window->screen->views.count("map3d"), 1u);

    // No speech: the fade-in takes a second and returns 1 once.
    flyby.step(*window, UiCode::None, 0.5f, false);
    EXPECT_FLOAT_EQ(cover(), 0.5f);
    const auto [shown, steps] = stepUntil(false);
    EXPECT_EQ(shown, tarnvale::CareerFlyby::kShown);
    EXPECT_NEAR(steps, 30, 1);
    EXPECT_FLOAT_EQ(cover(), 0);
    // The next step starts the fade-out; about a second later it is over.
    EXPECT_EQ(flyby.step(*window, UiCode::None, kMapStep, false), tarnvale::CareerFlyby::kStay);
    EXPECT_TRUE(flyby.leaving);
    flyby.step(*window, UiCode::None, 0.25f, false);
    EXPECT_FLOAT_EQ(cover(), 0.25f);
    // Speech that starts again does not stop the fade-out.
    flyby.step(*window, UiCode::None, 0.25f, true);
    EXPECT_FLOAT_EQ(cover(), 0.5f);
    const auto [over, more] = stepUntil(false);
    EXPECT_EQ(over, tarnvale::CareerFlyby::kDone);
    EXPECT_NEAR(more, 30, 1);
    EXPECT_FLOAT_EQ(cover(), 1);
    EXPECT_EQ(flyby.step(*window, UiCode::None, kMapStep, true), tarnvale::CareerFlyby::kDone);

    // Reopening starts over with the same preview.
    const play::RoutePreview* preview = flyby.routePreview.get();
    flyby.open(*window, {0, 0, 0});
    EXPECT_EQ(flyby.routePreview.get(), preview);
    EXPECT_FALSE(flyby.shown || flyby.leaving || flyby.done);
    EXPECT_FLOAT_EQ(cover(), 1);

    // While the speech plays the view holds open.
    stepUntil(true);
    for (int i = 0; i < 120; ++i)
        EXPECT_EQ(flyby.step(*window, UiCode::None, kMapStep, true), tarnvale::CareerFlyby::kStay);
    EXPECT_FLOAT_EQ(cover(), 0);
    EXPECT_FALSE(flyby.leaving);
}

TEST_F(CareerFlybyTest, LongStepsAndSelect) {
    // A step longer than the fade ends it at once.
    flyby.open(*window, {});
    EXPECT_EQ(flyby.step(*window, UiCode::None, 3.0f, false), tarnvale::CareerFlyby::kShown);
    EXPECT_FLOAT_EQ(cover(), 0);
    EXPECT_FLOAT_EQ(flyby.fade, 0);
    flyby.step(*window, UiCode::None, kMapStep, false);
    EXPECT_EQ(flyby.step(*window, UiCode::None, 3.0f, false), tarnvale::CareerFlyby::kDone);
    EXPECT_FLOAT_EQ(cover(), 1);

    // Select on the first step skips, in any state, and changes nothing.
    flyby.open(*window, {});
    EXPECT_EQ(flyby.step(*window, UiCode::Select, kMapStep, false), tarnvale::CareerFlyby::kSkipped);
    EXPECT_FALSE(flyby.shown);
    flyby.step(*window, UiCode::None, 3.0f, true);
    EXPECT_EQ(flyby.step(*window, UiCode::Select, kMapStep, true), tarnvale::CareerFlyby::kSkipped);
}

TEST_F(CareerFlybyTest, WidescreenReachesThePreview) {
    flyby.setWidescreen(true);
    EXPECT_FALSE(flyby.routePreview);
    flyby.open(*window, {});
    EXPECT_TRUE(flyby.routePreview->widescreen);
    flyby.setWidescreen(false);
    EXPECT_FALSE(flyby.routePreview->widescreen);
    EXPECT_FALSE(flyby.widescreen);

    // The view follows the preview's camera, and the camera moves only when animated.
    const core::Vec3 before = flyby.routePreview->viewPosition;
    flyby.animate(0.5f);
    EXPECT_NE(flyby.routePreview->viewPosition, before);
}

}  // namespace
