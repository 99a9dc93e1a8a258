/*
 * Checks the byte form of a profile name file and the folder name made from a profile name. The
 * file is a four-byte tag followed by little-endian 16-bit units up to a zero unit; writing and
 * reading convert between these and UTF-8. The folder tests check that a name cannot lead out of
 * the profiles folder.
 */
#include "gamedata/profile_name.h"

#include "tests/support/profile_name_file.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using Bytes = std::vector<unsigned char>;

TEST(ProfileName, ThreeLetterNameIsTwelveBytes) {
    // Four tag bytes, three letters of two bytes and the two-byte ending zero make 12.
    const Bytes file{0xD7, 0xA3, 0xB0, 0x3F, 'B', 0, 'e', 0, 'n', 0, 0, 0};
    EXPECT_EQ(assets::writeProfileName("Ben"), file);
    EXPECT_EQ(assets::parseProfileName(file), "Ben");
    EXPECT_EQ(assets::writeProfileName(""), testing_support::profileNameFile(u""));
}

TEST(ProfileName, WritesOneUnitPerCodePointWithoutALengthLimit) {
    // A code point that does not fit one unit is written as a question mark, so that name does not
    // read back as it was.
    const struct {
        std::string name;
        std::u16string units;
        std::string readBack;
    } cases[] = {
        {"Zo\xC3\xAB", u"Zo\u00EB", "Zo\xC3\xAB"},
        {"\xE2\x82\xAC", u"\u20AC", "\xE2\x82\xAC"},
        {"a\xF0\x9F\x98\x80z", u"a?z", "a?z"},
        {std::string(40, 'q'), std::u16string(40, u'q'), std::string(40, 'q')},
    };
    for (const auto& c : cases) {
        const Bytes written = assets::writeProfileName(c.name);
        EXPECT_EQ(written, testing_support::profileNameFile(c.units)) << c.name;
        EXPECT_EQ(assets::parseProfileName(written), c.readBack);
    }
}

TEST(ProfileName, ReadsAnyBytes) {
    // The tag's value is not checked and reading stops at the first zero unit, so the B after it
    // is lost. A file may also end without that zero, and a single leftover byte is dropped.
    // Surrogates are not joined: D83D and DE00 each become three bytes.
    const struct {
        const char* what;
        Bytes bytes;
        std::string name;
    } cases[] = {
        {"empty file", {}, ""},
        {"tag only", {0xD7, 0xA3, 0xB0, 0x3F}, ""},
        {"short tag", {'A', 0}, ""},
        {"any tag", {1, 2, 3, 4, 'A', 0, 0, 0, 'B', 0}, "A"},
        {"no ending unit", testing_support::profileNameFile(u"Kim", false), "Kim"},
        {"last odd byte", {0, 0, 0, 0, 'K', 0, 'x'}, "K"},
        {"two-byte UTF-8", testing_support::profileNameFile(u"\u07FF"), "\xDF\xBF"},
        {"lone surrogates stay apart", testing_support::profileNameFile(u"\U0001F600"),
         "\xED\xA0\xBD\xED\xB8\x80"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(assets::parseProfileName(c.bytes), c.name) << c.what;
}

TEST(ProfileFolderName, KeepsTheFolderDirectlyInsideTheProfilesFolder) {
    // Dots change only at the end of the name, so v1.2 keeps its dot while "name ..." ends in four
    // underscores. The leading P can itself complete the Windows device name PRN, so RN gets an
    // underscore, placed before any extension.
    const struct {
        std::string name;
        std::string folder;
    } cases[] = {
        {"Max Power Speed", "PMax_Power_Speed"},
        {"Zo\xC3\xAB", "PZo\xC3\xAB"},
        {"", "P"},
        {".", "P_"},
        {"..", "P__"},
        {"../../etc", "P.._.._etc"},
        {"a/b\\c:d*e?f\"g'h<i>j|k", "Pa_b_c_d_e_f_g_h_i_j_k"},
        {"tab\there\nnew\x7F", "Ptab_here_new_"},
        {"name.", "Pname_"},
        {"name ...", "Pname____"},
        {"v1.2", "Pv1.2"},
        {"RN", "PRN_"},
        {"rn.txt", "Prn_.txt"},
        {"ul", "Pul"},
    };
    for (const auto& c : cases) {
        const std::string folder = assets::profileFolderName(c.name);
        EXPECT_EQ(folder, c.folder) << c.name;
        const std::filesystem::path inside = std::filesystem::path("profiles") / folder;
        EXPECT_EQ(inside.parent_path(), "profiles") << c.name;
        EXPECT_EQ(inside.lexically_normal().parent_path(), "profiles") << c.name;
    }

    // Every single byte: the folder is "P" and that byte or "_", never a byte a file name
    // may not hold.
    const std::string refused = std::string("/\\:*?\"'<>| .") + '\x7F';
    for (int byte = 0; byte < 256; ++byte) {
        const std::string folder = assets::profileFolderName(std::string(1, static_cast<char>(byte)));
        ASSERT_EQ(folder.size(), 2u);
        // A one-byte name is also its own ending, which is why the dot and the space are refused
        // here. Bytes from 0x80 up pass unchanged, though none is valid UTF-8 alone.
        const bool mustChange = byte < 0x20 || refused.find(static_cast<char>(byte)) != std::string::npos;
        EXPECT_EQ(folder[1], mustChange ? '_' : static_cast<char>(byte)) << byte;
    }
}

}  // namespace
