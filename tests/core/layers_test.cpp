/*
 * Builds small mod folders on disk and checks which mods findMods enables, in what order and with
 * which messages, then how the layers decide where a configuration file is read from. Mods come
 * from the list in load-order.txt or, without one, from a sorted scan; conflicts and requirements
 * in their manifests can then remove some. Tests compare ids in order, so a wrong load order fails
 * as surely as a missing mod. Layers are shared by the whole process, and the last test ends by
 * clearing them.
 */
#include "core/layers.h"

#include "core/game_files.h"
#include "core/text.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using testing_support::TempDir;
using Texts = std::vector<std::string>;

Texts idsOf(const std::vector<core::Mod>& mods) {
    Texts ids;
    for (const auto& mod : mods)
        ids.push_back(mod.id);
    return ids;
}

TEST(FindMods, NothingToFind) {
    TempDir dir;
    Texts messages;
    EXPECT_TRUE(core::findMods((dir.path() / "none").string(), &messages).empty());
    dir.write("mods/plain/readme.txt", "not a mod");
    EXPECT_TRUE(core::findMods((dir.path() / "mods").string(), &messages).empty());
    EXPECT_TRUE(messages.empty());
}

TEST(FindMods, ScanSortsFoldersAndLooksOneLevelDeeper) {
    TempDir dir;
    // `group` has no manifest, so the scan goes one level into it and finds x and y.
    // `group/x/deeper` and `deep/one/two` lie two levels down and stay out.
    for (const char* mod : {"b", "A", "group/y", "group/x", "group/x/deeper"})
        dir.write(std::string("mods/") + mod + "/mod.toml", "");
    dir.write("mods/deep/one/two/mod.toml", "");
    Texts messages;
    const auto mods = core::findMods((dir.path() / "mods").string(), &messages);
    EXPECT_EQ(idsOf(mods), (Texts{"A", "b", "x", "y"}));
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(mods[2].folder, core::absolutePath(dir.path() / "mods/group/x").string());
}

TEST(FindMods, LoadOrderFileNamesTheFolders) {
    TempDir dir;
    // Names match folders without regard to case, and a backslash parts folders like a slash:
    // `Group\Inner` finds group/inner. Comments, blank lines, outer spaces and the carriage return
    // of a Windows line ending are dropped.
    dir.write("mods/load-order.txt",
              "# my order\r\n  Second  # the later one\n\n   \nfirst\nmissing\nGroup\\Inner\n");
    dir.write("mods/second/mod.toml", "id = 'two'\nrequires = 'first'\n");
    // A listed folder counts as a mod even without a manifest.
    dir.write("mods/first/data.txt", "no manifest");
    dir.write("mods/group/inner/mod.toml", "");
    dir.write("mods/unlisted/mod.toml", "");
    Texts messages;
    const auto mods = core::findMods((dir.path() / "mods").string(), &messages);
    // The list replaces the scan, so `unlisted` stays out. `two` comes before the mod it requires
    // and gets a message, yet stays enabled.
    ASSERT_EQ(idsOf(mods), (Texts{"two", "first", "inner"}));
    EXPECT_EQ(messages, (Texts{"load-order.txt: no mod folder missing",
                               "two needs first loaded before it"}));
}

