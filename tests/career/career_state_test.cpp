/*
 * Writes career states to the save section's bytes and reads them back, checking sizes, fixed
 * offsets, kept bytes and the errors for damaged data. The garage is a count followed by cars of
 * varying length, since a damage map follows a car only when its flag is set; everything after it
 * therefore moves with the garage, and the tests work out those offsets from the constants below.
 * The phone book, the profile store and the model name taken from a car's id are checked as well.
 */
#include "career/career_state.h"

#include "core/byte_reader.h"

#include "menus/profile_store.h"
#include "tests/support/byte_writer.h"
#include "tests/support/game_settings.h"
#include "tests/support/temp_dir.h"
#include "tests/support/parse_error_text.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using game::career::CareerState;
using game::career::CarRecord;
using Bytes = std::vector<unsigned char>;

// The garage count is a four-byte word here, with the first car right behind it. A car takes 242
// bytes, or 498 with its map, and the flag that tells which sits 214 bytes into the car.
constexpr std::size_t kGarageCountAt = 5302;
constexpr std::size_t kCarSize = 242;
constexpr std::size_t kMapSize = 256;
constexpr std::size_t kMapFlagAt = 214;

// Copies the word out because offsets such as 5302 are not multiples of four. It does not check
// the range, so the bytes must reach at least four past the offset.
std::uint32_t wordAt(const Bytes& bytes, std::size_t at) {
    std::uint32_t word = 0;
    std::memcpy(&word, bytes.data() + at, 4);
    return word;
}

// The 200 at map index 7 is a marker: finding it after a read shows that the map came back at the
// right place.
CarRecord car(const std::string& id, bool map) {
    CarRecord record;
    record.setId(id);
    record.hasDamageMap = map ? 1 : 0;
    if (map)
        record.damageMap[7] = 200;
    record.parts[3] = 2;
    record.visual[9] = 0;
    record.statistics[6] = 4;
    record.afterTyreWear = 0xDEADBEEF;
    record.kept = {1.5f, -2.0f, 3.0f};
    return record;
}

// A long career: garage cars with and without maps, stock cars, contacts, crews and mates.
CareerState fullState() {
    CareerState state;
    state.garageOpen = 1;
    state.date = {17, 25};
    state.events[0].listed = 1;
    state.events[0].date = {200, 3};
    state.events[0].prizes = {5000, 2000, -1};
    state.events[0].distance = 12.5f;
    // Values at high indices, here and below, show up an array that is written too short or at the
    // wrong place.
    state.events[29].willing[8] = 1;
    state.player.money = 123456;
    state.player.memberCount = 2;
    state.player.partLevels[52][9] = -1;
    state.player.counters[27] = 65535;
    // The car without a map stands between two with one, so the third car is found only if the
    // reader skips no map for the second.
    state.garage = {car("ALPHA", true), car("BETA_STOCK", false), car("GAMMA", true)};
    state.garageTail = 77;
    for (int i = 0; i < 5; ++i) {
        game::career::StockCar stock;
        stock.index = i;
        stock.model = 10 + i;
        stock.colours = {1u, 2u, 0xFFFFFFFFu};
        stock.reservedC = {0.5f, 0.25f};
        state.stock.push_back(stock);
    }
    game::career::addPhoneContact(state, 1, "Dealer", 42);
    game::career::addPhoneContact(state, 2, "Crew Three", -3);
    state.challengeMarks[26] = -300;
    state.history[8][49] = 0.75f;
    state.historyIndex = 49;
    std::memcpy(state.crews[0].memberNames[1].data(), "Mate One", 8);
    state.crews[5].betLost = 1;
    state.crews[8].pending[9] = -2.5f;
    state.mates[3].slot = 3;
    return state;
}

TEST(CareerSave, DefaultStateHasTheGamesLayout) {
    const Bytes bytes = game::career::writeCareerSave(CareerState{});
    // The 55 filler cars with maps take 55 * 498 = 27390 bytes, which is the difference from the
    // 20824 bytes of a section without any cars.
    ASSERT_EQ(bytes.size(), 48214u);
    EXPECT_EQ(wordAt(bytes, kGarageCountAt), 0u);
    EXPECT_EQ(wordAt(bytes, 5310), 55u);  // the filler count, after the garage tail
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data() + 5314)), "CELICA_STOCK");
    EXPECT_EQ(wordAt(bytes, 5314 + kMapFlagAt), 1u);
    EXPECT_EQ(wordAt(bytes, 3988), 40000u);  // money
    EXPECT_EQ(bytes[20 + 6], 255);           // an event's challenge index: none
    EXPECT_EQ(wordAt(bytes, 20 + 108), 8u);  // and its class: any
}

