/*
 * Builds Wine hive text and prefix folders, then checks what the parser and the registry reader
 * make of them. The first two tests pass text straight to parseWineRegistry; the rest lay out a
 * prefix in a TempDir and point a WinePrefixScope at it before a Registry is made. The last test
 * turns Windows paths into local ones through the prefix's drives.
 */
#include "platform/registry.h"

#include "tests/support/temp_dir.h"
#include "tests/support/wine_registry.h"

#include <gtest/gtest.h>

namespace {

using play::Registry;
using play::RegistryRoot;
using testing_support::TempDir;
using testing_support::WinePrefixScope;
using testing_support::WineRegistryKey;

TEST(WineRegistry, ReadsEscapedKeysAndValuesIgnoringCase) {
    const std::string text = testing_support::wineRegistryText({
        {"Software\\Corlan\\Drovik",
         {{"apppath", "C:\\Program Files\\Drovik \"Gold\""}, {"Name", "Čeština 𝄞 1a"}, {"", "default"}},
         {{"RezWidth", 1024}, {"Neg", 0xFFFFFFFFu}}},
    });
    const auto hive = play::parseWineRegistry(text);
    // Keys and value names are filed in lower case, so lookups in the parsed map must be lower
    // case too; the spelling from the text survives in path.
    ASSERT_EQ(hive.count("software\\corlan\\drovik"), 1u);
    const auto& key = hive.at("software\\corlan\\drovik");
    EXPECT_EQ(key.path, "Software\\Corlan\\Drovik");
    EXPECT_EQ(key.values.at("apppath").text, "C:\\Program Files\\Drovik \"Gold\"");
    EXPECT_EQ(key.values.at("name").text, "Čeština 𝄞 1a");
    EXPECT_EQ(key.values.at("").text, "default");
    EXPECT_EQ(key.values.at("rezwidth").number, 1024);
    // The dword 0xFFFFFFFF comes out as -1: its 32 bits are read as a signed number.
    EXPECT_EQ(key.values.at("neg").number, -1);
}

TEST(WineRegistry, PassesOverWhatItCannotRead) {
    // Orphan comes before any key and Lost follows a header with no closing bracket, so both are
    // dropped. The hex value runs on over a second line. Damage in one line must not cost the
    // lines after it, which is why After stands last.
    const std::string text =
        "WINE REGISTRY Version 2\n"
        "\"Orphan\"=\"no key yet\"\n"
        "[Broken\\Key\n"
        "\"Lost\"=\"after a broken key\"\n"
        "[A\\\\B] 1\r\n"
        "\"Octal\"=\"\\101\\x41g\\n\\q\"\r\n"
        "\"Bin\"=hex:01,02,\\\n"
        "  03,04\n"
        "\"Short\"=dword:123\n"
        "\"Unclosed\"=\"abc\n"
        "\"Expand\"=str(2):\"%PATH%\"\n"
        "garbage line\n"
        "\"After\"=dword:0000000a\n";
    const auto hive = play::parseWineRegistry(text);
    ASSERT_EQ(hive.size(), 1u);
    const auto& values = hive.at("a\\b").values;
    using Type = Registry::WineValue::Type;
    EXPECT_EQ(values.at("octal").type, Type::text);
    // \101 is octal and \x41 hex for A; the g ends the hex digits, \n is a newline and the unknown
    // \q gives a plain q.
    EXPECT_EQ(values.at("octal").text, "AAg\nq");
    EXPECT_EQ(values.at("bin").type, Type::other);
    EXPECT_EQ(values.at("short").type, Type::other);
    EXPECT_EQ(values.at("unclosed").type, Type::other);
    EXPECT_EQ(values.at("expand").type, Type::other);
    EXPECT_EQ(values.at("after").number, 10);

    // Text without the WINE REGISTRY header gives an empty map. The length 4 is passed because a
    // plain C string would stop at the leading zero byte.
    EXPECT_TRUE(play::parseWineRegistry("REGEDIT4\n[A]\n\"x\"=\"y\"\n").empty());
    EXPECT_TRUE(play::parseWineRegistry(std::string("\0\xff\x01[", 4)).empty());
}

TEST(Registry, ReadsThePrefixHives) {
    TempDir dir;
    testing_support::writeWinePrefix(
        dir.path(), {{"Software\\Corlan\\Drovik", {{"apppath", "C:\\Games"}}, {{"language", 7}}}},
        {{"Software\\Uninstall\\zeta", {{"DisplayName", "Z"}}, {}},
         {"Software\\Uninstall\\Alpha", {{"DisplayName", "A"}}, {}},
         {"Software\\Uninstall\\beta\\Deeper", {}, {}},
         {"Software\\Empty", {}, {}}});
    WinePrefixScope scope(dir.path());
    const Registry registry;
    EXPECT_EQ(registry.readText(RegistryRoot::currentUser, "SOFTWARE\\corlan\\DROVIK", "AppPath"), "C:\\Games");
    EXPECT_EQ(registry.readNumber(RegistryRoot::currentUser, "Software\\Corlan\\Drovik", "LANGUAGE"), 7);
    // Asking for the wrong type gives nothing; text and numbers are not converted into each other.
    EXPECT_EQ(registry.readNumber(RegistryRoot::currentUser, "Software\\Corlan\\Drovik", "apppath"), std::nullopt);
    EXPECT_EQ(registry.readText(RegistryRoot::currentUser, "Software\\Corlan\\Drovik", "language"), std::nullopt);
    EXPECT_EQ(registry.readText(RegistryRoot::localMachine, "Software\\Corlan\\Drovik", "apppath"), std::nullopt);
    // The names come sorted, in their stored spelling and one level deep. beta has no entry of its
    // own and is known just through beta\Deeper.
    EXPECT_EQ(registry.subKeys(RegistryRoot::localMachine, "software\\uninstall"),
              (std::vector<std::string>{"Alpha", "beta", "zeta"}));
    // A key that exists without children gives an empty list, a missing key gives nullopt.
    EXPECT_EQ(registry.subKeys(RegistryRoot::localMachine, "Software\\Empty"), std::vector<std::string>{});
    EXPECT_EQ(registry.subKeys(RegistryRoot::localMachine, "Software\\Missing"), std::nullopt);
}

TEST(Registry, MissingOrGarbagePrefixReadsAsEmpty) {
    TempDir dir;
    dir.write("garbage/user.reg", std::string("\x89PNG\r\n\x1a\n\0\0", 10));
    dir.write("garbage/system.reg", "WINE REGISTRY Version 2\n[[[\n\"=\n@\n");
    for (const char* prefix : {"missing", "garbage"}) {
        WinePrefixScope scope(dir.path() / prefix);
        const Registry registry;
        EXPECT_EQ(registry.readText(RegistryRoot::currentUser, "Software\\Corlan\\Drovik", "apppath"), std::nullopt);
        EXPECT_EQ(registry.subKeys(RegistryRoot::localMachine, "Software"), std::nullopt);
    }
}

TEST(Registry, MapsWindowsPathsIntoThePrefix) {
    TempDir dir;
    const auto prefix = dir.path() / "prefix";
    std::filesystem::create_directories(prefix / "drive_c" / "Games" / "Drovik");
    std::filesystem::create_directories(dir.path() / "elsewhere" / "Data");
    std::filesystem::create_directories(prefix / "dosdevices");
    std::filesystem::create_directory_symlink(dir.path() / "elsewhere", prefix / "dosdevices" / "d:");
    WinePrefixScope scope(prefix);
    const Registry registry;
    const std::string driveC = (prefix / "drive_c").string();
    struct Case {
        std::string windows;
        std::string local;
    };
    // Parts found on disk take their disk spelling, and a missing tail keeps the spelling given. A
    // drive without a link, a network share and an empty path come back unchanged.
    const Case cases[] = {
        {"C:\\GAMES\\drovik", driveC + "/Games/Drovik"},
        {"c:\\Games\\Drovik\\", driveC + "/Games/Drovik"},
        {"D:\\data", (dir.path() / "elsewhere" / "Data").string()},
        {"C:\\Games\\Missing\\Part", driveC + "/Games/Missing/Part"},
        {"E:\\Games", "E:\\Games"},
        {"\\\\server\\share", "\\\\server\\share"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(registry.localPath(c.windows), c.local) << c.windows;

    // With a "c:" link Wine's own mapping wins over "drive_c".
    std::filesystem::create_directory_symlink(dir.path() / "elsewhere", prefix / "dosdevices" / "c:");
    EXPECT_EQ(Registry().localPath("C:\\DATA"), (dir.path() / "elsewhere" / "Data").string());
}

}  // namespace
