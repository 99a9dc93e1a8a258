/*
 * Checks the store that finds game data by name in mounted archives, in loose files of the game
 * folder and in mod folders laid over both. A request asks the mods first, from the last loaded to
 * the first, and then the archives, from the last mounted to the first; loose files are reached by
 * separate calls. Stores share opened archives through a process-wide cache, and can be given
 * entries that were read ahead on another thread. Configuration is looked up through static calls
 * that use the process-wide layers, which have to be set before a store is made if it is to see
 * the mods.
 */
#include "core/game_files.h"

#include "core/byte_reader.h"
#include "core/jobs.h"
#include "core/layers.h"
#include "core/text.h"
#include "tests/support/dat_writer.h"
#include "tests/support/parse_error_text.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using Bytes = std::vector<unsigned char>;
using testing_support::DatWriter;
using testing_support::TempDir;
using testing_support::toBytes;
using testing_support::errorText;

// Tests that set the process-wide layers put them back to empty afterwards.
class GameFilesLayers : public ::testing::Test {
protected:
    // The layers belong to the whole process, so mods left in them would reach the stores made by
    // later tests.
    void TearDown() override { core::setLayers({}); }

    // Only makes the mod's folder and its description. The mod has no effect until the test passes
    // it to setLayers.
    core::Mod addMod(const std::string& id) {
        core::Mod mod;
        mod.id = id;
        mod.folder = (dir.path() / "mods" / id).string();
        std::filesystem::create_directories(mod.folder);
        return mod;
    }

    TempDir dir;
};

TEST(GameFiles, FolderGetsOneFinalSeparator) {
    const struct {
        const char* given;
        const char* kept;
    } cases[] = {
        {"D:/Games/X", "D:/Games/X/"}, {"D:/Games/X/", "D:/Games/X/"}, {"D:\\Games\\X\\", "D:\\Games\\X\\"}, {"", ""},
    };
    // A final slash of either kind is kept as given. An empty folder stays empty, since a slash
    // would point it at the root.
    for (const auto& c : cases)
        EXPECT_EQ(core::GameFiles(c.given).folder(), c.kept);
}

TEST(GameFiles, LastMountedArchiveWinsAndLooseFilesAreNotEntries) {
    TempDir dir;
    DatWriter().stored("both.txt", "from a").stored("only-a.txt", "a").write(dir, "a.dat");
    DatWriter().compressed("both.txt", "from b").write(dir, "Sub/B.DAT");
    dir.write("loose.txt", "loose");
    core::GameFiles files(dir.path().string());
    // The names differ in case from the files on disk, so on a case-sensitive file system they
    // must be matched against the folder's listing.
    files.mount("A.dat");
    files.mount("sub/b.dat");

    EXPECT_EQ(files.read("BOTH.txt"), toBytes("from b"));
    EXPECT_EQ(files.read("only-a.txt"), toBytes("a"));
    EXPECT_EQ(files.read("loose.txt"), std::nullopt);
    EXPECT_TRUE(files.contains("only-a.txt"));
    EXPECT_FALSE(files.contains("loose.txt"));
    EXPECT_EQ(files.readLoose("LOOSE.TXT"), toBytes("loose"));
    // The result carries the spelling found on disk, and folders are found as well as files.
    EXPECT_EQ(files.findLoose("sub"), (dir.path() / "Sub").string());
    EXPECT_EQ(files.findLoose("nothing"), std::nullopt);
    EXPECT_EQ(files.readLoose("nothing"), std::nullopt);
}

