// The career's mobile phone on four windows: the face that rings in and out and speaks each
// call once, the contact list that dials, the answer list with its challenge and crew-mate
// panels, and the shop of phone models. It owns the career's phone and advances it while the
// player is on the career's main screens.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "career/career_phone.h"
#include "ui/menu_input.h"

namespace play {
class FrontEndWindow;
}

namespace tarnvale {

// The front end fills the members when it is built; there is no constructor of its own.
class CareerPhoneScreens {
public:
    // What stepPhone returns: stay, the face closes, the answer list opens on top.
    enum PhoneResult : int { kPhoneStay = 0, kPhoneClose = 1, kPhoneAnswers = 2 };
    // What stepContacts returns: stay, dialled, the model shop, left.
    enum ContactsResult : int { kContactsStay = 0, kContactsDialled = 1, kContactsChoose = 2, kContactsLeave = 3 };
    // What stepChoose returns: stay, close, ask to buy, too little money.
    enum ChooseResult : int { kChooseStay = 0, kChooseClose = 1, kChooseBuy = 2, kChooseNoCash = 3 };

    std::string line(int index) const;

    // Binds the career and makes its phone. The same career keeps its phone only while its
    // serial number is unchanged too: a new career made at a freed career's address gets a new
    // phone, and the old phone never touches the new career.
    void use(game::career::Career* bound, std::uint64_t serial);
    bool deliver(float seconds, const std::string& screenName);
    void openByPlayer();

    void showModel(play::FrontEndWindow& face);
    void showPicture(play::FrontEndWindow& face, int kind, int number);
    bool openPhone(play::FrontEndWindow& face);
    int stepPhone(play::FrontEndWindow& face, frontend::UiCode code, frontend::UiSounds& sounds, float seconds);
    void sayLine();
    int takeBooked();
    bool takeRespectChange(game::career::CareerPhone::RespectChange& out);

    void openContacts(play::FrontEndWindow& list);
    int stepContacts(play::FrontEndWindow& list, play::FrontEndWindow& face, frontend::UiCode code,
                     frontend::UiSounds& sounds);

    void hidePanel(play::FrontEndWindow& answers);
    // True when the message about the hosting right is due (once per career).
    bool openAnswers(play::FrontEndWindow& answers);
    bool stepAnswers(play::FrontEndWindow& answers, play::FrontEndWindow& face, frontend::UiCode code,
                     frontend::UiSounds& sounds);

    int stepChoose(play::FrontEndWindow& choice, frontend::UiCode code, frontend::UiSounds& sounds);
    int priceOf(int model) const;
    std::string price() const;
    void buy();

    const std::vector<std::string>* lines = nullptr;
    game::career::Career* career = nullptr;
    std::uint64_t careerSerial = 0;
    std::unique_ptr<game::career::CareerPhone> phone;
    bool miles = false;
    float ringTimer = 0;
    float blink = 0;
    int mateSlot = -1;
    int chosenModel = 0;
    // A number of 0 or more plays that speech line, a negative one stops the speech.
    std::function<void(int)> speech;
    std::string lastSpoken;

private:
    // The current call's message under the caller, scrolled when long.
    void showMessage(play::FrontEndWindow& face);
    // The display name of a car named in the career files.
    std::string carName(const std::string& name) const;
};

}  // namespace tarnvale
