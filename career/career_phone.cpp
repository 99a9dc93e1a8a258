/*
 * Runs the career's phone as a small state machine. Calls wait in a fixed set of slots until step
 * puts one on the line, which needs a settled window, an elapsed wait and an idle phone; dial
 * starts a call the other way and stepRingOut carries it to talking. Both directions share
 * `current`, whose topic decides how choose reads an answer, so the menus built here and the cases
 * in choose must agree. Booked events and respect changes stay in `booked` and `respectChange`
 * until takeBooked and takeRespectChange collect them.
 */
#include "career/career_phone.h"

#include "career/advice.h"
#include "core/byte_reader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace game::career {

namespace {

// Byte offsets within one stored contact: a four-byte kind, the fixed-size name, then a four-byte
// value. They must match the layout of career.state.contacts.
constexpr std::size_t kContactKindAt = 0;
constexpr std::size_t kContactNameAt = 4;
constexpr std::size_t kContactValueAt = 4 + kContactNameSize;
constexpr float kSettleSeconds = 2.0f;
constexpr std::int32_t kYes = 105;
constexpr std::int32_t kNo = 106;
constexpr std::int32_t kGoodbye = 313;
constexpr std::int32_t kChallengeLines = 372;
constexpr std::int32_t kNoChallenge = 4;  // the challenge kind of a slot the crew file leaves empty
constexpr std::int32_t kLeaderRespectMost = 900;
constexpr std::int32_t kDeclinedPinkSlip = -25;
constexpr std::int32_t kPinkSlipMoney = 40000;

// Assembles a little-endian word byte by byte, so neither the alignment of the entry nor the
// host's byte order matters. Bytes 1, 2, 0, 0 give 2 * 256 + 1 = 513.
std::int32_t wordAt(const std::uint8_t* bytes) {
    std::uint32_t word = 0;
    for (int i = 3; i >= 0; --i)
        word = word << 8 | bytes[i];
    return static_cast<std::int32_t>(word);
}

}  // namespace

CareerPhone::CareerPhone(Career& owner, const std::vector<std::string>& text) : career(owner), lines(text) {
    // A positive wait held by the career is carried on; otherwise a new one is drawn.
    if (career.phoneWait > 0.0f)
        wait = career.phoneWait;
    else
        drawWait();
}

float CareerPhone::drawWait() {
    // A draw of 0 gives 5 s and one of 32767 gives 15 s. Each call advances the career's shared
    // random sequence.
    wait = 5.0f + 10.0f * static_cast<float>(career.random.next()) / 32767.0f;
    return wait;
}

std::string CareerPhone::line(std::int32_t index) const {
    // An index outside the table yields an empty text, so a menu keeps its number of answers even
    // when a line is absent.
    if (index < 0 || static_cast<std::size_t>(index) >= lines.size())
        return {};
    return lines[static_cast<std::size_t>(index)];
}

std::string CareerPhone::crewCaller(std::int32_t crew) const {
    const auto& members = career.crewData(crew).file.members;
    const std::string name = crew >= 0 && crew < kCrewCount ? career.data->crewNames[static_cast<std::size_t>(crew)] : std::string();
    // Gives "Leader (Crew)" from the first member of the crew's file. post compares this string to
    // recognise a repeated call.
    return (members.empty() ? std::string() : members.front().shortName) + " (" + name + ")";
}

// Queues a call unless one of the same kind, topic and caller already waits; text and answers are
// not compared. The whole array is searched for a duplicate first, because one may sit behind a
// freed slot. With every slot taken the call is dropped.
void CareerPhone::post(const PhoneCall& call) {
    for (std::size_t i = 0; i < pending.size(); ++i)
        if (pendingUsed[i] && pending[i].contactKind == call.contactKind && pending[i].topic == call.topic &&
            pending[i].caller == call.caller)
            return;
    for (std::size_t i = 0; i < pending.size(); ++i)
        if (!pendingUsed[i]) {
            pending[i] = call;
            pendingUsed[i] = true;
            return;
        }
}

