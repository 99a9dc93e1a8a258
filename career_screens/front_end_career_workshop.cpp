// The career glue of the workshop and the shops: the dealer, the garage list and the car menu,
// the car's spec sheet, the rolling road and the test drive, the tuning shop and the workshop's
// parts, paint, styling and scheme pages, with what each of their outcomes becomes.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "career/career.h"
#include "career_screens/career_text.h"
#include "career_screens/front_end_career_pages.h"
#include "career_screens/front_end_career_screens.h"
#include "core/text.h"
#include "views/front_end_window.h"
#include "views/showroom_view.h"

namespace tarnvale {

using namespace career_pages;

namespace {

// The UI text line shown when a purchase is refused for too little cash.

}  // namespace

// The same list decides which pages openShop opens through the paint shop and which pages
// stepWorkshop steps there, so a page added here gets both. The names are lower case; a kind read
// straight from the flow has to be lowered first, as answerWorkshop does.
bool paintKind(const std::string& kind) {
    return isOneOf(kind, {"careerpaint", "careerrimcolour", "careerpaintchart", "careerpaintshine"});
}

// The three lists have no kind in common and must stay that way: openShop tests paint before drive
// pages while stepWorkshop tests drive before paint, so a shared kind would be opened by one shop
// and stepped by another.
bool stylingKind(const std::string& kind) {
    return isOneOf(kind, {"careerstyling", "careerneon", "careerwheels", "careersuppliers", "careerbodykit",
                          "careerdecals", "careerdials", "careerice", "careerhorns", "careertints", "careersponsor"});
}

bool driveKind(const std::string& kind) {
    return isOneOf(kind, {"careergears", "careerride", "careerexhaust", "careerchip"});
}

// The cash mark tells whether a visit changed anything: a player who leaves with the cash noted in
// moneyAtSave writes nothing, while one who goes from 5000 to 4200 saves. With `always` set the
// comparison is skipped.
void FrontEndCareerScreens::saveAtShopExit(FrontEnd& fe, bool always) {
    game::career::Career* c = career();
    if (!c || (!always && c->state.player.money == c->moneyAtSave))
        return;
    // The mark moves before the save and is taken back on failure. The -1 used there differs from
    // any cash of zero or more, so the next call gets past the test above even when nothing more
    // is spent.
    c->moneyAtSave = c->state.player.money;
    if (!hub.save()) {
        // Nothing was saved: the next departure from a shop tries again.
        c->moneyAtSave = -1;
        fe.showMessage("save_failed");
    }
}

// Runs for each career window that opens, before openShop gets the same window; a kind of another
// family matches no branch and nothing happens. Without a bound career, the pages that need one
// are left unopened.
void FrontEndCareerScreens::openWorkshopPage(FrontEnd& fe, const std::string&, const std::string& kind,
                                             play::FrontEndWindow& window) {
    game::career::Career* c = career();
    const bool imperial = !fe.options().kph;
    // One dealer screen serves both lists, told apart by the mode given here; stepWorkshopPage
    // then steps both through the same stepList.
    if (kind == "careerdealer" || kind == "careerworkshop") {
        if (c)
            dealer.openList(window, *c, kind == "careerdealer" ? CareerDealer::kStock : CareerDealer::kGarage);
    } else if (kind == "careercarbuy") {
        dealer.openBuy(window);
    } else if (kind == "careercarmenu") {
        if (c) {
            // The slot comes from the place that stepWorkshopPage filled in when a car was picked
            // from the list, not from the dealer itself.
            carMenu.open(window, *c, fe.careerPlace().garageSlot, fe.careerPlace().testDriveReturned);
            // Read only after open() has taken the new car. For a car that needs repair the music
            // is left as it is.
            if (!carMenu.needsRepair)
                fe.switchToSoundtrack();
        }
    } else if (kind == "careercarspec") {
        // The logos are a separate window laid over the sheet. It is asked for here only when
        // open() says so; later the player's steps bring it up and take it down through kShowLogos
        // and kHideLogos.
        if (spec.open(window))
            fe.requestMove(Move::Overlay, "car_statslogos");
    } else if (kind == "careercarspeclogos") {
        spec.openLogos(window);
    } else if (kind == "careerdyno") {
        if (c) {
            dyno.open(window, *c, fe.careerPlace().garageSlot, imperial, fe.options().sfx);
            // Paired with setMusicShare(1) in stepWorkshopPage when the dyno page is left. A new
            // way out of the page has to restore the share too, or it stays at 0.
            fe.audio().setMusicShare(0);
            fe.fadeSoundtrackTo(0.25f);
        }
    } else if (kind == "careertestdrivescene") {
        if (c) {
            // The cars eligible for the meeting looked at last drive out with the tested one.
            testDriveScene.eligible = c->testDriveCars;
            // The slot was noted by stepCarMenu when the test track was chosen, together with the
            // race kept in `testDrive`.
            testDriveScene.open(window, *c, fe.careerPlace().testDriveSlot, fe.options().sfx);
        }
    } else if (kind == "careertuningshop") {
        // The tuning shop works on the car of the car menu page, and a negative slot means that
        // there is none.
        if (c && carMenu.slot >= 0)
            tuning.open(window, *c, carMenu.slot);
    }
}

// The line is kept in a member because the box fetches its words later, through
// workshopText("part_box"). A line of 0 or below gives an empty text there.
void FrontEndCareerScreens::refuse(FrontEnd& fe, int messageLine) {
    partBoxLine = messageLine;
    fe.showMessage("career_part_box");
}

// Opening the "custmenu" window binds the shops to the car; the branches by kind then open single
// pages on that binding. The "carsel" window handed to them is the garage car page, which the
// shops use as their common frame.
void FrontEndCareerScreens::openShop(FrontEnd& fe, const std::string& name, const std::string& kind,
                                     play::FrontEndWindow& window) {
    game::career::Career* c = career();
    if (core::equalsIgnoringCase(name, "custmenu") && c && carMenu.slot >= 0) {
        // One visit of the workshop: every shop shows its changes on the garage car page's car.
        garagePreview = GaragePreview{c, carMenu.slot, carMenu.view.get(), false, GaragePreview::kRebuildGap};
        // The shops keep the address of the member. A new visit assigns over garagePreview and
        // does not replace the object, so pointers handed out earlier stay valid and see the new
        // car.
        parts.preview = &garagePreview;
        // The showroom goes over as a bare pointer while carMenu.view keeps the ownership. That is
        // why releaseViews clears styling.showroom and garagePreview.view along with the view.
        styling.use(*c, carMenu.slot, carMenu.view.get(), &garagePreview, !fe.options().kph);
        paint.use(*c, carMenu.slot, &garagePreview);
        paint.beginVisit();
        // The function holds the front end by reference, so it may be called only while that front
        // end lives. It is set anew at each opening of "custmenu".
        styling.hornPlayer = [&fe](const std::string& sound) { fe.audio().playStoppable(sound); };
        if (carMenu.view)
            carMenu.view->hold = false;
    }
    // The paint shop can already have something to tell on opening, so its result is checked here
    // as it is after a step.
    if (paintKind(kind)) {
        if (paint.open(kind, window, fe.window("carsel")) == CareerPaintShop::kFitted)
            refuse(fe, paint.messageLine);
    } else if (stylingKind(kind)) {
        // Opening a styling page can refuse or ask at once, before any step. The question is the
        // one stepWorkshop asks, and answerWorkshop handles both alike.
        const int opened = styling.open(kind, window, fe.window("carsel"));
        if (opened == CareerStylingShop::kRefused)
            refuse(fe, styling.messageLine);
        else if (opened == CareerStylingShop::kAsk)
            fe.showMessage("career_style_buy");
    } else if (kind == "careerpartcategories") {
        // The makers page closes its part of the frame itself only on "back"; when it is left by a
        // route, the closing falls to the page opened next. The call also comes when no makers
        // page was open before.
        parts.closeMakers(fe.window("carsel"));
        // The returned number is itself the UI text line to show, and 0 or below means that there
        // is nothing to refuse.
        if (const int refusal = parts.openCategories(window, fe.window("carsel")); refusal > 0)
            refuse(fe, refusal);
    } else if (kind == "careerpartlevels") {
        parts.closeMakers(fe.window("carsel"));
        parts.openLevels(window);
    } else if (kind == "careerscheme") {
        // The scheme screen was bound to its car and words in stepCarMenu, before the route that
        // leads here was followed.
        scheme.open(window);
    } else if (driveKind(kind)) {
        // The same address as "custmenu" sets, so after that window this changes nothing, and a
        // drive page reached by another way still has its preview.
        parts.preview = &garagePreview;
        parts.openDrive(kind, window, fe.window("carsel"));
        // Of the drive pages, these two show meters, which stepWorkshop writes into this overlay
        // after each step. The makers page below has the same arrangement.
        if (kind == "careergears" || kind == "careerexhaust")
            fe.requestMove(Move::Overlay, "performance");
    } else if (kind == "careerpartmakers") {
        parts.openMakers(window);
        fe.requestMove(Move::Overlay, "performance");
    }
}

// The result says whether the window belongs to the workshop, not whether anything happened: a
// known page returns true even when its step had no outcome. Kinds not listed here go on to
// stepWorkshop, which has the last word.
bool FrontEndCareerScreens::stepWorkshopPage(FrontEnd& fe, const std::string& name, const std::string& kind,
                                             play::FrontEndWindow& window, frontend::UiCode code, float dt) {
    frontend::UiSounds& sounds = fe.sounds();
    if (kind == "careerdealer" || kind == "careerworkshop") {
        switch (dealer.stepList(window, code, sounds)) {
        case CareerDealer::kListBack:
            // The route is followed before the save, so a failed save still lets the player leave
            // and its message comes after the move was asked for.
            fe.followWord(name, "back");
            saveAtShopExit(fe, false);
            break;
        case CareerDealer::kListBuy:
            fe.followWord(name, "buy");
            break;
        case CareerDealer::kListOpen:
            // The place is filled in before the route, since opening the car menu reads the slot
            // from it. Clearing carMenuFromStats keeps a later departure from that menu from going
            // to "stats".
            fe.careerPlace().garageSlot = dealer.chosen;
            fe.careerPlace().carMenuFromStats = false;
            fe.followWord(name, "open");
            break;
        case CareerDealer::kListSpec:
            // The sheet gets a copy of the car before its page opens. Changes made to the garage
            // car afterwards show only once it is bound again.
            bindSpec(dealer.chosen);
            fe.followWord(name, "spec");
            break;
        case CareerDealer::kListRepair:
            // Only the question is put here; the repair itself waits for a yes in answerWorkshop.
            // The other purchase and repair questions follow the same pattern.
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
            // Each way out of the buy page closes the dealer's side of it first: back, leave, and
            // the answer to "career_buy_done".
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
            // This departure saves without looking at the cash mark, unlike leaving the list.
            saveAtShopExit(fe, true);
            break;
        default:
            break;
        }
    } else if (kind == "careercarmenu") {
        stepCarMenu(fe, name, window, code);
    } else if (kind == "careertestdrivescene") {
        const CareerTestDriveScene::Result result = testDriveScene.step(code, sounds, dt);
        if (result == CareerTestDriveScene::kCancelled) {
            // Dropping the race makes testDrivePending() false again, so the shell has no test
            // drive to run. On confirmation the race is kept, because the shell still has to fetch
            // it.
            testDrive.reset();
            fe.followWord(name, "back");
        } else if (result == CareerTestDriveScene::kConfirmed) {
            fe.followWord(name, "go");
        }
    } else if (kind == "careerdyno") {
        if (dyno.step(window, code, sounds, dt)) {
            fe.audio().setMusicShare(1);
            fe.followWord(name, "back");
        }
    } else if (kind == "careertuningshop") {
        switch (tuning.step(window, code, sounds, dt)) {
        case CareerTuningShop::kBack:
            fe.requestMove(Move::Close, "");
            break;
        case CareerTuningShop::kNoPacks:
            // The page is closed as well as the message shown, so the player is not left in a shop
            // with nothing to sell.
            fe.requestMove(Move::Close, "");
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
            fe.requestMove(Move::Close, "");
        else if (result == CareerCarSpec::kShowLogos)
            fe.requestMove(Move::Overlay, "car_statslogos");
        else if (result == CareerCarSpec::kHideLogos)
            fe.requestMove(Move::CloseOverlay, "");
    } else {
        return stepWorkshop(fe, name, kind, window, code, dt);
    }
    return true;
}

void FrontEndCareerScreens::stepCarMenu(FrontEnd& fe, const std::string& name, play::FrontEndWindow& window,
                                        frontend::UiCode code) {
    game::career::Career* c = career();
    switch (carMenu.step(window, code, fe.sounds())) {
    case CareerCarMenu::kLeave: {
        const CareerPlace& place = fe.careerPlace();
        // The first match wins: with carMenuFromStats and testDriveReturned both set the word is
        // "stats", with only the second it is "hub", and with neither it is "back".
        fe.followWord(name, place.carMenuFromStats ? "stats" : place.testDriveReturned ? "hub" : "back");
        saveAtShopExit(fe, false);
        break;
    }
    case CareerCarMenu::kDetails:
        // Bound from the garage at each visit, so the sheet shows the car with the changes made
        // since the last one.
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
        // The parts shop gets its car here, while styling and paint get theirs when "custmenu"
        // opens; openShop gives the parts shop only its preview.
        if (c)
            parts.use(*c, carMenu.slot);
        fe.followWord(name, "customise");
        break;
    case CareerCarMenu::kScheme:
        // Without a career the choice does nothing at all; the menu is not even hidden, as no page
        // would follow.
        if (c) {
            carMenu.hideMenu(window);
            garagePreview = GaragePreview{c, carMenu.slot, carMenu.view.get(), false, GaragePreview::kRebuildGap};
            // Stays empty both when the profile offers no reader and when the reader finds
            // nothing; either way fromBytes is given an empty list of bytes.
            std::optional<std::vector<std::uint8_t>> stored;
            if (run_->profile.readCrewScheme)
                stored = run_->profile.readCrewScheme();
            const CareerSchemeScreen::Words words =
                CareerSchemeScreen::fromBytes(stored ? *stored : std::vector<std::uint8_t>());
            // The preview has to be set for this car first, because the scheme screen is given its
            // address. This path does not pass through "custmenu".
            scheme.use(*c, carMenu.slot, &garagePreview, words);
            fe.followWord(name, "scheme");
        }
        break;
    case CareerCarMenu::kTestTrack:
        if (c) {
            // From here on testDrivePending() is true. The scene page opened next reads the slot
            // noted below, and cancelling there drops the race again.
            testDrive = game::career::testDriveRace(*c, carMenu.slot);
            fe.careerPlace().testDriveSlot = carMenu.slot;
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

// Steps the shop pages and turns their outcomes into routes, boxes and questions; false means that
// the kind is no workshop page.
bool FrontEndCareerScreens::stepWorkshop(FrontEnd& fe, const std::string& name, const std::string& kind,
                                         play::FrontEndWindow& window, frontend::UiCode code, float dt) {
    frontend::UiSounds& sounds = fe.sounds();
    play::FrontEndWindow& frame = fe.window("carsel");
    // Empty when no window lies on top of the page, so each use below tests it before looking the
    // window up.
    const std::string overlay = fe.navigator().overlay();
    if (kind == "careerscheme") {
        // Two identical choices and too little cash share one box; workshopText takes its words
        // from scheme.messageText.
        const int result = scheme.step(window, code, sounds);
        if (result == CareerSchemeScreen::kAlike || result == CareerSchemeScreen::kNoCash)
            fe.showMessage("career_scheme_box");
        else if (result == CareerSchemeScreen::kAsk)
            fe.showMessage("career_scheme_ask");
        else if (result == CareerSchemeScreen::kBack)
            fe.followWord(name, "back");
    } else if (driveKind(kind)) {
        // The keys and the frame's time reach the shop as fields and not as arguments, so they
        // have to be set before each step or it would work with those of an earlier frame. Paint
        // and styling do the same.
        parts.keys = fe.keys();
        parts.stepTime = dt;
        const int result = parts.stepDrive(kind, window, frame, code, sounds);
        // The meters are filled after the step, so they show what this step left and not the state
        // before it.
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
        paint.keys = fe.keys();
        paint.stepTime = dt;
        const int result = paint.step(kind, window, frame, code, sounds);
        if (result == CareerPaintShop::kBack || result == CareerPaintShop::kRoute) {
            // The shop lets go of the frame before the route opens another page on it.
            paint.close(frame);
            fe.followWord(name, result == CareerPaintShop::kBack ? std::string("back") : paint.route);
        } else if (result == CareerPaintShop::kFitted || result == CareerPaintShop::kRefused) {
            refuse(fe, paint.messageLine);
        } else if (result == CareerPaintShop::kAsk) {
            // A rim colour the player cannot pay for is turned down before the question, with the
            // refusing sound and the no-cash line. Other paint questions are put without this
            // test.
            if (paint.question == CareerPaintShop::kBuyRim && !paint.canBuyRimColour()) {
                sounds.play("NO");
                refuse(fe, kNoCashLine);
            } else {
                fe.showMessage("career_paint_ask");
            }
        }
    } else if (stylingKind(kind)) {
        styling.keys = fe.keys();
        styling.stepTime = dt;
        const int result = styling.step(kind, window, frame, code, sounds);
        // The way out shared by all outcomes that leave a styling page. The order matters: the
        // shop closes its page in the frame first, and the route comes last.
        auto leave = [&](const std::string& word) {
            styling.close(kind, frame);
            // The neon page keeps what it showed in its window; the next visit starts afresh.
            if (kind == "careerneon")
                fe.reloadOnOpen(name);
            fe.followWord(name, word);
        };
        if (result == CareerStylingShop::kBack) {
            leave("back");
        } else if (result == CareerStylingShop::kRoute) {
            // What the next page needs is handed over before leaving: the paint shop learns that
            // it is to colour the sponsor layer, and the parts shop gets the supplier picked on
            // the styling side.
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
            // Cash is tested before the question, so the player is not asked to confirm a purchase
            // that cannot be paid for.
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
        // The three pages answer with the same set of results, which lets one switch serve them
        // all; only the makers page also works on the frame.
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
            // On the levels page the question is about taking a part off, on the other pages about
            // buying one. The two messages lead to parts.remove() and parts.buy() in
            // answerWorkshop.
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

void FrontEndCareerScreens::animateWorkshop(FrontEnd& fe, const std::string& top, const std::string& topKind,
                                            float dt) {
    if (topKind == "careerdealer" || topKind == "careerworkshop")
        dealer.animateList(fe.window(top), dt);
    else if (topKind == "careercarbuy")
        dealer.animateBuy(dt);
    // The garage car turns on under the shops opened over its page.
    const std::vector<std::string>& stack = fe.navigator().stack();
    // The whole stack is searched and not just its top, because the shops lie above the garage car
    // page while its car still has to move.
    if (std::find(stack.begin(), stack.end(), "carsel") != stack.end())
        carMenu.animate(dt);
    // The frame's time is added before build() runs, so build() already counts it. Both happen
    // whatever page is on top, not only in the shops.
    garagePreview.sinceBuild += dt;
    garagePreview.build();
    if (topKind == "careerdyno")
        dyno.animate(dt);
    else if (topKind == "careercarspec")
        spec.animate(fe.window(top), dt);
}

// Returns true for a workshop message even when the answer was no, which ends the search in
// answer(). Only 1 counts as yes.
bool FrontEndCareerScreens::answerWorkshop(FrontEnd& fe, const std::string& message, int answered) {
    const bool yes = answered == 1;
    game::career::Career* c = career();
    const std::string top = fe.navigator().top();

    if (message == "career_buy_ask") {
        // The purchase is made here, and the box that follows a successful one does the leaving
        // and saving when it is answered.
        if (yes && !top.empty() && dealer.buy(fe.window(top)))
            fe.showMessage("career_buy_done");
    } else if (message == "career_buy_done") {
        // The car is already bought, so any answer to this box leaves the page and saves.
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
            // The garage car page lies under the shop and would otherwise go on showing the car as
            // it was before the purchase.
            carMenu.refresh(fe.window("carsel"));
            fe.requestMove(Move::Close, "");
            if (prototype)
                fe.showMessage("career_now_prototype");
        }
    } else if (message == "career_carmenu_repair") {
        if (yes && !top.empty())
            carMenu.repair(fe.window(top));
    } else if (message == "career_carmenu_sell") {
        if (yes) {
            carMenu.sell();
            fe.followWord("carsel", "sold");
        }
    } else if (message == "career_part_buy" || message == "career_gears_ask") {
        // Both purchases end alike: the makers' part of the frame is closed and the page gives way
        // to the tuning menu.
        if (yes) {
            if (message == "career_part_buy")
                parts.buy();
            else
                parts.buyGears();
            parts.closeMakers(fe.window("carsel"));
            fe.requestMove(Move::Replace, "tuningmenu");
        }
    } else if (message == "career_part_remove") {
        if (yes) {
            // No closeMakers is needed, since the levels page that asks this already called it on
            // opening.
            parts.remove();
            fe.requestMove(Move::Replace, "tuningmenu");
        }
    } else if (message == "career_paint_ask") {
        // The shop is told of a no as well as a yes. Only a result of 2 leaves the page; after any
        // other the player stays.
        if (paint.answer(yes) == 2) {
            paint.close(fe.window("carsel"));
            if (!top.empty())
                fe.followWord(top, paint.route);
        }
    } else if (message == "career_style_buy") {
        // Result 3 leaves with "done" and 1 with "back"; any other gives an empty word, and the
        // page stays open.
        const int result = styling.answer(yes);
        const std::string word = result == 3 ? "done" : result == 1 ? "back" : "";
        if (!word.empty() && !top.empty()) {
            // Only the message is known here, so the page's kind is looked up in the flow and
            // lowered to match the names compared in this file. A window without an entry gives an
            // empty kind.
            const frontend::Flow::Entry* entry = fe.flow().window(top);
            const std::string kind = entry ? core::toLower(entry->get("kind", "")) : std::string();
            styling.close(kind, fe.window("carsel"));
            // A neon page left by its answer loads afresh next time, whatever the flow names it.
            if (kind == "careerneon")
                fe.reloadOnOpen(top);
            fe.followWord(top, word);
        }
    } else if (message == "career_scheme_ask") {
        if (yes) {
            if (scheme.answer(true)) {
                const std::vector<unsigned char> bytes = CareerSchemeScreen::toBytes(scheme.scheme);
                // A profile that offers no writer counts as a failed save, the same as a writer
                // that returns false.
                if (!run_->profile.writeCrewScheme || !run_->profile.writeCrewScheme(bytes))
                    fe.showMessage("save_failed");
            }
            // The cash in the frame is written again after any yes, also when the scheme was not
            // accepted, and shows 0 without a career.
            fe.window("carsel").screen->setText("FRAME_CASH", careerMoney(c ? c->state.player.money : 0));
            if (!top.empty())
                fe.followWord(top, "back");
        }
    } else {
        return false;
    }
    return true;
}

// text() gathers the answers of all families before choosing one, so this runs for names of other
// families too and must not change anything. No value means that the name is not ours, while an
// empty text counts as found.
std::optional<std::string> FrontEndCareerScreens::workshopText(const std::string& name) const {
    // The price is followed on a new line by the question from the text table, when the table
    // reaches that far.
    if (name == "buy")
        return withConfirm(" " + dealer.price());
    if (name == "carmenu_sell")
        return withConfirm(" " + carMenu.sellPrice());
    if (name == "carmenu_repair")
        return withConfirm(" " + carMenu.repairPrice());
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
    // The line set by the last refuse(); before the first one it is 0 and the text is empty.
    if (name == "part_box")
        return textLine(partBoxLine);
    if (name == "shop_none")
        return tuning.noPacksText();
    if (name == "shop_buy")
        return tuning.buyText();
    if (name == "workshop_repair")
        return withConfirm(" " + dealer.repairText());
    return std::nullopt;
}

// The test drive ---------------------------------------------------------------------------------

void FrontEndCareerScreens::testDriveDone() {
    // With the race dropped, the shell no longer sees a test drive waiting. The mark of -1 below
    // makes saveAtShopExit save even if the cash is the same as before the drive.
    testDrive.reset();
    // The next departure from a car page saves the test drive's wear.
    if (game::career::Career* c = career())
        c->moneyAtSave = -1;
}

// The slot is checked against the garage as it is now: with three cars, 0 to 2 are taken, and -1
// or 3 is ignored. The wear goes into the garage car itself, and garageChanged() follows the
// change.
void FrontEndCareerScreens::testDriveEnded(int slot, float a, float b, float c) {
    game::career::Career* bound = career();
    if (!bound || slot < 0 || static_cast<std::size_t>(slot) >= bound->state.garage.size())
        return;
    game::career::keepRaceWear(bound->state.garage[static_cast<std::size_t>(slot)], a, b, c);
    bound->garageChanged();
}

// The fade belongs to the scene, which exists only at times; with none, 0 is returned.
float FrontEndCareerScreens::testDriveFade() const {
    return testDriveScene.scene ? testDriveScene.scene->fadeShown : 0.0f;
}

}  // namespace tarnvale
