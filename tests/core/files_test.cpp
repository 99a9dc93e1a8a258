/*
 * Checks file helpers: whole and partial reads that give no value on failure, a replacement that
 * keeps the former file when a step fails, numbered copies of damaged data, and joining a folder
 * to a name. Replacement writes a ".new" file beside the target and renames it over, moving the
 * former file to ".old" if that is refused. The steps go through a FileSteps object, which the
 * tests override to fail chosen operations and to record their order. Temporary folders keep the
 * real disk work apart for each test.
 */
#include "core/files.h"

#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <set>

namespace {

namespace fs = std::filesystem;
using testing_support::readFileText;
using testing_support::TempDir;

TEST(ReadFile, GivesNothingForWhatIsNoReadableFile) {
    TempDir dir;
    dir.write("a.txt", "abc");
    // A folder may carry a file's name, and on Linux a directory can even be opened for reading,
    // so it needs its own check to end up like a missing file.
    fs::create_directories(dir.path() / "folder.toml");
    EXPECT_EQ(core::readTextFile(dir.path() / "a.txt"), "abc");
    EXPECT_EQ(core::readFile(dir.path() / "a.txt")->size(), 3u);
    EXPECT_EQ(core::readTextFile(dir.path() / "missing"), std::nullopt);
    EXPECT_EQ(core::readTextFile(dir.path() / "folder.toml"), std::nullopt);
    EXPECT_EQ(core::readFile(dir.path() / "folder.toml"), std::nullopt);
}

TEST(ReadFile, TheStartOfAFileIsItsFirstBytesOrAllOfAShorterOne) {
    TempDir dir;
    dir.write("a.txt", "abcdef");
    fs::create_directories(dir.path() / "folder");
    using Bytes = std::vector<unsigned char>;
    EXPECT_EQ(core::readFileStart(dir.path() / "a.txt", 4), (Bytes{'a', 'b', 'c', 'd'}));
    // The length is an upper limit, so a request for 10 from a file of 6 bytes is no error.
    EXPECT_EQ(core::readFileStart(dir.path() / "a.txt", 10), (Bytes{'a', 'b', 'c', 'd', 'e', 'f'}));
    EXPECT_EQ(core::readFileStart(dir.path() / "missing", 4), std::nullopt);
    EXPECT_EQ(core::readFileStart(dir.path() / "folder", 4), std::nullopt);
}

// Real file operations, of which the named ones fail.
class FailingSteps : public core::FileSteps {
public:
    std::set<std::string> failing;
    std::vector<std::string> calls;

