/*
 * Checks how lines of game text are cleaned up and how a language's gaps are filled from English.
 * The parse test works on bytes in memory. The fixture tests write an archive into a temporary
 * folder, mount it, choose a language through process-wide state and read the merged lines.
 */
#include "gamedata/game_text.h"

#include "core/game_files.h"
#include "gamedata/languages.h"
#include "tests/support/dat_writer.h"
#include "tests/support/game_text.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

namespace {

using Lines = std::vector<std::string>;
using testing_support::DatWriter;
using testing_support::gameTextFile;
using testing_support::TempDir;

// The cut runs from the first quote to the last, so quotes between them stay in the text. A lone
// quote is dropped, and a line without quotes is only trimmed.
TEST(ParseGameText, TrimsAndCutsToTheOuterQuotes) {
    const struct {
        const char* line;
        const char* text;
    } cases[] = {
        {"   \"a phrase\"   ", "a phrase"},
        {"one \"two\" three \"four\" five", "two\" three \"four"},
        {"\"word", "word"},
        {"  \"\"  ", ""},
        {"\t plain words \t", "plain words"},
        {"\"caf\xC3\xA9\"", "caf\xC3\xA9"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(assets::parseGameText(gameTextFile({c.line})).at(0), c.text) << c.line;
    // An empty line keeps its place, since lines are looked up by position.
    EXPECT_EQ(assets::parseGameText(gameTextFile({"\"a\"", "", "c"})), (Lines{"a", "", "c"}));
}

class ReadGameText : public ::testing::Test {
protected:
    // The chosen language outlives the fixture, so without this reset the next test would start in
    // the wrong one.
    void TearDown() override { assets::setLanguage(assets::englishLanguage()); }

    core::GameFiles mount(DatWriter& archive) {
        archive.write(dir, "scripts.dat");
        core::GameFiles files(dir.path().string());
        files.mount("scripts.dat");
        return files;
    }

    static void choose(const std::string& id, const std::string& text) {
        assets::Language language;
        language.id = id;
        language.text = text;
        assets::setLanguage(language);
    }

    TempDir dir;
};

TEST_F(ReadGameText, GapsAreFilledFromEnglish) {
    DatWriter archive;
    archive.stored("english.txt", gameTextFile({"\"e0\"", "\"e1\"", "\"e2\"", "\"e3\"", "\"e4\""}));
    archive.compressed("french.txt", gameTextFile({"\"f0\"", "", "\"f2\""}));
    archive.stored("long.txt", gameTextFile({"l0", "l1", "", "l3", "l4", "l5"}));
    const core::GameFiles files = mount(archive);

    EXPECT_EQ(assets::readGameText(files), (Lines{"e0", "e1", "e2", "e3", "e4"}));
    choose("french", "french.txt");
    EXPECT_EQ(assets::readGameText(files), (Lines{"f0", "e1", "f2", "e3", "e4"}));
    choose("long", "long.txt");
    EXPECT_EQ(assets::readGameText(files), (Lines{"l0", "l1", "e2", "l3", "l4", "l5"}));
    choose("missing", "missing.txt");
    EXPECT_EQ(assets::readGameText(files), (Lines{"e0", "e1", "e2", "e3", "e4"}));
}

TEST_F(ReadGameText, WithoutEnglishTheLanguageStandsAlone) {
    DatWriter archive;
    // The trailing blank line has no English text to fill it and adds no entry to the result.
    archive.stored("french.txt", gameTextFile({"f0", ""}));
    const core::GameFiles files = mount(archive);
    EXPECT_EQ(assets::readGameText(files), Lines{});
    choose("french", "french.txt");
    EXPECT_EQ(assets::readGameText(files), (Lines{"f0"}));
}

}  // namespace
