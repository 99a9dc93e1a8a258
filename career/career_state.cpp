/*
 * Converts a whole career between CareerState and the flat bytes of its save section, and edits
 * the phone book kept inside that state. Reading and writing are mirrored pairs of helpers that go
 * through the section in one fixed order, so a field added, dropped or moved on one side needs the
 * same change on the other. Event records go through a fixed-offset byte array, while cars, crews,
 * mates and the player are streamed value by value. Parts without a decoded form, such as the
 * filler cars and unused stock slots, are held as raw bytes in the state and written from there.
 * Contacts are not decoded at all: the phone book functions work directly on the stored byte
 * block.
 */
#include "career/career_state.h"

#include "core/byte_reader.h"
#include "core/byte_writer.h"
#include "core/text.h"

#include <algorithm>
#include <cstring>

namespace game::career {

namespace {

const char* const kSectionName = "CMSGlobal.sav";
// Sizes the writer's buffer in advance and nothing else; no length is checked against it.
constexpr std::size_t kLongestSection = 48214;  // 55 cars with damage maps
// Goes into the filler cars that writeCareerSave makes when the state holds no filler block from a
// file.
const char* const kFillerId = "CELICA_STOCK";

// --- Event records: fields at fixed offsets of a 132-byte record. ---

std::uint32_t wordAt(const std::array<std::uint8_t, kEventSize>& record, std::size_t at) {
    // The lowest byte comes first: bytes 10 27 00 00 in hex give 0x2710, which is 10000. Each byte
    // is widened to unsigned before the shift, because a plain byte promotes to int and a top byte
    // of 128 or more would be shifted into the sign bit.
    return static_cast<std::uint32_t>(record[at]) | static_cast<std::uint32_t>(record[at + 1]) << 8 |
           static_cast<std::uint32_t>(record[at + 2]) << 16 | static_cast<std::uint32_t>(record[at + 3]) << 24;
}

// Reinterprets the word as signed, so four bytes of 255 come back as -1.
std::int32_t intAt(const std::array<std::uint8_t, kEventSize>& record, std::size_t at) {
    return static_cast<std::int32_t>(wordAt(record, at));
}

// Copies the bits with memcpy, as reading the word through a float pointer would break the
// aliasing rules.
float floatAt(const std::array<std::uint8_t, kEventSize>& record, std::size_t at) {
    const std::uint32_t word = wordAt(record, at);
    float value = 0.0f;
    std::memcpy(&value, &word, sizeof value);
    return value;
}

// The inverse of wordAt: byte i takes bits 8*i and up, so 10000 is stored as 10 27 00 00 in hex.
// Signed callers cast to unsigned first, and wordAt with intAt restores the sign.
void putWord(std::array<std::uint8_t, kEventSize>& record, std::size_t at, std::uint32_t value) {
    for (std::size_t i = 0; i < 4; ++i)
        record[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

void putFloat(std::array<std::uint8_t, kEventSize>& record, std::size_t at, float value) {
    std::uint32_t word = 0;
    std::memcpy(&word, &value, sizeof word);
    putWord(record, at, word);
}

// Takes each field from its fixed offset. Words sit at multiples of four, which leaves bytes 14,
// 15, 31, 53 to 55, 65 to 67 and 95 without a field. The offsets here and in encodeEvent must
// agree.
Event decodeEvent(const std::array<std::uint8_t, kEventSize>& r) {
    Event e;
    // Keeps the whole record, since encodeEvent starts from it and so carries the bytes between
    // the fields through.
    e.stored = r;
    e.listed = r[0];
    e.finished = r[1];
    e.leaderRace = r[2];
    e.pinkSlip = r[3];
    e.prototype = r[4];
    e.challenge = r[5];
    e.challengeIndex = r[6];
    // The day takes a single byte in an event, though the career's own date stores it as a full
    // word; the month is a full word in both.
    e.date.day = r[7];
    e.date.month = intAt(r, 8);
    e.hostCrew = r[12];
    e.district = r[13];
    e.kind = intAt(r, 16);
    e.fee = intAt(r, 20);
    e.prizeTotal = intAt(r, 24);
    e.prepared = r[28];
    e.reserved = r[29];
    e.sponsorPrizeDue = r[30];
    e.raceKind = intAt(r, 32);
    e.teamRace = intAt(r, 36);
    e.maxCrews = r[40];
    std::copy_n(r.begin() + 41, 9, e.attending.begin());
    e.crewCount = r[50];
    e.carsPerCrew = r[51];
    e.carCount = r[52];
    e.route = intAt(r, 56);
    e.routeIndex = intAt(r, 60);
    e.laps = r[64];
    e.distance = floatAt(r, 68);
    // Three words in a row, at offsets 72, 76 and 80.
    for (std::size_t i = 0; i < 3; ++i)
        e.prizes[i] = intAt(r, 72 + 4 * i);
    e.fillCount = r[84];
    e.madeReserved = r[85];
    std::copy_n(r.begin() + 86, 9, e.willing.begin());
    e.country = intAt(r, 96);
    e.make = intAt(r, 100);
    e.model = intAt(r, 104);
    e.carClass = intAt(r, 108);
    e.sponsored = intAt(r, 112);
    e.sponsorSlot = intAt(r, 116);
    e.sponsorPart = intAt(r, 120);
    e.timeOfDay = intAt(r, 124);
    e.weather = intAt(r, 128);
    return e;
}

// Lays the fields over the record last read, so a changed field wins and the gaps keep their old
// bytes. For an event that was never read, stored is all zero and the gaps are written as zero.
std::array<std::uint8_t, kEventSize> encodeEvent(const Event& e) {
    std::array<std::uint8_t, kEventSize> r = e.stored;
    r[0] = e.listed;
    r[1] = e.finished;
    r[2] = e.leaderRace;
    r[3] = e.pinkSlip;
    r[4] = e.prototype;
    r[5] = e.challenge;
    r[6] = e.challengeIndex;
    // Keeps the low eight bits only, so the day has to stay within 0 to 255 to survive a save.
    r[7] = static_cast<std::uint8_t>(e.date.day);
    putWord(r, 8, static_cast<std::uint32_t>(e.date.month));
    r[12] = e.hostCrew;
    r[13] = e.district;
    putWord(r, 16, static_cast<std::uint32_t>(e.kind));
    putWord(r, 20, static_cast<std::uint32_t>(e.fee));
    putWord(r, 24, static_cast<std::uint32_t>(e.prizeTotal));
    r[28] = e.prepared;
    r[29] = e.reserved;
    r[30] = e.sponsorPrizeDue;
    putWord(r, 32, static_cast<std::uint32_t>(e.raceKind));
    putWord(r, 36, static_cast<std::uint32_t>(e.teamRace));
    r[40] = e.maxCrews;
    std::copy(e.attending.begin(), e.attending.end(), r.begin() + 41);
    r[50] = e.crewCount;
    r[51] = e.carsPerCrew;
    r[52] = e.carCount;
    putWord(r, 56, static_cast<std::uint32_t>(e.route));
    putWord(r, 60, static_cast<std::uint32_t>(e.routeIndex));
    r[64] = e.laps;
    putFloat(r, 68, e.distance);
    for (std::size_t i = 0; i < 3; ++i)
        putWord(r, 72 + 4 * i, static_cast<std::uint32_t>(e.prizes[i]));
    r[84] = e.fillCount;
    r[85] = e.madeReserved;
    std::copy(e.willing.begin(), e.willing.end(), r.begin() + 86);
    putWord(r, 96, static_cast<std::uint32_t>(e.country));
    putWord(r, 100, static_cast<std::uint32_t>(e.make));
    putWord(r, 104, static_cast<std::uint32_t>(e.model));
    putWord(r, 108, static_cast<std::uint32_t>(e.carClass));
    putWord(r, 112, static_cast<std::uint32_t>(e.sponsored));
    putWord(r, 116, static_cast<std::uint32_t>(e.sponsorSlot));
    putWord(r, 120, static_cast<std::uint32_t>(e.sponsorPart));
    putWord(r, 124, static_cast<std::uint32_t>(e.timeOfDay));
    putWord(r, 128, static_cast<std::uint32_t>(e.weather));
    return r;
}

// --- Counts: taken as unsigned, so a negative count fails too. ---

std::uint32_t readCount(core::ByteReader& in, const char* name, std::uint32_t most) {
    // The limit itself is allowed: with a limit of 55, a count of 55 passes and 56 fails with "bad
    // garage count 56". The message uses the signed value, so a stored -1 is reported as -1 and
    // not as 4294967295.
    const std::int32_t count = in.i32();
    if (static_cast<std::uint32_t>(count) > most)
        in.fail(std::string("bad ") + name + " count " + std::to_string(count));
    return static_cast<std::uint32_t>(count);
}

// The array's size decides how many bytes are consumed, so resizing such an array in the state
// changes the file layout.
template <std::size_t N>
void readBytes(core::ByteReader& in, std::array<std::uint8_t, N>& out) {
    const std::vector<unsigned char> bytes = in.bytes(N);
    std::copy(bytes.begin(), bytes.end(), out.begin());
}

// Each value takes one byte, and bytes from 128 up turn negative: 255 is read as -1. The writers
// cast back to the same byte.
template <std::size_t N>
void readSigned(core::ByteReader& in, std::array<std::int8_t, N>& out) {
    for (std::int8_t& value : out)
        value = static_cast<std::int8_t>(in.u8());
}

template <std::size_t N>
void readChars(core::ByteReader& in, std::array<char, N>& out) {
    for (char& c : out)
        c = static_cast<char>(in.u8());
}

// --- Car records, in the file's order of their fields. ---

CarRecord readCar(core::ByteReader& in) {
    // Reads one car from the current position. The record has no length of its own and varies with
    // the damage map, so cars can only be reached by reading those before them.
    CarRecord car;
    readChars(in, car.idText);
    car.baseColour = in.u32();
    car.metalColour = in.u32();
    car.metalShine = in.f32();
    car.pearlColour = in.u32();
    car.pearlShine = in.f32();
    car.neonColour = in.u32();
    car.dialColour = in.u32();
    car.dialLightColour = in.u32();
    car.decalColour = in.u32();
    car.stickerColour = in.u32();
    car.wheelColour = in.u32();
    car.wheelColoured = in.u32();
    readSigned(in, car.visual);
    readSigned(in, car.parts);
    car.rideHeight = in.f32();
    car.gearTuning = in.f32();
    car.tintLevel = in.u16();
    for (std::uint16_t& value : car.statistics)
        value = in.u16();
    car.spent = in.f32();
    car.won = in.f32();
    car.variant = in.u32();
    car.metalBought = in.u32();
    car.pearlBought = in.u32();
    car.brakeWear = in.f32();
    car.afterBrakeWear = in.u32();
    car.tyreWear = in.f32();
    car.afterTyreWear = in.u32();
    car.nitro = in.f32();
    car.power = in.f32();
    for (float& value : car.kept)
        value = in.f32();
    // Reduces the flag to 0 or 1, so a stored 7 is kept as 1 and is later written as 1.
    car.hasDamageMap = in.u32() != 0 ? 1 : 0;
    // The map's bytes are in the file only when the flag is set. Reading them without it would
    // take the following fields as map data and shift everything after this car.
    if (car.hasDamageMap)
        readBytes(in, car.damageMap);
    else
        car.damageMap.fill(0);
    car.chip = in.f32();
    car.faultA = in.u32();
    car.faultB = in.u32();
    car.neonKept = in.u32();
    car.faultC = in.u32();
    car.showStickers = in.u32();
    return car;
}

// Emits the fields in exactly the order and widths readCar consumes. Most are four bytes, but the
// tint level and statistics are two, and the visual and part values one.
void writeCar(core::ByteWriter& out, const CarRecord& car) {
    out.bytes(reinterpret_cast<const unsigned char*>(car.idText.data()), car.idText.size());
    out.u32(car.baseColour);
    out.u32(car.metalColour);
    out.f32(car.metalShine);
    out.u32(car.pearlColour);
    out.f32(car.pearlShine);
    out.u32(car.neonColour);
    out.u32(car.dialColour);
    out.u32(car.dialLightColour);
    out.u32(car.decalColour);
    out.u32(car.stickerColour);
    out.u32(car.wheelColour);
    out.u32(car.wheelColoured);
    for (std::int8_t value : car.visual)
        out.u8(static_cast<std::uint8_t>(value));
    for (std::int8_t value : car.parts)
        out.u8(static_cast<std::uint8_t>(value));
    out.f32(car.rideHeight);
    out.f32(car.gearTuning);
    out.u16(car.tintLevel);
    for (std::uint16_t value : car.statistics)
        out.u16(value);
    out.f32(car.spent);
    out.f32(car.won);
    out.u32(car.variant);
    out.u32(car.metalBought);
    out.u32(car.pearlBought);
    out.f32(car.brakeWear);
    out.u32(car.afterBrakeWear);
    out.f32(car.tyreWear);
    out.u32(car.afterTyreWear);
    out.f32(car.nitro);
    out.f32(car.power);
    for (float value : car.kept)
        out.f32(value);
    // Any non-zero flag is followed by its map and written as 1: a flag without its map would
    // make the section unreadable.
    if (car.hasDamageMap != 0) {
        out.u32(1);
        out.bytes(car.damageMap.data(), car.damageMap.size());
    } else {
        out.u32(0);
    }
    out.f32(car.chip);
    out.u32(car.faultA);
    out.u32(car.faultB);
    out.u32(car.neonKept);
    out.u32(car.faultC);
    out.u32(car.showStickers);
}

// --- Stock entries: sixteen 4-byte values. ---

StockCar readStock(const std::vector<unsigned char>& entry) {
    // Runs a separate reader over this one entry. The eleven integers, three colours and two
    // floats make sixteen values of four bytes, which is the 64 of kStockEntrySize.
    core::ByteReader in(entry, "stock car");
    StockCar car;
    car.index = in.i32();
    car.model = in.i32();
    car.used = in.i32();
    car.condition = in.i32();
    car.cornering = in.i32();
    car.mileage = in.i32();
    car.power = in.i32();
    car.price = in.i32();
    car.reservedA = in.i32();
    car.damageLevel = in.i32();
    car.reservedB = in.i32();
    for (std::uint32_t& colour : car.colours)
        colour = in.u32();
    for (float& value : car.reservedC)
        value = in.f32();
    return car;
}

// Returns exactly one table slot of 64 bytes. The order in the list is the file order that
// readStock expects, so it must not be rearranged to suit the struct.
std::vector<unsigned char> stockBytes(const StockCar& car) {
    core::ByteWriter out;
    for (std::int32_t value : {car.index, car.model, car.used, car.condition, car.cornering, car.mileage, car.power,
                               car.price, car.reservedA, car.damageLevel, car.reservedB})
        out.i32(value);
    for (std::uint32_t colour : car.colours)
        out.u32(colour);
    for (float value : car.reservedC)
        out.f32(value);
    return out.take();
}

// --- Crew and mate records. ---

void readCrew(core::ByteReader& in, CrewState& crew, bool names) {
    // A crew takes 128 bytes, or 328 when names is set, as the eight names of 25 characters add
    // 200 in the middle of the record. The flag must match the one used for writing, or the fields
    // from leaderRaceBooked on are misread.
    for (float& value : crew.pending)
        value = in.f32();
    crew.respect = in.i32();
    for (std::int32_t& right : crew.rights)
        right = in.i32();
    crew.collectionMark = in.f32();
    crew.bestCarMark = in.f32();
    crew.showOffMark = in.f32();
    if (names) {
        for (auto& name : crew.memberNames)
            readChars(in, name);
        for (auto& name : crew.gridNames)
            readChars(in, name);
    }
    crew.leaderRaceBooked = in.i32();
    crew.leaderRaceWon = in.i32();
    crew.leaderRaceLost = in.i32();
    crew.meetingsSeen = in.i32();
    for (std::int32_t& won : crew.challengesWon)
        won = in.i32();
    crew.liveRespect = in.f32();
    crew.hostWins = in.i32();
    for (std::int32_t& value : crew.rightsQuiet)
        value = in.i32();
    crew.stake = in.f32();
    crew.betLost = in.i32();
    crew.grudge = in.i32();
}

void writeCrew(core::ByteWriter& out, const CrewState& crew, bool names) {
    for (float value : crew.pending)
        out.f32(value);
    out.i32(crew.respect);
    for (std::int32_t right : crew.rights)
        out.i32(right);
    out.f32(crew.collectionMark);
    out.f32(crew.bestCarMark);
    out.f32(crew.showOffMark);
    if (names) {
        // Names go out at their full 25 characters, including whatever follows a terminator, so
        // the record keeps its fixed size.
        for (const auto& name : crew.memberNames)
            out.bytes(reinterpret_cast<const unsigned char*>(name.data()), name.size());
        for (const auto& name : crew.gridNames)
            out.bytes(reinterpret_cast<const unsigned char*>(name.data()), name.size());
    }
    // The elements of challengesWon, and those of rightsQuiet further down, are spelt out one by
    // one, while readCrew loops over the arrays. Changing the size of either array therefore needs
    // a change here too.
    for (std::int32_t value : {crew.leaderRaceBooked, crew.leaderRaceWon, crew.leaderRaceLost, crew.meetingsSeen,
                               crew.challengesWon[0], crew.challengesWon[1], crew.challengesWon[2]})
        out.i32(value);
    out.f32(crew.liveRespect);
    out.i32(crew.hostWins);
    out.i32(crew.rightsQuiet[0]);
    out.i32(crew.rightsQuiet[1]);
    out.f32(crew.stake);
    out.i32(crew.betLost);
    out.i32(crew.grudge);
}

// Fourteen values of four bytes, 56 in all: one integer, six floats and seven integers.
void readMate(core::ByteReader& in, MateState& mate) {
    mate.joinCrew = in.i32();
    mate.drivingAbility = in.f32();
    mate.drivingAbilityMax = in.f32();
    mate.recover = in.f32();
    mate.recoverMax = in.f32();
    mate.learnRate = in.f32();
    mate.forgetRate = in.f32();
    mate.member = in.i32();
    mate.races = in.i32();
    mate.wins = in.i32();
    mate.joinedMonth = in.i32();
    mate.idleDays = in.i32();
    mate.offerDays = in.i32();
    mate.slot = in.i32();
}

// Groups neighbouring values of one type into lists; the resulting order is still that of
// readMate.
void writeMate(core::ByteWriter& out, const MateState& mate) {
    out.i32(mate.joinCrew);
    for (float value : {mate.drivingAbility, mate.drivingAbilityMax, mate.recover, mate.recoverMax, mate.learnRate,
                        mate.forgetRate})
        out.f32(value);
    for (std::int32_t value : {mate.member, mate.races, mate.wins, mate.joinedMonth, mate.idleDays, mate.offerDays,
                               mate.slot})
        out.i32(value);
}

// --- The player's block. ---

void readPlayer(core::ByteReader& in, PlayerState& p) {
    p.money = in.i32();
    p.stakedPrizes = in.i32();
    p.prizesWon = in.i32();
    readBytes(in, p.reserved);
    // Limited to four because members has four places. The count does not shorten the file: all
    // four member words follow whatever it says.
    p.memberCount = static_cast<std::int32_t>(readCount(in, "crew mate", 4));
    for (std::int32_t& member : p.members)
        member = in.i32();
    p.lastHostedKind = in.i32();
    p.reservedA = in.i32();
    for (std::int32_t& value : p.reservedB)
        value = in.i32();
    for (std::uint16_t& counter : p.counters)
        counter = in.u16();
    // One signed byte per level, ten for each of the 53 model slots, so each of the two level
    // tables takes 530 bytes.
    for (auto& levels : p.partLevels)
        readSigned(in, levels);
    for (auto& levels : p.lookLevels)
        readSigned(in, levels);
    readSigned(in, p.paintLevels);
    readBytes(in, p.unlockSteps);
    p.intro = in.i32();
    p.allPartsUnlocked = in.i32();
    p.spentOnCars = in.i32();
    p.betWinnings = in.i32();
    p.collectionSeen = in.i32();
    p.collectionValue = in.i32();
    p.bestCarSeen = in.i32();
    p.bestCarValue = in.i32();
    p.ease = in.f32();
}

void writePlayer(core::ByteWriter& out, const PlayerState& p) {
    out.i32(p.money);
    out.i32(p.stakedPrizes);
    out.i32(p.prizesWon);
    out.bytes(p.reserved.data(), p.reserved.size());
    // Written without a check, so memberCount must be within 0 to 4 here; readPlayer refuses
    // anything else.
    out.i32(p.memberCount);
    for (std::int32_t member : p.members)
        out.i32(member);
    out.i32(p.lastHostedKind);
    out.i32(p.reservedA);
    for (std::int32_t value : p.reservedB)
        out.i32(value);
    for (std::uint16_t counter : p.counters)
        out.u16(counter);
    for (const auto& levels : p.partLevels)
        for (std::int8_t level : levels)
            out.u8(static_cast<std::uint8_t>(level));
    for (const auto& levels : p.lookLevels)
        for (std::int8_t level : levels)
            out.u8(static_cast<std::uint8_t>(level));
    for (std::int8_t level : p.paintLevels)
        out.u8(static_cast<std::uint8_t>(level));
    out.bytes(p.unlockSteps.data(), p.unlockSteps.size());
    for (std::int32_t value : {p.intro, p.allPartsUnlocked, p.spentOnCars, p.betWinnings, p.collectionSeen,
                               p.collectionValue, p.bestCarSeen, p.bestCarValue})
        out.i32(value);
    out.f32(p.ease);
}

// A contact is 72 bytes: the kind word, 64 bytes of name, then the value word. The name of contact
// 2 thus starts at 2 * 72 + 4 = 148. The index must be below kContactMost.
std::string contactName(const CareerState& state, std::size_t index) {
    const auto* name = reinterpret_cast<const char*>(state.contacts.data() + index * kContactSize + 4);
    // The search stops at the end of the name field, so a name filling all 64 bytes without a
    // terminator is taken whole and does not run on into the value.
    const auto* end = static_cast<const char*>(std::memchr(name, 0, kContactNameSize));
    return std::string(name, end ? end : name + kContactNameSize);
}

// The little-endian word at `offset` within contact `index`.
std::int32_t contactWord(const CareerState& state, std::size_t index, std::size_t offset) {
    const std::uint8_t* at = state.contacts.data() + index * kContactSize + offset;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
                                     static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24);
}

// The value follows the name, at offset 68 of the entry.
std::int32_t contactValue(const CareerState& state, std::size_t index) {
    return contactWord(state, index, 4 + kContactNameSize);
}

// The stored contacts: the count as saved, kept within the book.
std::size_t storedContacts(const CareerState& state) {
    // A saved count of -3 gives 0 and one of 40 gives 26, which keeps the loops over contacts
    // inside the block.
    return static_cast<std::size_t>(std::clamp<std::int32_t>(state.contactCount, 0, kContactMost));
}

}  // namespace

// Walks the section once from front to back. A failing count or data that ends early leaves by
// exception, so a half-filled state is not returned.
CareerState readCareerSave(const std::vector<unsigned char>& bytes) {
    core::ByteReader in(bytes, kSectionName);
    CareerState state;
    state.garageOpen = in.i32();
    state.date.day = in.i32();
    state.date.month = in.i32();
    state.dayCount = in.i32();
    state.monthSeen = in.i32();
    for (Event& event : state.events) {
        std::array<std::uint8_t, kEventSize> record;
        readBytes(in, record);
        event = decodeEvent(record);
    }
    for (std::int32_t& value : state.reserved)
        value = in.i32();
    readPlayer(in, state.player);

    const std::uint32_t garageCount = readCount(in, "garage", kGarageMost);
    for (std::uint32_t i = 0; i < garageCount; ++i)
        state.garage.push_back(readCar(in));
    state.garageTail = in.u32();

    // Marks the place before the count, so that the kept block holds the count, the cars and the
    // word after them as one piece.
    const auto fillerStart = static_cast<std::size_t>(in.offset());
    const std::uint32_t fillerCount = readCount(in, "filler car", kGarageMost);
    // The cars are decoded only to find where the block ends, as those with a damage map are
    // longer; the results are dropped.
    for (std::uint32_t i = 0; i < fillerCount; ++i)
        readCar(in);
    // The word that closes the block. It must be consumed before the slice is taken, both to be
    // part of it and to leave the reader at the contacts.
    in.u32();
    state.fillerBytes.assign(bytes.begin() + static_cast<std::ptrdiff_t>(fillerStart),
                             bytes.begin() + static_cast<std::ptrdiff_t>(in.offset()));

    readBytes(in, state.contacts);
    // Kept as stored and not range-checked like the garage or stock count; storedContacts bounds
    // it when the phone book is used.
    state.contactCount = in.i32();
    state.phoneModel = in.i32();
    state.phoneReserved = in.i32();

    // The table has its full 159 slots in the file however many are in use, and the count comes
    // after it, so the whole table is kept first and decoded afterwards.
    readBytes(in, state.stockTable);
    const std::uint32_t stockCount = readCount(in, "stock car", kStockMost);
    // Decodes the slots in use only: entry 2, for example, covers bytes 128 to 191. Later slots
    // stay as raw bytes in stockTable.
    for (std::uint32_t i = 0; i < stockCount; ++i)
        state.stock.push_back(readStock(std::vector<unsigned char>(
            state.stockTable.begin() + i * kStockEntrySize, state.stockTable.begin() + (i + 1) * kStockEntrySize)));

    state.dealerTier = in.i32();
    for (std::int16_t& mark : state.challengeMarks)
        mark = static_cast<std::int16_t>(in.u16());
    state.hostSetupSeen = in.i32();
    state.historyIndex = in.i32();
    for (auto& series : state.history)
        for (float& sample : series)
            sample = in.f32();
    // Only the first crew's record contains names, so the flag is set for index 0 alone, here and
    // in writeCareerSave.
    for (std::size_t crew = 0; crew < state.crews.size(); ++crew)
        readCrew(in, state.crews[crew], crew == 0);
    for (MateState& mate : state.mates)
        readMate(in, mate);
    return state;
}

// Writes in the order readCareerSave reads. The state is left untouched; the stock table is merged
// in a local copy.
std::vector<unsigned char> writeCareerSave(const CareerState& state) {
    std::vector<unsigned char> reserved;
    reserved.reserve(kLongestSection);
    core::ByteWriter out(std::move(reserved));
    out.i32(state.garageOpen);
    out.i32(state.date.day);
    out.i32(state.date.month);
    out.i32(state.dayCount);
    out.i32(state.monthSeen);
    for (const Event& event : state.events) {
        const auto record = encodeEvent(event);
        out.bytes(record.data(), record.size());
    }
    for (std::int32_t value : state.reserved)
        out.i32(value);
    writePlayer(out, state.player);

    // The garage must hold at most kGarageMost cars, since a larger count is refused when the
    // section is read.
    out.i32(static_cast<std::int32_t>(state.garage.size()));
    for (const CarRecord& car : state.garage)
        writeCar(out, car);
    out.u32(state.garageTail);

    // A block that came from a file goes back unchanged, with its own count, even if the garage
    // has grown or shrunk since.
    if (!state.fillerBytes.empty()) {
        out.bytes(state.fillerBytes.data(), state.fillerBytes.size());
    } else {
        // Fills the garage up to 55 cars: 3 owned cars give 52 fillers. Taking the minimum first
        // keeps the unsigned subtraction from wrapping when the garage is over the limit.
        const std::size_t fillers = kGarageMost - std::min(state.garage.size(), kGarageMost);
        out.i32(static_cast<std::int32_t>(fillers));
        CarRecord filler;
        filler.setId(kFillerId);
        for (std::size_t i = 0; i < fillers; ++i)
            writeCar(out, filler);
        // Stands for the closing word that readCareerSave takes after the filler cars; without it
        // the contacts would be read four bytes too late.
        out.u32(0);
    }

    out.bytes(state.contacts.data(), state.contacts.size());
    out.i32(state.contactCount);
    out.i32(state.phoneModel);
    out.i32(state.phoneReserved);

    // Starts from the table as read, so slots beyond the current stock keep their bytes. If ten
    // cars were read and eight remain, slots 8 and 9 still hold their old entries, and the count
    // of 8 keeps them from being decoded.
    std::array<std::uint8_t, kStockMost * kStockEntrySize> table = state.stockTable;
    // Cars past the 159th are not written, and the count stored after the table is this capped
    // one, so the two agree.
    const std::size_t stockCount = std::min(state.stock.size(), kStockMost);
    for (std::size_t i = 0; i < stockCount; ++i) {
        const std::vector<unsigned char> entry = stockBytes(state.stock[i]);
        std::copy(entry.begin(), entry.end(), table.begin() + i * kStockEntrySize);
    }
    out.bytes(table.data(), table.size());
    out.i32(static_cast<std::int32_t>(stockCount));

    out.i32(state.dealerTier);
    for (std::int16_t mark : state.challengeMarks)
        out.u16(static_cast<std::uint16_t>(mark));
    out.i32(state.hostSetupSeen);
    out.i32(state.historyIndex);
    for (const auto& series : state.history)
        for (float sample : series)
            out.f32(sample);
    for (std::size_t crew = 0; crew < state.crews.size(); ++crew)
        writeCrew(out, state.crews[crew], crew == 0);
    for (const MateState& mate : state.mates)
        writeMate(out, mate);
    return out.take();
}

// Entries are packed from the front, so the new one goes into the slot numbered by the current
// count. The state is changed only after both refusals are ruled out.
bool addPhoneContact(CareerState& state, std::int32_t kind, const std::string& name, std::int32_t value) {
    const std::size_t count = storedContacts(state);
    if (count >= kContactMost)
        return false;
    // Lowered once, outside the loop, and compared with the lowered form of each stored name.
    const std::string lower = core::toLower(name);
    for (std::size_t i = 0; i < count; ++i)
        if (core::toLower(contactName(state, i)) == lower)
            return false;
    std::uint8_t* entry = state.contacts.data() + count * kContactSize;
    // Clears what the slot held before, so no tail of an older, longer name remains and the new
    // name ends in a zero.
    std::fill(entry, entry + kContactSize, 0);
    // Writes the kind at offset 0 and the value at offset 68 together, lowest byte first, as
    // contactWord reads them.
    for (std::size_t i = 0; i < 4; ++i) {
        entry[i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(kind) >> (8 * i));
        entry[4 + kContactNameSize + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(value) >> (8 * i));
    }
    // Copies at most 63 characters, so the last byte of the field stays zero; a longer name is
    // cut.
    std::copy_n(name.begin(), std::min(name.size(), kContactNameSize - 1), entry + 4);
    // Built from the bounded count, so a stored count of -3 becomes 1 after the first contact is
    // added.
    state.contactCount = static_cast<std::int32_t>(count + 1);
    return true;
}

// Position i here and in phoneContactKinds is the same contact, so the two lists can be paired by
// index.
std::vector<std::int32_t> phoneContactValues(const CareerState& state) {
    std::vector<std::int32_t> values;
    for (std::size_t i = 0; i < storedContacts(state); ++i)
        values.push_back(contactValue(state, i));
    return values;
}

std::vector<std::int32_t> phoneContactKinds(const CareerState& state) {
    std::vector<std::int32_t> kinds;
    // The kind is the first word of the entry, hence offset 0.
    for (std::size_t i = 0; i < storedContacts(state); ++i)
        kinds.push_back(contactWord(state, i, 0));
    return kinds;
}

}  // namespace game::career