void CareerPhone::deliverCareerMessages() {
    std::vector<CareerMessage> messages;
    // Swapping empties the career's list in one step, so each message is handled once; kinds
    // without a branch below are discarded.
    messages.swap(career.messages);
    for (const CareerMessage& message : messages) {
        PhoneCall call;
        if (message.kind == 2) {
            // The last field is the crew or mate number that choose later reads back as
            // contactValue; the third is the topic that selects its case.
            call = {0, crewCaller(message.value), 2, 1, message.value, line(321), {line(kYes), line(kNo)}, message.value};
        } else if (message.kind == 1) {
            const std::string mate = message.value >= 0 && message.value < static_cast<std::int32_t>(kMateCount)
                                         ? career.data->mates[static_cast<std::size_t>(message.value)].name
                                         : std::string();
            call = {1, mate, 0, 36, 0, line(315), {line(kYes), line(kNo)}, message.value};
        } else if (message.kind == 0) {
            // The player's own name is a fixed-size character field and is put in front of the
            // message. Topic 10 has no case in choose, so its single answer ends the call.
            const auto& own = career.state.crews[0].memberNames[0];
            call = {2, kDealerName, 10, -1, 0, core::fixedText(own.data(), own.size()) + line(message.text), {line(335)}, -1};
        } else {
            continue;
        }
        post(call);
    }
}

void CareerPhone::pinkSlipOffers() {
    const CareerState& state = career.state;
    for (std::int32_t i = 0; i < kCrewCount; ++i) {
        CrewState& crew = career.state.crews[static_cast<std::size_t>(i)];
        // Needs money above 40000, at least two cars, so one is left after a loss, and a free
        // garage place for a win. The count of meetings must exceed 17 - i: crew 1 calls from 17
        // meetings, crew 3 from 15.
        if (crew.rights[2] == 0 || state.player.money <= kPinkSlipMoney || state.garage.size() < 2 ||
            state.garage.size() > kGarageMost - 1 || crew.meetingsSeen <= 17 - i || crew.grudge > 2)
            continue;
        // Restarting the count keeps the crew from offering again on the next frame.
        crew.meetingsSeen = 0;
        post({0, crewCaller(i), 5, 4, i, line(324), {line(kYes), line(kNo)}, i});
    }
}

bool CareerPhone::step(float dt, const std::string& window) {
    // Both run before the early returns below, so calls are queued even while the window is
    // unsettled or another call is on the line.
    deliverCareerMessages();
    pinkSlipOffers();
    // A window that differs from the settled one must stay 2 s on screen; another new window
    // starts that time again.
    if (window != windowName) {
        if (window != newestWindow_) {
            newestWindow_ = window;
            settle = 0.0f;
        }
        // The time is tested before it is added to: with frames of 0.5 s, four frames are refused
        // and the fifth goes on.
        if (settle < kSettleSeconds) {
            settle += dt;
            return false;
        }
    }
    // Also reached on returning early to the settled window. Without this reset, a second visit to
    // the same new window would keep the time from its first, since newestWindow_ has not changed.
    settle = 0.0f;
    windowName = window;
    // The wait runs only on a settled window, and the frame that uses it up still returns, so a
    // call rings on the next frame at the earliest.
    if (wait > 0.0f) {
        wait -= dt;
        return false;
    }
    if (state != idle)
        return false;
    // The lowest used slot rings first, which need not be the oldest call, as post refills freed
    // slots from the front.
    for (std::size_t i = 0; i < pending.size(); ++i) {
        if (!pendingUsed[i])
            continue;
        current = pending[i];
        pendingUsed[i] = false;
        // Topic 10 calls are the dealer's messages and leave no contact; other callers can be
        // dialled back later.
        if (current.topic != 10)
            addContact(current.contactKind, current.caller, current.contactValue);
        state = ringingIn;
        return true;
    }
    return false;
}

bool CareerPhone::addContact(std::int32_t kind, const std::string& name, std::int32_t value) {
    return addPhoneContact(career.state, kind, name, value);
}

std::vector<CareerPhone::Contact> CareerPhone::contacts() const {
    std::vector<Contact> list;
    // The stored count is clamped so that a bad value cannot lead the loop past the contact bytes.
    const auto count = static_cast<std::size_t>(std::clamp<std::int32_t>(career.state.contactCount, 0, kContactMost));
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* entry = career.state.contacts.data() + i * kContactSize;
        list.push_back({wordAt(entry + kContactKindAt),
                        core::fixedText(reinterpret_cast<const char*>(entry + kContactNameAt), kContactNameSize),
                        wordAt(entry + kContactValueAt)});
    }
    return list;
}

