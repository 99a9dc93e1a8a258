/*
 * Checks how language tables are parsed from TOML, looked up, loaded from the layers and narrowed
 * to those whose text file is present. English is the fallback along that whole path: for missing
 * keys, for an empty or broken list and for failed lookups. The fixture points the process-wide
 * layers at a temporary folder, and tests write config files there before loading.
 */
#include "gamedata/languages.h"

#include "core/byte_reader.h"
#include "core/game_files.h"
#include "core/layers.h"
#include "gamedata/port_text.h"
#include "tests/support/dat_writer.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

namespace {

using testing_support::DatWriter;
using testing_support::TempDir;

class LanguagesLayers : public ::testing::Test {
protected:
    // The program folder does not exist yet; a test that needs a config file writes it there
    // itself.
    void SetUp() override { core::setLayers({(dir.path() / "program").string(), {}}); }
    // Layers are global, so they are cleared before the temporary folder they point to goes away.
    void TearDown() override { core::setLayers({}); }
    TempDir dir;
};

// The id is a parameter because a table that sets only its id must still match English in the
// other fields.
void expectEnglish(const assets::Language& l, const std::string& id = "english") {
    EXPECT_EQ(l.id, id);
    EXPECT_EQ(l.name, "ENGLISH");
    EXPECT_EQ(l.label, "LANGUAGE");
    EXPECT_EQ(l.windows, 9);
    EXPECT_EQ(l.letter, "e");
    EXPECT_EQ(l.text, "english.txt");
    EXPECT_EQ(l.captions, "english");
    EXPECT_EQ(l.extension, "eng");
    EXPECT_EQ(l.movieTrack, 0);
}

TEST(ParseLanguages, MissingKeysKeepEnglishValues) {
    const auto languages = assets::parseLanguages("[[language]]\nid = 'french'\n", "languages.toml");
    ASSERT_EQ(languages.size(), 1u);
    expectEnglish(languages[0], "french");
    expectEnglish(assets::englishLanguage());
    expectEnglish(assets::Language{});
}

// An unknown key such as extra is ignored. A number given for a text key becomes its digits, but
// an array becomes an empty string and not the English default.
TEST(ParseLanguages, EveryKeyAndItsTypes) {
    const auto languages = assets::parseLanguages(
        "[[language]]\nid = 'german'\nname = 'DEUTSCH'\nlabel = 'SPRACHE'\nwindows = 7\nletter = 'g'\n"
        "text = 'german.txt'\ncaptions = 'german'\nextension = 'ger'\nmovie-track = 2\nextra = 1\n"
        "[[language]]\nid = 12\nname = ['x']\n",
        "languages.toml");
    ASSERT_EQ(languages.size(), 2u);
    const auto& g = languages[0];
    EXPECT_EQ(g.name, "DEUTSCH");
    EXPECT_EQ(g.label, "SPRACHE");
    EXPECT_EQ(g.windows, 7);
    EXPECT_EQ(g.letter, "g");
    EXPECT_EQ(g.text, "german.txt");
    EXPECT_EQ(g.captions, "german");
    EXPECT_EQ(g.extension, "ger");
    EXPECT_EQ(g.movieTrack, 2);
    EXPECT_EQ(languages[1].id, "12");
    EXPECT_EQ(languages[1].name, "");
}

// A value that cannot be taken as a whole number leaves the default of 9. Booleans count as 1 and
// 0, and an integer too wide for 32 bits keeps its low bits: 4294967298 is 2^32 + 2 and gives 2.
TEST(ParseLanguages, IntegerKeysTakeWholeNumbersOnly) {
    const struct {
        const char* value;
        std::int32_t windows;
    } cases[] = {
        {"7.0", 7}, {"7.5", 9}, {"true", 1}, {"false", 0}, {"'7'", 9}, {"inf", 9}, {"nan", 9},
        {"4294967298", 2}, {"-1", -1}, {"1e300", 9}, {"[7]", 9},
    };
    for (const auto& c : cases) {
        const auto languages =
            assets::parseLanguages(std::string("[[language]]\nwindows = ") + c.value + "\n", "languages.toml");
        EXPECT_EQ(languages.at(0).windows, c.windows) << c.value;
    }
    EXPECT_EQ(assets::parseLanguages("[[language]]\nmovie-track = 'x'\n", "l").at(0).movieTrack, 0);
    EXPECT_EQ(assets::parseLanguages("[[language]]\nmovie-track = 3.0\n", "l").at(0).movieTrack, 3);
}

// Only an array of tables counts. A single [language] table, an empty array or an array of plain
// values gives English alone instead of an error.
TEST(ParseLanguages, NoTablesMeansEnglishAlone) {
    for (const char* text : {"", "[language]\nid = 'french'\n", "language = []\n", "language = [1, 'x']\n",
                             "language = 'french'\n"}) {
        const auto languages = assets::parseLanguages(text, "languages.toml");
        ASSERT_EQ(languages.size(), 1u) << text;
        EXPECT_EQ(languages[0].id, "english") << text;
    }
    // Entries that are not tables are skipped one by one, so the valid one beside them survives
    // and no English entry is added.
    const auto mixed = assets::parseLanguages("language = [1, {id = 'french'}]\n", "languages.toml");
    ASSERT_EQ(mixed.size(), 1u);
    EXPECT_EQ(mixed[0].id, "french");
    // Broken syntax does throw here; loadLanguages is the one that turns it into the fallback.
    EXPECT_THROW(assets::parseLanguages("[[language]\n", "languages.toml"), core::ParseError);
}

// With two ids that differ only in case the first wins: its number is 12, while the later one
// still has the default 9.
TEST(FindLanguage, ByIdIgnoringCaseOrByNumber) {
    std::vector<assets::Language> languages(3);
    languages[1].id = "french";
    languages[1].windows = 12;
    languages[2].id = "French";
    EXPECT_EQ(assets::findLanguage(languages, "FRENCH").windows, 12);
    EXPECT_EQ(assets::findLanguage(languages, "klingon").id, "english");
    EXPECT_EQ(assets::findLanguage(languages, 12).id, "french");
    EXPECT_EQ(assets::findLanguage(languages, 99).id, "english");
    // The fallback cannot come from the list, since it must work for an empty one too.
    EXPECT_EQ(assets::findLanguage({}, 9).id, "english");
}

TEST_F(LanguagesLayers, TheChosenLanguagePicksTheProgramsTexts) {
    dir.write("config/strings.toml", "[english]\nyes = 'Yes'\n[french]\nyes = 'Oui'\n");
    core::setLayers({.folder = dir.path().string(), .mods = {}});
    assets::Language french;
    french.id = "french";
    assets::setLanguage(french);
    EXPECT_EQ(assets::portText("yes"), "Oui");
    // The same key must now give the other text, so an earlier lookup may not stick. It also
    // leaves English chosen for later tests, as TearDown resets only the layers.
    assets::setLanguage(assets::englishLanguage());
    EXPECT_EQ(assets::portText("yes"), "Yes");
}

TEST_F(LanguagesLayers, LoadFallsBackToEnglishAlone) {
    EXPECT_EQ(assets::loadLanguages().size(), 1u);
    dir.write("program/config/languages.toml", "[[language]]\nid = 'french'\n[[language]]\nid = 'german'\n");
    // The file is read again on each load: the layers were not set anew after it was written.
    EXPECT_EQ(assets::loadLanguages().size(), 2u);
    dir.write("program/config/languages.toml", "[[language]]\nid = = 'french'\n");
    const auto languages = assets::loadLanguages();
    ASSERT_EQ(languages.size(), 1u);
    EXPECT_EQ(languages[0].id, "english");
}

// The archive holds only FRENCH.TXT, which matches french.txt despite the case. German is dropped
// for lack of its file, whereas english stays without one, and the second spelling of it adds no
// further entry.
TEST_F(LanguagesLayers, InstalledLanguagesHaveTheirTextFile) {
    dir.write("program/config/languages.toml",
              "[[language]]\nid = 'french'\ntext = 'french.txt'\n"
              "[[language]]\nid = 'german'\ntext = 'german.txt'\n"
              "[[language]]\nid = 'english'\ntext = 'none.txt'\n"
              "[[language]]\nid = 'English'\ntext = 'none.txt'\n");
    DatWriter().stored("FRENCH.TXT", "x").write(dir, "game/scripts.dat");
    core::GameFiles files((dir.path() / "game").string());
    files.mount("scripts.dat");
    std::vector<std::string> ids;
    for (const auto& language : assets::installedLanguages(files))
        ids.push_back(language.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"french", "english"}));
}

TEST_F(LanguagesLayers, NoInstalledLanguageMeansEnglish) {
    dir.write("program/config/languages.toml", "[[language]]\nid = 'french'\ntext = 'french.txt'\n");
    // Nothing is mounted, so french has no text file and the result would be empty without the
    // fallback.
    const core::GameFiles files((dir.path() / "game").string());
    const auto installed = assets::installedLanguages(files);
    ASSERT_EQ(installed.size(), 1u);
    EXPECT_EQ(installed[0].id, "english");
}

}  // namespace
