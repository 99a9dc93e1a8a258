// What the tests of the workshop shops share: a career with a part catalogue of two makers and
// levels 0 to 3 in every category, a rim colour list, the car frame window "carsel" and the
// shops' pages built in code, and a garage showroom preview over the small car.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "career_screens/garage_preview.h"
#include "tests/career_screens/garage_screen_fixture.h"
#include "tests/support/career_windows.h"
#include "ui/menu.h"
#include "views/showroom_view.h"

namespace career_testing {

using testing_support::texturedItem;

class WorkshopTest : public GarageScreenTest {
protected:
    // Catalogue part `index` of every category: maker "Brisk" at levels 0 to 3 (indices 0 to 3),
    // then "Corsa" at levels 2 and 0 (indices 4 and 5); price 1000 x (index + 1).
    static constexpr int kCorsaLevel2 = 4;
    static inline const std::vector<std::uint32_t> kRims = {0xFF102030, 0xFF405060, 0xFF708090, 0xFFA0B0C0};

    void SetUp() override {
        GarageScreenTest::SetUp();
        auto parts = std::make_shared<game::PartsData>();
        for (std::size_t c = 0; c < parts->catalogue.parts.size(); ++c) {
            const struct {
                int level;
                const char* maker;
            } rows[] = {{0, "Brisk"}, {1, "Brisk"}, {2, "Brisk"}, {3, "Brisk"}, {2, "Corsa"}, {0, "Corsa"}};
            for (std::size_t i = 0; i < std::size(rows); ++i) {
                assets::PerformancePart part;
                part.level = rows[i].level;
                part.supplier = rows[i].maker;
                part.cost = 1000 * static_cast<int>(i + 1);
                part.text = "part " + std::to_string(c) + "-" + std::to_string(i);
                part.uiOnTex = "tex" + std::to_string(i);
                part.physics = {0.1f * static_cast<float>(i), 0.2f, 0.3f, 0.4f};
                parts->catalogue.parts[c].push_back(part);
            }
        }
        tables.data->parts = parts;
        tables.data->wheelColours = kRims;
        career = std::make_unique<game::career::Career>(tables.data, random);
        career->state.player.money = 100000;
        career->state.player.intro = 0;
        // Model 1 ("alpha") may have every level and every paint.
        for (auto& level : career->state.player.partLevels[1])
            level = 3;
        career->state.player.paintLevels[1] = 1;

        layout("carsel", frameElements());
        for (const testing_support::CareerPage& page : testing_support::workshopPages())
            layout(page.kind, page.layout.elements, page.captions);
    }

    static std::vector<assets::UiElement> textElements(const std::vector<std::string>& ids) {
        std::vector<assets::UiElement> elements;
        for (const std::string& id : ids)
            elements.push_back(menu_testing::textElement(id));
        return elements;
    }
    static std::vector<assets::UiElement> frameElements() {
        std::vector<assets::UiElement> elements = textElements(
            {"FRAME_CASH", "PRICE", "PRICEBOX", "FRAME_CLASS", "FRAME_BHP", "FRAME_CLASSMETER", "FRAME_CAR3D"});
        elements.push_back(menu_testing::menuElement("MENU", {"cust"}));
        return elements;
    }

    // The showroom of the garage car in `slot` and the preview over it, as the front end sets
    // them up when the workshop opens.
    void showroom(int slot) {
        if (settings.gameFolder.empty())
            settings.gameFolder = game.write(dir).string();
        writeViewArchives();
        view = std::make_unique<play::ShowroomView>(device, settings.gameFolder, false, play::ShowroomView::Garage,
                                                    "alpha", game::career::recordLook(car(slot), *tables.data));
        preview.career = career.get();
        preview.slot = slot;
        preview.view = view.get();
    }

    CarRecord& car(int slot) { return career->state.garage[static_cast<std::size_t>(slot)]; }
    static frontend::Menu& menuOf(play::FrontEndWindow& window, const std::string& id = "MENU") {
        return *window.menus->find(id);
    }
    static std::vector<std::string> actionsOf(play::FrontEndWindow& window, const std::string& id = "MENU") {
        std::vector<std::string> actions;
        for (const frontend::MenuItem& item : menuOf(window, id).items)
            actions.push_back(item.action);
        return actions;
    }
    static const std::string& textOf(play::FrontEndWindow& window, const std::string& id) {
        return window.screen->state(id).text;
    }
    int money() const { return career->state.player.money; }

    // Opens the page window of that kind the first time it is asked for.
    play::FrontEndWindow& page(const std::string& kind) {
        auto& window = pages[kind];
        if (!window)
            window = open(kind);
        return *window;
    }
    // One step of a shop's page over the car frame as the front end makes it: the held keys and
    // the step time first, far enough from the last step that its sound is heard again.
    template <class Shop>
    int stepPage(Shop& shop, const std::string& kind, play::FrontEndWindow& frame, frontend::UiCode code,
                 frontend::UiKeys keys) {
        shop.keys = keys;
        shop.stepTime = 1.0f / 60;
        later();
        return shop.step(kind, page(kind), frame, code, sounds);
    }

    std::unique_ptr<play::ShowroomView> view;
    tarnvale::GaragePreview preview;
    std::map<std::string, std::unique_ptr<play::FrontEndWindow>> pages;
};

}  // namespace career_testing