// Finds the contact that the current advice points to and returns its position as dial expects it,
// or -1 when the advice names no crew or that crew is not in the list.
std::int32_t CareerPhone::advisedContact() const {
    std::int32_t crew = -1;
    if (career.adviceKind == 9)
        crew = career.challengeCrew;
    else if (career.adviceKind == 7)
        crew = career.mateCrew;
    if (crew < 0)
        return -1;
    const std::vector<Contact> list = contacts();
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].kind == 0 && list[i].value == crew)
            return static_cast<std::int32_t>(i);
    return -1;
}

void CareerPhone::dial(std::int32_t position) {
    const std::vector<Contact> list = contacts();
    if (position < 0 || static_cast<std::size_t>(position) >= list.size())
        return;
    const Contact& contact = list[static_cast<std::size_t>(position)];
    // The other side rings for 4 to 7 s before stepRingOut picks up.
    ringOut = 4.0f + 3.0f * static_cast<float>(career.random.next()) / 32767.0f;
    noAnswer = false;
    current = PhoneCall{};
    current.contactKind = contact.kind;
    current.caller = contact.name;
    current.contactValue = contact.value;
    if (contact.kind == 0) {
        current.topic = 8;
        current.speech = 0;
        current.speaker = contact.value;
        // The order of these answers is what choose decodes for topic 8. With an empty garage the
        // pink-slip answer is left out, which moves the goodbye to position 1.
        if (career.adviceKind == 7) {
            current.answers = {line(327), line(kGoodbye)};
        } else if (career.adviceKind == 9) {
            current.answers = {line(331), line(kGoodbye)};
            advice::challengeOffered(career);
        } else if (career.state.garage.empty()) {
            current.answers = {line(331), line(kGoodbye)};
        } else {
            current.answers = {line(331), line(327), line(kGoodbye)};
        }
        state = ringingOut;
    } else if (contact.kind == 1) {
        // A mate who has joined the crew no longer answers the phone.
        const bool joined = contact.value >= 0 && contact.value < static_cast<std::int32_t>(kMateCount) &&
                            career.state.mates[static_cast<std::size_t>(contact.value)].member != 0;
        if (joined) {
            current.topic = 11;
            current.answers = {line(kGoodbye)};
            // stepRingOut refuses to advance while this is set, so the call keeps ringing until it
            // is ended, for example by hangUp.
            noAnswer = true;
        } else {
            current.topic = 1;
            current.answers = {line(319), line(kGoodbye)};
        }
        state = ringingOut;
    }
}

bool CareerPhone::stepRingOut(float dt, bool pickUpNow) {
    if (state != ringingOut || noAnswer)
        return false;
    // Picking up at once sets a time below zero whatever dt is, so the call connects in this same
    // frame.
    ringOut = pickUpNow ? -1.0f - dt : ringOut - dt;
    if (ringOut >= 0.0f)
        return false;
    state = talking;
    return true;
}

void CareerPhone::answer() {
    if (state == ringingIn)
        state = talking;
}

// Switches to a closing reply. Topic 11 falls to the default case of choose, so the goodbye ends
// the call. A textLine of 0 means no text.
void CareerPhone::reply(std::int32_t speech, std::int32_t textLine) {
    current.topic = 11;
    current.speech = speech;
    current.text = textLine > 0 ? line(textLine) : std::string();
    current.answers = {line(kGoodbye)};
}

bool CareerPhone::end() {
    state = idle;
    drawWait();
    return false;
}

void CareerPhone::book(Career::Special special, std::int32_t crew, std::int32_t challenge) {
    // Holds one result only: booking again before takeBooked replaces the earlier value.
    booked = career.addSpecialEvent(special, crew, career.nextFreeDay(), challenge);
}

// Books the challenge only if the garage holds the car model the crew asks for; otherwise the
// reply says no and nothing is booked.
void CareerPhone::takeChallenge(std::int32_t crew, std::int32_t challenge) {
    const std::int32_t model = career.crewData(crew).challengeCars[static_cast<std::size_t>(std::clamp(challenge, 0, 2))];
    const bool hasCar = std::any_of(career.garageRows.begin(), career.garageRows.end(),
                                    [model](const CrewCar& row) { return row.model == model; });
    if (hasCar) {
        book(Career::Special::challenge, crew, challenge);
        reply(9, 333);
    } else {
        reply(10, 334);
    }
}

