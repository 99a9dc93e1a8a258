/*
 * Checks the error screen's texts in the compiled-in table and the parser that reads them. One
 * list of keys with their placeholders serves as the measure: each language must hold exactly
 * those keys, use the same placeholders and contain only characters the font can draw. The order
 * of the keys is checked on the raw table text, because the parsed texts are a map and no longer
 * know it. The last test feeds the parser small tables of its own, some of them broken.
 */
#include "app/error_texts.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>

namespace {

// Every key in its order, with the placeholders its text must hold.
const std::pair<const char*, std::set<std::string>> kKeys[] = {
    {"language_name", {}},       {"title_not_found", {}},          {"title_incomplete", {}},
    {"title_stopped", {}},       {"what_given", {}},               {"what_searched", {}},
    {"what_incomplete", {"{0}", "{1}"}}, {"what_stopped", {}},     {"heading_looked", {}},
    {"heading_todo", {}},        {"place_given", {}},              {"place_remembered", {}},
    {"place_own", {}},           {"place_system", {}},             {"place_registry", {}},
    {"place_uninstall", {}},     {"verdict_not_set", {}},          {"verdict_no_folder", {}},
    {"verdict_no_scripts", {}},  {"verdict_missing", {"{0}"}},     {"verdict_testing", {}},
    {"folder_name", {"{0}"}},    {"none", {}},                     {"example_folder", {}},
    {"example_command", {"{0}"}}, {"todo_desktop_put", {}},        {"todo_desktop_game", {"{0}"}},
    {"todo_desktop_own", {}},    {"todo_console_copy", {"{0}"}},   {"todo_console_own", {}},
    {"todo_copy_missing", {"{0}"}}, {"todo_stopped_check", {}},    {"todo_stopped_report", {}},
    {"title_no_user_folder", {}}, {"what_no_user_folder", {}},     {"todo_no_user_folder", {}},
    {"footer_log", {"{0}"}},     {"footer_quit", {}},
};

// Finds a single digit between braces, such as {0}. The result is a set, so a translation may move
// or repeat a placeholder but not drop or add one.
std::set<std::string> placeholders(const std::string& text) {
    std::set<std::string> found;
    // Adding 2 to i, rather than taking 2 from the size, keeps texts shorter than three bytes from
    // wrapping the unsigned size round.
    for (std::size_t i = 0; i + 2 < text.size(); ++i)
        if (text[i] == '{' && text[i + 1] >= '0' && text[i + 1] <= '9' && text[i + 2] == '}')
            found.insert(text.substr(i, 3));
    return found;
}

// Only what the error screen's font can draw: Basic Latin, Latin-1, Latin Extended-A, Cyrillic
// up to U+045F and the punctuation U+2010 to U+2026.
bool drawable(const std::string& text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        unsigned cp = b;
        // The lead byte tells how many bytes follow, and the shifted mask keeps its payload bits.
        // For D0 96 one byte follows: D0 & 1F is 10, and shifting it by 6 and adding 16 gives
        // U+0416, a Cyrillic letter.
        int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
        if (extra)
            cp = b & (0x3F >> extra);
        ++i;
        for (int k = 0; k < extra && i < text.size(); ++k, ++i)
            cp = (cp << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
        // Control characters fail as well, so a line break or a tab inside a text is refused.
        const bool ok = (cp >= 0x20 && cp <= 0x7E) || (cp >= 0xA0 && cp <= 0x17F) || (cp >= 0x400 && cp <= 0x45F) ||
                        (cp >= 0x2010 && cp <= 0x2026);
        if (!ok)
            return false;
    }
    return true;
}

TEST(ErrorTexts, EightLanguagesInOrderWithEveryKey) {
    const auto& languages = play::errorLanguages();
    const std::tuple<const char*, const char*, const char*> expected[] = {
        {"english", "en", "English"}, {"french", "fr", "Français"}, {"german", "de", "Deutsch"},
        {"italian", "it", "Italiano"}, {"spanish", "es", "Español"}, {"czech", "cs", "Čeština"},
        {"polish", "pl", "Polski"},   {"russian", "ru", "Русский"},
    };
    // Has to hold before the loop, which indexes the expected list by the table's size.
    ASSERT_EQ(languages.size(), std::size(expected));
    for (std::size_t i = 0; i < languages.size(); ++i) {
        const auto& language = languages[i];
        const auto& [id, locale, name] = expected[i];
        EXPECT_EQ(language.id, id);
        EXPECT_EQ(language.locale, locale);
        // Equal counts, together with every key being found below, leave no room for an extra key.
        EXPECT_EQ(language.text.size(), std::size(kKeys)) << id;
        for (const auto& [key, wanted] : kKeys) {
            const auto it = language.text.find(key);
            ASSERT_NE(it, language.text.end()) << id << " lacks " << key;
            EXPECT_EQ(placeholders(it->second), wanted) << id << " " << key;
            EXPECT_TRUE(drawable(it->second)) << id << " " << key;
        }
        const auto& text = language.text;
        EXPECT_EQ(text.at("language_name"), name);
        EXPECT_EQ(text.at("example_command"), "tarnvale --game \"<{0}>\"") << id;
        // These lines introduce what the page puts below them: the message of the failure, the
        // places or the steps.
        for (const char* key : {"what_stopped", "heading_looked", "heading_todo"})
            EXPECT_EQ(text.at(key).back(), ':') << id << " " << key;
        EXPECT_EQ(text.at("todo_desktop_put").back(), ',') << id;
    }
}

TEST(ErrorTexts, KeysStandInTheSameOrderInEveryLanguage) {
    std::istringstream in(play::errorTextTable());
    std::string line;
    std::vector<std::string> keys;
    int tables = 0;
    bool inText = false;
    // Closes one text table. It does nothing outside a table, so several empty lines in a row
    // count a table once. The ASSERT leaves only this lambda, and the reading goes on.
    const auto check = [&] {
        if (!inText)
            return;
        ++tables;
        ASSERT_EQ(keys.size(), std::size(kKeys));
        for (std::size_t i = 0; i < keys.size(); ++i)
            EXPECT_EQ(keys[i], kKeys[i].first) << "table " << tables;
        keys.clear();
    };
    while (std::getline(in, line)) {
        if (line == "[language.text]") {
            inText = true;
        } else if (line.empty()) {
            check();
            inText = false;
        } else if (inText) {
            // Takes the line up to its first space as the key, so the table needs one entry to a
            // line. Inside a text table even a comment line would count as a key.
            keys.push_back(line.substr(0, line.find(' ')));
        }
    }
    // The last table may end with the text, without an empty line to close it.
    check();
    EXPECT_EQ(tables, 8);
    // The raw text must have the full embedded length, with nothing cut off.
    EXPECT_EQ(play::errorTextTable().size(), play::embedded::errorScreenTextsSize);
}

TEST(ErrorTexts, ParsingKeepsNamedTablesAndFallsBackToEnglish) {
    // Only the third entry is kept: the first has no id and the second is no table. Numbers and
    // booleans become their written form, and the absent locale becomes empty.
    const auto some = play::parseErrorLanguages(
        "language = [ { locale = \"xx\" }, 5, { id = \"klingon\", text = { a = \"b\", n = 42, t = true } } ]");
    ASSERT_EQ(some.size(), 1u);
    EXPECT_EQ(some[0].id, "klingon");
    EXPECT_EQ(some[0].locale, "");
    EXPECT_EQ(some[0].text, (std::map<std::string, std::string>{{"a", "b"}, {"n", "42"}, {"t", "true"}}));

    // A text that is not a table costs the language its texts but not its place in the list.
    const auto notATable = play::parseErrorLanguages("[[language]]\nid = \"x\"\ntext = \"flat\"\n");
    ASSERT_EQ(notATable.size(), 1u);
    EXPECT_TRUE(notATable[0].text.empty());

    // A syntax error drops the valid entry before it too. This input, a value that is no list, and
    // an empty table each give a single English entry without texts, so a caller still finds a
    // first language.
    for (const char* broken : {"[[language]]\nid = \"x\"\n[[language]\n", "language = 3", ""}) {
        const auto fallback = play::parseErrorLanguages(broken);
        ASSERT_EQ(fallback.size(), 1u) << broken;
        EXPECT_EQ(fallback[0].id, "english");
        EXPECT_EQ(fallback[0].locale, "en");
        EXPECT_TRUE(fallback[0].text.empty());
    }
}

}  // namespace
