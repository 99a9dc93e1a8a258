// The career glue of the phone: the unasked calls that ring in on the career's main pages, the
// phone, its contacts and answers, the choice and purchase of a phone, and what putting the phone
// away leads to, with what each of their outcomes becomes.
#include <algorithm>
#include <iterator>
#include <optional>
#include <string>

#include "career/advice.h"
#include "career/career.h"
#include "career_screens/front_end_career_pages.h"
#include "career_screens/front_end_career_screens.h"
#include "views/front_end_window.h"

namespace tarnvale {

using namespace career_pages;

namespace {

// The career windows a phone call may ring in on.
constexpr const char* kPhonePages[] = {"careerhub", "careercrew", "careercalendar", "careerrespectoverview"};

}  // namespace

// Ties the phone screens to the navigator, the audio and the career. deliverCall lets a due call
// open the phone unasked; openPhonePage, stepPhone and closePhonePage then carry each phone window
// through its life, turning result codes into requested moves or message boxes. Buying takes two
// stages: stepPhone shows the question, phoneText supplies its price and answerPhone makes the
// purchase. What a call led to, a booked meeting or a change of respect, is acted on only in
// closePhonePage, once the phone itself closes.
bool FrontEndCareerScreens::phoneOpenedByPlayer() const {
    return phone.phone && phone.phone->state == game::career::CareerPhone::openedByPlayer;
}

bool FrontEndCareerScreens::deliverCall(FrontEnd& fe, const std::string& name, const std::string& kind, float dt) {
    // A call waits while another page is up, a message box is open or a move is already pending.
    // deliver is not reached then, so it is not given the time that passes meanwhile.
    if (!std::any_of(std::begin(kPhonePages), std::end(kPhonePages), [&](const char* k) { return kind == k; }) ||
        fe.messageBox() || fe.navigator().pending())
        return false;
    // The phone is bound to the current career here as well as in openPhonePage, because a call
    // can come in before the phone page has been opened at all.
    phone.use(career(), run_->careerSerial);
    if (!phone.deliver(dt, name))
        return false;
    fe.requestMove(Move::Open, "cmsmobilephone");
    return true;
}

void FrontEndCareerScreens::openPhonePage(FrontEnd& fe, const std::string& kind, play::FrontEndWindow& window) {
    game::career::Career* c = career();
    const bool imperial = !fe.options().kph;
    if (kind == "careerphone") {
        phone.use(c, run_->careerSerial);
        phone.miles = imperial;
        // A negative line number means silence, any other is played. The lambda keeps a reference
        // to fe, so fe must live as long as the phone may still speak through it.
        phone.speech = [&fe](int speechLine) {
            if (speechLine < 0)
                fe.audio().stopSpeech();
            else
                fe.audio().playSpeech(speechLine);
        };
        fe.audio().setMusicShare(0.25f);
        // A true result sends the player straight on to the contacts, opened over the phone.
        if (phone.openPhone(window))
            fe.requestMove(Move::Open, "cmsmobilephonecontacts");
    } else if (kind == "careerphonecontacts") {
        phone.openContacts(window);
    } else if (kind == "careerphonemenu") {
        if (phone.openAnswers(window))
            fe.showMessage("career_phone_host_rights");
    }
}

void FrontEndCareerScreens::closePhonePage(FrontEnd& fe, const std::string& kind) {
    game::career::Career* c = career();
    if (kind == "careerphone") {
        // The phone is put away: the menu music comes back and the caller falls silent; a booked
        // meeting is travelled to, else a respect change of the call is shown.
        fe.audio().setMusicShare(1);
        fe.audio().stopSpeech();
        // Taking the booking matters even for event 0, which is a valid index; only a negative
        // number means that nothing was booked.
        const int booked = phone.takeBooked();
        game::career::CareerPhone::RespectChange change;
        if (booked >= 0 && c) {
            // The career travels first, then the event is remembered and begun, so the meeting
            // exists by the time the requested move opens its page.
            c->travelTo(booked);
            fe.careerPlace().eventIndex = booked;
            events.begin(*c, booked);
            fe.requestMove(Move::Goto, "cmsatmeeting");
        } else if (phone.takeRespectChange(change)) {
            const int amount = static_cast<int>(change.amount);
            // change.value is the respect after the call, while the pop-up wants the value before
            // it: 62 after a gain of 5 starts at 57, and 40 after a loss of 5 starts at 45. Both
            // casts drop the fraction.
            afterRace.setPopup(change.crew, static_cast<int>(change.value) - amount, amount, std::string());
            fe.requestMove(Move::Open, "cmsrespectmsg");
        }
    }
}

void FrontEndCareerScreens::stepPhone(FrontEnd& fe, const std::string&, const std::string& kind,
                                      play::FrontEndWindow& window, frontend::UiCode code, float dt) {
    frontend::UiSounds& sounds = fe.sounds();
    if (kind == "careerphone") {
        const int result = phone.stepPhone(window, code, sounds, dt);
        if (result == CareerPhoneScreens::kPhoneAnswers) {
            fe.requestMove(Move::Open, "cmsmobilephonemenu");
        } else if (result == CareerPhoneScreens::kPhoneClose) {
            // The advice hears of the closing only on this path and only if there is a career.
            if (game::career::Career* c = career())
                game::career::advice::phoneClosed(*c);
            fe.requestMove(Move::Close, "");
        }
    } else if (kind == "careerphonecontacts") {
        // The contacts are stepped together with the phone window beneath them. Dialling and
        // leaving both just close the list, which uncovers that phone.
        const int result = phone.stepContacts(window, fe.window("cmsmobilephone"), code, sounds);
        if (result == CareerPhoneScreens::kContactsDialled || result == CareerPhoneScreens::kContactsLeave)
            fe.requestMove(Move::Close, "");
        else if (result == CareerPhoneScreens::kContactsChoose)
            fe.requestMove(Move::Open, "cmsmobilechoose");
    } else if (kind == "careerphonemenu") {
        if (phone.stepAnswers(window, fe.window("cmsmobilephone"), code, sounds))
            fe.requestMove(Move::Close, "");
    } else {
        // Any kind not named above is treated as the choice of a phone. kChooseBuy only asks: the
        // window stays open until answerPhone gets a yes.
        const int result = phone.stepChoose(window, code, sounds);
        if (result == CareerPhoneScreens::kChooseNoCash)
            fe.showMessage("career_phone_nocash");
        else if (result == CareerPhoneScreens::kChooseBuy)
            fe.showMessage("career_phone_buy");
        else if (result == CareerPhoneScreens::kChooseClose)
            fe.requestMove(Move::Close, "");
    }
}

bool FrontEndCareerScreens::answerPhone(FrontEnd& fe, const std::string& message, int answered) {
    // False tells the caller that the message is not the phone's; a "no" to the purchase still
    // returns true, because it has been dealt with.
    if (message != "career_phone_buy")
        return false;
    if (answered == 1) {
        // The purchase is made before the choice closes. Any answer but 1 leaves the choice open
        // and buys nothing.
        phone.buy();
        fe.requestMove(Move::Close, "");
    }
    return true;
}

std::optional<std::string> FrontEndCareerScreens::phoneText(const std::string& name) const {
    if (name == "phone_price")
        return phone.price();
    return std::nullopt;
}

}  // namespace tarnvale
