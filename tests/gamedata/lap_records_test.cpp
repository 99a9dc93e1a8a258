/*
 * Checks reading and writing of the lap records file, a header of 8 bytes followed by records of
 * 40 bytes. The read tests cover file lengths and the conversion of names from UTF-16 to UTF-8.
 * The write tests build a fresh file, then overwrite single slots in place and compare bytes,
 * including those that must stay untouched. A last table covers when a new value replaces a
 * record.
 */
#include "gamedata/lap_records.h"

#include "core/byte_reader.h"
#include "tests/support/lap_records_file.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using Bytes = std::vector<unsigned char>;
using testing_support::LapRecordFixture;

// 8 + 109 * 40 = 4368, the size putHighScore insists on; the reader also takes shorter files of
// whole records.
constexpr std::size_t kFileSize = 4368;

TEST(LapRecordsRead, AcceptsEveryLengthOfWholeRecords) {
    const struct {
        std::size_t size;
        std::size_t records;
    } sizes[] = {{4368, 109}, {8, 0}, {48, 1}, {88, 2}};
    for (const auto& s : sizes)
        EXPECT_EQ(assets::parseHighScores(Bytes(s.size, 0)).size(), s.records) << s.size;

    // 0 and 7 are shorter than the header, 40 leaves 32 bytes after it, and the last two miss a
    // full file by one byte.
    for (const std::size_t size : {0u, 7u, 40u, 4367u, 4369u}) {
        try {
            assets::parseHighScores(Bytes(size, 0));
            ADD_FAILURE() << size << " bytes accepted";
        } catch (const core::ParseError& error) {
            EXPECT_STREQ(error.what(), "high scores at offset 0: not a lap records file") << size;
        }
    }
}

// The name field has 16 units, and a full one has no terminator, so reading must stop at the
// field's end. A line break ends the name as well, and a surrogate pair becomes one four-byte
// UTF-8 character.
TEST(LapRecordsRead, NamesEndAtTheFirstZeroUnitOrFillTheField) {
    const std::u16string full = u"ABCDEFGHIJKLMNOP";
    const Bytes file = testing_support::lapRecordsFile({
        {u"Ann", 61.25f, 4},
        {full, 1.5f, 0},
        {std::u16string(u"Bo\0xyz", 6), 2.0f, 0},
        {u"", 300.0f, 0},
        {u"Zo\u00EB \u00C5sa", 3.0f, 0},
        {u"\U0001F600!", 4.0f, 0},
        {u"one\ntwo", 5.0f, 0},
    });
    const std::vector<assets::LapRecord> records = assets::parseHighScores(file);
    ASSERT_EQ(records.size(), 7u);
    EXPECT_EQ(records[0].name, "Ann");
    EXPECT_EQ(records[0].time, 61.25f);
    EXPECT_EQ(records[1].name, "ABCDEFGHIJKLMNOP");
    EXPECT_EQ(records[2].name, "Bo");
    EXPECT_EQ(records[3].name, "");
    EXPECT_EQ(records[3].time, 300.0f);
    EXPECT_EQ(records[4].name, "Zo\xC3\xAB \xC3\x85sa");
    EXPECT_EQ(records[5].name, "\xF0\x9F\x98\x80!");
    EXPECT_EQ(records[6].name, "one");
}

TEST(LapRecordsWrite, FreshFileHoldsADashOnEverySlot) {
    const std::vector<std::string> routes{"", "Downtown_CRUISE", "Highway_1", "cRuIsE", "Docks"};
    const Bytes fresh = assets::emptyHighScores(routes);

    std::vector<LapRecordFixture> expected(109, LapRecordFixture{u"-", 300.0f, 0});
    // Routes with "cruise" in their name, in whatever case, start at 0 because a higher value wins
    // there. The other slots start at 300, including those past the end of the route list.
    expected[1].value = 0.0f;
    expected[3].value = 0.0f;
    EXPECT_EQ(fresh, testing_support::lapRecordsFile(expected));

    const std::vector<assets::LapRecord> records = assets::parseHighScores(fresh);
    ASSERT_EQ(records.size(), 109u);
    for (std::size_t slot = 0; slot < records.size(); ++slot) {
        EXPECT_EQ(records[slot].name, "-");
        EXPECT_EQ(records[slot].time, slot == 1 || slot == 3 ? 0.0f : 300.0f) << slot;
    }
    EXPECT_EQ(assets::emptyHighScores({}), testing_support::lapRecordsFile(std::vector<LapRecordFixture>(109, {u"-"})));
}

