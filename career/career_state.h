// Everything of a career that is saved: the calendar with its thirty event slots, the player's
// money, crew and unlocks, the garage, the phone book, the dealer's stock, the money and
// respect history, and the nine crews and four crew mates; and the section "CMSGlobal.sav"
// that holds it in the game's own layout, read and written back byte for byte.
#pragma once

#include "career/car_record.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace game::career {

// Whether a draw of the career's random numbers is odd: the coin toss of its choices.
inline bool oddDraw(int draw) {
    return (draw & 1) != 0;
}

inline constexpr std::size_t kEventSlots = 30;
inline constexpr std::size_t kEventSize = 132;
inline constexpr std::size_t kGarageMost = 55;
inline constexpr std::size_t kStockMost = 159;
inline constexpr std::size_t kStockEntrySize = 64;
inline constexpr std::size_t kContactMost = 26;
inline constexpr std::size_t kContactSize = 72;
inline constexpr std::size_t kContactNameSize = 64;
inline constexpr std::size_t kModelSlots = 53;
inline constexpr std::size_t kMateCount = 4;
inline constexpr std::size_t kHistorySeries = 9;
inline constexpr std::size_t kHistoryLength = 50;
inline constexpr std::size_t kMemberNameSize = 25;
inline constexpr std::size_t kRespectCategories = 10;

struct Date {
    std::int32_t day = 0;    // from 0
    std::int32_t month = 0;  // since the career's start, never wrapped

    // Dates compare by month, then day.
    bool operator==(const Date&) const = default;
    auto operator<=>(const Date& other) const {
        if (auto byMonth = month <=> other.month; byMonth != 0)
            return byMonth;
        return day <=> other.day;
    }
};

struct Event {
    std::uint8_t listed = 0;
    std::uint8_t finished = 0;
    std::uint8_t leaderRace = 0;
    std::uint8_t pinkSlip = 0;
    std::uint8_t prototype = 0;
    std::uint8_t challenge = 0;
    std::uint8_t challengeIndex = 255;  // 0..2, 255 none
    Date date = {};
    std::uint8_t hostCrew = 0;
    std::uint8_t district = 0;
    std::int32_t kind = 0;  // 0 timed lap, 2 show-off, 3 point to point, 4 circuit, 5 sprint
    std::int32_t fee = 0;
    std::int32_t prizeTotal = 0;
    std::uint8_t prepared = 0;
    std::uint8_t reserved = 0;
    std::uint8_t sponsorPrizeDue = 0;
    std::int32_t raceKind = 0;
    std::int32_t teamRace = 0;
    std::uint8_t maxCrews = 0;
    std::array<std::uint8_t, 9> attending = {};
    std::uint8_t crewCount = 0;
    std::uint8_t carsPerCrew = 0;
    std::uint8_t carCount = 0;
    std::int32_t route = 0;
    std::int32_t routeIndex = 0;
    std::uint8_t laps = 0;  // 127 not lapped
    float distance = 0.0f;
    std::array<std::int32_t, 3> prizes = {};
    std::uint8_t fillCount = 0;
    std::uint8_t madeReserved = 0;  // set to 0 when an event is made
    std::array<std::uint8_t, 9> willing = {};
    std::int32_t country = 0;
    std::int32_t make = 0;
    std::int32_t model = 0;
    std::int32_t carClass = 8;  // 0..7; 8 or -1 any
    std::int32_t sponsored = 0;
    std::int32_t sponsorSlot = 0;
    std::int32_t sponsorPart = 0;
    std::int32_t timeOfDay = 0;  // 1 morning .. 4 night
    std::int32_t weather = 0;    // 1 dry, 2 wet
    // The record as last read from the file, so bytes of no field write back unchanged.
    std::array<std::uint8_t, kEventSize> stored = {};
};

struct PlayerState {
    std::int32_t money = 40000;
    std::int32_t stakedPrizes = 0;
    std::int32_t prizesWon = 0;
    std::array<std::uint8_t, 8> reserved = {};
    std::int32_t memberCount = 0;
    std::array<std::int32_t, 4> members = {};
    std::int32_t lastHostedKind = 7;  // 7 none
    std::int32_t reservedA = -1;
    std::array<std::int32_t, 2> reservedB = {};
    // 0 races finished (raceCount), 1..7 wins by event kind, 8..16 wins by district, 17..25
    // crews finished behind the player, 27 races not won.
    std::array<std::uint16_t, 28> counters = {};
    std::array<std::array<std::int8_t, 10>, kModelSlots> partLevels = {};
    std::array<std::array<std::int8_t, 10>, kModelSlots> lookLevels = {};
    std::array<std::int8_t, kModelSlots> paintLevels = {};
    std::array<std::uint8_t, kModelSlots> unlockSteps = {};
    std::int32_t intro = 0;
    std::int32_t allPartsUnlocked = 0;
    std::int32_t spentOnCars = 0;
    std::int32_t betWinnings = 0;
    std::int32_t collectionSeen = 0;
    std::int32_t collectionValue = 0;
    std::int32_t bestCarSeen = 0;
    std::int32_t bestCarValue = 0;
    float ease = -0.4f;

