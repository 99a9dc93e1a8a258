/*
 * Checks the container that packs named save sections into one file. An eight-byte header holds
 * the record count and the directory offset; section bytes follow, then a directory of names and
 * sizes, then an eight-byte checksum. The tests compare assets::writeSaveSet with containers built
 * by the test support, read them back with assets::parseSaveSet, and damage a good container to
 * see which check refuses it.
 */
#include "gamedata/save_set.h"

#include "core/byte_reader.h"
#include "tests/support/parse_error_text.h"
#include "tests/support/save_container.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using Bytes = std::vector<unsigned char>;
using testing_support::SaveSection;

std::string refusal(const Bytes& bytes) {
    return testing_support::parseErrorText([&] { assets::parseSaveSet(bytes); });
}

// Values count up from first and wrap after 255, so bytes differ from their neighbours and a
// shifted section would be noticed.
Bytes filled(std::size_t size, unsigned char first) {
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<unsigned char>(first + i);
    return bytes;
}

TEST(SaveChecksum, RotatesAndMixesEachByte) {
    // With no bytes to mix, the checksum is its starting value, which is also what ends the empty
    // container below.
    EXPECT_EQ(assets::saveChecksum(nullptr, 0), 0x5A5A5A5A5A5A5A5AULL);
    const unsigned char three[] = {0x01, 0x80, 0xFF};
    EXPECT_EQ(assets::saveChecksum(three, 3), 0xD2D2D2D2D2D2D329ULL);
}

TEST(SaveSet, EmptyContainerIsSixteenBytes) {
    // A count of 0, a directory offset of 8, just past the header, and the checksum: 4 + 4 + 8
    // bytes.
    const Bytes empty{0, 0, 0, 0, 8, 0, 0, 0, 0x5A, 0x5A, 0x5A, 0x5A, 0x5A, 0x5A, 0x5A, 0x5A};
    EXPECT_EQ(assets::writeSaveSet({}), empty);
    EXPECT_TRUE(assets::parseSaveSet(empty).empty());
}

TEST(SaveSet, WritesSectionsInByteOrderOfNamesAndReadsThemBack) {
    const assets::SaveSet set{{"settings.dat", filled(3, 0x10)},
                              {"UIHelp.sav", Bytes(52, 0)},
                              {"CMSGlobal.sav", filled(200, 0x80)},
                              {"ArcadeUnlock.sav", filled(656, 1)},
                              {"empty", {}}};
    const Bytes written = assets::writeSaveSet(set);
    // Upper case sorts before lower case.
    EXPECT_EQ(written, testing_support::saveContainer({{"ArcadeUnlock.sav", set.at("ArcadeUnlock.sav")},
                                                       {"CMSGlobal.sav", set.at("CMSGlobal.sav")},
                                                       {"UIHelp.sav", set.at("UIHelp.sav")},
                                                       {"empty", {}},
                                                       {"settings.dat", set.at("settings.dat")}}));
    EXPECT_EQ(assets::parseSaveSet(written), set);
}

TEST(SaveSet, ReadsSectionsInTheGamesOrderAndKeepsTheLaterOfTwinNames) {
    // The reader accepts names in any order, and the second b replaces the first. A name of 128
    // characters fills its field with no ending zero, so reading must stop at the field's end.
    const Bytes container = testing_support::saveContainer(
        {{"b", {1, 2}}, {"a", {3}}, {"b", {4, 5, 6}}, {std::string(128, 'n'), {7}}});
    const assets::SaveSet set = assets::parseSaveSet(container);
    EXPECT_EQ(set, (assets::SaveSet{{"a", {3}}, {"b", {4, 5, 6}}, {std::string(128, 'n'), {7}}}));
}

TEST(SaveSet, LongNameIsCutToLeaveItsEndingZero) {
    // The writer leaves room for a zero in the 128-byte field, so 130 characters become 127, one
    // fewer than the reader accepts.
    const Bytes written = assets::writeSaveSet({{std::string(130, 'x'), {9}}});
    EXPECT_EQ(written, testing_support::saveContainer({{std::string(127, 'x'), {9}}}));
    EXPECT_EQ(assets::parseSaveSet(written).begin()->first, std::string(127, 'x'));
}

TEST(SaveSet, RefusesDamagedContainersWhole) {
    // Sections of 8 and 4 bytes after the 8-byte header put the directory at 20.
    const Bytes good = testing_support::saveContainer({{"ArcadeUnlock.sav", filled(8, 1)}, {"UIHelp.sav", filled(4, 9)}});
    const std::size_t directory = testing_support::saveDirectoryOffset(good);  // 20
    const auto changed = [&](const std::function<void(Bytes&)>& change) {
        Bytes bytes = good;
        change(bytes);
        return bytes;
    };
    const auto setU32 = [](std::size_t at, std::uint32_t value) {
        // The returned lambda copies the position and value, since both parameters are gone by the
        // time it runs.
        return [=](Bytes& b) { testing_support::putSaveU32(b, at, value); };
    };
    // Each record is 132 bytes, a 128-byte name and a 4-byte size, so directory + 128 is the first
    // size and 132 further is the second. The sections have 12 bytes in all: a second size of 3
    // fills only 11, and a first size of 13 runs past the directory. A count of 0xFFFFFFFF must be
    // multiplied in more than 32 bits to be refused properly.
    const struct {
        const char* what;
        Bytes bytes;
        std::string message;
    } cases[] = {
        {"15 bytes", Bytes(15, 0), "save: too short"},
        {"directory offset 7", changed(setU32(4, 7)), "save: the directory does not end the file"},
        {"directory offset one too far", changed(setU32(4, 21)), "save: the directory does not end the file"},
        {"one record more", changed(setU32(0, 3)), "save: the directory does not end the file"},
        {"count that would overflow 32 bits", changed(setU32(0, 0xFFFFFFFF)),
         "save: the directory does not end the file"},
        {"sizes short of the directory", changed(setU32(directory + 128 + 132, 3)),
         "save: the sections do not fill the space before the directory"},
        {"first section past the directory", changed(setU32(directory + 128, 13)),
         "save: section ArcadeUnlock.sav runs past the directory"},
        {"huge size", changed(setU32(directory + 128, 0xFFFFFFFF)),
         "save: section ArcadeUnlock.sav runs past the directory"},
        {"first byte of a section", changed([](Bytes& b) { b[8] ^= 0x01; }), "save: wrong checksum"},
        {"last byte of a section", changed([&](Bytes& b) { b[directory - 1] ^= 0x80; }), "save: wrong checksum"},
        {"stored checksum", changed([](Bytes& b) { b.back() ^= 0x40; }), "save: wrong checksum"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(refusal(c.bytes), c.message) << c.what;

    // The names are not covered by the checksum.
    const Bytes renamed = changed([&](Bytes& b) { b[directory] = 'X'; });
    // The first directory byte is the first letter of the first name, so the A becomes X and the
    // file still reads.
    EXPECT_EQ(assets::parseSaveSet(renamed).count("XrcadeUnlock.sav"), 1u);
}

}  // namespace
