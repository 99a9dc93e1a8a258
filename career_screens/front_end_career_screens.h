// The career mode inside the front end: the career's screen families owned together, what each
// career window does when it opens, is stepped and closes, and how each family's outcome becomes
// a route, a message, a sound or a move of the screen flow; the phone's unasked calls, the
// advice's outcomes, the pages after a career race and the hand-off of a career race or test
// drive to the shell and of its outcome back. The glue of each family of pages is a file of its
// own (front_end_career_hub, _race_day, _workshop, _phone and _info .cpp).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "career/career_race.h"
#include "career/race_result.h"
#include "career_screens/career_advice_screen.h"
#include "career_screens/career_after_race.h"
#include "career_screens/career_bet_scene.h"
#include "career_screens/career_car_menu.h"
#include "career_screens/career_car_spec.h"
#include "career_screens/career_dealer.h"
#include "career_screens/career_dyno_screen.h"
#include "career_screens/career_event_screens.h"
#include "career_screens/career_flyby.h"
#include "career_screens/career_grid_walk.h"
#include "career_screens/career_host_screens.h"
#include "career_screens/career_info_screens.h"
#include "career_screens/career_paint_shop.h"
#include "career_screens/career_parts_shop.h"
#include "career_screens/career_phone_screens.h"
#include "career_screens/career_run.h"
#include "career_screens/career_scheme_screen.h"
#include "career_screens/career_screens.h"
#include "career_screens/career_styling_shop.h"
#include "career_screens/career_test_drive_scene.h"
#include "career_screens/career_tuning_shop.h"
#include "career_screens/garage_preview.h"
#include "menus/front_end.h"
#include "menus/front_end_career.h"

namespace tarnvale {

// The workshop windows by their lower-cased kind: the paint shop's pages, the styling shop's
// pages and the drive pages of the parts shop.
bool paintKind(const std::string& kind);
bool stylingKind(const std::string& kind);
bool driveKind(const std::string& kind);

class FrontEndCareerScreens : public FrontEndCareer {
    // What belongs to the run; first, so that every family below is made from it.
    std::unique_ptr<CareerRun> run_;

public:
    // The families are made on the run's device and game folder and read its text table in
    // place.
    FrontEndCareerScreens(std::unique_ptr<CareerRun> run, bool widescreen);
    ~FrontEndCareerScreens() override;

    bool open() const override { return hub.career != nullptr; }
    bool phoneOpenedByPlayer() const override;
    void opened(FrontEnd& fe, const std::string& name, const std::string& kind, play::FrontEndWindow& window) override;
    void closed(FrontEnd& fe, const std::string& name, const std::string& kind) override;
    bool step(FrontEnd& fe, int entry, const std::string& name, const std::string& kind, play::FrontEndWindow& window,
              frontend::UiCode code, float dt) override;
    bool command(FrontEnd& fe, const std::string& name, const std::string& kind, play::FrontEndWindow& window,
                 const std::string& command) override;
    void animate(FrontEnd& fe, const std::string& topKind, float dt) override;
    float testDriveFade() const override;
    bool answer(FrontEnd& fe, const std::string& message, int answer) override;
    std::string text(const FrontEnd& fe, const std::string& name) const override;
    int messageLine() const override { return hub.notice; }
    std::optional<std::string> menuWord(FrontEnd& fe, const std::string& kind, const std::string& word) override;
    int enter() override;
    bool save() override { return hub.save(); }
    CheatResult cheat(const std::string& effect) override;
    // The next profile's career mode takes this one's run whole; this one is left to be dropped.
    std::unique_ptr<FrontEndCareer> forAnotherProfile() && override;
    void releaseViews() override;
    void setWidescreen(bool widescreen) override;
    bool testDrivePending() const override { return testDrive.has_value(); }
    void testDriveDone() override;
    bool raceBuilt() const override { return events.race != nullptr; }
    bool raceResult() const override { return events.result != nullptr; }
    void raceNeverRan(FrontEnd& fe) override;
    game::LoadingTips::Race loadingRace() const override;
    void testDriveEnded(int slot, float a, float b, float c) override;

    // The race the shell runs next: the test drive first, else the meeting's built race; the
    // event race's finishes go back through `events.raceEnded`.
    const game::career::CareerRace* pendingRace() const;

    // The steps of the glue, each for the kinds it names.
    void stepInfo(FrontEnd& fe, const std::string& name, const std::string& kind, play::FrontEndWindow& window,
                  frontend::UiCode code, float dt);
    void stepPhone(FrontEnd& fe, const std::string& name, const std::string& kind, play::FrontEndWindow& window,
                   frontend::UiCode code, float dt);
    bool stepAdvice(FrontEnd& fe, const std::string& name, const std::string& kind);
    void startCareerRace(FrontEnd& fe, const std::string& name);
    void careerNext(FrontEnd& fe, const std::string& name);

    game::career::Career* career() const { return hub.career.get(); }
    CareerRun& run() const { return *run_; }

