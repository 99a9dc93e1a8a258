// The career's phone: calls from rival crews, crew mates and the dealer queued in ten slots, the
// call on the line, dialling the contacts, and what each answer does (hire a crew mate, book a
// leader race, a pink slip or a crew challenge, change a crew's respect).
#pragma once

#include "career/career.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace game::career {

struct PhoneCall {
    std::int32_t contactKind = 0;  // 0 a crew, 1 a crew mate, 2 the dealer
    std::string caller;
    std::int32_t topic = 11;
    std::int32_t speech = -1;
    std::int32_t speaker = 0;
    std::string text;
    std::vector<std::string> answers;
    std::int32_t contactValue = -1;
};

// The dealer contact's name, and the phone's picture of that contact: "ui_" and the name's
// short form, nine characters in all.
inline constexpr const char* kDealerName = "Vic Dorran Autos";
inline constexpr const char* kDealerPicture = "ui_vicdor";

class CareerPhone {
public:
    struct Contact {
        std::int32_t kind = 0;
        std::string name;
        std::int32_t value = 0;
    };

    struct RespectChange {
        std::int32_t crew = 0;
        float amount = 0.0f;
        float value = 0.0f;
    };

    // 0 idle, 1 opened by the player (no call yet), 2 ringing out, 3 ringing in, 4 talking.
    enum State : std::int32_t { idle = 0, openedByPlayer = 1, ringingOut = 2, ringingIn = 3, talking = 4 };

    // The text lines are kept by reference and must outlive the phone.
    CareerPhone(Career& career, const std::vector<std::string>& lines);

    float drawWait();
    std::string line(std::int32_t index) const;
    std::string crewCaller(std::int32_t crew) const;
    void post(const PhoneCall& call);
    void deliverCareerMessages();
    void pinkSlipOffers();
    // One frame; true when a call has just started to ring in.
    bool step(float dt, const std::string& window);
    bool addContact(std::int32_t kind, const std::string& name, std::int32_t value);
    std::vector<Contact> contacts() const;
    std::int32_t advisedContact() const;
    void dial(std::int32_t position);
    bool stepRingOut(float dt, bool pickUpNow);
    void answer();
    void reply(std::int32_t speech, std::int32_t textLine);
    // True when the call goes on with a new text and menu, false when it has ended.
    bool choose(std::int32_t answer);
    float hangUp();
    std::int32_t takeBooked();
    bool takeRespectChange(RespectChange& change);

    Career& career;
    const std::vector<std::string>& lines;
    std::array<PhoneCall, 10> pending = {};
    std::array<bool, 10> pendingUsed = {};
    PhoneCall current;
    std::int32_t state = idle;
    float wait = 0.0f;
    float settle = 0.0f;
    std::string windowName;
    float ringOut = 0.0f;
    bool noAnswer = false;
    std::int32_t booked = -1;
    bool respectPending = false;
    RespectChange respectChange;
    // While the call lists a crew's challenges: the challenge (0 to 2) each of its first answers
    // names; the answer after them ends the call.
    std::vector<std::int32_t> challengeRows;

private:
    std::string newestWindow_;  // the window whose time on screen `settle` counts
    bool end();
    void book(Career::Special special, std::int32_t crew, std::int32_t challenge);
    void takeChallenge(std::int32_t crew, std::int32_t challenge);
};

}  // namespace game::career
