/*
 * Writes strings.toml files into a temporary folder, installs that folder as program and mod
 * layers, and checks what assets::portText returns. A lookup tries the current language, then
 * English, then the caller's fallback, with later layers overriding earlier ones. Layers, language
 * and loaded texts outlive a single test, so the fixture clears them around each one.
 */
#include "gamedata/port_text.h"

#include "core/layers.h"
#include "gamedata/languages.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using testing_support::TempDir;

class PortText : public ::testing::Test {
protected:
    void SetUp() override { assets::resetPortTexts(); }
    void TearDown() override {
        // The layers point into the temporary folder, which is deleted with the fixture, so they
        // must not stay set for later tests.
        core::setLayers({});
        assets::setLanguage(assets::englishLanguage());
        assets::resetPortTexts();
    }

    // The program folder is the base layer and the mods follow in the order given, so the last id
    // has the highest priority.
    void useLayers(const std::vector<std::string>& modIds) {
        core::Layers layers;
        layers.folder = (dir.path() / "program").string();
        for (const std::string& id : modIds) {
            core::Mod& mod = layers.mods.emplace_back();
            mod.id = id;
            mod.folder = (dir.path() / id).string();
        }
        core::setLayers(layers);
    }

    static void choose(const std::string& id) {
        assets::Language language;
        language.id = id;
        assets::setLanguage(language);
    }

    TempDir dir;
};

TEST_F(PortText, CurrentLanguageThenEnglishThenFallback) {
    // An empty French string counts as a translation and hides both the English text and the
    // fallback. With no fallback passed, a missing key returns the key itself.
    dir.write("program/config/strings.toml",
              "[english]\nboth = 'English both'\nonly-english = 'English only'\nempty = 'not empty'\n"
              "[french]\nboth = 'Les deux'\nempty = ''\nnumber = 5\n");
    useLayers({});
    choose("french");
    EXPECT_EQ(assets::portText("both"), "Les deux");
    EXPECT_EQ(assets::portText("only-english", "fallback"), "English only");
    EXPECT_EQ(assets::portText("empty", "fallback"), "");
    EXPECT_EQ(assets::portText("number"), "5");
    EXPECT_EQ(assets::portText("nowhere", "fallback"), "fallback");
    EXPECT_EQ(assets::portText("nowhere"), "nowhere");
}

TEST_F(PortText, LaterLayersWinAndBadLayersAreSkipped) {
    dir.write("program/config/strings.toml", "[english]\na = 'base a'\nb = 'base b'\nc = 'base c'\n");
    dir.write("one/config/strings.toml", "[english]\na = 'one a'\nb = 'one b'\n");
    dir.write("broken/config/strings.toml", "[english]\nb = = 'broken'\n");
    dir.write("two/config/strings.toml", "english = 'not a table'\n");
    dir.write("three/config/strings.toml", "[english]\nb = 'three b'\n");
    // The file that does not parse and the one whose english is no table drop out alone; layers
    // after them still apply, so b comes from three.
    useLayers({"one", "broken", "two", "three"});
    EXPECT_EQ(assets::portText("a"), "one a");
    EXPECT_EQ(assets::portText("b"), "three b");
    EXPECT_EQ(assets::portText("c"), "base c");
}

TEST_F(PortText, NewLayersAreReadAfreshAndLookupsMayComeFromManyThreads) {
    dir.write("program/config/strings.toml", "[english]\na = 'base a'\n");
    dir.write("mod/config/strings.toml", "[english]\na = 'mod a'\n");
    useLayers({});
    EXPECT_EQ(assets::portText("a"), "base a");
    // No reset is called here, so changing the layers alone must make the next lookup read the new
    // files.
    useLayers({"mod"});
    EXPECT_EQ(assets::portText("a"), "mod a");

    std::vector<std::thread> readers;
    std::atomic<int> right{0};
    for (int i = 0; i < 4; ++i)
        readers.emplace_back([&] {
            // The threads only count matches, 4 times 50 making 200, and the total is compared
            // after all have joined.
            for (int k = 0; k < 50; ++k)
                right += assets::portText("a") == "mod a";
        });
    for (std::thread& reader : readers)
        reader.join();
    EXPECT_EQ(right, 200);
}

}  // namespace
