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

FrontEndCareerScreens::FrontEndCareerScreens(std::unique_ptr<CareerRun> run, bool widescreen)
    : run_(std::move(run)),
      lines(run_->lines),
      hub(*run_),
      events(run_->device, run_->gameFolder, lines, widescreen),
      gridWalk(run_->device, run_->gameFolder, lines, widescreen),
      bet(run_->device, run_->gameFolder, lines, widescreen),
      afterRace(lines),
      carMenu(run_->device, run_->gameFolder, lines, widescreen),
      dealer(run_->device, run_->gameFolder, lines, widescreen),
      tuning(lines),
      dyno(run_->device, run_->gameFolder, lines, widescreen),
      testDriveScene{run_->device, run_->gameFolder, widescreen, {}, {}, {}, 1.0f, {}, {}},
      advice(lines),
      host(run_->device, run_->gameFolder, lines, widescreen),
      info(run_->device, run_->gameFolder, lines, widescreen),
      flyby(run_->device, run_->gameFolder, widescreen),
      parts(lines),
      paint(lines),
      styling(lines),
      scheme(lines) {
    spec.lines = &lines;
    phone.lines = &lines;
    events.winAll = &run_->winAll;
}

// The views of the test-drive scene and the shops go before the career they show.
FrontEndCareerScreens::~FrontEndCareerScreens() {
    testDriveScene.close();
    releaseViews();
}

std::string FrontEndCareerScreens::line(int number) const { return careerLine(lines, number); }

std::string FrontEndCareerScreens::withConfirm(const std::string& text) const {
    if (lines.size() > static_cast<std::size_t>(kQuestionLine))
        return text + "\n" + lines[kQuestionLine];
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

// Everything of the run goes on whole to the next profile's career mode: the families made
// anew for it are made from the same run.
std::unique_ptr<FrontEndCareer> FrontEndCareerScreens::forAnotherProfile() && {
    return std::make_unique<FrontEndCareerScreens>(std::move(run_), events.widescreen);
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