TEST(GameFiles, FailedMountLeavesTheStoreAndIsTriedAgain) {
    TempDir dir;
    DatWriter().stored("x.txt", "x").write(dir, "good.dat");
    core::GameFiles files(dir.path().string());
    files.mount("good.dat");

    const std::string folder = dir.path().string() + "/";
    // Nothing on disk matches, so the message uses the name as it was requested.
    EXPECT_EQ(errorText([&] { files.mount("Missing.dat"); }), folder + "Missing.dat: cannot open");
    dir.write("bad.dat", std::string("not an archive"));
    EXPECT_THROW(files.mount("bad.dat"), core::ParseError);
    // Neither failure disturbed the archive that was mounted before them.
    EXPECT_EQ(files.read("x.txt"), toBytes("x"));

    // The failure was not cached: the next request opens the now valid file.
    DatWriter().stored("y.txt", "y").write(dir, "bad.dat");
    files.mount("bad.dat");
    EXPECT_EQ(files.read("y.txt"), toBytes("y"));
    EXPECT_EQ(files.read("x.txt"), toBytes("x"));
}

TEST(GameFiles, StoresShareOneArchiveObjectUntilTheCacheIsEmptied) {
    TempDir dir;
    const auto path = DatWriter().stored("a.txt", "a").write(dir, "shared.dat");
    core::GameFiles first(dir.path().string());
    first.mount("shared.dat");
    // A second store must not reopen the file: its directory comes from the cache.
    const auto bytes = testing_support::readFileBytes(path);
    dir.write("shared.dat", std::string("garbage"));
    core::GameFiles second(dir.path().string());
    // These bytes are no archive, so opening the file again would throw; a quiet mount shows that
    // the cached directory was used.
    EXPECT_NO_THROW(second.mount("shared.dat"));
    EXPECT_TRUE(second.contains("a.txt"));

    // Emptied, the cache opens the file anew; the stores keep what they mounted.
    DatWriter().stored("b.txt", "b").write(dir, "shared.dat");
    core::forgetArchives();
    core::GameFiles third(dir.path().string());
    third.mount("shared.dat");
    EXPECT_TRUE(third.contains("b.txt"));
    EXPECT_FALSE(third.contains("a.txt"));
    EXPECT_TRUE(first.contains("a.txt"));
    // The first two stores still hold the directory that belongs to these bytes, so the file
    // matches them again.
    dir.write("shared.dat", bytes);
}

TEST(GameFiles, ReadAheadAnswersFromMemory) {
    TempDir dir;
    DatWriter().stored("x.txt", "old").stored("under.txt", "under").write(dir, "a.dat");
    DatWriter().compressed("x.txt", "new").stored("skipped.txt", "s").write(dir, "b.dat");
    core::GameFiles files(dir.path().string());

    // The map holds each entry's contents under its name hash and can be given to a later mount of
    // the same archive.
    const auto ahead = files.readAhead("b.dat");
    ASSERT_NE(ahead, nullptr);
    EXPECT_EQ(ahead->size(), 2u);
    EXPECT_EQ(ahead->at(core::datNameHash("x.txt")), toBytes("new"));

    // A map that lacks a name is not backed by its archive: the search goes on below it.
    auto partial = std::make_shared<core::GameFiles::EntryMap>(*ahead);
    partial->erase(core::datNameHash("skipped.txt"));
    partial->emplace(core::datNameHash("extra.txt"), toBytes("extra"));
    files.mount("a.dat");
    files.mount("b.dat", partial);
    EXPECT_EQ(files.read("x.txt"), toBytes("new"));
    EXPECT_EQ(files.read("extra.txt"), toBytes("extra"));
    // The archive on disk does hold this name, but the map given at the mount stands in for it
    // completely.
    EXPECT_EQ(files.read("skipped.txt"), std::nullopt);
    EXPECT_EQ(files.read("under.txt"), toBytes("under"));

    // Reading ahead reports a missing archive with a null pointer, where mounting it would throw.
    EXPECT_EQ(files.readAhead("missing.dat"), nullptr);
}

