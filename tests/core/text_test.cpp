#include "core/text.h"

#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

namespace {

using Bytes = std::vector<unsigned char>;

TEST(Text, TrimsOnlySpaceTabAndLineEnds) {
    EXPECT_EQ(core::trim(" \tx y \r\n"), "x y");
    EXPECT_EQ(core::trim("\x0bx\x0c"), "\x0bx\x0c");
    EXPECT_EQ(core::trim("    "), "");
}

TEST(Text, GroupsThousands) {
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
    EXPECT_EQ(core::latin1ToUtf8("\xE9\xF7\xFF" "a", true), "\xC3\x89\xC3\xB7\xC3\xBF" "A");
    EXPECT_EQ(core::latin1ToUtf8("\xE9", false), "\xC3\xA9");
}

TEST(Text, Utf16LinesDecodeAndSplit) {
    struct Case {
        Bytes bytes;
        std::vector<std::string> lines;
    };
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
    std::filesystem::create_directory_symlink(dir.path() / "keep", dir.path() / "gone" / "link");
    EXPECT_TRUE(core::removeFolder(dir.path() / "gone"));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "gone"));
    EXPECT_TRUE(std::filesystem::exists(keep));
    EXPECT_TRUE(core::removeFolder(dir.path() / "never-there"));
}

}  // namespace