    // The call is recorded before the decision to fail, so the list shows attempts as well as
    // successes. All writes fail under the one key "write", whatever the file.
    std::error_code write(const fs::path& path, std::string_view bytes) override {
        calls.push_back("write " + path.filename().string());
        if (failing.count("write"))
            return std::make_error_code(std::errc::no_space_on_device);
        return FileSteps::write(path, bytes);
    }
    std::error_code rename(const fs::path& from, const fs::path& to) override {
        // The same text serves as the log entry and as the key in the failing set, so a test can
        // refuse one rename between two given names and let the others through.
        const std::string step = "rename " + from.filename().string() + " " + to.filename().string();
        calls.push_back(step);
        if (failing.count(step))
            return std::make_error_code(std::errc::permission_denied);
        return FileSteps::rename(from, to);
    }
    void remove(const fs::path& path) override {
        calls.push_back("remove " + path.filename().string());
        FileSteps::remove(path);
    }
};

TEST(ReplaceFile, EveryFailedStepLeavesTheFormerFile) {
    struct Case {
        const char* name;
        std::set<std::string> failing;
        const char* error;  // empty for a replacement that succeeds
        const char* content;
    };
    // In the third case both attempts to move the new file in fail but moving the old one aside
    // works, so that move has to be undone. In the fourth the old file cannot be moved aside
    // either and stays where it was.
    const Case cases[] = {
        {"direct rename", {}, "", "new"},
        {"write", {"write"}, "cannot write ", "old"},
        {"moving the new file in", {"rename f.txt.new f.txt"}, "cannot replace ", "old"},
        {"moving aside and in", {"rename f.txt.new f.txt", "rename f.txt f.txt.old"}, "cannot replace ", "old"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path file = dir.write("f.txt", "old");
        FailingSteps steps;
        steps.failing = c.failing;
        // An empty error text marks the case that must succeed.
        if (*c.error == 0) {
            core::replaceFile(file, "new", steps);
        } else {
            try {
                core::replaceFile(file, "new", steps);
                // This records the failure without throwing, so the checks of the files below
                // still run.
                ADD_FAILURE() << "no error";
            } catch (const core::FileWriteError& error) {
                EXPECT_EQ(std::string(error.what()).rfind(c.error, 0), 0u) << error.what();
            }
        }
        EXPECT_EQ(readFileText(file), c.content);
        EXPECT_FALSE(fs::exists(dir.path() / "f.txt.new"));
        EXPECT_FALSE(fs::exists(dir.path() / "f.txt.old"));
    }
}

TEST(ReplaceFile, MovesTheFileAsideWhenItCannotBeReplacedDirectly) {
    TempDir dir;
    const fs::path file = dir.write("f.txt", "old");
    // The first rename over the file fails; the second, after the file was moved aside, succeeds.
    class FirstRenameFails : public FailingSteps {
        // The override is private here but is still reached, since replaceFile calls it through
        // the base class.
        std::error_code rename(const fs::path& from, const fs::path& to) override {
            if (first_) {
                first_ = false;
                // The refused attempt is logged under its own word, so the expected list can tell
                // it from the later rename that has the same names.
                calls.push_back("refused");
                return std::make_error_code(std::errc::device_or_resource_busy);
            }
            return FailingSteps::rename(from, to);
        }
        bool first_ = true;
    } steps;
    core::replaceFile(file, "new", steps);
    EXPECT_EQ(readFileText(file), "new");
    // A stale ".old" is cleared before the file is moved aside.
    const std::vector<std::string> expected{"write f.txt.new", "refused", "remove f.txt.old", "rename f.txt f.txt.old",
                                            "rename f.txt.new f.txt", "remove f.txt.old"};
    EXPECT_EQ(steps.calls, expected);
    EXPECT_FALSE(fs::exists(dir.path() / "f.txt.old"));
}

TEST(ReplaceFile, CreatesAMissingFileAndLeavesFoldersAlone) {
    TempDir dir;
    core::replaceFile(dir.path() / "fresh.toml", "a = 1\n");
    EXPECT_EQ(readFileText(dir.path() / "fresh.toml"), "a = 1\n");
    // A missing parent folder is an error here, whereas keepCopy makes the one it needs.
    EXPECT_THROW(core::replaceFile(dir.path() / "no" / "such.toml", "x"), core::FileWriteError);

    // A folder (empty or not) where the file belongs stays, and no ".new" or ".old" is left.
    for (const char* inside : {"", "kept.txt"}) {
        fs::create_directories(dir.path() / "settings.toml");
        if (*inside)
            dir.write(std::string("settings.toml/") + inside, "x");
        // A folder could itself be renamed to ".old", so the checks below make sure it was neither
        // swapped for the new file nor left moved aside.
        EXPECT_THROW(core::replaceFile(dir.path() / "settings.toml", "x"), core::FileWriteError);
        EXPECT_TRUE(fs::is_directory(dir.path() / "settings.toml"));
        EXPECT_FALSE(fs::exists(dir.path() / "settings.toml.new"));
        EXPECT_FALSE(fs::exists(dir.path() / "settings.toml.old"));
    }
}

}  // namespace

namespace {

// Each distinct damage gets a copy of its own, the same bytes are kept once, and no copy is
// ever written over.
TEST(KeepCopy, KeepsEachDistinctContentOnceAndNeverReplacesACopy) {
    TempDir dir;
    const fs::path path = dir.path() / "made" / "save.damaged";
    using Bytes = std::vector<unsigned char>;
    struct Case {
        Bytes bytes;
        const char* keptAs;
        bool made;
    };
    // The rows share one folder and build on each other, so their order matters: a repeated
    // content finds its earlier copy, and a new one takes the next number. Empty content counts as
    // a content of its own.
    const Case cases[] = {
        {{1, 2, 3}, "save.damaged", true},   // the folder is made
        {{1, 2, 3}, "save.damaged", false},  // kept already
        {{4, 5}, "save.damaged-2", true},
        {{}, "save.damaged-3", true},
        {{4, 5}, "save.damaged-2", false},
    };
    for (const Case& c : cases) {
        const std::optional<core::KeptCopy> kept = core::keepCopy(path, c.bytes);
        // An assertion that stops the test, because the next lines dereference the result.
        ASSERT_TRUE(kept);
        EXPECT_EQ(kept->path, path.parent_path() / c.keptAs);
        EXPECT_EQ(kept->made, c.made);
    }
    EXPECT_EQ(core::readFile(path), (Bytes{1, 2, 3}));
    EXPECT_EQ(core::readFile(dir.path() / "made" / "save.damaged-2"), (Bytes{4, 5}));

    // A copy that cannot be written is no copy; nothing is left half-written.
    FailingSteps steps;
    steps.failing = {"write"};
    // The content is new, so its copy would have been number 4, the name checked below.
    EXPECT_FALSE(core::keepCopy(path, {9}, steps));
    EXPECT_FALSE(fs::exists(dir.path() / "made" / "save.damaged-4"));
}

TEST(InFolder, JoinsWithOneSeparator) {
    // An empty folder adds no separator; otherwise "dev.toml" would turn into "/dev.toml", at the
    // root of the file system.
    const std::pair<std::string, std::string> cases[] = {
        {"", "dev.toml"}, {"user", "user/dev.toml"}, {"user/", "user/dev.toml"}, {"/home/p/Drovik", "/home/p/Drovik/dev.toml"}};
    for (const auto& [folder, joined] : cases)
        EXPECT_EQ(core::inFolder(folder, "dev.toml"), joined) << folder;
}

}  // namespace