TEST(GameFiles, ReadAheadOnTheJobWorkerWhileTheMainThreadReads) {
    TempDir dir;
    DatWriter w;
    std::vector<Bytes> contents;
    for (int i = 0; i < 16; ++i) {
        // Every entry has its own length and fill byte, from 40000 times 'a' to 55000 times 'p',
        // so a mix-up between entries or threads would show. All are longer than one chunk.
        contents.emplace_back(40000 + 1000 * i, static_cast<unsigned char>('a' + i));
        w.compressed("car/part" + std::to_string(i) + ".d8m", contents.back());
    }
    w.write(dir, "Cars/Car.dat");
    const std::string folder = dir.path().string();

    std::shared_ptr<const core::GameFiles::EntryMap> ahead;
    // The job captures the locals by reference, so the folder and the result pointer are declared
    // before it and must stay alive until it has finished.
    core::Jobs::Ticket ticket = core::jobs().start([&] {
        // The worker makes a store of its own for the same game folder.
        const core::GameFiles worker(folder);
        ahead = worker.readAhead("cars/car.dat");
    });
    // This store reads the same archive while the worker may be reading it too, so opening,
    // caching and reading have to work from two threads at once.
    core::GameFiles main(folder);
    main.mount("cars/car.dat");
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(main.read("car/part" + std::to_string(i) + ".d8m"), contents[i]);
    // The worker writes the result pointer without a lock, so it must not be looked at before this
    // wait returns.
    ticket.wait();
    ASSERT_NE(ahead, nullptr);

    // Mounted with its entries read ahead, the archive's file is no longer read.
    core::GameFiles later(folder);
    later.mount("Cars/car.DAT", ahead);
    std::filesystem::remove(dir.path() / "Cars/Car.dat");
    EXPECT_EQ(later.read("CAR\\PART15.d8m"), contents[15]);
    // This store was mounted without the map and goes back to the file for every read, which now
    // fails.
    EXPECT_THROW(main.read("car/part0.d8m"), std::runtime_error);
}

TEST(GameFiles, ReadAheadOfACorruptArchiveGivesNothing) {
    TempDir dir;
    DatWriter w;
    // The record claims 100000 stored bytes from offset 8, far more than the file has.
    w.stored("fine.txt", "fine").record(core::datNameHash("broken.txt"), 8, 0, 0, 100000);
    w.write(dir, "c.dat");
    core::GameFiles files(dir.path().string());
    // Reading ahead is all or nothing: one bad entry discards the whole map. A plain mount still
    // works afterwards, and the error then appears only when the bad entry itself is read.
    EXPECT_EQ(files.readAhead("c.dat"), nullptr);
    files.mount("c.dat");
    EXPECT_EQ(files.read("fine.txt"), toBytes("fine"));
    EXPECT_THROW(files.read("broken.txt"), core::ParseError);
}

TEST_F(GameFilesLayers, ConfigFromTheLastLayerOrEveryLayer) {
    dir.write("program/config/x.toml", "base = 1");
    core::Layers layers{(dir.path() / "program").string(), {addMod("one"), addMod("two")}};
    dir.write("mods/one/Config/X.toml", "one = 1");
    dir.write("mods/two/config/x.toml", "two = 1");
    dir.write("program/config/only-base.toml", "b");
    core::setLayers(layers);

    // This call returns one whole file, from the last layer that has the name, and merges nothing.
    // The mod "one" is passed over although it has the file too.
    EXPECT_EQ(core::GameFiles::readConfig("x.toml"), toBytes("two = 1"));
    EXPECT_EQ(core::GameFiles::readConfig("only-base.toml"), toBytes("b"));
    EXPECT_EQ(core::GameFiles::readConfig("none.toml"), std::nullopt);

    const auto texts = core::GameFiles::readConfigLayers("x.toml");
    // The other call returns every layer's text, the base first and then the mods in load order,
    // so that a caller can apply them one over another. Each source begins with the mod's id,
    // except for the base.
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0].text, "base = 1");
    EXPECT_EQ(texts[0].source, "config/x.toml");
    EXPECT_EQ(texts[1].text, "one = 1");
    EXPECT_EQ(texts[1].source, "one: config/x.toml");
    EXPECT_EQ(texts[2].source, "two: config/x.toml");
    EXPECT_TRUE(core::GameFiles::readConfigLayers("none.toml").empty());
}