    const std::vector<std::string>& lines;
    CareerScreens hub;
    CareerEventScreens events;
    CareerGridWalk gridWalk;
    CareerBetScene bet;
    CareerAfterRace afterRace;
    CareerCarMenu carMenu;
    CareerDealer dealer;
    CareerCarSpec spec;
    CareerTuningShop tuning;
    CareerDynoScreen dyno;
    CareerTestDriveScene testDriveScene;
    CareerPhoneScreens phone;
    CareerAdviceScreen advice;
    CareerHostScreens host;
    CareerInfoScreens info;
    CareerFlyby flyby;
    CareerPartsShop parts;
    CareerPaintShop paint;
    CareerStylingShop styling;
    CareerSchemeScreen scheme;
    GaragePreview garagePreview;
    std::optional<game::career::CareerRace> testDrive;
    // The UI text line that the message "career_part_box" shows.
    int partBoxLine = 0;

private:
    // Shared by the families (front_end_career_screens.cpp).
    // Binds the spec sheet to a copy of a garage car; false when the slot is outside the garage.
    bool bindSpec(int slot);
    void bindSpec(const game::career::CarRecord& car, bool own);
    // A line of the text table, with a newline and line 86 ("Are you sure?") after it.
    std::string withConfirm(const std::string& text) const;
    std::string line(int number) const;
    // The line when the number is one; empty for 0 and below.
    std::string textLine(int number) const;

    // Hub and calendar (front_end_career_hub.cpp). Each family's step, answer and text says
    // whether the window, message or text was one of its own.
    void openHubPage(FrontEnd& fe, const std::string& name, const std::string& kind, play::FrontEndWindow& window);
    bool stepHubPage(FrontEnd& fe, const std::string& name, const std::string& kind, play::FrontEndWindow& window,
                     frontend::UiCode code);
    bool hubCommand(const std::string& kind, play::FrontEndWindow& window, const std::string& command);
    void animateHub(FrontEnd& fe, const std::string& top, const std::string& topKind, float dt);
    std::optional<std::string> hubMenuWord(FrontEnd& fe, const std::string& word);
    bool answerHub(FrontEnd& fe, const std::string& message, int answered);
    std::optional<std::string> hubText(const std::string& name) const;

    // Race day (front_end_career_race_day.cpp).
    void openRaceDayPage(FrontEnd& fe, const std::string& name, const std::string& kind,
                         play::FrontEndWindow& window);
    bool stepRaceDayPage(FrontEnd& fe, const std::string& name, const std::string& kind, play::FrontEndWindow& window,
                         frontend::UiCode code, float dt);
    // The wager talk and, after the race, its aftermath.
    void stepBet(FrontEnd& fe, const std::string& name, play::FrontEndWindow& window, frontend::UiCode code, float dt);
    void stepBetAftermath(FrontEnd& fe, const std::string& name, play::FrontEndWindow& window, frontend::UiCode code);
    // Back from a wager page: the menu music returns and movies play at the effects volume.
    void restoreAfterBet(FrontEnd& fe);
    bool raceDayCommand(const std::string& kind, play::FrontEndWindow& window, const std::string& command);
    void animateRaceDay(FrontEnd& fe, const std::string& top, const std::string& topKind, float dt);
    std::optional<std::string> meetingMenuWord(FrontEnd& fe, const std::string& word);
    bool answerRaceDay(FrontEnd& fe, const std::string& message, int answered);
    std::optional<std::string> raceDayText(const FrontEnd& fe, const std::string& name) const;
    // The "leave" message of the race day's pages.
    std::string leaveMessage() const;

    // Workshop and shops (front_end_career_workshop.cpp).
    void openWorkshopPage(FrontEnd& fe, const std::string& name, const std::string& kind,
                          play::FrontEndWindow& window);
    void openShop(FrontEnd& fe, const std::string& name, const std::string& kind, play::FrontEndWindow& window);
    bool stepWorkshopPage(FrontEnd& fe, const std::string& name, const std::string& kind,
                          play::FrontEndWindow& window, frontend::UiCode code, float dt);
    void stepCarMenu(FrontEnd& fe, const std::string& name, play::FrontEndWindow& window, frontend::UiCode code);
    // The workshop's parts, paint, styling and scheme pages.
    bool stepWorkshop(FrontEnd& fe, const std::string& name, const std::string& kind, play::FrontEndWindow& window,
                      frontend::UiCode code, float dt);
    // Shows "career_part_box" with that UI text line.
    void refuse(FrontEnd& fe, int line);
    // Notes the cash as the shop-entry cash and saves the career; "save_failed" when that fails,
    // and the cash mark cleared so that the next departure saves again.
    void saveAtShopExit(FrontEnd& fe, bool always);
    void animateWorkshop(FrontEnd& fe, const std::string& top, const std::string& topKind, float dt);
    bool answerWorkshop(FrontEnd& fe, const std::string& message, int answered);
    std::optional<std::string> workshopText(const std::string& name) const;

    // Phone (front_end_career_phone.cpp).
    // An unasked call rings in on one of the career's main pages; true when it opened the phone.
    bool deliverCall(FrontEnd& fe, const std::string& name, const std::string& kind, float dt);
    void openPhonePage(FrontEnd& fe, const std::string& kind, play::FrontEndWindow& window);
    void closePhonePage(FrontEnd& fe, const std::string& kind);
    bool answerPhone(FrontEnd& fe, const std::string& message, int answered);
    std::optional<std::string> phoneText(const std::string& name) const;

    // Information pages (front_end_career_info.cpp).
    void openInfoPage(FrontEnd& fe, const std::string& name, const std::string& kind, play::FrontEndWindow& window);
    void stepFlyby(FrontEnd& fe, const std::string& name, play::FrontEndWindow& window, frontend::UiCode code,
                   float dt);
    void animateInfo(FrontEnd& fe, const std::string& topKind, float dt);
};

}  // namespace tarnvale