    std::uint16_t& raceCount() { return counters[0]; }
    std::uint16_t raceCount() const { return counters[0]; }
};

struct CrewState {
    std::array<float, kRespectCategories> pending = {};
    std::int32_t respect = 0;
    std::array<std::int32_t, 4> rights = {};
    float collectionMark = 0.0f;
    float bestCarMark = 0.0f;
    float showOffMark = 1000.0f;
    std::array<std::array<char, kMemberNameSize>, 4> memberNames = {};  // crew 0 only
    std::array<std::array<char, kMemberNameSize>, 4> gridNames = {};    // crew 0 only
    std::int32_t leaderRaceBooked = 0;
    std::int32_t leaderRaceWon = 0;
    std::int32_t leaderRaceLost = 0;
    std::int32_t meetingsSeen = 0;
    std::array<std::int32_t, 3> challengesWon = {};
    float liveRespect = 0.0f;
    std::int32_t hostWins = 0;
    std::array<std::int32_t, 2> rightsQuiet = {};
    float stake = 0.0f;
    std::int32_t betLost = -1;
    std::int32_t grudge = 0;
};

struct MateState {
    std::int32_t joinCrew = 0;
    float drivingAbility = 0.0f;
    float drivingAbilityMax = 100.0f;
    float recover = 0.0f;
    float recoverMax = 100.0f;
    float learnRate = 0.0f;
    float forgetRate = 0.0f;
    std::int32_t member = 0;
    std::int32_t races = 0;
    std::int32_t wins = 0;
    std::int32_t joinedMonth = 0;
    std::int32_t idleDays = 0;
    std::int32_t offerDays = 100;
    std::int32_t slot = 0;
};

struct StockCar {
    std::int32_t index = 0;
    std::int32_t model = 0;
    std::int32_t used = 0;
    std::int32_t condition = 0;  // 0 good, 1 high mileage, 2 damaged
    std::int32_t cornering = 0;
    std::int32_t mileage = 0;
    std::int32_t power = 0;
    std::int32_t price = 0;
    std::int32_t reservedA = 0;
    std::int32_t damageLevel = 0;
    std::int32_t reservedB = 0;
    std::array<std::uint32_t, 3> colours = {};
    std::array<float, 2> reservedC = {};
};

struct CareerState {
    std::int32_t garageOpen = 0;
    Date date = {};
    std::int32_t dayCount = 0;
    std::int32_t monthSeen = 0;
    std::array<Event, kEventSlots> events = {};
    std::array<std::int32_t, 2> reserved = {};
    PlayerState player = {};
    std::vector<CarRecord> garage;  // at most 55
    std::uint32_t garageTail = 0;
    std::vector<std::uint8_t> fillerBytes;  // the filler-car block as read; empty when none was
    std::array<std::uint8_t, kContactMost * kContactSize> contacts = {};
    std::int32_t contactCount = 0;
    std::int32_t phoneModel = 0;
    std::int32_t phoneReserved = 0;  // the word after the phone model, kept as read
    std::array<std::uint8_t, kStockMost * kStockEntrySize> stockTable = {};
    std::vector<StockCar> stock;  // at most 159
    std::int32_t dealerTier = 0;
    std::array<std::int16_t, 27> challengeMarks = {};
    std::int32_t hostSetupSeen = 0;
    std::array<std::array<float, kHistoryLength>, kHistorySeries> history = {};
    std::int32_t historyIndex = 0;
    std::array<CrewState, 9> crews = {};
    std::array<MateState, kMateCount> mates = {};
};

// Throws core::ParseError: the byte reader's message for data that ends early, "bad <name>
// count <n>" for a count out of range.
CareerState readCareerSave(const std::vector<unsigned char>& bytes);
std::vector<unsigned char> writeCareerSave(const CareerState& state);

// Adds a phone book entry; false when one of that name (any case) is stored or the book is full.
bool addPhoneContact(CareerState& state, std::int32_t kind, const std::string& name, std::int32_t value);
// The values of the stored contacts, in order.
std::vector<std::int32_t> phoneContactValues(const CareerState& state);
// The kinds of the stored contacts, in order (0 a crew, 1 a crew mate, 2 the dealer).
std::vector<std::int32_t> phoneContactKinds(const CareerState& state);

}  // namespace game::career