TEST(CareerSave, SectionWithoutCarsOrStockWritesBackTheSame) {
    CareerState state = fullState();
    state.garage.clear();
    state.stock.clear();
    state.fillerBytes = {0, 0, 0, 0, 0, 0, 0, 0};  // no filler cars and the closing word
    const Bytes bytes = game::career::writeCareerSave(state);
    ASSERT_EQ(bytes.size(), 20824u);
    EXPECT_EQ(game::career::writeCareerSave(game::career::readCareerSave(bytes)), bytes);
}

TEST(CareerSave, LongCareerWritesBackByteForByteButForTheMendedFlagAndTrailingBytes) {
    Bytes fixture = game::career::writeCareerSave(fullState());
    // Bytes of no field in the first event, the player's reserved bytes, a reserved word and
    // bytes after the mate records: kept, kept, kept and dropped.
    fixture[20 + 14] = 0xAB;
    fixture[20 + 95] = 0xCD;
    fixture[4000] = 0x11;
    fixture[4036] = 0x22;
    // The third garage car's map flag written as 2 by another writer.
    const std::size_t third = kGarageCountAt + 4 + (kCarSize + kMapSize) + kCarSize;
    // The third car starts at 5302 + 4 + 498 + 242 = 6046, which puts its flag at 6260.
    testing_support::overwriteU32(fixture, third + kMapFlagAt, 2);
    Bytes withTail = fixture;
    withTail.insert(withTail.end(), {1, 2, 3});

    const CareerState read = game::career::readCareerSave(withTail);
    ASSERT_EQ(read.garage.size(), 3u);
    EXPECT_EQ(read.garage[1].hasDamageMap, 0);
    // The id is read without its "_STOCK" ending, but the record must keep the full text, or the
    // bytes compared at the end would differ.
    EXPECT_EQ(read.garage[1].id(), "BETA");
    EXPECT_EQ(read.garage[2].hasDamageMap, 1);
    EXPECT_EQ(read.garage[2].damageMap[7], 200);
    EXPECT_EQ(read.stock.size(), 5u);
    EXPECT_EQ(read.stock[4].model, 14);
    EXPECT_EQ(game::career::phoneContactValues(read), (std::vector<std::int32_t>{42, -3}));
    EXPECT_EQ(read.events[0].date.day, 200);
    EXPECT_EQ(read.crews[0].memberNames[1][0], 'M');
    EXPECT_EQ(read.crews[8].pending[9], -2.5f);

    Bytes expected = fixture;
    // Reading turns the 2 into 1, the one difference allowed between what was read and what is
    // written.
    testing_support::overwriteU32(expected, third + kMapFlagAt, 1);
    EXPECT_EQ(game::career::writeCareerSave(read), expected);
}

TEST(CareerSave, EveryNonZeroMapFlagIsWrittenWithItsMap) {
    CareerState state;
    state.garage = {car("ALPHA", true)};
    // If the writer took only 1 as "has a map", the reader would take the next 256 bytes for a map
    // that was never written.
    state.garage[0].hasDamageMap = 2;
    const CareerState read = game::career::readCareerSave(game::career::writeCareerSave(state));
    EXPECT_EQ(read.garage[0].hasDamageMap, 1);
    EXPECT_EQ(read.garage[0].damageMap[7], 200);
}

TEST(CareerSave, FillerBlockReadIsKeptAsBytesWhenTheGarageGrows) {
    CareerState state;
    state.garage = {car("A", true), car("B", true), car("C", true)};
    const Bytes first = game::career::writeCareerSave(state);
    // Garage and filler cars together make 55, so three garage cars leave 52.
    EXPECT_EQ(wordAt(first, kGarageCountAt + 4 + 3 * (kCarSize + kMapSize) + 4), 52u);
    CareerState read = game::career::readCareerSave(first);
    EXPECT_EQ(read.fillerBytes.size(), 4 + 52 * (kCarSize + kMapSize) + 4);
    // A filler block that was read is not counted anew: with four cars in the garage it still
    // holds 52 cars, not 51.
    read.garage.push_back(car("D", false));
    const CareerState again = game::career::readCareerSave(game::career::writeCareerSave(read));
    EXPECT_EQ(again.garage.size(), 4u);
    EXPECT_EQ(again.fillerBytes, read.fillerBytes);
}

