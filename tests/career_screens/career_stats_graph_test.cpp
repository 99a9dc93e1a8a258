/*
 * Checks the career's statistics menu and its history graph. The graph draws into the screen's
 * list of lines in a fixed order: four frame lines, four grid lines when a respect series is on,
 * then 49 segments for each series switched on, which join its 50 samples. The tests find a strip
 * by its index in that order, so they depend on which series are on. Opening the graph draws it,
 * steps move the focus and switch series, and Back empties the list.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "career_screens/career_info_screens.h"
#include "tests/career_screens/info_screens_fixture.h"

namespace {

using career_testing::InfoScreensTest;
using frontend::UiCode;
using GraphLine = scene::UiScreen::Line;

TEST_F(InfoScreensTest, StatsMenuNeedsACarForTheCarListAndReturnsItemNumbers) {
    layout("careerstatsmenu", {menu_testing::menuElement("MENU", {"graph", "cars", "map"})});
    layout("careerstatsbare", {menu_testing::textElement("CASH")});
    auto window = open("careerstatsmenu");
    frontend::Menu& menu = *window->menus->find("MENU");
    info.openStatsMenu(*window);
    EXPECT_EQ(window->screen->state("CASH").text, tarnvale::careerMoney(10000));
    EXPECT_TRUE(menu.items[0].enabled);
    EXPECT_FALSE(menu.items[1].enabled);
    EXPECT_TRUE(menu.items[2].enabled);

    // Down skips the car list.
    career_testing::FrontEndStandIn frontEnd(
        *window, [&](UiCode code) { return info.stepStatsMenu(*window, code, sounds); });
    frontEnd.menuStep(UiCode::Down);
    EXPECT_EQ(menu.selected, 2);
    // The result is the item's place in the layout, counting the disabled one: "map" is 2, not 1.
    EXPECT_EQ(frontEnd.menuStep(UiCode::Select), 2);
    EXPECT_EQ(played, std::vector<std::string>{"CLICK"});
    EXPECT_EQ(frontEnd.menuStep(UiCode::None), tarnvale::CareerInfoScreens::kStatsNothing);
    later();
    EXPECT_EQ(frontEnd.menuStep(UiCode::Back), tarnvale::CareerInfoScreens::kStatsBack);

    addCar(300);
    // Opening the page again is what brings the car list's enabled state up to date with the
    // garage.
    info.openStatsMenu(*window);
    EXPECT_TRUE(menu.items[1].enabled);
    menu.select(1);
    EXPECT_EQ(info.stepStatsMenu(*window, UiCode::Select, sounds), 1);

    // No menu: select gives nothing.
    auto bare = open("careerstatsbare");
    info.openStatsMenu(*bare);
    EXPECT_EQ(info.stepStatsMenu(*bare, UiCode::Select, sounds), tarnvale::CareerInfoScreens::kStatsNothing);
}

class CareerGraphTest : public InfoScreensTest {
protected:
    void SetUp() override {
        InfoScreensTest::SetUp();
        layout("careerstats", career_testing::graphLayout());
        window = open("careerstats");
    }
    // The list is filled anew by each drawing, so a reference to one of its lines must not be used
    // after the graph is drawn again.
    const std::vector<GraphLine>& lines() const { return window->screen->lines; }
    // Every series on or off.
    void allSeries(bool on) { info.graphSeries.fill(on); }
    const scene::UiScreen::State& at(const std::string& id) { return window->screen->state(id); }

    std::unique_ptr<play::FrontEndWindow> window;
};

TEST_F(CareerGraphTest, CashScaleFollowsTheHighestCashSample) {
    struct Case {
        float peak;
        int scale;
        const char* top;
        const char* middle;
    };
    // The scale is the first of 10000, 100000, 1000000 and 10000000 that lies above the peak, and
    // the last one for larger peaks. A peak equal to a scale moves on to the next: 9999.9 stays at
    // 10000, but 10000 gives 100000.
    const Case cases[] = {
        {-500, 10000, "$10k", "$5k"},          {9999.9f, 10000, "$10k", "$5k"},
        {10000, 100000, "$100k", "$50k"},      {100000, 1000000, "$1,000k", "$500k"},
        {999999, 1000000, "$1,000k", "$500k"}, {1000000, 10000000, "$10,000k", "$5,000k"},
        {3.0e9f, 10000000, "$10,000k", "$5,000k"},
    };
    info.graphSeries[0] = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.peak);
        // The row is cleared so that the last case's peak does not linger. With -500 the highest
        // sample is therefore one of the zeros, which gives the smallest scale.
        career->state.history[0] = {};
        career->state.history[0][17] = c.peak;
        EXPECT_EQ(info.cashScale(), c.scale);
        info.refreshTicks(*window);
        EXPECT_EQ(at("CASHTOP").text, c.top);
        EXPECT_EQ(at("CASHMID").text, c.middle);
    }
    EXPECT_TRUE(at("CASHTOP").visible);
    // The cash labels belong to series 0 and go with it, whatever the scale is.
    info.graphSeries[0] = false;
    info.refreshTicks(*window);
    EXPECT_FALSE(at("CASHTOP").visible);
    EXPECT_FALSE(at("CASHMID").visible);
}

TEST_F(CareerGraphTest, FrameGridAndOneStripPerSeries) {
    struct Case {
        std::vector<int> series;
        std::size_t lineCount;
        bool grid;
    };
    // The counts are the frame's 4, plus 4 for the grid, plus 49 a series: cash alone gives 4 + 49
    // = 53, series 1 gives 4 + 4 + 49 = 57, and all nine give 8 + 441 = 449. Cash alone brings no
    // grid.
    const Case cases[] = {
        {{}, 4, false},
        {{0}, 53, false},
        {{1}, 57, true},
        {{0, 1, 2, 3, 4, 5, 6, 7, 8}, 449, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lineCount);
        allSeries(false);
        for (int s : c.series)
            info.graphSeries[static_cast<std::size_t>(s)] = true;
        info.openGraph(*window);
        ASSERT_EQ(lines().size(), c.lineCount);
        for (int n = 1; n <= 4; ++n)
            EXPECT_EQ(at("RESPTXT" + std::to_string(n)).visible, c.grid);
        // Ticks are numbered from 1 and series from 0, so TICK1 belongs to series 0, the cash.
        for (int n = 1; n <= 9; ++n)
            EXPECT_EQ(at("TICK" + std::to_string(n)).visible,
                      std::find(c.series.begin(), c.series.end(), n - 1) != c.series.end());
    }

    // The frame, then the grid at respect 100, 300, 600 and 1000, in (0, 180, 255).
    const float frame[4][4] = {{56, 350, 586, 350}, {586, 350, 586, 90}, {586, 90, 56, 90}, {56, 90, 56, 350}};
    // The loop's last case leaves all nine series drawn, and the index checks from here on need
    // that. Positions are on a 640 by 480 page, scaled to the range 0 to 1.
    for (int i = 0; i < 4; ++i) {
        const GraphLine& l = lines()[static_cast<std::size_t>(i)];
        EXPECT_FLOAT_EQ(l.x0, frame[i][0] / 640);
        EXPECT_FLOAT_EQ(l.y0, frame[i][1] / 480);
        EXPECT_FLOAT_EQ(l.x1, frame[i][2] / 640);
        EXPECT_FLOAT_EQ(l.y1, frame[i][3] / 480);
        EXPECT_EQ(l.colour, (scene::UiScreen::Colour{1, 1, 1, 1}));
        EXPECT_EQ(l.width, 3);
        EXPECT_TRUE(l.shadow);
        EXPECT_FALSE(l.pixels);
    }
    // A respect value r lies at (350 - 260 * r / 1500) / 480. For 300 that is (350 - 52) / 480 =
    // 0.6208333.
    const float heights[] = {0.6930555f, 0.6208333f, 0.5125f, 0.3680555f};
    for (int i = 0; i < 4; ++i) {
        const GraphLine& l = lines()[static_cast<std::size_t>(4 + i)];
        EXPECT_FLOAT_EQ(l.y0, heights[i]);
        EXPECT_FLOAT_EQ(l.y1, heights[i]);
        EXPECT_FLOAT_EQ(l.x0, 0.0875f);
        EXPECT_FLOAT_EQ(l.x1, 586.0f / 640);
        EXPECT_EQ(l.colour, (scene::UiScreen::Colour{0, 180.0f / 255, 1, 1}));
    }
    // The strips follow in series order, each in its colour.
    EXPECT_EQ(lines()[8].colour, (scene::UiScreen::Colour{1, 1, 1, 1}));
    EXPECT_EQ(lines()[8 + 49].colour, (scene::UiScreen::Colour{1, 55.0f / 255, 55.0f / 255, 1}));
    EXPECT_EQ(lines()[8 + 3 * 49].colour, (scene::UiScreen::Colour{155.0f / 255, 155.0f / 255, 1, 1}));
    EXPECT_EQ(lines().back().colour, (scene::UiScreen::Colour{155.0f / 255, 1, 1, 1}));
}

TEST_F(CareerGraphTest, StripsRunFromTheOldestSampleAndClampToThePlot) {
    auto& state = career->state;
    state.historyIndex = 10;  // the oldest sample sits at 10, the newest at 9
    for (std::size_t i = 0; i < 50; ++i) {
        state.history[0][i] = 5000;
        state.history[3][i] = 750;
    }
    state.history[0][10] = 20000000;  // above the largest scale: at the top
    state.history[0][11] = -300;      // negative: on the bottom edge
    // Slot 9 is drawn last: the walk starts at slot 10, and the 49th slot after it wraps round to
    // 9.
    state.history[0][9] = 2500;
    state.history[3][10] = 1600;  // respect above 1500: at the top
    allSeries(false);
    info.graphSeries[0] = true;
    info.graphSeries[3] = true;
    info.openGraph(*window);
    ASSERT_EQ(lines().size(), 4u + 4 + 2 * 49);
    const GraphLine& first = lines()[8];
    EXPECT_FLOAT_EQ(first.x0, 0.0875f);
    EXPECT_FLOAT_EQ(first.y0, 90.0f / 480);
    // Samples stand 0.02 of the 530-wide plot apart. The last is at 0.98, so a strip ends a little
    // short of the frame's right edge.
    EXPECT_FLOAT_EQ(first.x1, (0.02f * 530 + 56) / 640);
    EXPECT_FLOAT_EQ(first.y1, 350.0f / 480);
    const GraphLine& second = lines()[9];
    EXPECT_FLOAT_EQ(second.y0, 350.0f / 480);
    // The peak of 20000000 sets the largest scale, 10000000, so 5000 rises only 0.13 above the
    // bottom edge at 350.
    EXPECT_FLOAT_EQ(second.y1, (350 - 260 * 5000.0f / 10000000) / 480);
    const GraphLine& last = lines()[8 + 48];
    EXPECT_NEAR(last.x1, (0.98f * 530 + 56) / 640, 1e-5f);
    EXPECT_FLOAT_EQ(last.y1, (350 - 260 * 2500.0f / 10000000) / 480);
    // The respect strip.
    const GraphLine& respect = lines()[8 + 49];
    EXPECT_FLOAT_EQ(respect.y0, 90.0f / 480);
    // Respect has its own fixed scale of 1500, whatever the cash scale: 750 is half the plot's
    // height of 260.
    EXPECT_FLOAT_EQ(respect.y1, (350 - 260 * 0.5f) / 480);
    // Each segment starts where the one before ended.
    for (std::size_t i = 9; i < 8 + 49; ++i) {
        EXPECT_FLOAT_EQ(lines()[i].x0, lines()[i - 1].x1);
        EXPECT_FLOAT_EQ(lines()[i].y0, lines()[i - 1].y1);
    }

    // A ring index out of range, as a damaged save holds it, is taken within the ring.
    state.historyIndex = 60;
    // 60 is taken as 60 - 50 = 10, so the strip starts again with the sample that is cut off at
    // the top edge. Starting at any other slot would put the first point lower.
    info.drawGraph(*window);
    EXPECT_FLOAT_EQ(lines()[8].y0, 90.0f / 480);
}

TEST_F(CareerGraphTest, SelectSwitchesTheFocusedSeriesAndBackClearsTheLines) {
    info.openGraph(*window);
    EXPECT_EQ(info.shownButton, "1");
    EXPECT_TRUE(at("SELECTION1").visible);
    EXPECT_EQ(lines().size(), 57u);  // series 1 only at first
    EXPECT_FALSE(at("TICK1").visible);
    EXPECT_TRUE(at("TICK2").visible);

    // Up and down do not move; left and right do.
    info.stepGraph(*window, UiCode::Down, sounds);
    // Down leaves the focus alone and makes no sound, so the first sound recorded comes from the
    // move to the right.
    EXPECT_EQ(info.graphFocus->current, "1");
    EXPECT_TRUE(played.empty());
    info.stepGraph(*window, UiCode::Right, sounds);
    EXPECT_EQ(info.shownButton, "2");
    EXPECT_TRUE(at("SELECTION2").visible);
    EXPECT_FALSE(at("SELECTION1").visible);
    EXPECT_EQ(at("2").highlighted, 1);
    EXPECT_EQ(at("1").highlighted, 0);

    // Select twice on button 2: series 1 off, then on again, its tick following.
    later();
    EXPECT_FALSE(info.stepGraph(*window, UiCode::Select, sounds));
    EXPECT_FALSE(info.graphSeries[1]);
    EXPECT_FALSE(at("TICK2").visible);
    // Series 1 was the only one on, so the grid and its labels go with its strip, and just the
    // frame is left.
    EXPECT_EQ(lines().size(), 4u);
    EXPECT_FALSE(at("RESPTXT1").visible);
    later();
    info.stepGraph(*window, UiCode::Select, sounds);
    EXPECT_TRUE(info.graphSeries[1]);
    EXPECT_TRUE(at("TICK2").visible);
    EXPECT_EQ(lines().size(), 57u);
    EXPECT_EQ(played, (std::vector<std::string>{"SELECT", "CLICK", "CLICK"}));

    // Back empties the lines; reopening keeps the focus and the switches and draws anew.
    later();
    EXPECT_TRUE(info.stepGraph(*window, UiCode::Back, sounds));
    EXPECT_TRUE(lines().empty());
    // The list gives its memory back too, and is not merely cleared.
    EXPECT_EQ(lines().capacity(), 0u);
    info.openGraph(*window);
    EXPECT_EQ(info.graphFocus->current, "2");
    EXPECT_TRUE(at("SELECTION2").visible);
    EXPECT_EQ(lines().size(), 57u);
}

}  // namespace