// At most 15 units are stored, which leaves the sixteenth as terminator. A code point too large
// for one unit becomes a question mark. Malformed UTF-8 is decoded without checks: C3 followed by
// 41 gives (3 << 6) | 1 = 0xC1.
TEST(LapRecordsWrite, StoresTheNameAsOneUnitPerCodePoint) {
    const struct {
        std::string name;
        std::u16string units;
    } cases[] = {
        {"Ann", u"Ann"},
        {"ABCDEFGHIJKLMNOPQRST", u"ABCDEFGHIJKLMNO"},
        {"Zo\xC3\xAB", u"Zo\u00EB"},
        {"\xE2\x82\xAC" "5", u"\u20AC5"},
        {"a\xF0\x9F\x98\x80z", u"a?z"},
        {"x\xC3", u"x\u0003"},                 // cut short by the end of the name
        {"\xC3" "A", u"\u00C1"},               // the following byte is taken whatever it is
        {"\xE2\x82", u"\u0082"},
        {"\x80\xBF", u"\u0080\u00BF"},         // stray continuation bytes stand for themselves
        {"\xF8\x80\x80\x80", std::u16string(1, 0)},  // low 3 bits of a lead byte above 0xF7
        {"", u""},
    };
    for (const auto& c : cases) {
        // The filler differs from zero, so a byte of the record that was not written shows up in
        // the comparison.
        Bytes bytes(kFileSize, 0xAB);
        ASSERT_TRUE(assets::putHighScore(bytes, 0, c.name, 42.5f, -2)) << c.name;
        const Bytes expected = testing_support::lapRecordsFile({{c.units, 42.5f, -2}});
        EXPECT_TRUE(std::equal(expected.begin() + 8, expected.end(), bytes.begin() + 8)) << c.name;
        // The header and the next record are left alone.
        EXPECT_EQ(bytes[7], 0xAB);
        EXPECT_EQ(bytes[48], 0xAB);
    }
}

TEST(LapRecordsWrite, NeverWritesOutsideTheFile) {
    const std::string longName(1000, 'z');
    Bytes file = assets::emptyHighScores({});
    const Bytes before = file;
    EXPECT_FALSE(assets::putHighScore(file, 109, "Ann", 10.0f, 1));
    // A slot this large makes 64-bit arithmetic wrap: slot + 1 is 0, so a record end computed from
    // it would be 8 and seem to fit.
    EXPECT_FALSE(assets::putHighScore(file, std::numeric_limits<std::uint64_t>::max(), "Ann", 10.0f, 1));
    EXPECT_EQ(file, before);

    // Slot 0 would lie well inside this buffer, yet a file of the wrong size is refused as a
    // whole.
    Bytes shortFile(kFileSize - 1, 0);
    EXPECT_FALSE(assets::putHighScore(shortFile, 0, "Ann", 10.0f, 1));
    EXPECT_EQ(shortFile, Bytes(kFileSize - 1, 0));

    // Slot 108 is the last one, at bytes 4328 to 4367, so a name written too long would run past
    // the end of the file.
    ASSERT_TRUE(assets::putHighScore(file, 108, longName, 10.0f, 1));
    EXPECT_EQ(file.size(), kFileSize);
    EXPECT_EQ(assets::parseHighScores(file)[108].name, std::string(15, 'z'));
    EXPECT_EQ(assets::parseHighScores(file)[107].name, "-");
}

// A tie never beats the record. Where lower wins, 0.5 is refused against 300 but 1.0 is accepted,
// so very small times do not count; where higher wins, 0.5 does beat 0.
TEST(LapRecords, NewValueBeatsRecord) {
    const struct {
        bool higherWins;
        float value;
        float record;
        bool beats;
    } cases[] = {
        {false, 0.5f, 300.0f, false}, {false, 62.0f, 62.0f, false}, {false, 61.9f, 62.0f, true},
        {false, 1.0f, 300.0f, true},  {true, 1200.0f, 1100.0f, true}, {true, 1100.0f, 1100.0f, false},
        {true, 0.5f, 0.0f, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(assets::beatsRecord(c.higherWins, c.value, c.record), c.beats)
            << c.higherWins << " " << c.value << " " << c.record;
}

}  // namespace
