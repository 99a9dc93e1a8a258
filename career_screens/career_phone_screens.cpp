/*
 * Steps the phone's face, contact list, answer list and model shop once per call and turns the
 * phone's state into shown elements, sounds and a result code. The windows share one `phone`:
 * dialling in the contact list starts the ring-out that the face's step plays, an answered call
 * makes that step ask for the answer list, and the chosen row goes back through `choose`. `use`
 * has to bind a career first; without a phone the face and the contact list report that they are
 * to close. The model shop needs only the career and works on the model of its last step.
 */
#include "career_screens/career_phone_screens.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "career/career.h"
#include "career_screens/career_text.h"
#include "core/text.h"
#include "gamedata/car_defs.h"
#include "session/race_time.h"
#include "ui/menu.h"
#include "views/front_end_window.h"

namespace tarnvale {

namespace {

using game::career::CareerPhone;

// The phone-model pictures by model number.
const std::array<const char*, 6> kModels = {"ui_moto", "ui_moto_02", "ui_sharp_01", "ui_sharp_02", "ui_sony_02", "ui_sony"};

// Takes the place of a missing text table. It lives as long as the program, so a reference to it
// cannot dangle, and `lines ? *lines : kNoLines` picks between two lvalues without copying a
// table.
const std::vector<std::string> kNoLines;

constexpr float kRingSeconds = 2.0f;
constexpr float kFirstRing = 10.0f;      // above kRingSeconds: a ringing call sounds at once
constexpr float kFirstRingBack = -1.0f;  // the first ring-back three seconds after dialling
// `blink` runs through a cycle of one second: the calling caption is blank up to 0.2 and shown for
// the remaining 0.8.
constexpr float kBlinkShown = 0.2f;
constexpr int kSpeechLines = 33;
constexpr int kLeaderCount = 9;
constexpr float kKmPerMile = 1.6093f;
// Percent to a meter's fraction: an ability of 75 draws as 0.75.
constexpr float kMeterScale = 0.01f;

// Phone captions and texts of the game's text lines.
constexpr int kOpenedCaption = 314;
constexpr int kUnknownCaller = 336;
constexpr int kChallengeWon = 338;
constexpr int kChallengeTypes = 372;
constexpr int kCruiseTarget = 176;
constexpr int kTimeTarget = 177;
constexpr int kMilesUnit = 1494;
constexpr int kKmUnit = 1495;
constexpr int kCallingCaption = 1638;
constexpr int kMateSkill = 1767;
constexpr int kMateRecovery = 1769;

// Call kinds the pages treat apart.
constexpr int kMateCallA = 0;
constexpr int kMateCallB = 1;
constexpr int kHostRightsCall = 2;
constexpr int kChallengeCall = 9;
constexpr int kHiddenCaller = 10;

// The answer window's panel elements, which are hidden together before a row shows its own. An
// element added to a panel belongs here too, or it stays on screen when the selection moves on.
const char* const kPanel[] = {"DATA1", "DATA2", "DATA3", "DATA4", "METER1", "METER2", "METER3", "METER4"};

// The window's menu "MENU" (or another) gets one item per text, numbered from 0, the first
// selected; the element draws exactly these texts.
void fillMenu(play::FrontEndWindow& window, const std::string& id, const std::vector<std::string>& texts) {
    // Comes before the menu is looked up, so the captions are set even for a window without a
    // menu.
    window.screen->setMenuCaptions(id, texts);
    frontend::Menu* menu = window.menus ? window.menus->find(id) : nullptr;
    if (!menu)
        return;
    std::vector<frontend::MenuItem> items;
    // The value is the row's position, and the steps read it back as an index into the contacts or
    // answers. The texts must therefore keep the order of the list they were made from.
    for (std::size_t i = 0; i < texts.size(); ++i)
        items.push_back({texts[i], static_cast<float>(i), "", -1, true});
    menu->setItems(std::move(items));
    menu->select(0);
}

// Null when the window has no menus or none with this id; the steps take null as no row chosen.
const frontend::MenuItem* selectedItem(play::FrontEndWindow& window, const std::string& id) {
    const frontend::Menu* menu = window.menus ? window.menus->find(id) : nullptr;
    return menu ? menu->selectedItem() : nullptr;
}

}  // namespace

std::string CareerPhoneScreens::line(int index) const {
    return careerLine(lines ? *lines : kNoLines, index);
}

void CareerPhoneScreens::use(game::career::Career* bound, std::uint64_t serial) {
    // A repeated call with the same career and serial leaves the phone alone, so a call in
    // progress goes on.
    if (bound == career && serial == careerSerial)
        return;
    career = bound;
    careerSerial = serial;
    // The new phone takes the place before the old one goes.
    phone = bound ? std::make_unique<CareerPhone>(*bound, lines ? *lines : kNoLines) : nullptr;
}

bool CareerPhoneScreens::deliver(float seconds, const std::string& screenName) {
    return phone ? phone->step(seconds, screenName) : false;
}

void CareerPhoneScreens::openByPlayer() {
    if (phone)
        phone->state = CareerPhone::openedByPlayer;
}

void CareerPhoneScreens::showModel(play::FrontEndWindow& face) {
    const int model = career ? career->state.phoneModel : 0;
    // Numbers 1 to 5 index the pictures directly; 0 and anything outside the table use the first
    // one.
    face.screen->setTexture("MOBILE", kModels[model >= 1 && model <= 5 ? static_cast<std::size_t>(model) : 0]);
}

// `kind` chooses where the picture comes from and `number` picks within it: kind 1 with number 7
// gives "ui_crewmember_07". Another kind, or a leader number outside 0 to 8, leaves the present
// picture in place.
void CareerPhoneScreens::showPicture(play::FrontEndWindow& face, int kind, int number) {
    if (kind == 0 && number >= 0 && number < kLeaderCount) {
        face.screen->setTexture("PIC_PICTURE", careerLeaderTexture(career, number));
    } else if (kind == 2) {
        face.screen->setTexture("PIC_PICTURE", game::career::kDealerPicture);
    } else if (kind == 1) {
        char name[32];
        std::snprintf(name, sizeof name, "ui_crewmember_%02d", number);
        face.screen->setTexture("PIC_PICTURE", name);
    }
}

// Reads the phone without a check, so the caller must have made sure there is one.
void CareerPhoneScreens::showMessage(play::FrontEndWindow& face) {
    face.screen->setText("MESSAGE", phone->current.text);
}

// Resets the face for the phone's present state and returns true only when the player opened the
// phone, not when a call did.
bool CareerPhoneScreens::openPhone(play::FrontEndWindow& face) {
    if (!phone)
        return false;
    scene::UiScreen& screen = *face.screen;
    // Forgets the last spoken line, so a call that is still current is spoken again after the face
    // is reopened.
    lastSpoken.clear();
    showPicture(face, phone->current.contactKind, phone->current.contactValue);
    showModel(face);
    screen.setText("MESSAGE", "");
    screen.state("MESSAGE").wrap = true;
    screen.setText("CALLER", "");
    screen.setVisible("PIC_PICTURE", true);
    screen.setVisible("PIC_BORDER", true);
    const bool byPlayer = phone->state == CareerPhone::openedByPlayer;
    if (byPlayer)
        screen.setText("CALLER", line(kOpenedCaption));
    screen.setVisible("SEL2_TEXT", byPlayer);
    screen.setVisible("SEL2_BUT", byPlayer);
    screen.setVisible("ANSWER", phone->state == CareerPhone::ringingIn);
    screen.setHighlighted("ANSWER", true);
    // Dialling replaces this value with the ring-back's delay in `stepContacts`.
    ringTimer = kFirstRing;
    return byPlayer;
}

int CareerPhoneScreens::stepPhone(play::FrontEndWindow& face, frontend::UiCode code, frontend::UiSounds& sounds,
                                  float seconds) {
    if (!phone)
        return kPhoneClose;
    scene::UiScreen& screen = *face.screen;
    const auto showBack = [&screen](bool shown) {
        screen.setVisible("BACK_BUT", shown);
        screen.setVisible("BACK_TEXT", shown);
    };
    const auto hideSelect2 = [&screen] {
        screen.setVisible("SEL2_TEXT", false);
        screen.setVisible("SEL2_BUT", false);
    };
    const auto ring = [&](const char* sound) {
        ringTimer += seconds;
        // At most one sound plays per step, and the time past the limit is dropped because the
        // timer restarts at 0.
        if (ringTimer > kRingSeconds) {
            ringTimer = 0;
            sounds.play(sound);
        }
    };
    // Back is hidden first and shown again only in the states that can be left with it, the phone
    // opened by the player and the ring-out. A call coming in or a talk cannot be left from the
    // face.
    showBack(false);
    // A reference to the phone's own call, so the reads after `answer` see what the phone holds by
    // then.
    const game::career::PhoneCall& call = phone->current;
    switch (phone->state) {
    case CareerPhone::idle:
        return kPhoneClose;
    case CareerPhone::openedByPlayer:
        screen.setVisible("ANSWER", false);
        showBack(true);
        if (code == frontend::UiCode::Back) {
            phone->hangUp();
            return kPhoneClose;
        }
        return kPhoneStay;
    case CareerPhone::ringingOut:
        hideSelect2();
        showBack(true);
        if (code == frontend::UiCode::Back) {
            phone->hangUp();
            return kPhoneClose;
        }
        blink += seconds;
        // A value of 0.95 with a step of 0.1 becomes 1.05 and wraps to 0.05, which starts the
        // blank part.
        if (blink > 1)
            blink -= 1;
        screen.setText("CALLER", blink > kBlinkShown ? line(kCallingCaption) : std::string());
        ring("RingOut");
        // The phone decides when the other side picks up; Select is only passed on to it. The
        // message is read after this returns true, so it is the text of the connected call.
        if (!phone->stepRingOut(seconds, code == frontend::UiCode::Select))
            return kPhoneStay;
        screen.setText("CALLER", "");
        showMessage(face);
        sayLine();
        // Undoes the Back shown earlier in this same step, since the call is now connected.
        showBack(false);
        return kPhoneAnswers;
    case CareerPhone::ringingIn:
        hideSelect2();
        ring("RingIn");
        // A hidden caller rings under the unknown-caller line, and the real name replaces it only
        // after the call is answered.
        screen.setText("CALLER", call.topic == kHiddenCaller ? line(kUnknownCaller) : call.caller);
        if (code != frontend::UiCode::Select)
            return kPhoneStay;
        phone->answer();
        screen.setVisible("ANSWER", false);
        showMessage(face);
        sayLine();
        if (call.topic == kHiddenCaller)
            screen.setText("CALLER", call.caller);
        return kPhoneAnswers;
    // Met when the face is stepped with a talk already under way: it shows the present message and
    // asks for the answers again, while `sayLine` keeps an unchanged line from being repeated.
    case CareerPhone::talking:
        hideSelect2();
        showMessage(face);
        sayLine();
        return kPhoneAnswers;
    default:
        return kPhoneStay;
    }
}

// Speaks the current call's line unless it was the last one handled. It can run in step after step
// because the line is recognised by its contents.
void CareerPhoneScreens::sayLine() {
    if (!phone)
        return;
    const game::career::PhoneCall& call = phone->current;
    std::string key = call.caller + "|" + std::to_string(call.topic) + "|" + std::to_string(call.speech) + "|" +
                      call.text + "|" + std::to_string(call.answers.size());
    if (key == lastSpoken)
        return;
    // Stored before the range check, so a line without speech also counts as handled.
    lastSpoken = std::move(key);
    // Speakers count from 1 and own 33 lines apiece: speaker 3 with speech 4 plays 2 * 33 + 4 =
    // 70. A speech number of 33 would run into the next speaker's lines, hence the upper limit.
    if (speech && call.speech >= 0 && call.speech < kSpeechLines && call.speaker >= 1)
        speech((call.speaker - 1) * kSpeechLines + call.speech);
}

int CareerPhoneScreens::takeBooked() {
    return phone ? phone->takeBooked() : -1;
}

bool CareerPhoneScreens::takeRespectChange(CareerPhone::RespectChange& out) {
    return phone ? phone->takeRespectChange(out) : false;
}

void CareerPhoneScreens::openContacts(play::FrontEndWindow& list) {
    // Stays empty without a phone, which clears the menu of old names.
    std::vector<std::string> names;
    if (phone)
        for (const CareerPhone::Contact& contact : phone->contacts())
            names.push_back(contact.name);
    fillMenu(list, "MENU", names);
}

int CareerPhoneScreens::stepContacts(play::FrontEndWindow& list, play::FrontEndWindow& face, frontend::UiCode code,
                                     frontend::UiSounds& sounds) {
    if (!phone)
        return kContactsLeave;
    showModel(face);
    const frontend::MenuItem* item = selectedItem(list, "MENU");
    const std::vector<CareerPhone::Contact> contacts = phone->contacts();
    int index = -1;
    // The career's advice dials its contact as soon as the list shows, whatever was pressed.
    if (phone->state == CareerPhone::openedByPlayer && phone->advisedContact() >= 0) {
        index = phone->advisedContact();
        code = frontend::UiCode::Select;
    } else if (item && item->value >= 0) {
        index = static_cast<int>(item->value);
    }
    if (index >= 0) {
        if (static_cast<std::size_t>(index) < contacts.size()) {
            const int value = contacts[static_cast<std::size_t>(index)].value;
            // Only contact values 0 to 8 are crew leaders with a picture here; for others the face
            // keeps the one it has.
            if (value >= 0 && value < kLeaderCount)
                face.screen->setTexture("PIC_PICTURE", careerLeaderTexture(career, value));
        }
        if (code == frontend::UiCode::Select) {
            phone->dial(index);
            sounds.play("CLICK");
            sounds.play("Dial");
            // The face's step counts this same timer on, so it must be set at the moment of
            // dialling.
            ringTimer = kFirstRingBack;
            return kContactsDialled;
        }
    }
    if (code == frontend::UiCode::Back) {
        phone->hangUp();
        if (speech)
            speech(-1);
        sounds.play("CLICK");
        return kContactsLeave;
    }
    // The model shop opens only from a phone the player opened, not while a call is going on.
    if (code == frontend::UiCode::Select2 && phone->state == CareerPhone::openedByPlayer) {
        sounds.play("CLICK");
        return kContactsChoose;
    }
    return kContactsStay;
}

void CareerPhoneScreens::hidePanel(play::FrontEndWindow& answers) {
    for (const char* id : kPanel)
        answers.screen->setVisible(id, false);
}

// Fills the list from the current call and starts with the whole panel hidden; `stepAnswers` then
// shows what the selected row needs.
bool CareerPhoneScreens::openAnswers(play::FrontEndWindow& answers) {
    if (!phone)
        return false;
    const game::career::PhoneCall& call = phone->current;
    fillMenu(answers, "MENU", call.answers);
    for (const char* id : {"DATA1", "DATA2", "DATA3", "DATA4"})
        answers.screen->state(id).wrap = true;
    hidePanel(answers);
    if (call.topic == kMateCallA || call.topic == kMateCallB) {
        // Remembered apart from the call, since the mate's panel can outlast it: `stepAnswers`
        // keeps the slot when row 0 of a `kMateCallB` call is chosen.
        mateSlot = call.contactValue;
        return false;
    }
    if (call.topic == kHostRightsCall && career && career->hostRightsTold == 0) {
        // Set before the message is shown, so opening the answers again does not announce it
        // twice.
        career->hostRightsTold = 1;
        return true;
    }
    return false;
}

std::string CareerPhoneScreens::carName(const std::string& name) const {
    const std::int32_t model = career->data->carIndex(name);
    // Taken before the test for 0, so the car table needs an entry 0. The caller must have checked
    // `career`.
    const game::career::CareerCar& car = career->data->cars[static_cast<std::size_t>(model)];
    if (model == 0)
        return name;
    return car.def ? car.def->displayName : car.name;
}

// Returns true when the list is finished with, by a choice or for want of a phone. Otherwise it
// redraws the panel for the selected row: a crew's challenge first, then the crew mate, else
// nothing.
bool CareerPhoneScreens::stepAnswers(play::FrontEndWindow& answers, play::FrontEndWindow& face, frontend::UiCode code,
                                     frontend::UiSounds& sounds) {
    if (!phone)
        return true;
    const game::career::PhoneCall& call = phone->current;
    const frontend::MenuItem* item = selectedItem(answers, "MENU");
    if (code == frontend::UiCode::Select && item) {
        const int n = static_cast<int>(item->value);
        // Any choice but row 0 of a `kMateCallB` call ends the mate's panel. This has to be read
        // before `choose`, which may change the call that `call` refers to.
        if (!(call.topic == kMateCallB && n == 0))
            mateSlot = -1;
        phone->choose(n);
        sounds.play("CLICK");
        return true;
    }
    const int d = item ? static_cast<int>(item->value) : 0;
    const int c = call.contactValue;
    scene::UiScreen& screen = *answers.screen;
    // This step never shows the picture again; `openPhone` does so when the face is next opened.
    const auto hidePicture = [&face] {
        face.screen->setVisible("PIC_PICTURE", false);
        face.screen->setVisible("PIC_BORDER", false);
    };
    // A row of a crew's challenges shows the challenge it names; the goodbye after them, nothing.
    if (call.topic == kChallengeCall && d >= 0 && static_cast<std::size_t>(d) < phone->challengeRows.size() && c >= 1 &&
        c <= 8 && career) {
        // Rows need not stand in challenge order, so the row's number is translated first. The
        // clamp keeps it within the three challenges, and the same `k` finds the crew's won mark.
        const auto k = static_cast<std::size_t>(std::clamp(phone->challengeRows[static_cast<std::size_t>(d)], 0, 2));
        const assets::CrewChallengeFile& challenge = career->data->crews[static_cast<std::size_t>(c)].challenges[k];
        hidePicture();
        hidePanel(answers);
        std::string kind = challenge.kind >= 0 ? line(kChallengeTypes + challenge.kind) : std::string();
        if (career->state.crews[static_cast<std::size_t>(c)].challengesWon[k] != 0)
            kind += " (" + line(kChallengeWon) + ")";
        screen.setText("DATA1", kind);
        screen.setText("DATA2", carName(challenge.route));
        std::string target;
        // Distances are stored in miles. For kilometres the fraction is cut off, not rounded: 100
        // miles give 160.93 and show as 160.
        if (challenge.kind == 2) {
            target = miles ? core::withThousands(challenge.target) + " " + line(kMilesUnit)
                           : core::withThousands(static_cast<int>(static_cast<float>(challenge.target) * kKmPerMile)) +
                                 " " + line(kKmUnit);
        } else if (challenge.kind == 3) {
            target = line(kCruiseTarget) + " " + core::withThousands(challenge.target);
        } else {
            target = line(kTimeTarget) + " " + game::formatRaceTime(static_cast<float>(challenge.target));
        }
        screen.setText("DATA3", target);
        for (const char* id : {"DATA1", "DATA2", "DATA3"})
            screen.setVisible(id, true);
        return false;
    }
    if (mateSlot >= 0 && mateSlot <= 3 && career) {
        const game::career::MateState& mate = career->state.mates[static_cast<std::size_t>(mateSlot)];
        hidePicture();
        hidePanel(answers);
        screen.setText("DATA1", line(kMateSkill));
        screen.setText("DATA3", line(kMateRecovery));
        // The record's values 1 and 3: the driving ability and the recovery, in percent.
        screen.setValue("METER1", mate.drivingAbility * kMeterScale);
        screen.setValue("METER3", mate.recover * kMeterScale);
        for (const char* id : {"DATA1", "METER1", "DATA3", "METER3"})
            screen.setVisible(id, true);
        return false;
    }
    // Clears what the previously selected row showed.
    hidePanel(answers);
    return false;
}

int CareerPhoneScreens::stepChoose(play::FrontEndWindow& choice, frontend::UiCode code, frontend::UiSounds& sounds) {
    if (!career)
        return kChooseClose;
    const frontend::MenuItem* item = selectedItem(choice, "MOBILENAMES");
    // Updated on every step before the button is looked at, so `price` and `buy` refer to the row
    // last selected. No row counts as model 0.
    chosenModel = item ? std::clamp(static_cast<int>(item->value), 0, 5) : 0;
    if (code == frontend::UiCode::Back) {
        sounds.play("CLICK");
        return kChooseClose;
    }
    if (code != frontend::UiCode::Select)
        return kChooseStay;
    sounds.play("CLICK");
    // Choosing the model already owned closes the shop without charging for it.
    if (chosenModel == career->state.phoneModel)
        return kChooseClose;
    // Cash equal to the price is enough.
    return career->state.player.money < priceOf(chosenModel) ? kChooseNoCash : kChooseBuy;
}

int CareerPhoneScreens::priceOf(int model) const {
    if (!career)
        return 0;
    const std::vector<std::int32_t>& prices = career->data->phonePrices;
    // A model without an entry in the price list costs 0.
    return model >= 0 && static_cast<std::size_t>(model) < prices.size() ? prices[static_cast<std::size_t>(model)] : 0;
}

std::string CareerPhoneScreens::price() const {
    return careerMoney(priceOf(chosenModel));
}

// Does not check the cash: it relies on `stepChoose` having returned `kChooseBuy` for this model.
void CareerPhoneScreens::buy() {
    if (!career)
        return;
    career->addMoney(-priceOf(chosenModel));
    career->state.phoneModel = chosenModel;
}

}  // namespace tarnvale