TEST(CareerSave, BadDataNamesTheSectionAndOffset) {
    EXPECT_EQ(testing_support::parseErrorText([] { game::career::readCareerSave({}); }),
              "CMSGlobal.sav at offset 0: needs 4 more bytes but only 0 remain");
    const Bytes valid = game::career::writeCareerSave(fullState());
    struct Case {
        std::size_t at;
        std::uint32_t count;
        const char* message;
    };
    // Two cars with maps, one without and the garage tail lie before the filler count: 5306 + 996
    // + 242 + 4 = 6548.
    const std::size_t fillerAt = kGarageCountAt + 4 + 2 * (kCarSize + kMapSize) + kCarSize + 4;
    // The offset in a message is the one after the count has been read, four past where it is
    // stored. Counts are signed, so 0xFFFFFFFF is reported as -1.
    const Case cases[] = {
        {kGarageCountAt, 56, "CMSGlobal.sav at offset 5306: bad garage count 56"},
        {kGarageCountAt, 0xFFFFFFFF, "CMSGlobal.sav at offset 5306: bad garage count -1"},
        {4008, 5, "CMSGlobal.sav at offset 4012: bad crew mate count 5"},
        {fillerAt, 56, nullptr},
    };
    for (const Case& c : cases) {
        Bytes bytes = valid;
        testing_support::overwriteU32(bytes, c.at, c.count);
        const std::string text = testing_support::parseErrorText([&] { game::career::readCareerSave(bytes); });
        const std::string expected = c.message ? std::string(c.message)
                                               : "CMSGlobal.sav at offset " + std::to_string(fillerAt + 4) +
                                                     ": bad filler car count 56";
        EXPECT_EQ(text, expected);
    }
    // Every truncation through the counted blocks (player, garage, filler), a spread of them
    // elsewhere: each throws, none crashes.
    const std::size_t countedEnd = fillerAt + 8;
    // Lengths go up by one from about 4000 to just past the filler count, and by 41 elsewhere. The
    // whole section is left out, as it would be read without an error.
    for (std::size_t length = 0; length < valid.size(); length += (length >= 4000 && length < countedEnd) ? 1 : 41) {
        const Bytes cut(valid.begin(), valid.begin() + static_cast<std::ptrdiff_t>(length));
        EXPECT_THROW(game::career::readCareerSave(cut), core::ParseError) << length;
    }
}

TEST(CareerSave, PhoneBookRefusesKnownNamesAndAFullBook) {
    CareerState state;
    EXPECT_TRUE(game::career::addPhoneContact(state, 3, std::string(70, 'x'), 9));
    // Names are compared after the cut and without regard to case, so 63 capitals match the 70
    // small letters stored before.
    EXPECT_FALSE(game::career::addPhoneContact(state, 3, std::string(63, 'X'), 1));  // the stored name is cut to 63
    // One contact is in already, so these 25 fill the book's 26 places.
    for (int i = 1; i < 26; ++i)
        EXPECT_TRUE(game::career::addPhoneContact(state, 1, "name " + std::to_string(i), i));
    EXPECT_FALSE(game::career::addPhoneContact(state, 1, "one more", 27));
    EXPECT_EQ(state.contactCount, 26);
    // The refused duplicate must not have replaced the first contact's value 9 with its own 1.
    EXPECT_EQ(game::career::phoneContactValues(state).front(), 9);
    state.contactCount = 1000;  // as a damaged save might hold it
    // The count is held to the 26 places there are, so a wrong one cannot lead past the end of the
    // book.
    EXPECT_EQ(game::career::phoneContactValues(state).size(), 26u);
    EXPECT_FALSE(game::career::addPhoneContact(state, 1, "again", 1));
}

TEST(CareerSave, TheProfileStoreKeepsTheSectionAsGiven) {
    testing_support::TempDir dir;
    testing_support::EnvironmentScope appData{"APPDATA", (dir.path() / "appdata").string()};
    const tarnvale::ProfileStore store((dir.path() / "user").string());
    ASSERT_TRUE(store.create({"Ann", "Crew", 0, 0}, {}));
    const Bytes bytes = game::career::writeCareerSave(fullState());
    ASSERT_TRUE(store.writeCareer("Ann", bytes));
    // The profile was created as "Ann"; finding it as "ann" shows that case does not matter.
    EXPECT_EQ(store.readCareer("ann"), bytes);
    EXPECT_EQ(game::career::writeCareerSave(game::career::readCareerSave(*store.readCareer("Ann"))), bytes);
}

TEST(CarRecord, IdGivesTheModelName) {
    struct Case {
        std::string id;
        std::string name;
    };
    // The ending is removed in either case, but an id that is nothing else stays whole rather than
    // giving an empty name. The 64 letters must come back neither cut nor run on.
    const Case cases[] = {
        {"CELICA_STOCK", "CELICA"}, {"celica_stock", "celica"}, {"_STOCK", "_STOCK"}, {"MODEL", "MODEL"},
        {std::string(64, 'Q'), std::string(64, 'Q')},
    };
    for (const Case& c : cases) {
        CarRecord record;
        record.setId(c.id);
        EXPECT_EQ(record.id(), c.name) << c.id;
    }
}

}  // namespace