TEST_F(GameFilesLayers, UnreadableModConfigHidesTheBase) {
    dir.write("program/config/x.toml", "base = 1");
    // A folder in place of the file: found, but it cannot be read as a file.
    std::filesystem::create_directories(dir.path() / "mods/one/config/x.toml");
    core::setLayers({(dir.path() / "program").string(), {addMod("one")}});
    // The search settles on the last layer where the name exists and does not fall back when
    // reading it fails. The call for all layers skips the unreadable one and keeps the base.
    EXPECT_EQ(core::GameFiles::readConfig("x.toml"), std::nullopt);
    EXPECT_EQ(core::GameFiles::readConfigLayers("x.toml").size(), 1u);
}

TEST_F(GameFilesLayers, ModsOverrideEntriesAndLooseFiles) {
    DatWriter().stored("cardefs.txt", "game").stored("other.txt", "game other").write(dir, "game/scripts.dat");
    dir.write("game/movies/x.bik", "game movie");
    core::setLayers({"", {addMod("early"), addMod("late")}});
    dir.write("mods/early/Scripts/CARDEFS.TXT", "early");
    dir.write("mods/late/scripts/cardefs.txt", "late");
    dir.write("mods/early/scripts/other.txt", "early other");
    dir.write("mods/early/movies/x.bik", "mod movie");
    std::filesystem::create_directories(dir.path() / "mods/late/movies/x.bik");  // a folder does not count

    // The store takes its mods from the layers when it is made, so setLayers has to come first.
    core::GameFiles files((dir.path() / "game").string());
    // Archive entries are overridden from a mod folder named after the archive, here "scripts" for
    // scripts.dat. Until that archive is mounted there is no such folder to search.
    EXPECT_EQ(files.modFile("cardefs.txt", true), std::nullopt);  // nothing mounted yet
    files.mount("scripts.dat");
    EXPECT_EQ(files.read("cardefs.txt"), toBytes("late"));
    EXPECT_EQ(files.read("other.txt"), toBytes("early other"));
    EXPECT_TRUE(files.contains("other.txt"));
    EXPECT_EQ(files.readLoose("movies/x.bik"), toBytes("mod movie"));
    // The later mod would normally win, but it has only a folder under this name, so the earlier
    // mod's file is used.
    EXPECT_EQ(files.findLayered("movies/x.bik"), (dir.path() / "mods/early/movies/x.bik").string());
    // For the same reason the mod's own "movies" folder is passed over, and the game's folder is
    // the answer.
    EXPECT_EQ(files.findLayered("movies"), (dir.path() / "game/movies").string());
    EXPECT_EQ(files.findLayered("none"), std::nullopt);
}

TEST_F(GameFilesLayers, ModFilesSortedPerModInLoadOrder) {
    core::setLayers({"", {addMod("m1"), addMod("m2"), addMod("m3")}});
    for (const char* name : {"b.txt", "A.txt", "a2.txt"})
        dir.write(std::string("mods/m1/lists/") + name, "x");
    dir.write("mods/m1/lists/sub/deep.txt", "x");
    dir.write("mods/m2/Lists/z.txt", "x");
    const auto files = core::GameFiles::modFiles("lists");
    std::vector<std::string> names;
    for (const auto& file : files)
        names.push_back(file.mod + ":" + file.name);
    // Sorting starts afresh for each mod, and load order comes before names. The file in the
    // subfolder is left out, and the mod without a "lists" folder adds nothing.
    EXPECT_EQ(names, (std::vector<std::string>{"m1:A.txt", "m1:a2.txt", "m1:b.txt", "m2:z.txt"}));
    EXPECT_EQ(files[0].path, (dir.path() / "mods/m1/lists/A.txt").string());
}

