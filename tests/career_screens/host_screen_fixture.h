// What the hosting pages' tests share: the three pages' windows over the recording device, a
// career on code-built tables whose own district "Area" has six circuits, two point-to-point
// routes and a sprint, hosting costs, laps and prize tiers, and the player's hosting right there;
// the route names "Docks" and "Quay" numbered 1 and 2, a track that holds "Docks" (no track holds
// "Quay"), their map models when a test wants them,
// and the count of what a drawn map view changed on its page.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "career/career.h"
#include "career_screens/career_host_screens.h"
#include "platform/gfx_device.h"
#include "tests/career_screens/career_screen_fixture.h"
#include "tests/support/dat_writer.h"
#include "tests/support/gpu_test.h"
#include "tests/views/menu_view_game.h"
#include "views/route_preview.h"

namespace host_testing {

inline const game::career::Date kHostDay{5, 0};

// The map models of the city and of the named routes in "models.dat" of the game folder in
// `dir`; each route is flat panels, or `routeNode` when given.
inline void writeRouteModels(const testing_support::TempDir& dir, const std::vector<std::string>& routes,
                             const assets::BohNode* routeNode = nullptr) {
    menu_view_testing::MenuViewGame views;
    views.addPanels("orvel_city", {"streets"});
    for (const std::string& route : routes) {
        if (routeNode)
            views.addProp(menu_view_testing::propTree("ui_" + route + "_gui", {*routeNode}));
        else
            views.addPanels("ui_" + route + "_gui");
    }
    for (const auto& [archive, entries] : views.archives) {
        if (archive == "ui.dat")
            continue;  // the windows' archive is the test's own
        testing_support::DatWriter dat;
        for (const auto& [name, bytes] : entries)
            dat.stored(name, bytes);
        dat.write(dir, archive);
    }
}

// A route panel as large as a district standing across the view, facing the camera that starts
// on the route's +z side.
inline assets::BohNode districtPanel() {
    assets::BohNode panel = menu_view_testing::panelNode("outline");
    panel.transform = {100000, 0, 0, 50000, 0, 100000, 0, -50000, 0, 0, 1, 0, 0, 0, 0, 1};
    return panel;
}

// How a page's view element compares between a frame drawn with its view and one drawn after the
// views are released, both over a grey clear: pixels changed inside the element one pixel in from
// its edges, changed outside it one pixel out, and pixels not grey inside it after the release.
struct ViewChange {
    int inside = 0;
    int outside = 0;
    int leftOver = 0;
};

inline ViewChange viewChange(const gfx::Capture& drawn, const gfx::Capture& released, scene::UiScreen& screen,
                             const std::string& id) {
    const assets::UiElement& element = *screen.window.find(id);
    const scene::UiScreen::Span span = screen.span(element.x, element.w, 0, element.x, element.w);
    const float top = element.y * static_cast<float>(drawn.height);
    const float bottom = (element.y + element.h) * static_cast<float>(drawn.height);
    // Pixel centres more than a pixel inside the element, and those less than a pixel outside it:
    // the ring between them is left alone, where the element's edge may blend either way.
    const auto above = [](float v) { return std::nextafter(v, HUGE_VALF); };
    const testing_support::PixelBox within{above(span.x + 0.5f), above(top + 0.5f), span.x + span.width - 1.5f,
                                           bottom - 1.5f};
    const testing_support::PixelBox reach{above(span.x - 1.5f), above(top - 1.5f), span.x + span.width + 0.5f,
                                          bottom + 0.5f};
    const auto changed = [&](unsigned x, unsigned y, const unsigned char* rgb) {
        const unsigned char* old = &released.pixels[(static_cast<std::size_t>(y) * released.width + x) * 4];
        return testing_support::differsFrom(rgb, {old[0], old[1], old[2]});
    };
    ViewChange change;
    change.inside = testing_support::countAround(drawn, within, changed).inside;
    change.outside = testing_support::countAround(drawn, reach, changed).outside;
    change.leftOver = testing_support::countAround(released, within, [](unsigned, unsigned, const unsigned char* rgb) {
                          return testing_support::differsFrom(rgb, {128, 128, 128});
                      }).inside;
    return change;
}

// Draws the page on a grey clear, lets `release` free its views and draws it again: how the
// element's view showed in the first frame and what is left of it in the second.
inline ViewChange viewChangeOnRelease(gfx::Device& device, scene::UiScreen& screen, unsigned width, unsigned height,
                                      const std::string& id, const std::function<void()>& release) {
    const auto frame = [&] {
        return testing_support::drawInto(
            device, width, height, [&] { screen.draw(device, width, height, 0); }, {0.5f, 0.5f, 0.5f, 1});
    };
    const gfx::Capture drawn = frame();
    release();
    return viewChange(drawn, frame(), screen, id);
}

// A map view drawn in its element and nowhere else, and nothing of it left after the release.
inline void expectViewOnlyInsideUntilReleased(const ViewChange& change) {
    EXPECT_GT(change.inside, 0) << "the map is drawn in its element";
    EXPECT_EQ(change.outside, 0) << "and nowhere else";
    EXPECT_EQ(change.leftOver, 0) << "nothing of it after the views are released";
}

class HostScreenTest : public career_testing::CareerScreenTest {
protected:
    void SetUp() override {
        CareerScreenTest::SetUp();
        dir.write("program/config/record-routes.toml", std::string("1 = 'Docks'\n2 = 'Quay'\n"));
        writeDocksTrack();
        layout("cmshostmeetingsetup", testing_support::hostSetupLayout().elements);
        layout("cmshostmeetingrace", testing_support::hostRaceLayout().elements);
        layout("cmshostmeetingsummary", testing_support::hostSummaryLayout().elements);
        setup = open("cmshostmeetingsetup");
        race = open("cmshostmeetingrace");
        summary = open("cmshostmeetingsummary");

        game::career::CareerData& data = *tables.data;
        data.districts = {"none", "Area"};
        data.hostTrackCosts = {1000, 2000, 3000, 4000, 5000, 6000, 7000, 8000, 9000};
        data.hostLaps = {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
        data.hostPrizeTiers = {{25500, 12000, 999}, {1000, 500, 250}};
        data.cars[1].country = 1;
        data.cars[1].make = 1;
        game::career::CrewData& own = data.crews[0];
        own.file.circuits = {{"Area", "Docks", 4.0f, 0}};
        own.circuitRoutes = {{1, 4.0f}, {2, 3.5f}, {3, 3.5f}, {4, 3.5f}, {5, 3.5f}, {6, 3.0f}};
        own.p2pRoutes = {{1, 3.0f}, {2, 2.0f}};
        own.sprintRoutes = {{1, 1.5f}};
        arrangeHostCareer();
    }

    // The player with money and the right to host in the own district, and one pool car of
    // class 7 from country 1 and make 1.
    void arrangeHostCareer() {
        career.resetCrews();
        career.resetMates();
        career.resetPlayer();
        career.addMate(0, "Player");
        career.state.player.money = 50000;
        career.state.crews[0].rights[3] = 1;
        career.state.crews[0].respect = 1000;
        career.pool = {{1, 7, 0, 150.0f, 1000}};
    }

    void writeRouteModels(const std::vector<std::string>& routes, const assets::BohNode* routeNode = nullptr) {
        host_testing::writeRouteModels(dir, routes, routeNode);
    }

    scene::UiScreen& page(play::FrontEndWindow& window) { return *window.screen; }
    // One step of a page, far enough from the last that its sound is heard again.
    int setupStep(frontend::UiCode code) {
        later();
        return host.stepSetup(*setup, code, sounds);
    }
    int raceStep(frontend::UiCode code) {
        later();
        return host.stepRace(*race, code, sounds);
    }
    int summaryStep(frontend::UiCode code) {
        later();
        return host.stepSummary(*summary, code, sounds);
    }
    // Steps the page's focus up to its first button, then down onto `id`.
    void moveTo(play::FrontEndWindow& window, const std::string& id) {
        const bool onSetup = &window == setup.get();
        frontend::ButtonFocus& focus = onSetup ? *host.setupFocus : *host.raceFocus;
        const auto step = [&](frontend::UiCode code) { onSetup ? setupStep(code) : raceStep(code); };
        for (int i = 0; i < 5; ++i)
            step(frontend::UiCode::Up);
        for (int i = 0; i < 5 && !focus.focused(id); ++i)
            step(frontend::UiCode::Down);
        ASSERT_TRUE(focus.focused(id)) << id;
    }
    // An element's text colour as 0xAARRGGBB.
    static std::uint32_t textColour(scene::UiScreen& screen, const std::string& id) {
        const scene::UiScreen::Colour& c = screen.state(id).textColour;
        const auto channel = [](float v) { return static_cast<std::uint32_t>(std::lround(v * 255)); };
        return channel(c[3]) << 24 | channel(c[0]) << 16 | channel(c[1]) << 8 | channel(c[2]);
    }

    testing_support::CareerDataFixture tables = testing_support::careerTablesInCode({"alpha"});
    core::CrtRandom random{3};
    game::career::Career career{tables.data, random};
    std::unique_ptr<play::FrontEndWindow> setup;
    std::unique_ptr<play::FrontEndWindow> race;
    std::unique_ptr<play::FrontEndWindow> summary;
    tarnvale::CareerHostScreens host{device, dir.path().string(), lines, false};
};

}  // namespace host_testing