bool CareerPhone::choose(std::int32_t answer) {
    // For topics 0 and 1 this is the number of a mate, not of a crew.
    const std::int32_t crew = current.contactValue;
    switch (current.topic) {
    case 0:
    case 1:
        if (answer == 0) {
            career.addMate(crew, "");
            reply(current.topic == 0 ? 37 : 34, 0);
            return true;
        }
        // When the player made the call, declining just hangs up; a mate who rang in gets a spoken
        // reply first.
        if (current.topic == 1)
            return end();
        reply(38, 0);
        return true;
    case 2:
        if (answer == 0) {
            book(Career::Special::leaderRace, crew, 0);
            reply(2, 0);
        } else {
            const std::int32_t respect = career.crewState(crew).respect;
            // Declining the leader race caps respect at 900: 950 gives an amount of -50 and a
            // value of 900, while 500 gives 0 and 500. The subtraction is done in 64 bits so an
            // extreme respect cannot overflow.
            const std::int32_t kept = std::clamp(respect, 0, kLeaderRespectMost);
            respectChange = {crew, static_cast<float>(static_cast<std::int64_t>(kept) - respect), static_cast<float>(kept)};
            respectPending = true;
            reply(3, 0);
        }
        return true;
    case 5:
        if (answer == 0) {
            book(Career::Special::pinkSlip, crew, 0);
            reply(6, 0);
        } else {
            const std::int32_t respect = career.crewState(crew).respect;
            respectChange = {crew, static_cast<float>(kDeclinedPinkSlip),
                             static_cast<float>(static_cast<std::int64_t>(respect) + kDeclinedPinkSlip)};
            respectPending = true;
            reply(5, 0);
        }
        return true;
    case 8: {
        // 0 information, 1 the pink-slip challenge, 2 end.
        std::int32_t action = 2;
        // Decodes the position against the menu dial built: the first answer is the pink slip
        // under advice 7 and information otherwise.
        if (career.adviceKind == 7)
            action = answer == 0 ? 1 : 2;
        else if (career.adviceKind == 9)
            action = answer == 0 ? 0 : 2;
        else if (answer == 0)
            action = 0;
        else if (answer == 1 && !career.state.garage.empty())
            action = 1;
        if (action == 2)
            return end();
        if (action == 1) {
            const CrewState& c = career.crewState(crew);
            // Unlike the crew's own offer, a challenge from the player checks neither money nor
            // the meetings seen.
            if (c.rights[2] != 0 && c.grudge <= 2 && career.state.garage.size() <= kGarageMost - 1) {
                book(Career::Special::pinkSlip, crew, 0);
                reply(8, 328);
            } else {
                reply(7, 329);
            }
            return true;
        }
        const CrewData& tables = career.crewData(crew);
        // Topic 9 keeps the call going, so the next choose picks from the list built here.
        current.topic = 9;
        current.speech = 21;
        current.text.clear();
        current.answers.clear();
        challengeRows.clear();
        // A crew's file may define fewer than three challenges: a slot without one (its kind
        // none) is not offered.
        const auto offer = [&](std::int32_t k, const std::string& mark) {
            const std::int32_t kind = tables.challenges[static_cast<std::size_t>(k)].kind;
            if (kind < 0 || kind >= kNoChallenge)
                return;
            current.answers.push_back(mark + line(kChallengeLines + kind));
            // Kept in step with the answers: if slot 1 is empty the rows are {0, 2}, so answer 1
            // means challenge 2 and answer 2 is the goodbye.
            challengeRows.push_back(k);
        };
        if (career.adviceKind == 9) {
            offer(std::clamp(career.challengeNumber, 0, 2), "");
        } else {
            const CrewState& c = career.crewState(crew);
            for (std::int32_t k = 0; k < 3; ++k)
                offer(k, c.challengesWon[static_cast<std::size_t>(k)] != 0 ? "*" : "");
        }
        current.answers.push_back(line(kGoodbye));
        return true;
    }
    case 9:
        if (answer < 0 || static_cast<std::size_t>(answer) >= challengeRows.size())
            return end();
        takeChallenge(crew, challengeRows[static_cast<std::size_t>(answer)]);
        return true;
    default:
        return end();
    }
}

float CareerPhone::hangUp() {
    state = idle;
    return drawWait();
}

std::int32_t CareerPhone::takeBooked() {
    // Resetting to -1 hands each booking out once.
    return std::exchange(booked, -1);
}

// The career's respect changes only here, not when the answer is chosen. Without a pending change
// the argument is left untouched.
bool CareerPhone::takeRespectChange(RespectChange& change) {
    if (!respectPending)
        return false;
    respectPending = false;
    change = respectChange;
    career.changeRespect(change.crew, static_cast<std::int32_t>(change.amount));
    return true;
}

}  // namespace game::career