TEST_F(GameFilesLayers, WithoutModsNothingComesFromMods) {
    DatWriter().stored("a.txt", "archive").write(dir, "game/s.dat");
    // The folder looks like a mod, but no layer names it, so it must stay without effect.
    dir.write("mods/m/s/a.txt", "mod");
    core::GameFiles files((dir.path() / "game").string());
    files.mount("s.dat");
    EXPECT_EQ(files.modFile("a.txt", true), std::nullopt);
    EXPECT_EQ(files.read("a.txt"), toBytes("archive"));
    EXPECT_TRUE(core::GameFiles::modFiles("s").empty());
}

// The store's listings counted per folder, through the seam a store lists folders with.
struct CountedListings {
    std::map<std::string, int> counts;
    // The returned function keeps a pointer to this object, so the object must outlive every store
    // that was given it and must not be moved meanwhile.
    core::GameFiles::ListFolder lister() {
        return [this](const std::string& folder) {
            ++counts[folder];
            return core::listFolder(folder);
        };
    }
    int total() const {
        int sum = 0;
        for (const auto& [folder, count] : counts)
            sum += count;
        return sum;
    }
};

TEST(GameFiles, ListsEachFolderOnceAndAbsentNamesTouchNoListing) {
    TempDir dir;
    DatWriter().stored("cardefs.txt", "game").write(dir, "game/Scripts.dat");
    dir.write("game/Movies/Intro.bik", "game movie");
    dir.write("mod/scripts/CarDefs.txt", "mod");
    dir.write("mod/movies/x.bik", "mod movie");
    core::Mod mod;
    mod.id = "m";
    mod.folder = (dir.path() / "mod").string();
    // The store takes its mods when made: the process-wide layers hold none here.
    CountedListings listings;
    // Declared after the counter, so the store is destroyed first and never holds a function whose
    // object is gone.
    core::GameFiles files((dir.path() / "game").string(), {mod}, listings.lister());
    files.mount("scripts.dat");

    const auto readEverything = [&] {
        EXPECT_EQ(files.read("CARDEFS.TXT"), toBytes("mod"));
        EXPECT_EQ(files.read("absent.txt"), std::nullopt);
        EXPECT_EQ(files.readLoose("movies/intro.BIK"), toBytes("game movie"));
        EXPECT_EQ(files.readLoose("movies/X.bik"), toBytes("mod movie"));
        // The game folder's listing already shows that "absent" does not exist, so the folders
        // below it are never listed.
        EXPECT_EQ(files.readLoose("absent/deeper/still.txt"), std::nullopt);
        EXPECT_EQ(files.findLayered("movies/absent.bik"), std::nullopt);
        EXPECT_FALSE(files.contains("absent.txt"));
    };
    readEverything();
    // A copy, not a reference, because the reads that follow would change the counts it is
    // compared with.
    const std::map<std::string, int> afterFirst = listings.counts;
    for (const auto& [folder, count] : afterFirst)
        EXPECT_EQ(count, 1) << folder;
    // Repeated reads, of present and absent names alike, are answered from the listings.
    readEverything();
    EXPECT_EQ(listings.counts, afterFirst);
    for (int i = 0; i < 3; ++i) {
        // These names are new to the store, but the folders they would be in were listed before,
        // so their absence is known without another look at the disk.
        EXPECT_EQ(files.read("other-absent.txt"), std::nullopt);
        EXPECT_EQ(files.findLoose("Movies/none.bik"), std::nullopt);
        EXPECT_EQ(files.modFile("nowhere/none.txt", false), std::nullopt);
    }
    EXPECT_EQ(listings.counts, afterFirst);
    EXPECT_LE(listings.total(), 5);  // the game folder, its movies, the mod, its scripts and movies
}

}  // namespace