TEST(FindMods, FoldersWhereFilesBelongReadAsEmpty) {
    const struct {
        const char* name;
        std::vector<const char*> folders;
        const char* loadOrder;  // written as a file when not null
        Texts enabled;
    } cases[] = {
        {"manifest", {"mods/b/mod.toml/x", "mods/a/data"}, nullptr, {"b"}},
        {"manifest in the scan", {"mods/m/mod.toml"}, nullptr, {"m"}},
        {"manifest in the load order", {"mods/m/mod.toml"}, "m\n", {"m"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        // A path ending in mod.toml becomes a folder of that name, which still marks its parent as
        // a mod, with the parent's name as its id.
        for (const char* folder : c.folders)
            std::filesystem::create_directories(dir.path() / folder);
        if (c.loadOrder)
            dir.write("mods/load-order.txt", c.loadOrder);
        Texts messages;
        EXPECT_EQ(idsOf(core::findMods((dir.path() / "mods").string(), &messages)), c.enabled);
        EXPECT_TRUE(messages.empty());
    }
}

TEST(FindMods, LoadOrderThatCannotBeReadEnablesNoMod) {
    // A folder named load-order.txt, and a file of that name that cannot be opened (when this
    // user is one that permissions stop): the player chose an order, so the scan is not used.
    for (const bool folder : {true, false}) {
        SCOPED_TRACE(folder ? "folder" : "unreadable file");
        TempDir dir;
        dir.write("mods/a/mod.toml", "");
        dir.write("mods/b/mod.toml", "");
        const auto loadOrder = dir.path() / "mods/load-order.txt";
        if (folder) {
            std::filesystem::create_directories(loadOrder);
        } else {
            dir.write("mods/load-order.txt", "a\n");
            std::filesystem::permissions(loadOrder, std::filesystem::perms::none);
            if (std::ifstream(loadOrder).is_open())
                continue;
        }
        Texts messages;
        // A fallback to the scan would find both a and b here.
        EXPECT_TRUE(core::findMods((dir.path() / "mods").string(), &messages).empty());
        EXPECT_EQ(messages, Texts{"load-order.txt: cannot be read; no mod is enabled"});
    }
}

TEST(FindMods, ManifestFieldsAndDefaults) {
    TempDir dir;
    dir.write("mods/load-order.txt", "full\nbare\n");
    // Numbers become text (2 gives "2"), an array where one value belongs gives an empty string,
    // and a single string where a list belongs gives a list of one.
    dir.write("mods/full/mod.toml", "id = 'full-id'\nname = 'Full'\nversion = 2\nauthor = ['x']\n"
                                    "description = 1.5\nrequires = 'bare'\nconflicts = ['z', 5]\nother = 1\n");
    // Keys are case-sensitive: `ID` is not read as `id`, so the folder's name serves as both id
    // and name.
    dir.write("mods/bare/mod.toml", "ID = 'ignored'\n");
    const auto mods = core::findMods((dir.path() / "mods").string(), nullptr);
    ASSERT_EQ(mods.size(), 2u);
    const core::Mod& full = mods[0];
    EXPECT_EQ(full.id, "full-id");
    EXPECT_EQ(full.name, "Full");
    EXPECT_EQ(full.version, "2");
    EXPECT_EQ(full.author, "");
    EXPECT_EQ(full.description, "1.5");
    EXPECT_EQ(full.required, Texts{"bare"});
    EXPECT_EQ(full.conflicts, (Texts{"z", "5"}));
    EXPECT_EQ(mods[1].id, "bare");
    EXPECT_EQ(mods[1].name, "bare");
}

TEST(FindMods, BadManifestLeavesTheModOut) {
    TempDir dir;
    dir.write("mods/good/mod.toml", "");
    dir.write("mods/bad/mod.toml", "name = 'x'\nid = = 2\n");
    Texts messages;
    const std::string modsFolder = (dir.path() / "mods").string();
    EXPECT_EQ(idsOf(core::findMods(modsFolder, &messages)), Texts{"good"});
    ASSERT_EQ(messages.size(), 1u);
    const std::string prefix = (dir.path() / "mods" / "bad").string() + ": mod.toml line 2: ";
    // `rfind` at position 0 tests for a prefix, which leaves the parser's own wording after it
    // open.
    EXPECT_EQ(messages[0].rfind(prefix, 0), 0u) << messages[0];
    EXPECT_TRUE(messages[0].ends_with("; the mod is left out"));

    core::Mod mod;
    mod.id = "kept";
    std::string error;
    EXPECT_FALSE(core::parseModManifest("id = 'x'\n[[[\n", mod, &error));
    EXPECT_EQ(mod.id, "kept");
    EXPECT_EQ(error.rfind("mod.toml line 2", 0), 0u) << error;
}

TEST(FindMods, RequirementsAndConflicts) {
    // Of two conflicting mods the later one goes, whichever of them names the other. In the first
    // case B conflicts with the earlier A and goes; A then lacks the B it requires and goes as
    // well, leaving none.
    const struct {
        const char* name;
        std::vector<std::pair<const char*, const char*>> mods;  // folder, manifest
        Texts enabled;
        Texts messages;
    } cases[] = {
        {"conflict then lost requirement",
         {{"A", "requires = 'B'"}, {"B", "conflicts = 'A'"}},
         {},
         {"B conflicts with A; B is left out", "A needs B, which is not enabled; it is left out"}},
        {"own id in conflicts", {{"A", "conflicts = ['A']"}, {"C", ""}}, {"C"}, {"A conflicts with A; A is left out"}},
        {"earlier mod conflicting", {{"A", "conflicts = 'C'"}, {"C", ""}}, {"A"}, {"A conflicts with C; C is left out"}},
        {"required mod loaded later", {{"B", "requires = 'A'"}, {"A", ""}}, {"B", "A"}, {"B needs A loaded before it"}},
        {"own id required", {{"A", "requires = 'A'"}}, {"A"}, {}},
    };
    for (const auto& c : cases) {
        TempDir dir;
        std::string order;
        for (const auto& [folder, manifest] : c.mods) {
            dir.write(std::string("mods/") + folder + "/mod.toml", manifest);
            // The order file keeps the case's own order. A sorted scan would load A before B, and
            // the `required mod loaded later` case would have nothing to report.
            order += std::string(folder) + "\n";
        }
        dir.write("mods/load-order.txt", order);
        Texts messages;
        EXPECT_EQ(idsOf(core::findMods((dir.path() / "mods").string(), &messages)), c.enabled) << c.name;
        EXPECT_EQ(messages, c.messages) << c.name;
    }
}

TEST(Layers, ConfigurationIsFoundThroughTheLayersSetLast) {
    TempDir dir;
    dir.write("program/config/x.toml", "program");
    dir.write("mod/config/x.toml", "mod");
    core::Mod mod;
    mod.id = "m";
    mod.folder = (dir.path() / "mod").string();
    const auto before = core::layersGeneration();
    core::setLayers({.folder = (dir.path() / "program").string(), .mods = {mod}});
    EXPECT_NE(core::layersGeneration(), before);
    const auto text = [] {
        const auto bytes = core::GameFiles::readConfig("x.toml");
        return bytes ? std::string(bytes->begin(), bytes->end()) : std::string("(none)");
    };
    // Both folders hold x.toml; the mod's copy hides the program's one.
    EXPECT_EQ(text(), "mod");
    core::setLayers({.folder = (dir.path() / "program").string(), .mods = {}});
    EXPECT_EQ(text(), "program");
    // Empty layers find nothing, and later tests in this process are not left with paths into this
    // test's folder.
    core::setLayers({});
    EXPECT_EQ(text(), "(none)");
}

}  // namespace
