/*
 * Pins the text and path helpers, mostly by tables of input and expected output that one loop
 * walks; the tests share no state, and those that need files build their own temporary folder.
 * Three line splitters appear and differ on purpose: splitLines keeps an empty last line, while
 * forEachLine and utf16Lines drop it, and of the three just utf16Lines removes the carriage
 * return. Non-ASCII text is spelled as byte escapes, so the expected bytes can be compared
 * directly.
 */
#include "core/text.h"

#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

namespace {

using Bytes = std::vector<unsigned char>;

TEST(Text, TrimsOnlySpaceTabAndLineEnds) {
    EXPECT_EQ(core::trim(" \tx y \r\n"), "x y");
    // Vertical tab and form feed survive trim, although splitWords treats both as separators.
    EXPECT_EQ(core::trim("\x0bx\x0c"), "\x0bx\x0c");
    EXPECT_EQ(core::trim("    "), "");
}

TEST(Text, GroupsThousands) {
    // -999 and -1,000 lie on either side of the first comma, so a sign counted as a digit would
    // show. The smallest int has no positive counterpart, so negating it as an int before grouping
    // would overflow.
    const std::pair<int, const char*> cases[] = {
        {0, "0"}, {-1000, "-1,000"}, {123456, "123,456"}, {-999, "-999"},
        {1234567, "1,234,567"}, {1000, "1,000"}, {-2147483647 - 1, "-2,147,483,648"},
    };
    for (const auto& [n, text] : cases)
        EXPECT_EQ(core::withThousands(n), text) << n;
}

TEST(Text, CaseConversionTouchesOnlyAscii) {
    EXPECT_EQ(core::toLower("AbC\xC9"), "abc\xC9");
    EXPECT_EQ(core::toUpper("aBc\xE9"), "ABC\xE9");
    // 0xE9 becomes U+00C9, but 0xF7 is the division sign and the capital of 0xFF lies outside
    // Latin-1, so both keep their value. The "a" is a separate literal because a hex escape would
    // swallow it as another digit.
    EXPECT_EQ(core::latin1ToUtf8("\xE9\xF7\xFF" "a", true), "\xC3\x89\xC3\xB7\xC3\xBF" "A");
    EXPECT_EQ(core::latin1ToUtf8("\xE9", false), "\xC3\xA9");
}

TEST(Text, Utf16LinesDecodeAndSplit) {
    struct Case {
        Bytes bytes;
        std::vector<std::string> lines;
    };
    // Units are little-endian and a leading FF FE is dropped. An odd last byte is ignored, and
    // D83D DE00 joins as 0x10000 + (0x3D << 10) + 0x200 = U+1F600. No bytes give no lines, not one
    // empty line.
    const Case cases[] = {
        {{0xFF, 0xFE, 0x41, 0, 0x0D, 0, 0x0A, 0, 0x0A, 0, 0x42, 0}, {"A", "", "B"}},
        {{0x41, 0, 0x42}, {"A"}},
        {{0x3D, 0xD8, 0x00, 0xDE}, {"\xF0\x9F\x98\x80"}},
        {{0x41, 0, 0x0A, 0}, {"A"}},
        {{}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(core::utf16Lines(c.bytes), c.lines);
}

TEST(Text, SplitLinesKeepsTheEmptyLastLine) {
    // The count is one more than the line feeds, so even empty text gives one entry.
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"", {""}},
        {"a", {"a"}},
        {"a\r\nb\n", {"a\r", "b", ""}},
        {"\n\n", {"", "", ""}},
    };
    for (const auto& [text, lines] : cases)
        EXPECT_EQ(core::splitLines(text), lines) << text;
}

TEST(Text, KeyValueLines) {
    std::vector<std::pair<std::string, std::string>> seen;
    // The split is at the first equals sign, so "A=b=c" keeps "b=c" as its value; a line without
    // one never reaches the callback.
    core::forEachKeyValue("Key = Value \r\nno equals\nA=b=c", [&](const std::string& k, const std::string& v) {
        seen.emplace_back(k, v);
    });
    const std::vector<std::pair<std::string, std::string>> expected{{"Key", "Value"}, {"A", "b=c"}};
    EXPECT_EQ(seen, expected);
}

TEST(Paths, FindIgnoringCaseMatchesEachPart) {
    testing_support::TempDir dir;
    dir.write("Tracks/City/Route.SPL", "x");
    const std::string folder = dir.path().string();
    // The result carries the spelling on disk, whatever the case, slash direction or doubled
    // slashes of the request.
    EXPECT_EQ(core::findIgnoringCase(folder, "//tracks\\CITY//route.spl"),
              (dir.path() / "Tracks" / "City" / "Route.SPL").string());
    EXPECT_EQ(core::findIgnoringCase(folder, "tracks/missing/route.spl"), "");
    EXPECT_EQ(core::findIgnoringCase(folder, ""), folder);

    // A link whose target is gone is missing under any spelling, as the exact lookup has it.
    std::filesystem::create_symlink(dir.path() / "nowhere", dir.path() / "Tracks" / "Dead.spl");
    EXPECT_EQ(core::findIgnoringCase(folder, "Tracks/Dead.spl"), "");
    EXPECT_EQ(core::findIgnoringCase(folder, "tracks/dead.SPL"), "");
}

TEST(Paths, RemoveFolderDeletesATreeButNotLinkTargets) {
    testing_support::TempDir dir;
    const auto keep = dir.write("keep/file.txt", "x");
    dir.write("gone/a/b.txt", "x");
    // The link sits inside the doomed tree but points at its sibling, so a removal that followed
    // it would delete keep/file.txt.
    std::filesystem::create_directory_symlink(dir.path() / "keep", dir.path() / "gone" / "link");
    EXPECT_TRUE(core::removeFolder(dir.path() / "gone"));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "gone"));
    EXPECT_TRUE(std::filesystem::exists(keep));
    // A folder that is already absent counts as removed.
    EXPECT_TRUE(core::removeFolder(dir.path() / "never-there"));
}

}  // namespace

