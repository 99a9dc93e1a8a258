#include "career_screens/front_end_career_screens.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "career/advice.h"
#include "career/career.h"
#include "career/cheats.h"
#include "career_screens/career_text.h"
#include "core/log.h"
#include "core/text.h"
#include "gamedata/port_text.h"
#include "views/city_map_view.h"
#include "views/front_end_window.h"
#include "views/showroom_view.h"

namespace tarnvale {

namespace {

using Move = frontend::Navigator::Move;
using frontend::UiCode;

// "Are you sure?", put under the price of a purchase question.
constexpr int kConfirmLine = 86;
// The career windows a phone call may ring in on.
constexpr const char* kPhonePages[] = {"careerhub", "careercrew", "careercalendar", "careerrespectoverview"};

bool isOneOf(const std::string& kind, std::initializer_list<const char*> kinds) {
    return std::any_of(kinds.begin(), kinds.end(), [&](const char* k) { return kind == k; });
}

// The UI text line shown when a purchase is refused for too little cash.
constexpr int kNoCashLine = 1884;

}  // namespace

bool paintKind(const std::string& kind) {
    return isOneOf(kind, {"careerpaint", "careerrimcolour", "careerpaintchart", "careerpaintshine"});
}

bool stylingKind(const std::string& kind) {
    return isOneOf(kind, {"careerstyling", "careerneon", "careerwheels", "careersuppliers", "careerbodykit",
                          "careerdecals", "careerdials", "careerice", "careerhorns", "careertints", "careersponsor"});
}

bool driveKind(const std::string& kind) {
    return isOneOf(kind, {"careergears", "careerride", "careerexhaust", "careerchip"});
}

namespace {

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

bool FrontEndCareerScreens::phoneOpenedByPlayer() const {
    return phone.phone && phone.phone->state == game::career::CareerPhone::openedByPlayer;
}

std::string FrontEndCareerScreens::leaveMessage() const {
    return events.leaveCostsRespect() ? "career_leave_special" : "career_leave_event";
}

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

void FrontEndCareerScreens::saveAtShopExit(FrontEnd& fe, bool always) {
    game::career::Career* c = career();
    if (!c || (!always && c->state.player.money == c->moneyAtSave))
        return;
    c->moneyAtSave = c->state.player.money;
    if (!hub.save()) {
        // Nothing was saved: the next departure from a shop tries again.
        c->moneyAtSave = -1;
        fe.showMessage("save_failed");
    }
}

// Opening ----------------------------------------------------------------------------------------

void FrontEndCareerScreens::opened(FrontEnd& fe, const std::string& name, const std::string& kind,
                                   play::FrontEndWindow& window) {
    game::career::Career* c = career();
    const frontend::Flow::Entry* entry = fe.flow_.window(name);
    const bool imperial = !fe.options_.kph;

    if (kind == "careerflyby") {
        core::Vec3 pivot{};
        const std::vector<std::string> numbers = entry ? entry->list("pivot") : std::vector<std::string>();
        if (numbers.size() == 3)
            pivot = {std::strtof(numbers[0].c_str(), nullptr), std::strtof(numbers[1].c_str(), nullptr),
                     std::strtof(numbers[2].c_str(), nullptr)};
        flyby.open(window, pivot);
        fe.audio_.setMusicShare(entry ? entry->number("music", 1.0f) : 1.0f);
    } else if (kind == "careerhub") {
        fe.testDriveReturned_ = false;
        if (hub.openHub(window) > 0)
            fe.showMessage("career_notice");
    } else if (kind == "careercalendar") {
        if (hub.calendar && hub.calendar->open(window, !fe.calendarOpened_)) {
            fe.showMessage("career_complete");
            fe.arcade_.progress_->openExtreme();
            fe.saveArcadeProgress();
        }
        fe.calendarOpened_ = true;
        if (c && hub.calendar && c->adviceShown != 0) {
            c->adviceShown = 0;
            hub.calendar->focusEvent(window, c->adviceEvent);
        }
        if (c)
            c->pinkSlipLost = 0;
    } else if (kind == "careeradvice") {
        if (c)
            advice.open(window, *c);
    } else if (kind == "careermeeting") {
        events.openMeeting(window);
    } else if (kind == "careercars") {
        events.openCars(window);
        if (events.askTutorial()) {
            fe.tutorialReturn_ = name;
            fe.showMessage("showoff_tutorial");
        }
    } else if (kind == "careerdrivers") {
        events.openDrivers(window);
    } else if (kind == "careerresults") {
        events.openResults(window);
    } else if (kind == "careerslip") {
        gridWalk.openSlip(window);
    } else if (kind == "careergridwalk") {
        if (c && events.meeting)
            gridWalk.open(window, *c, *events.meeting);
    } else if (kind == "careerbet" || kind == "careerbetafter") {
        // The leader's clips speak: they play at the speech volume over silent menu music.
        if (c && events.meeting) {
            if (kind == "careerbet")
                bet.open(window, *c, *events.meeting);
            else
                bet.openAftermath(window, *c, *events.meeting);
            fe.audio_.setMusicShare(0);
            fe.audio_.setMovieVolume(fe.options_.speech);
        }
    } else if (kind == "careersummary") {
        if (c)
            afterRace.openSummary(window, *c);
    } else if (kind == "careerrespect") {
        if (c) {
            afterRace.voice = [&fe](int speechLine) {
                if (speechLine < 0)
                    fe.audio_.stopSpeech();
                else
                    fe.audio_.playSpeech(speechLine);
            };
            afterRace.openRespect(window, *c);
            fe.audio_.setMusicShare(0.25f);
        }
    } else if (kind == "careerrespectmsg") {
        if (c)
            afterRace.openPopup(window, *c);
    } else if (kind == "careerdealer" || kind == "careerworkshop") {
        if (c)
            dealer.openList(window, *c, kind == "careerdealer" ? CareerDealer::kStock : CareerDealer::kGarage);
    } else if (kind == "careercarbuy") {
        dealer.openBuy(window);
    } else if (kind == "careercarmenu") {
        if (c) {
            carMenu.open(window, *c, fe.garageSlot_, fe.testDriveReturned_);
            if (!carMenu.needsRepair)
                fe.switchToSoundtrack();
        }
    } else if (isOneOf(kind, {"careercrew", "careerstats", "careerstatsmenu", "careerrespecthelp",
                              "careerrespectoverview", "careerstatscars", "careercitymap"})) {
        info.career = c;
        if (kind == "careercitymap") {
            info.openMap(window);
            fe.audio_.setMusicShare(0.25f);
        } else if (kind == "careercrew") {
            info.openCrew(window);
        } else if (kind == "careerrespectoverview") {
            info.openOverview(window);
        } else if (kind == "careerrespecthelp") {
            info.openHelp(window);
        } else if (kind == "careerstatsmenu") {
            info.openStatsMenu(window);
        } else if (kind == "careerstats") {
            info.openGraph(window);
        } else {
            info.openCars(window);
        }
    } else if (kind == "careercarspec") {
        if (spec.open(window))
            fe.navigator_.request(Move::Overlay, "car_statslogos");
    } else if (kind == "careercarspeclogos") {
        spec.openLogos(window);
    } else if (kind == "careerhostsetup") {
        if (c)
            game::career::advice::hostSetupOpened(*c);
        host.miles = imperial;
        host.openSetup(window);
    } else if (kind == "careerhostrace") {
        host.openRace(window);
    } else if (kind == "careerhostsummary") {
        host.openSummary(window);
    } else if (kind == "careerdyno") {
        if (c) {
            dyno.open(window, *c, fe.garageSlot_, imperial, fe.options_.sfx);
            fe.audio_.setMusicShare(0);
            fe.soundtrackTarget_ = 0.25f;
        }
    } else if (kind == "careertestdrivescene") {
        if (c) {
            // The cars eligible for the meeting looked at last drive out with the tested one.
            testDriveScene.eligible = c->testDriveCars;
            testDriveScene.open(window, *c, fe.testDriveSlot_, fe.options_.sfx);
        }
    } else if (kind == "careertuningshop") {
        if (c && carMenu.slot >= 0)
            tuning.open(window, *c, carMenu.slot);
    } else if (kind == "careerphone") {
        phone.use(c, hub.careerSerial);
        phone.miles = imperial;
        phone.speech = [&fe](int speechLine) {
            if (speechLine < 0)
                fe.audio_.stopSpeech();
            else
                fe.audio_.playSpeech(speechLine);
        };
        fe.audio_.setMusicShare(0.25f);
        if (phone.openPhone(window))
            fe.navigator_.request(Move::Open, "cmsmobilephonecontacts");
    } else if (kind == "careerphonecontacts") {
        phone.openContacts(window);
    } else if (kind == "careerphonemenu") {
        if (phone.openAnswers(window))
            fe.showMessage("career_phone_host_rights");
    }
    openShop(fe, name, kind, window);
    // The player learns of a career that could not be read on the first page after the entry
    // that kept its bytes aside.
    if (!hub.damagedCareer.empty() && !fe.messageBox_) {
        fe.showMessage("career_damaged");
        hub.damagedCareer.clear();
    }
}

void FrontEndCareerScreens::refuse(FrontEnd& fe, int messageLine) {
    fe.messageLine_ = messageLine;
    fe.showMessage("career_part_box");
}

void FrontEndCareerScreens::openShop(FrontEnd& fe, const std::string& name, const std::string& kind,
                                     play::FrontEndWindow& window) {
    game::career::Career* c = career();
    if (core::equalsIgnoringCase(name, "custmenu") && c && carMenu.slot >= 0) {
        // One visit of the workshop: every shop shows its changes on the garage car page's car.
        garagePreview = GaragePreview{c, carMenu.slot, carMenu.view.get(), false, GaragePreview::kRebuildGap};
        parts.preview = &garagePreview;
        styling.use(*c, carMenu.slot, carMenu.view.get(), &garagePreview, !fe.options_.kph);
        paint.use(*c, carMenu.slot, &garagePreview);
        paint.beginVisit();
        styling.hornPlayer = [&fe](const std::string& sound) { fe.audio_.playStoppable(sound); };
        if (carMenu.view)
            carMenu.view->hold = false;
    }
    if (paintKind(kind)) {
        if (paint.open(kind, window, fe.window("carsel")) == CareerPaintShop::kFitted)
            refuse(fe, paint.messageLine);
    } else if (stylingKind(kind)) {
        const int opened = styling.open(kind, window, fe.window("carsel"));
        if (opened == CareerStylingShop::kRefused)
            refuse(fe, styling.messageLine);
        else if (opened == CareerStylingShop::kAsk)
            fe.showMessage("career_style_buy");
    } else if (kind == "careerpartcategories") {
        parts.closeMakers(fe.window("carsel"));
        if (const int refusal = parts.openCategories(window, fe.window("carsel")); refusal > 0)
            refuse(fe, refusal);
    } else if (kind == "careerpartlevels") {
        parts.closeMakers(fe.window("carsel"));
        parts.openLevels(window);
    } else if (kind == "careerscheme") {
        scheme.open(window);
    } else if (driveKind(kind)) {
        parts.preview = &garagePreview;
        parts.openDrive(kind, window, fe.window("carsel"));
        if (kind == "careergears" || kind == "careerexhaust")
            fe.navigator_.request(Move::Overlay, "performance");
    } else if (kind == "careerpartmakers") {
        parts.openMakers(window);
        fe.navigator_.request(Move::Overlay, "performance");
    }
}

void FrontEndCareerScreens::closed(FrontEnd& fe, const std::string&, const std::string& kind) {
    game::career::Career* c = career();
    if (kind == "careertestdrivescene") {
        testDriveScene.close();
    } else if (kind == "careerphone") {
        // The phone is put away: the menu music comes back and the caller falls silent; a booked
        // meeting is travelled to, else a respect change of the call is shown.
        fe.audio_.setMusicShare(1);
        fe.audio_.stopSpeech();
        const int booked = phone.takeBooked();
        game::career::CareerPhone::RespectChange change;
        if (booked >= 0 && c) {
            c->travelTo(booked);
            fe.eventIndex_ = booked;
            events.begin(*c, booked);
            fe.navigator_.request(Move::Goto, "cmsatmeeting");
        } else if (phone.takeRespectChange(change)) {
            const int amount = static_cast<int>(change.amount);
            afterRace.setPopup(change.crew, static_cast<int>(change.value) - amount, amount, std::string());
            fe.navigator_.request(Move::Open, "cmsrespectmsg");
        }
    }
    // The page now on top shows the cash and date that the closed one may have changed.
    const std::string top = fe.navigator_.top();
    if (!top.empty() && c)
        hub.showHeader(fe.window(top));
}

// Stepping ---------------------------------------------------------------------------------------

bool FrontEndCareerScreens::step(FrontEnd& fe, int entry, const std::string& name, const std::string& kind,
                                 play::FrontEndWindow& window, frontend::UiCode code, float dt) {
    switch (entry) {
    case 1:
        if (!std::any_of(std::begin(kPhonePages), std::end(kPhonePages), [&](const char* k) { return kind == k; }) ||
            fe.messageBox_ || fe.navigator_.pending())
            return false;
        phone.use(career(), hub.careerSerial);
        if (!phone.deliver(dt, name))
            return false;
        fe.navigator_.request(Move::Open, "cmsmobilephone");
        return true;
    case 2:
        stepInfo(fe, name, kind, window, code, dt);
        return true;
    case 3:
        return stepAdvice(fe, name, kind);
    case 4:
        stepPhone(fe, name, kind, window, code, dt);
        return true;
    case 5: {
        const int result = flyby.step(window, code, dt, fe.audio_.speechPlaying());
        if (result == CareerFlyby::kShown) {
            const frontend::Flow::Entry* flowEntry = fe.flow_.window(name);
            const std::string narration = flowEntry ? flowEntry->get("narration", "") : std::string();
            if (!narration.empty())
                fe.audio_.playSpeech(narration);
        } else if (result == CareerFlyby::kSkipped || result == CareerFlyby::kDone) {
            if (result == CareerFlyby::kSkipped)
                fe.sounds_.play("CLICK");
            fe.audio_.stopSpeech();
            fe.audio_.setMusicShare(1);
            fe.followWord(name, "done");
        }
        return true;
    }
    case 15:
    case 17:
        return stepEvents(fe, name, kind, window, code, dt);
    case 18:
    case 19:
        return stepShops(fe, name, kind, window, code, dt);
    default:
        return false;
    }
}

void FrontEndCareerScreens::stepInfo(FrontEnd& fe, const std::string& name, const std::string& kind,
                                     play::FrontEndWindow& window, frontend::UiCode code, float dt) {
    frontend::UiSounds& sounds = fe.sounds_;
    if (kind == "careercrew") {
        if (info.stepCrew(window, code, sounds))
            fe.followWord(name, "back");
    } else if (kind == "careerstats") {
        if (info.stepGraph(window, code, sounds))
            fe.followWord(name, "back");
    } else if (kind == "careercitymap") {
        if (info.stepMap(window, code, sounds)) {
            fe.audio_.stopSpeech();
            fe.audio_.setMusicShare(1);
            fe.followWord(name, "back");
        }
    } else if (kind == "careerstatsmenu") {
        static const char* const kWords[] = {"graph", "cars", "map"};
        const int result = info.stepStatsMenu(window, code, sounds);
        if (result >= 0 && result <= 2)
            fe.followWord(name, kWords[result]);
        else if (result == -2)
            fe.followWord(name, "back");
    } else if (kind == "careerrespecthelp") {
        if (code == UiCode::Back) {
            sounds.play("CLICK");
            fe.followWord(name, "back");
        }
    } else if (kind == "careerrespectoverview") {
        bool toHelp = false;
        if (info.stepOverview(window, code, sounds, dt, toHelp))
            fe.followWord(name, "back");
        else if (toHelp)
            fe.followWord(name, "help");
    } else {
        const int result = info.stepCars(window, code, sounds);
        if (result == 2) {
            fe.garageSlot_ = info.chosenCar;
            fe.carMenuFromStats_ = true;
            fe.followWord(name, "modcar");
        } else if (result == 1) {
            fe.followWord(name, "back");
        }
    }
}

bool FrontEndCareerScreens::stepAdvice(FrontEnd& fe, const std::string& name, const std::string& kind) {
    game::career::Career* c = career();
    if (!c || fe.messageBox_ || fe.navigator_.pending())
        return false;
    if (c->phoneYes != 0) {
        c->phoneYes = 0;
        phone.use(c, hub.careerSerial);
        phone.openByPlayer();
        fe.navigator_.request(Move::Open, "cmsmobilephone");
        return true;
    }
    if (kind == "careerhub") {
        if (c->dealerYes != 0) {
            c->dealerYes = 0;
            c->moneyAtSave = c->state.player.money;
            fe.followWord(name, "Dealership");
            return true;
        }
        if (c->raceYes != 0 || c->hostYes != 0) {
            // The host mark stays for the calendar, where it opens the host pages.
            c->raceYes = 0;
            fe.followWord(name, "GoRace");
            return true;
        }
    }
    if (kind == "careercalendar" && c->hostYes != 0) {
        c->hostYes = 0;
        c->adviceShown = 0;
        host.begin(*c, c->nextFreeDay());
        fe.followWord(name, "host");
        return true;
    }
    if (game::career::advice::opensByItself(*c)) {
        fe.navigator_.request(Move::Open, "cmsadvice");
        return true;
    }
    return false;
}

void FrontEndCareerScreens::stepPhone(FrontEnd& fe, const std::string&, const std::string& kind,
                                      play::FrontEndWindow& window, frontend::UiCode code, float dt) {
    frontend::UiSounds& sounds = fe.sounds_;
    if (kind == "careerphone") {
        const int result = phone.stepPhone(window, code, sounds, dt);
        if (result == CareerPhoneScreens::kPhoneAnswers) {
            fe.navigator_.request(Move::Open, "cmsmobilephonemenu");
        } else if (result == CareerPhoneScreens::kPhoneClose) {
            if (game::career::Career* c = career())
                game::career::advice::phoneClosed(*c);
            fe.navigator_.request(Move::Close, "");
        }
    } else if (kind == "careerphonecontacts") {
        const int result = phone.stepContacts(window, fe.window("cmsmobilephone"), code, sounds);
        if (result == CareerPhoneScreens::kContactsDialled || result == CareerPhoneScreens::kContactsLeave)
            fe.navigator_.request(Move::Close, "");
        else if (result == CareerPhoneScreens::kContactsChoose)
            fe.navigator_.request(Move::Open, "cmsmobilechoose");
    } else if (kind == "careerphonemenu") {
        if (phone.stepAnswers(window, fe.window("cmsmobilephone"), code, sounds))
            fe.navigator_.request(Move::Close, "");
    } else {
        const int result = phone.stepChoose(window, code, sounds);
        if (result == CareerPhoneScreens::kChooseNoCash)
            fe.showMessage("career_phone_nocash");
        else if (result == CareerPhoneScreens::kChooseBuy)
            fe.showMessage("career_phone_buy");
        else if (result == CareerPhoneScreens::kChooseClose)
            fe.navigator_.request(Move::Close, "");
    }
}

bool FrontEndCareerScreens::stepEvents(FrontEnd& fe, const std::string& name, const std::string& kind,
                                       play::FrontEndWindow& window, frontend::UiCode code, float dt) {
    frontend::UiSounds& sounds = fe.sounds_;
    game::career::Career* c = career();
    if (kind == "careercalendar") {
        if (!hub.calendar)
            return false;
        switch (hub.calendar->step(window, code, sounds)) {
        case CareerCalendar::kBack:
            sounds.play("CLICK");
            fe.followWord(name, "back");
            break;
        case CareerCalendar::kKey:
            fe.followWord(name, "key");
            break;
        case CareerCalendar::kSpecialAhead:
            fe.showMessage("career_special_ahead");
            break;
        case CareerCalendar::kGoToEvent:
            sounds.play("CLICK");
            fe.showMessage("career_go_to_event");
            break;
        case CareerCalendar::kHost:
            sounds.play("CLICK");
            if (c) {
                host.begin(*c, hub.calendar->hostDate);
                fe.followWord(name, "host");
            }
            break;
        default:
            break;
        }
    } else if (kind == "careercars") {
        switch (events.stepCars(window, code, sounds)) {
        case CareerEventScreens::kCarsBack:
            sounds.play("CLICK");
            fe.showMessage(leaveMessage());
            break;
        case CareerEventScreens::kCarsRepair:
            fe.showMessage("career_repair");
            break;
        case CareerEventScreens::kCarsRepairNoCash:
            fe.showMessage("career_repair_nocash");
            break;
        case CareerEventScreens::kCarsSet:
            sounds.play("CLICK");
            if (events.meeting)
                events.meeting->buildGrid();
            // A lone car on the grid has no one to walk past: the race starts at once.
            if (!events.meeting || events.meeting->grid.size() < 2)
                startCareerRace(fe, name);
            else
                fe.followWord(name, "grid");
            break;
        case CareerEventScreens::kCarsRefused:
            sounds.play("NO");
            break;
        case CareerEventScreens::kCarsSpec:
            bindSpec(events.specCar);
            fe.followWord(name, "spec");
            break;
        default:
            break;
        }
    } else if (kind == "careerdrivers") {
        const int result = events.stepDrivers(window, code, sounds);
        if (result == CareerEventScreens::kDriversSet) {
            fe.followWord(name, "cars");
        } else if (result == CareerEventScreens::kDriversBack) {
            sounds.play("CLICK");
            fe.showMessage(leaveMessage());
        }
    } else if (kind == "careerresults") {
        events.stepResults(window, dt, sounds);
        if (code == UiCode::Select) {
            sounds.play("CLICK");
            const bool sideBet = events.meeting && events.meeting->bet.placed;
            events.closeResults();
            if (sideBet)
                fe.followWord(name, "bet");
            else
                careerNext(fe, name);
        } else if (code == UiCode::Select2 && c) {
            game::career::CarRecord won;
            if (events.winningCar(won)) {
                bindSpec(won, false);
                fe.followWord(name, "car");
            }
        }
    } else if (kind == "careerdealer" || kind == "careerworkshop") {
        switch (dealer.stepList(window, code, sounds)) {
        case CareerDealer::kListBack:
            fe.followWord(name, "back");
            saveAtShopExit(fe, false);
            break;
        case CareerDealer::kListBuy:
            fe.followWord(name, "buy");
            break;
        case CareerDealer::kListOpen:
            fe.garageSlot_ = dealer.chosen;
            fe.carMenuFromStats_ = false;
            fe.followWord(name, "open");
            break;
        case CareerDealer::kListSpec:
            bindSpec(dealer.chosen);
            fe.followWord(name, "spec");
            break;
        case CareerDealer::kListRepair:
            fe.showMessage("career_workshop_repair");
            break;
        case CareerDealer::kListRepairNoCash:
            fe.showMessage("career_buy_nocash");
            break;
        default:
            break;
        }
    } else if (kind == "careercarbuy") {
        switch (dealer.stepBuy(window, code, sounds)) {
        case CareerDealer::kBuyBack:
            dealer.closeBuy();
            fe.followWord(name, "back");
            break;
        case CareerDealer::kBuyAsk:
            fe.showMessage("career_buy_ask");
            break;
        case CareerDealer::kBuyNoCash:
            fe.showMessage("career_buy_nocash");
            break;
        case CareerDealer::kBuyFull:
            fe.showMessage("career_buy_full");
            break;
        case CareerDealer::kBuyLeave:
            dealer.closeBuy();
            fe.followWord(name, "leave");
            saveAtShopExit(fe, true);
            break;
        default:
            break;
        }
    } else if (kind == "careercarmenu") {
        stepCarMenu(fe, name, window, code);
    } else if (isOneOf(kind, {"careerhostsetup", "careerhostrace", "careerhostsummary"})) {
        const int result = kind == "careerhostsetup" ? host.stepSetup(window, code, sounds)
                           : kind == "careerhostrace" ? host.stepRace(window, code, sounds)
                                                      : host.stepSummary(window, code, sounds);
        if (result == CareerHostScreens::kNext)
            fe.followWord(name, "next");
        else if (result == CareerHostScreens::kRefused)
            fe.showMessage("career_host_refused");
        else if (result == CareerHostScreens::kLeave)
            fe.showMessage("career_host_cancel");
        else if (result == CareerHostScreens::kCreate)
            fe.showMessage("career_host_create");
    } else if (kind == "careertestdrivescene") {
        const CareerTestDriveScene::Result result = testDriveScene.step(code, sounds, dt);
        if (result == CareerTestDriveScene::kCancelled) {
            testDrive.reset();
            fe.followWord(name, "back");
        } else if (result == CareerTestDriveScene::kConfirmed) {
            fe.followWord(name, "go");
        }
    } else if (kind == "careerdyno") {
        if (dyno.step(window, code, sounds, dt)) {
            fe.audio_.setMusicShare(1);
            fe.followWord(name, "back");
        }
    } else if (kind == "careerslip") {
        const int result = gridWalk.stepSlip(window, code, fe.keys_, dt, sounds);
        if (result == CareerGridWalk::kSlipCancel) {
            fe.followWord(name, "back");
            gridWalk.refresh(fe.window("cmsgridwalk"));
        } else if (result == CareerGridWalk::kSlipConfirm) {
            fe.showMessage("career_slip_ask");
        }
    } else if (kind == "careergridwalk") {
        switch (gridWalk.step(window, code, sounds)) {
        case CareerGridWalk::kLeave:
            fe.showMessage(gridWalk.leaveLine() > 0 ? "career_grid_leave" : leaveMessage());
            break;
        case CareerGridWalk::kPlayerBet:
        case CareerGridWalk::kRivalBet:
            fe.followWord(name, "bet");
            break;
        case CareerGridWalk::kSlip:
            fe.followWord(name, "slip");
            break;
        case CareerGridWalk::kRace:
            gridWalk.close();
            startCareerRace(fe, name);
            break;
        default:
            break;
        }
    } else if (kind == "careerbet") {
        stepBet(fe, name, window, code, dt);
    } else if (kind == "careerbetafter") {
        stepBetAftermath(fe, name, window, code);
    } else {
        return stepWorkshop(fe, name, kind, window, code, dt);
    }
    return true;
}

void FrontEndCareerScreens::restoreAfterBet(FrontEnd& fe) {
    fe.audio_.setMusicShare(1);
    fe.audio_.setMovieVolume(fe.options_.sfx);
}

void FrontEndCareerScreens::stepBet(FrontEnd& fe, const std::string& name, play::FrontEndWindow& window,
                                    frontend::UiCode code, float dt) {
    game::career::Career* c = career();
    switch (bet.step(window, fe.movies_, code, fe.sounds_, dt)) {
    case CareerBetScene::kAsk:
        fe.showMessage("career_bet_ask");
        break;
    case CareerBetScene::kRespect: {
        // The pop-up counts from the respect the crew had before the talk changed it.
        const int crew = bet.popupCrew;
        const int change = bet.popupChange;
        const int before = c && crew >= 0 && crew < game::career::kCrewCount
                               ? std::max(c->crewState(crew).respect - change, 0)
                               : 0;
        afterRace.setPopup(crew, before, change, bet.message);
        fe.followWord(name, "popup");
        break;
    }
    case CareerBetScene::kContact:
        fe.showMessage("career_bet_note");
        break;
    case CareerBetScene::kSave:
        // A pink slip's car is out of the garage while this save is written; the talk puts it
        // back whether or not the save went through, so the race goes on with it.
        if (!hub.save())
            fe.showMessage("save_failed");
        if (bet.talk)
            bet.talk->saved();
        break;
    case CareerBetScene::kCarStats:
        if (c)
            bindSpec(bet.rivalCar(), false);
        fe.followWord(name, "car");
        break;
    case CareerBetScene::kOver: {
        const int ending = bet.talk ? bet.talk->outcome : 0;
        bet.close();
        window.setMovie("MOVIE", "", false);
        fe.movies_.stop();
        restoreAfterBet(fe);
        if (ending == 1) {
            gridWalk.close();
            startCareerRace(fe, name);
        } else {
            fe.followWord(name, ending == 2 ? "grid" : ending == 3 ? "closed" : "quit");
        }
        break;
    }
    default:
        break;
    }
}

void FrontEndCareerScreens::stepBetAftermath(FrontEnd& fe, const std::string& name, play::FrontEndWindow& window,
                                             frontend::UiCode code) {
    const bool done = bet.stepAftermath(window, fe.movies_, code, fe.sounds_);
    if (const int bill = std::exchange(bet.introBill, 0); bill > 0) {
        fe.introBill_ = bill;
        fe.showMessage("career_intro_bill");
    }
    if (!done)
        return;
    restoreAfterBet(fe);
    game::career::Career* c = career();
    if (c && c->state.player.intro != 0)
        fe.followWord(name, "dealer");
    else
        careerNext(fe, name);
}

void FrontEndCareerScreens::stepCarMenu(FrontEnd& fe, const std::string& name, play::FrontEndWindow& window,
                                        frontend::UiCode code) {
    game::career::Career* c = career();
    switch (carMenu.step(window, code, fe.sounds_)) {
    case CareerCarMenu::kLeave:
        fe.followWord(name, fe.carMenuFromStats_ ? "stats" : fe.testDriveReturned_ ? "hub" : "back");
        saveAtShopExit(fe, false);
        break;
    case CareerCarMenu::kDetails:
        bindSpec(carMenu.slot);
        carMenu.hideMenu(window);
        fe.followWord(name, "spec");
        break;
    case CareerCarMenu::kNotYet:
        fe.showMessage("not_yet");
        break;
    case CareerCarMenu::kRepair:
        fe.showMessage("career_carmenu_repair");
        break;
    case CareerCarMenu::kRepairNoCash:
        fe.showMessage("career_buy_nocash");
        break;
    case CareerCarMenu::kSell:
        fe.showMessage("career_carmenu_sell");
        break;
    case CareerCarMenu::kShop:
        carMenu.hideMenu(window);
        fe.followWord(name, "shop");
        break;
    case CareerCarMenu::kCustomise:
        carMenu.hideMenu(window);
        if (c)
            parts.use(*c, carMenu.slot);
        fe.followWord(name, "customise");
        break;
    case CareerCarMenu::kScheme:
        if (c) {
            carMenu.hideMenu(window);
            garagePreview = GaragePreview{c, carMenu.slot, carMenu.view.get(), false, GaragePreview::kRebuildGap};
            std::optional<std::vector<std::uint8_t>> stored;
            if (hub.profile.readCrewScheme)
                stored = hub.profile.readCrewScheme();
            const CareerSchemeScreen::Words words =
                CareerSchemeScreen::fromBytes(stored ? *stored : std::vector<std::uint8_t>());
            scheme.use(*c, carMenu.slot, &garagePreview, words);
            fe.followWord(name, "scheme");
        }
        break;
    case CareerCarMenu::kTestTrack:
        if (c) {
            testDrive = game::career::testDriveRace(*c, carMenu.slot);
            fe.testDriveSlot_ = carMenu.slot;
            fe.followWord(name, "testdrive");
        }
        break;
    case CareerCarMenu::kRollingRoad:
        fe.followWord(name, "dyno");
        break;
    default:
        break;
    }
}

bool FrontEndCareerScreens::stepShops(FrontEnd& fe, const std::string& name, const std::string& kind,
                                      play::FrontEndWindow& window, frontend::UiCode code, float dt) {
    frontend::UiSounds& sounds = fe.sounds_;
    if (kind == "careertuningshop") {
        switch (tuning.step(window, code, sounds, dt)) {
        case CareerTuningShop::kBack:
            fe.navigator_.request(Move::Close, "");
            break;
        case CareerTuningShop::kNoPacks:
            fe.navigator_.request(Move::Close, "");
            fe.showMessage("career_shop_none");
            break;
        case CareerTuningShop::kAsk:
            fe.showMessage("career_shop_buy");
            break;
        case CareerTuningShop::kNoCash:
            fe.showMessage("career_buy_nocash");
            break;
        default:
            break;
        }
    } else if (kind == "careercarspec") {
        const int result = spec.step(code, sounds);
        if (result == CareerCarSpec::kBack)
            fe.navigator_.request(Move::Close, "");
        else if (result == CareerCarSpec::kShowLogos)
            fe.navigator_.request(Move::Overlay, "car_statslogos");
        else if (result == CareerCarSpec::kHideLogos)
            fe.navigator_.request(Move::CloseOverlay, "");
    } else if (kind == "careeradvice") {
        if (advice.step(window, code, sounds))
            fe.navigator_.request(Move::Close, "");
    } else if (kind == "careerkey") {
        if (code == UiCode::Select) {
            sounds.play("CLICK");
            fe.navigator_.request(Move::Close, "");
        }
    } else if (kind == "careersummary") {
        if (afterRace.stepSummary(window, code, sounds))
            careerNext(fe, name);
    } else if (kind == "careerrespect") {
        if (afterRace.stepRespect(window, code, sounds)) {
            if (game::career::Career* c = career())
                c->notes.clear();
            fe.audio_.setMusicShare(1);
            careerNext(fe, name);
        }
    } else if (kind == "careerrespectmsg") {
        if (afterRace.stepPopup(window, code, sounds))
            fe.navigator_.request(Move::Close, "");
    } else {
        return stepWorkshop(fe, name, kind, window, code, dt);
    }
    return true;
}

bool FrontEndCareerScreens::stepWorkshop(FrontEnd& fe, const std::string& name, const std::string& kind,
                                         play::FrontEndWindow& window, frontend::UiCode code, float dt) {
    frontend::UiSounds& sounds = fe.sounds_;
    play::FrontEndWindow& frame = fe.window("carsel");
    const std::string overlay = fe.navigator_.overlay();
    if (kind == "careerscheme") {
        const int result = scheme.step(window, code, sounds);
        if (result == CareerSchemeScreen::kAlike || result == CareerSchemeScreen::kNoCash)
            fe.showMessage("career_scheme_box");
        else if (result == CareerSchemeScreen::kAsk)
            fe.showMessage("career_scheme_ask");
        else if (result == CareerSchemeScreen::kBack)
            fe.followWord(name, "back");
    } else if (driveKind(kind)) {
        parts.keys = fe.keys_;
        parts.stepTime = dt;
        const int result = parts.stepDrive(kind, window, frame, code, sounds);
        if (!overlay.empty() && kind == "careerexhaust")
            parts.showMeters(fe.window(overlay));
        else if (!overlay.empty() && kind == "careergears")
            parts.showGearMeters(fe.window(overlay));
        if (result == CareerPartsShop::kAsk)
            fe.showMessage("career_part_buy");
        else if (result == CareerPartsShop::kRefused)
            refuse(fe, parts.messageLine);
        else if (result == CareerPartsShop::kRoute)
            fe.followWord(name, parts.route);
        else if (result == CareerPartsShop::kAskGears)
            fe.showMessage("career_gears_ask");
    } else if (paintKind(kind)) {
        paint.keys = fe.keys_;
        paint.stepTime = dt;
        const int result = paint.step(kind, window, frame, code, sounds);
        if (result == CareerPaintShop::kBack || result == CareerPaintShop::kRoute) {
            paint.close(frame);
            fe.followWord(name, result == CareerPaintShop::kBack ? std::string("back") : paint.route);
        } else if (result == CareerPaintShop::kFitted || result == CareerPaintShop::kRefused) {
            refuse(fe, paint.messageLine);
        } else if (result == CareerPaintShop::kAsk) {
            if (paint.question == CareerPaintShop::kBuyRim && !paint.canBuyRimColour()) {
                sounds.play("NO");
                refuse(fe, kNoCashLine);
            } else {
                fe.showMessage("career_paint_ask");
            }
        }
    } else if (stylingKind(kind)) {
        styling.keys = fe.keys_;
        styling.stepTime = dt;
        const int result = styling.step(kind, window, frame, code, sounds);
        auto leave = [&](const std::string& word) {
            styling.close(kind, frame);
            // The neon page keeps what it showed in its window; the next visit starts afresh.
            if (kind == "careerneon")
                fe.stale_.insert(core::toLower(name));
            fe.followWord(name, word);
        };
        if (result == CareerStylingShop::kBack) {
            leave("back");
        } else if (result == CareerStylingShop::kRoute) {
            if (styling.route == "colour")
                paint.layer = CareerPaintShop::kSponsor;
            else if (styling.route == "exhaust")
                parts.supplier = styling.supplier;
            leave(styling.route);
        } else if (result == CareerStylingShop::kDone) {
            leave("done");
        } else if (result == 4) {
            fe.showMessage("not_yet");
        } else if (result == CareerStylingShop::kAsk) {
            if (styling.canBuy()) {
                fe.showMessage("career_style_buy");
            } else {
                sounds.play("NO");
                refuse(fe, kNoCashLine);
            }
        } else if (result == CareerStylingShop::kRefused) {
            refuse(fe, styling.messageLine);
        }
    } else if (isOneOf(kind, {"careerpartcategories", "careerpartlevels", "careerpartmakers"})) {
        const int result = kind == "careerpartcategories" ? parts.stepCategories(window, code, sounds)
                           : kind == "careerpartlevels"   ? parts.stepLevels(window, code, sounds)
                                                          : parts.stepMakers(window, frame, code, sounds);
        if (kind == "careerpartmakers" && !overlay.empty())
            parts.showMeters(fe.window(overlay));
        switch (result) {
        case CareerPartsShop::kBack:
            if (kind == "careerpartmakers")
                parts.closeMakers(frame);
            fe.followWord(name, "back");
            break;
        case CareerPartsShop::kNext:
            fe.followWord(name, "next");
            break;
        case 3:
            fe.showMessage("not_yet");
            break;
        case CareerPartsShop::kSpec:
            bindSpec(carMenu.slot);
            fe.followWord(name, "spec");
            break;
        case CareerPartsShop::kAsk:
            fe.showMessage(kind == "careerpartlevels" ? "career_part_remove" : "career_part_buy");
            break;
        case CareerPartsShop::kRefused:
        case CareerPartsShop::kWarning:
            refuse(fe, parts.messageLine);
            break;
        case CareerPartsShop::kRoute:
            // A supplier chosen on the suppliers page comes back to the exhaust page.
            if (parts.route == "suppliers") {
                styling.category = 1;
                styling.level = parts.level;
            }
            fe.followWord(name, parts.route);
            break;
        default:
            break;
        }
    } else {
        return false;
    }
    return true;
}

// The race hand-off ------------------------------------------------------------------------------

void FrontEndCareerScreens::startCareerRace(FrontEnd& fe, const std::string& name) {
    events.buildRace();
    fe.followWord(name, "go");
}

void FrontEndCareerScreens::careerNext(FrontEnd& fe, const std::string& name) {
    game::career::Career* c = career();
    if (c) {
        if (!c->awards.empty()) {
            fe.followWord(name, "summary");
            return;
        }
        if (!c->notes.empty()) {
            fe.followWord(name, "respect");
            return;
        }
        c->commitRespect();
    }
    fe.testDriveReturned_ = true;
    if (!hub.save())
        fe.showMessage("save_failed");

    std::string word = "continue";
    if (c && c->state.player.intro != 0) {
        word = "dealer";
    } else if (c && events.meeting && c->pinkSlipLost == 0 && !events.meeting->watching) {
        // The garage page shows the car the player drove himself, else his crew's first car.
        int shown = -1;
        int crewFirst = -1;
        for (const game::career::Meeting::GridEntry& entry : events.meeting->grid) {
            if (entry.crew != 0)
                continue;
            if (crewFirst < 0)
                crewFirst = entry.car;
            if (entry.slot == 0 && shown < 0)
                shown = entry.car;
        }
        fe.garageSlot_ = shown >= 0 ? shown : crewFirst >= 0 ? crewFirst : 0;
        fe.carMenuFromStats_ = false;
        if (static_cast<std::size_t>(fe.garageSlot_) < c->state.garage.size())
            word = "garage";
    }
    if (c && word != "continue")
        c->moneyAtSave = c->state.player.money;
    fe.followWord(name, word);
}

const game::career::CareerRace* FrontEndCareerScreens::pendingRace() const {
    if (testDrive)
        return &*testDrive;
    return events.race.get();
}


void FrontEndCareerScreens::testDriveDone() {
    testDrive.reset();
    // The next departure from a car page saves the test drive's wear.
    if (game::career::Career* c = career())
        c->moneyAtSave = -1;
}

void FrontEndCareerScreens::testDriveEnded(int slot, float a, float b, float c) {
    game::career::Career* bound = career();
    if (!bound || slot < 0 || static_cast<std::size_t>(slot) >= bound->state.garage.size())
        return;
    game::career::keepRaceWear(bound->state.garage[static_cast<std::size_t>(slot)], a, b, c);
    bound->garageChanged();
}

game::LoadingTips::Race FrontEndCareerScreens::loadingRace() const {
    game::LoadingTips::Race race;
    if (const game::career::CareerRace* pending = pendingRace()) {
        race.kind = pending->spec.type;
        race.extraTip = pending->teamRace;
    }
    return race;
}

// Menus, messages and texts ----------------------------------------------------------------------

std::optional<std::string> FrontEndCareerScreens::menuWord(FrontEnd& fe, const std::string& kind,
                                                           const std::string& word) {
    game::career::Career* c = career();
    if (kind == "careerhub" && c) {
        if (word == "Dealership" || word == "Workshop") {
            c->moneyAtSave = c->state.player.money;
        } else if (word == "Advice") {
            game::career::advice::choose(*c);
        } else if (word == "Phone") {
            phone.use(c, hub.careerSerial);
            phone.openByPlayer();
        } else if (word == "save") {
            // The saving window the hub's save opens writes the career with the arcade progress;
            // without this it would report a save the career never had.
            fe.careerSavePending_ = true;
        }
        return word;
    }
    if (kind != "careermeeting")
        return word;
    if (word == "back") {
        fe.showMessage(leaveMessage());
        return std::nullopt;
    }
    if (!events.meeting)
        return word;
    if (word == "enter") {
        const game::career::Event& event = events.meeting->meetingEvent();
        if (event.fee != 0 && event.hostCrew != 0) {
            fe.showMessage("career_enter_fee");
            return std::nullopt;
        }
        return events.enter() ? "drivers" : "cars";
    }
    if (word == "watch") {
        events.meeting->watch();
        events.meeting->buildGrid();
        return "watch";
    }
    return word;
}

int FrontEndCareerScreens::enter() {
    const int entered = hub.enter();
    if (entered == CareerScreens::kStarted && hub.career)
        events.beginIntro(*hub.career);
    return entered;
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

void FrontEndCareerScreens::cheat(const std::string& effect) {
    if (effect == "win-all") {
        events.winAll = true;
        return;
    }
    using Effect = void (*)(game::career::Career&, const std::string&);
    Effect apply = nullptr;
    if (effect == "money")
        apply = [](game::career::Career& c, const std::string&) { game::career::cheatMoney(c); };
    else if (effect == "respect")
        apply = [](game::career::Career& c, const std::string&) { game::career::cheatRespect(c); };
    else if (effect == "all-cars")
        apply = [](game::career::Career& c, const std::string&) { game::career::cheatAllCars(c); };
    else if (effect == "full-crew")
        apply = [](game::career::Career& c, const std::string& name) { game::career::cheatFullCrew(c, name); };
    else if (effect == "all")
        apply = [](game::career::Career& c, const std::string& name) { game::career::cheatAll(c, name); };
    else if (effect == "unlock-cars")
        apply = [](game::career::Career& c, const std::string&) { game::career::cheatShowroom(c); };
    if (apply && !hub.cheat(apply))
        core::log(2, "cheats: no career to apply " + effect + " to");
}

bool FrontEndCareerScreens::answer(FrontEnd& fe, const std::string& message, int answered) {
    const bool yes = answered == 1;
    game::career::Career* c = career();
    const std::string top = fe.navigator_.top();
    auto route = [&] { fe.followWord(message, yes ? "yes" : answered == 2 ? "no" : "ok"); };

    if (message == "career_go_to_event") {
        if (yes && hub.calendar) {
            fe.eventIndex_ = hub.calendar->goToEvent();
            if (fe.eventIndex_ >= 0 && c)
                events.begin(*c, fe.eventIndex_);
        }
        route();
    } else if (message == "career_enter_fee") {
        if (yes)
            fe.followWord("cmsatmeeting", events.enter() ? "drivers" : "cars");
    } else if (message == "career_leave_event" || message == "career_leave_special") {
        if (yes)
            events.leave();
        route();
    } else if (message == "career_slip_ask") {
        if (yes) {
            gridWalk.placeSlip();
            // Back from the slip to the grid walk under it, which shows the stake.
            if (!top.empty())
                fe.followWord(top, "back");
            gridWalk.refresh(fe.window("cmsgridwalk"));
        }
    } else if (message == "career_bet_ask") {
        if (!top.empty())
            bet.answer(fe.window(top), yes);
    } else if (message == "career_grid_leave") {
        if (yes) {
            events.leave();
            gridWalk.close();
        }
        route();
    } else if (message == "career_buy_ask") {
        if (yes && !top.empty() && dealer.buy(fe.window(top)))
            fe.showMessage("career_buy_done");
    } else if (message == "career_buy_done") {
        dealer.closeBuy();
        if (!top.empty())
            fe.followWord(top, "leave");
        saveAtShopExit(fe, true);
    } else if (message == "career_workshop_repair") {
        if (yes && !top.empty())
            dealer.repair(fe.window(top));
    } else if (message == "career_shop_buy") {
        if (yes) {
            const bool prototype = tuning.buy();
            carMenu.refresh(fe.window("carsel"));
            fe.navigator_.request(Move::Close, "");
            if (prototype)
                fe.showMessage("career_now_prototype");
        }
    } else if (message == "career_phone_buy") {
        if (yes) {
            phone.buy();
            fe.navigator_.request(Move::Close, "");
        }
    } else if (message == "career_host_create") {
        if (yes && c) {
            const int created = host.create();
            if (created >= 0) {
                fe.eventIndex_ = created;
                events.begin(*c, created);
                fe.followWord("cmshostmeetingsummary", "created");
            }
        }
    } else if (message == "career_carmenu_repair") {
        if (yes && !top.empty())
            carMenu.repair(fe.window(top));
    } else if (message == "career_carmenu_sell") {
        if (yes) {
            carMenu.sell();
            fe.followWord("carsel", "sold");
        }
    } else if (message == "career_repair") {
        if (yes && !top.empty())
            events.repair(fe.window(top));
        else
            route();
    } else if (message == "career_part_buy" || message == "career_gears_ask") {
        if (yes) {
            if (message == "career_part_buy")
                parts.buy();
            else
                parts.buyGears();
            parts.closeMakers(fe.window("carsel"));
            fe.navigator_.request(Move::Replace, "tuningmenu");
        }
    } else if (message == "career_part_remove") {
        if (yes) {
            parts.remove();
            fe.navigator_.request(Move::Replace, "tuningmenu");
        }
    } else if (message == "career_paint_ask") {
        if (paint.answer(yes) == 2) {
            paint.close(fe.window("carsel"));
            if (!top.empty())
                fe.followWord(top, paint.route);
        }
    } else if (message == "career_style_buy") {
        const int result = styling.answer(yes);
        const std::string word = result == 3 ? "done" : result == 1 ? "back" : "";
        if (!word.empty() && !top.empty()) {
            const frontend::Flow::Entry* entry = fe.flow_.window(top);
            const std::string kind = entry ? core::toLower(entry->get("kind", "")) : std::string();
            styling.close(kind, fe.window("carsel"));
            // A neon page left by its answer loads afresh next time, whatever the flow names it.
            if (kind == "careerneon")
                fe.stale_.insert(core::toLower(top));
            fe.followWord(top, word);
        }
    } else if (message == "career_scheme_ask") {
        if (yes) {
            if (scheme.answer(true)) {
                const std::vector<unsigned char> bytes = CareerSchemeScreen::toBytes(scheme.scheme);
                if (!hub.profile.writeCrewScheme || !hub.profile.writeCrewScheme(bytes))
                    fe.showMessage("save_failed");
            }
            fe.window("carsel").screen->setText("FRAME_CASH", careerMoney(c ? c->state.player.money : 0));
            if (!top.empty())
                fe.followWord(top, "back");
        }
    } else if (message == "career_new_game") {
        if (yes) {
            fe.calendarOpened_ = false;
            hub.newGame();
            if (c)
                events.beginIntro(*c);
        }
        route();
    } else {
        return false;
    }
    return true;
}

std::string FrontEndCareerScreens::text(const FrontEnd& fe, const std::string& name) const {
    auto validLine = [&](int number) { return number > 0 ? line(number) : std::string(); };
    if (name == "fee")
        return events.feeText();
    if (name == "damaged_career")
        return assets::portText("message.career_damaged") + "\n" + hub.damagedCareer;
    if (name == "repair")
        return " " + careerMoney(events.repairCost());
    if (name == "bet_ask") {
        std::string joined;
        for (const int number : bet.askLines()) {
            if (number < 0 || static_cast<std::size_t>(number) >= lines.size())
                continue;
            if (!joined.empty())
                joined += "\n";
            joined += lines[static_cast<std::size_t>(number)];
        }
        return joined;
    }
    if (name == "bet_note")
        return bet.message;
    if (name == "intro_bill")
        return careerMoney(fe.introBill_);
    if (name == "buy")
        return withConfirm(" " + dealer.price());
    if (name == "carmenu_sell")
        return withConfirm(" " + carMenu.sellPrice());
    if (name == "carmenu_repair")
        return withConfirm(" " + carMenu.repairPrice());
    if (name == "phone_price")
        return phone.price();
    if (name == "part_buy")
        return parts.buyText();
    if (name == "gears_ask")
        return parts.gearsText();
    if (name == "part_remove")
        return parts.removeText();
    if (name == "scheme")
        return scheme.messageText;
    if (name == "style_buy")
        return styling.buyText();
    if (name == "paint_ask")
        return paint.askText();
    if (name == "grid_leave")
        return validLine(gridWalk.leaveLine());
    if (name == "part_box")
        return validLine(fe.messageLine_);
    if (name == "shop_none")
        return tuning.noPacksText();
    if (name == "shop_buy")
        return tuning.buyText();
    if (name == "host_refusal")
        return validLine(host.refusal);
    if (name == "host_cost")
        return withConfirm(host.cost());
    if (name == "workshop_repair")
        return withConfirm(" " + dealer.repairText());
    return {};
}

bool FrontEndCareerScreens::command(FrontEnd&, const std::string&, const std::string& kind,
                                    play::FrontEndWindow& window, const std::string& command) {
    if (kind == "careercalendar" && hub.calendar) {
        static const std::pair<const char*, CareerCalendar::EventKind> kCalendarCommands[] = {
            {"event", CareerCalendar::kAnyEvent},
            {"pinkslip", CareerCalendar::kPinkSlip},
            {"teamrace", CareerCalendar::kTeamRace},
        };
        for (const auto& [word, eventKind] : kCalendarCommands)
            if (command == word) {
                hub.calendar->focusNextEvent(window, eventKind);
                return true;
            }
    }
    if (kind == "careergridwalk" && command == "start") {
        gridWalk.focusStart(window);
        return true;
    }
    return false;
}

// Frames -----------------------------------------------------------------------------------------

void FrontEndCareerScreens::animate(FrontEnd& fe, const std::string& topKind, float dt) {
    const std::string top = fe.navigator_.top();
    if (top.empty())
        return;
    if (topKind == "careercalendar" && hub.calendar)
        hub.calendar->animate(fe.window(top), dt);
    else if (topKind == "careercars")
        events.stepViews(fe.window(top), dt);
    else if (topKind == "careerdealer" || topKind == "careerworkshop")
        dealer.animateList(fe.window(top), dt);
    else if (topKind == "careercarbuy")
        dealer.animateBuy(dt);
    // The garage car turns on under the shops opened over its page.
    const std::vector<std::string>& stack = fe.navigator_.stack();
    if (std::find(stack.begin(), stack.end(), "carsel") != stack.end())
        carMenu.animate(dt);
    garagePreview.sinceBuild += dt;
    garagePreview.build();

    if (topKind == "careerdyno") {
        dyno.animate(dt);
    } else if (topKind == "careercarspec") {
        spec.animate(fe.window(top), dt);
    } else if (isOneOf(topKind, {"careerhostsetup", "careerhostrace", "careerhostsummary"})) {
        host.animate(dt);
    } else if (topKind == "careercitymap") {
        info.animateMap(dt);
        const std::string narration = info.takeNarration();
        if (narration == "stop")
            fe.audio_.stopSpeech();
        else if (!narration.empty())
            fe.audio_.playSpeech(narration);
    } else if (topKind == "careerflyby") {
        flyby.animate(dt);
    } else if (topKind == "careermeeting") {
        events.stepMap(dt);
    } else if (topKind == "careergridwalk") {
        gridWalk.animate(fe.window(top), dt);
    } else if (topKind == "careerbet" || topKind == "careerbetafter") {
        bet.animate(fe.window(top), dt);
    }
}

float FrontEndCareerScreens::testDriveFade() const {
    return testDriveScene.scene ? testDriveScene.scene->fadeShown : 0.0f;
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
