// The career glue's frame: the families of career pages owned together, and each operation the
// front end asks of the career handed to the family of the window it concerns. Each family's
// pages and outcomes live in a file of their own: front_end_career_hub.cpp (hub and calendar),
// front_end_career_race_day.cpp, front_end_career_workshop.cpp (workshop and shops),
// front_end_career_phone.cpp and front_end_career_info.cpp (information pages).
#include "career_screens/front_end_career_screens.h"

#include <utility>

#include "career/career.h"
#include "career_screens/career_text.h"
#include "career_screens/front_end_career_pages.h"
#include "views/city_map_view.h"
#include "views/front_end_window.h"
#include "views/showroom_view.h"

namespace tarnvale {

using namespace career_pages;

namespace {

// "Are you sure?", put under the price of a purchase question.
constexpr int kConfirmLine = 86;

}  // namespace

FrontEndCareerScreens::FrontEndCareerScreens(gfx::Device& device, const std::string& gameFolder,
                                             const std::vector<std::string>& textLines, bool widescreen)
    : lines(textLines),
      hub(gameFolder, textLines),
      events(device, gameFolder, textLines, widescreen),
      gridWalk(device, gameFolder, textLines, widescreen),
      bet(device, gameFolder, textLines, widescreen),
      afterRace(textLines),
      carMenu(device, gameFolder, textLines, widescreen),
      dealer(device, gameFolder, textLines, widescreen),
      tuning(textLines),
      dyno(device, gameFolder, textLines, widescreen),
      testDriveScene{device, gameFolder, widescreen, {}, {}, {}, 1.0f, {}, {}},
      advice(textLines),
      host(device, gameFolder, textLines, widescreen),
      info(device, gameFolder, textLines, widescreen),
      flyby(device, gameFolder, widescreen),
      parts(textLines),
      paint(textLines),
      styling(textLines),
      scheme(textLines) {
    spec.lines = &textLines;
    phone.lines = &textLines;
}

// The views of the test-drive scene and the shops go before the career they show.
FrontEndCareerScreens::~FrontEndCareerScreens() {
    testDriveScene.close();
    releaseViews();
}

std::string FrontEndCareerScreens::line(int number) const { return careerLine(lines, number); }

std::string FrontEndCareerScreens::withConfirm(const std::string& text) const {
    if (lines.size() > static_cast<std::size_t>(kConfirmLine))
        return text + "\n" + lines[kConfirmLine];
    return text;
}

std::string FrontEndCareerScreens::textLine(int number) const { return number > 0 ? line(number) : std::string(); }

bool FrontEndCareerScreens::bindSpec(int slot) {
    game::career::Career* c = career();
    if (!c || slot < 0 || static_cast<std::size_t>(slot) >= c->state.garage.size())
        return false;
    bindSpec(c->state.garage[static_cast<std::size_t>(slot)], true);
    return true;
}

void FrontEndCareerScreens::bindSpec(const game::career::CarRecord& car, bool own) {
    spec.career = career();
    spec.car = car;
    spec.own = own;
}

// Opening ----------------------------------------------------------------------------------------

void FrontEndCareerScreens::opened(FrontEnd& fe, const std::string& name, const std::string& kind,
                                   play::FrontEndWindow& window) {
    openHubPage(fe, name, kind, window);
    openRaceDayPage(fe, name, kind, window);
    openWorkshopPage(fe, name, kind, window);
    openPhonePage(fe, kind, window);
    openInfoPage(fe, name, kind, window);
    openShop(fe, name, kind, window);
    // The player learns of a career that could not be read on the first page after the entry
    // that kept its bytes aside.
    if (!hub.damagedCareer.empty() && !fe.messageBox()) {
        fe.showMessage("career_damaged");
        hub.damagedCareer.clear();
    }
}

void FrontEndCareerScreens::closed(FrontEnd& fe, const std::string&, const std::string& kind) {
    if (kind == "careertestdrivescene")
        testDriveScene.close();
    else
        closePhonePage(fe, kind);
    // The page now on top shows the cash and date that the closed one may have changed.
    const std::string top = fe.navigator().top();
    if (!top.empty() && career())
        hub.showHeader(fe.window(top));
}

// Stepping ---------------------------------------------------------------------------------------

bool FrontEndCareerScreens::step(FrontEnd& fe, int entry, const std::string& name, const std::string& kind,
                                 play::FrontEndWindow& window, frontend::UiCode code, float dt) {
    switch (entry) {
    case 1:
        return deliverCall(fe, name, kind, dt);
    case 2:
        stepInfo(fe, name, kind, window, code, dt);
        return true;
    case 3:
        return stepAdvice(fe, name, kind);
    case 4:
        stepPhone(fe, name, kind, window, code, dt);
        return true;
    case 5:
        stepFlyby(fe, name, window, code, dt);
        return true;
    case 15:
    case 17:
    case 18:
    case 19:
        return stepHubPage(fe, name, kind, window, code) || stepRaceDayPage(fe, name, kind, window, code, dt) ||
               stepWorkshopPage(fe, name, kind, window, code, dt);
    default:
        return false;
    }
}

bool FrontEndCareerScreens::command(FrontEnd&, const std::string&, const std::string& kind,
                                    play::FrontEndWindow& window, const std::string& command) {
    return hubCommand(kind, window, command) || raceDayCommand(kind, window, command);
}

// Menus, messages and texts ----------------------------------------------------------------------

std::optional<std::string> FrontEndCareerScreens::menuWord(FrontEnd& fe, const std::string& kind,
                                                           const std::string& word) {
    if (kind == "careerhub" && career())
        return hubMenuWord(fe, word);
    if (kind == "careermeeting")
        return meetingMenuWord(fe, word);
    return word;
}

bool FrontEndCareerScreens::answer(FrontEnd& fe, const std::string& message, int answered) {
    return answerHub(fe, message, answered) || answerRaceDay(fe, message, answered) ||
           answerWorkshop(fe, message, answered) || answerPhone(fe, message, answered);
}

std::string FrontEndCareerScreens::text(const FrontEnd& fe, const std::string& name) const {
    for (std::optional<std::string> found : {hubText(name), raceDayText(fe, name), workshopText(name), phoneText(name)})
        if (found)
            return std::move(*found);
    return {};
}

// The career tables, the generator and the cheats' mode of play belong to the run, not to a
// profile: the generator runs on across every career of the run. The profile hooks follow the
// current profile themselves.
std::unique_ptr<FrontEndCareer> FrontEndCareerScreens::forAnotherProfile() {
    auto next = std::make_unique<FrontEndCareerScreens>(events.device, hub.gameFolder, lines, events.widescreen);
    next->hub.profile = hub.profile;
    next->hub.data = hub.data;
    next->hub.random = hub.random;
    next->hub.careerSerial = hub.careerSerial;
    next->events.winAll = events.winAll;
    return next;
}

// Frames -----------------------------------------------------------------------------------------

void FrontEndCareerScreens::animate(FrontEnd& fe, const std::string& topKind, float dt) {
    const std::string top = fe.navigator().top();
    if (top.empty())
        return;
    animateHub(fe, top, topKind, dt);
    animateRaceDay(fe, top, topKind, dt);
    animateWorkshop(fe, top, topKind, dt);
    animateInfo(fe, topKind, dt);
}

void FrontEndCareerScreens::releaseViews() {
    // The garage car's showroom goes too; the shops' previews that draw into it forget it.
    carMenu.view.reset();
    garagePreview.view = nullptr;
    styling.showroom = nullptr;
    events.releaseViews();
    gridWalk.releaseViews();
    bet.releaseViews();
    dealer.releaseViews();
    dyno.releaseViews();
    host.releaseViews();
    info.releaseViews();
}

void FrontEndCareerScreens::setWidescreen(bool widescreen) {
    events.widescreen = widescreen;
    gridWalk.widescreen = widescreen;
    bet.widescreen = widescreen;
    carMenu.widescreen = widescreen;
    dealer.widescreen = widescreen;
    dyno.widescreen = widescreen;
    testDriveScene.widescreen = widescreen;
    host.widescreen = widescreen;
    info.widescreen = widescreen;
    if (info.cityMap)
        info.cityMap->widescreen = widescreen;
    flyby.setWidescreen(widescreen);
}

}  // namespace tarnvale