TEST(Text, WordsSplitAtEveryAsciiSpaceCharacter) {
    using Words = std::vector<std::string_view>;
    const std::pair<const char*, Words> cases[] = {
        {"", {}},
        {" \t\r\n\v\f", {}},
        {"a\vb\fc", {"a", "b", "c"}},
        {"  Begin  x\t1 ", {"Begin", "x", "1"}},
    };
    for (const auto& [text, words] : cases)
        EXPECT_EQ(core::splitWords(text), words) << text;

    // The rest is trimmed at both ends, and is empty when there is no second word.
    const std::tuple<const char*, const char*, const char*> firsts[] = {
        {"Name  Boost car \r", "Name", "Boost car"},
        {"\vOneShot", "OneShot", ""},
        {" \f ", "", ""},
    };
    for (const auto& [line, word, rest] : firsts) {
        const auto [gotWord, gotRest] = core::splitFirstWord(line);
        EXPECT_EQ(gotWord, word) << line;
        EXPECT_EQ(gotRest, rest) << line;
    }
}

TEST(Text, LinesEndAtLineFeeds) {
    std::vector<std::pair<std::string, int>> seen;
    // Each view is copied into a string, so the check doesn't depend on it outliving the callback.
    // Empty lines are numbered too, which is why "b" is 3.
    core::forEachLine("a\r\n\nb\n", [&](std::string_view line, int number) { seen.emplace_back(line, number); });
    const std::vector<std::pair<std::string, int>> expected{{"a\r", 1}, {"", 2}, {"b", 3}};
    EXPECT_EQ(seen, expected);
}

TEST(Text, CaseBlindCompareAndHexDigits) {
    EXPECT_TRUE(core::equalsIgnoringCase("BeginButton", "beginBUTTON"));
    EXPECT_FALSE(core::equalsIgnoringCase("\xC9", "\xE9"));
    EXPECT_FALSE(core::equalsIgnoringCase("ab", "abc"));
    EXPECT_TRUE(core::startsWithIgnoringCase("ENDLabel", "end"));
    EXPECT_FALSE(core::startsWithIgnoringCase("En", "end"));

    const std::pair<char, int> digits[] = {{'0', 0}, {'9', 9}, {'a', 10}, {'F', 15}, {'g', -1}, {' ', -1}};
    for (const auto& [c, value] : digits)
        EXPECT_EQ(core::hexDigitValue(c), value) << c;
    // Only the low four bits count: 0x1F gives 15.
    EXPECT_EQ(core::hexDigit(0x1F), 'F');
}

TEST(Unicode, Utf8DecodesValidSequencesAndReplacesEachFault) {
    struct Case {
        std::string text;
        std::u32string decoded;
    };
    // After a fault, decoding resumes one byte on: in E2 82 z the lead is replaced, then 82 is met
    // as a stray byte, then z is read normally.
    const Case cases[] = {
        {"a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", U"a\u00E9\u20AC\U0001F600"},
        {"\x80z", U"\uFFFDz"},                  // stray continuation byte
        {"\xC3", U"\uFFFD"},                    // cut by the end
        {"\xE2\x82z", U"\uFFFD\uFFFDz"},        // cut by another character
        {"\xC0\xAF", U"\uFFFD\uFFFD"},          // overlong
        {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},  // an encoded surrogate
        {"\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},  // past U+10FFFF
    };
    for (const auto& c : cases) {
        std::u32string decoded;
        // decodeUtf8 moves the position itself, so it must advance on faulty bytes too or this
        // loop would never end.
        for (std::size_t at = 0; at < c.text.size();)
            decoded += core::decodeUtf8(c.text, at);
        EXPECT_EQ(decoded, c.decoded) << c.text;
    }
}

TEST(Unicode, Utf16PairsJoinAndLoneSurrogatesBecomeReplacements) {
    // Halves join only as high then low. A high half followed by x is replaced alone and x is
    // kept; the reversed pair gives two replacements.
    const std::pair<std::u16string, std::string> cases[] = {
        {u"A\u00E9", "A\xC3\xA9"},
        {{0xD83D, 0xDE00}, "\xF0\x9F\x98\x80"},
        {{0xD83D, u'x'}, "\xEF\xBF\xBDx"},
        {{0xDE00, 0xD83D}, "\xEF\xBF\xBD\xEF\xBF\xBD"},
    };
    for (const auto& [units, text] : cases)
        EXPECT_EQ(core::utf16ToUtf8(units), text);
    // A file's lines go through the same decoder: a lone high half before a line feed keeps the
    // line feed.
    EXPECT_EQ(core::utf16Lines({0x3D, 0xD8, 0x0A, 0x00, 0x42, 0x00}),
              (std::vector<std::string>{"\xEF\xBF\xBD", "B"}));
}
