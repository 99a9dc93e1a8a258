// The city map of the information pages: the 3D city with its districts tinted from red to
// green by the respect of the crews that hold them, a menu of the whole city and the eight
// rival crews that turns the camera, a crew data panel, and the districts' spoken narration.
#include <algorithm>
#include <utility>

#include "career/career.h"
#include "career_screens/career_info_screens.h"
#include "career_screens/career_text.h"
#include "core/text.h"
#include "views/city_map_view.h"
#include "views/front_end_window.h"

namespace tarnvale {

namespace {

constexpr int kWholeCityLine = 532;
constexpr int kFirstCrewLine = 117;  // crew n's menu caption is line 117 + n
constexpr int kFirstBioLines[3] = {724, 732, 740};  // crew k's biography: these + k
constexpr int kFirstRespectLine = 297;
constexpr int kMostRespect = 1000;  // full green
constexpr float kRespectFull = 1500.0f;
constexpr float kNarrationDelay = 4.0f;

}  // namespace

void CareerInfoScreens::showDataElements(play::FrontEndWindow& window, bool shown) {
    scene::UiScreen& screen = *window.screen;
    for (const assets::UiElement& element : screen.window.elements)
        if (element.id.find("DATA") != std::string::npos)
            screen.setVisible(element.id, shown);
}

void CareerInfoScreens::openMap(play::FrontEndWindow& window) {
    if (career == nullptr)
        return;
    scene::UiScreen& screen = *window.screen;
    if (frontend::Menu* menu = window.menus->find("MENU")) {
        std::vector<frontend::MenuItem> items;
        std::vector<std::string> captions;
        for (int n = 0; n <= 8; ++n) {
            captions.push_back(line(n == 0 ? kWholeCityLine : kFirstCrewLine + n));
            items.push_back({captions.back(), static_cast<float>(n), "", -1, true});
        }
        menu->setItems(std::move(items));
        menu->select(0);
        screen.setMenuCaptions("MENU", std::move(captions));
    }
    panelShown = false;
    showDataElements(window, false);
    screen.setVisible("SEL_BUT", false);
    screen.setVisible("SEL_TEXT", false);

    if (!cityMap)
        cityMap = std::make_unique<play::CityMapView>(device, gameFolder, widescreen);
    for (int crew = 0; crew <= 8; ++crew) {
        const int respect = std::min(career->state.crews[static_cast<std::size_t>(crew)].respect, kMostRespect);
        // A damaged save's negative respect reads as none.
        const int green = std::clamp(static_cast<int>(static_cast<float>(respect) * 255.0f * 0.001f), 0, 255);
        cityMap->setTint(crew, 0x33000000u + static_cast<unsigned>(255 - green) * 0x10000u +
                                   static_cast<unsigned>(green) * 0x100u);
    }
    mapDistrict = -1;
    screen.setView("MAP3D", [this](gfx::Device& target, const scene::UiScreen::ViewRect& rect) {
        if (cityMap)
            cityMap->draw(target, rect);
    });
}

void CareerInfoScreens::showPanel(play::FrontEndWindow& window, bool shown) {
    panelShown = shown;
    showDataElements(window, shown);
}

void CareerInfoScreens::fillPanel(play::FrontEndWindow& window) {
    const int crew = mapDistrict;
    if (career == nullptr || crew < 1 || crew > 8)
        return;
    scene::UiScreen& screen = *window.screen;
    const game::career::CrewData& tables = career->crewData(crew);
    const game::career::CrewState& state = career->crewState(crew);
    screen.setTexture("DATA_LOGO", career->crewLogo(crew));
    const int district =
        tables.file.circuits.empty() ? 0 : career->data->districtOf(tables.file.circuits.front().label);
    screen.setText("DATA_LOCATION_VAL", careerDistrictName(*lines, *career->data, district));
    screen.setText("DATA_LEADER_VAL", tables.file.members.empty() ? std::string() : tables.file.members.front().name);
    screen.setText("DATA_RESPECT_VAL", core::withThousands(state.respect));
    screen.setValue("DATA_RESPECT_METER", std::min(1.0f, static_cast<float>(state.respect) / kRespectFull));
    for (int i = 0; i < 3; ++i) {
        const std::string id = "DATA_BIO_VAL" + std::to_string(i + 1);
        screen.setText(id, line(kFirstBioLines[i] + crew));
        screen.state(id).wrap = true;
    }
    screen.setText("DATA_RESPECTS_VAL", line(kFirstRespectLine + mainRespectSource(crew)));
    for (int j = 0; j < 3; ++j)
        screen.setTexture("DATA_CHALL" + std::to_string(j + 1),
                          state.challengesWon[static_cast<std::size_t>(j)] != 0 ? "ui_yes" : "ui_no");
}

bool CareerInfoScreens::stepMap(play::FrontEndWindow& window, frontend::UiCode code, frontend::UiSounds& sounds) {
    if (career == nullptr)
        return code == frontend::UiCode::Back;
    scene::UiScreen& screen = *window.screen;
    // Opens or closes the crew panel; the prompt to open it shows while it is closed.
    const auto toggle = [&] {
        sounds.play("CLICK");
        showPanel(window, !panelShown);
        screen.setVisible("SEL_BUT", !panelShown);
        screen.setVisible("SEL_TEXT", !panelShown);
    };
    if (code == frontend::UiCode::Back) {
        if (!panelShown) {
            sounds.play("CLICK");
            return true;
        }
        if (mapDistrict > 0)
            toggle();
    } else if (code == frontend::UiCode::Select && mapDistrict > 0 && !panelShown) {
        toggle();
    }

    const frontend::Menu* menu = window.menus->find("MENU");
    const frontend::MenuItem* item = menu ? menu->selectedItem() : nullptr;
    const int district = item ? static_cast<int>(item->value) : 0;
    if (district == mapDistrict || !cityMap)
        return false;
    mapDistrict = district;
    narrationClock = 0;
    narration = "stop";
    cityMap->show(district);
    fillPanel(window);
    if (district != 0) {
        if (panelShown)
            return false;
        screen.setVisible("SEL_BUT", true);
        screen.setVisible("SEL_TEXT", true);
    } else {
        panelShown = false;
        showDataElements(window, false);
        screen.setVisible("SEL_BUT", false);
        screen.setVisible("SEL_TEXT", false);
    }
    return false;
}

void CareerInfoScreens::animateMap(float dt) {
    if (cityMap)
        cityMap->step(dt);
    // The narration clips of the whole city and of each district 1 to 8, as the game's speech
    // bank names them; a district whose clip is not known stays silent.
    if (mapDistrict >= 0 && narrationClock < kNarrationDelay && narrationClock + dt >= kNarrationDelay && career &&
        career->data) {
        const std::string& clip = career->data->names.narration[static_cast<std::size_t>(std::min(mapDistrict, 8))];
        if (!clip.empty())
            narration = clip;
    }
    narrationClock += dt;
}

std::string CareerInfoScreens::takeNarration() {
    return std::exchange(narration, std::string());
}

void CareerInfoScreens::releaseViews() {
    cityMap.reset();
}

}  // namespace tarnvale
