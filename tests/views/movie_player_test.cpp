// The movie player on clips made by ffmpeg at test time: the texture made once and updated in
// place, names in other case, failed names, looping with its sound, the end of a clip, and files
// that do not open.
#include "views/movie_player.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/log_capture.h"
#include "tests/support/media_files.h"
#include "tests/support/recording_device.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_until.h"

namespace {

using testing_support::RecordingDevice;

// Two seconds: red for the first, blue for the second, 32 x 16, with a tone.
const std::string kTwoColours =
    "-f lavfi -i color=c=red:s=32x16:r=10:d=1 -f lavfi -i color=c=blue:s=32x16:r=10:d=1 "
    "-f lavfi -i sine=frequency=440:duration=2 "
    "-filter_complex \"[0:v][1:v]concat=n=2:v=1:a=0[v]\" -map \"[v]\" -map 2:a -c:v libvpx -b:v 1M -c:a libvorbis ";

// The clips are encoded once for the whole suite and shared through a static folder, while each
// test gets its own recording device, player and sound log. Tests must therefore leave the files
// in the folder as they found them.
class MoviePlayerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder_ = new testing_support::TempDir;
        std::filesystem::create_directories(folder_->path() / "movies");
        testing_support::makeMedia(folder_->path() / "movies", "intro.webm", kTwoColours);
        // This clip has no audio track and differs from intro in both size and extension, so
        // playing it after intro forces a new texture.
        testing_support::makeMedia(folder_->path() / "movies", "small.mkv",
                                   "-f lavfi -i color=c=lime:s=16x16:r=10:d=1 -c:v libvpx -b:v 1M ");
        // Plain text under a movie extension shares its stem with a real broken.ogv, so the name
        // "broken" has one candidate that cannot open and one that can.
        folder_->write("movies/broken.webm", std::string("not a movie"));
        testing_support::makeMedia(folder_->path() / "movies", "broken.ogv",
                                   "-f lavfi -i color=c=lime:s=48x32:r=10:d=1 -c:v libtheora -q:v 8 ");
    }
    static void TearDownTestSuite() {
        delete folder_;
        folder_ = nullptr;
    }
    void SetUp() override {
        player = std::make_unique<play::MoviePlayer>(device, folder_->path().string());
        // Only whether a stream came is logged, so the order of starts and silences can be
        // compared as a list of bools.
        player->onSound = [this](std::shared_ptr<audio::Stream> stream) { sounds.push_back(stream != nullptr); };
    }
    // Members die in reverse order, so sounds would go before player. Resetting here destroys the
    // player while the device and the log that its callback writes to still exist.
    void TearDown() override { player.reset(); }

    // Advances by `seconds`, then until the decoder thread's next picture reaches the texture.
    void advanceToNewPicture(double seconds) {
        // The count is read before advancing, so an upload made by the first advance already ends
        // the wait. A movie must be loaded, because at() throws for a texture the device does not
        // hold.
        const unsigned before = device.textures.at(player->texture).updates;
        player->advance(seconds);
        testing_support::waitUntil([&] {
            if (device.textures.at(player->texture).updates != before)
                return true;
            // Advancing by zero gives the player another chance to upload a decoded picture
            // without moving the clock, so waiting does not change which moment is shown.
            player->advance(0);
            return false;
        });
    }
    std::array<int, 3> centre() const {
        const auto& texture = device.textures.at(player->texture);
        const auto& pixels = texture.faces.at(0).at(0);
        // Pixels are row-major with four bytes each. For the 32 x 16 clip this is (8 * 32 + 16) *
        // 4 = 1088.
        const std::size_t at = (texture.height / 2 * texture.width + texture.width / 2) * 4;
        return {pixels.at(at), pixels.at(at + 1), pixels.at(at + 2)};
    }

    static testing_support::TempDir* folder_;
    RecordingDevice device;
    std::unique_ptr<play::MoviePlayer> player;
    std::vector<bool> sounds;  // true for a stream, false for silence
};

testing_support::TempDir* MoviePlayerTest::folder_ = nullptr;

// Lossy video coding and the conversion to RGB shift pure colours a little. A tolerance of 40
// absorbs that and still keeps red, green and blue apart.
void expectColour(const std::array<int, 3>& rgb, const std::array<int, 3>& expected) {
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(rgb[i], expected[i], 40) << i;
}

TEST_F(MoviePlayerTest, TextureIsMadeOnceUpdatedInPlaceAndReplacedForAnotherSize) {
    ASSERT_TRUE(player->play("intro", false));
    ASSERT_EQ(device.textures.size(), 1u);
    const unsigned first = player->texture;
    EXPECT_EQ(device.textures.at(first).width, 32u);
    // Nothing has advanced yet, so play itself must have put the first picture into the texture.
    expectColour(centre(), {255, 0, 0});
    // The clip turns blue at 1 s, so 1.2 s lands in its second half.
    advanceToNewPicture(1.2);
    EXPECT_EQ(player->texture, first);
    EXPECT_GE(device.textures.at(first).updates, 1u);
    expectColour(centre(), {0, 0, 255});

    ASSERT_TRUE(player->play("small", false));
    EXPECT_NE(player->texture, first);
    EXPECT_EQ(device.textures.count(first), 0u);
    EXPECT_EQ(device.textures.at(player->texture).width, 16u);
    expectColour(centre(), {0, 255, 0});
}

TEST_F(MoviePlayerTest, SameNameInOtherCaseKeepsPlayingAndTakesTheLoopFlag) {
    ASSERT_TRUE(player->play("intro", false));
    player->advance(1.5);
    ASSERT_TRUE(player->play("INTRO", true));
    // Still one entry: asking for the loaded movie again neither restarts its sound nor silences
    // it.
    EXPECT_EQ(sounds, (std::vector<bool>{true}));
    player->advance(1);
    EXPECT_FALSE(player->finished());
    // The clock stands at 1.5 + 1 = 2.5 s, past the 2 s length. Clearing the loop flag makes the
    // movie finished at once, so the clock has to keep its running total and not be wrapped back
    // when looping.
    ASSERT_TRUE(player->play("Intro", false));
    EXPECT_TRUE(player->finished());
}

TEST_F(MoviePlayerTest, FailedNamesAreNotSearchedAgainWhileIdle) {
    testing_support::LogCapture log;
    EXPECT_FALSE(player->play("absent", false));
    EXPECT_FALSE(player->play("ABSENT", false));
    EXPECT_EQ(log.count("movie absent: cannot play", 2), 1);
    ASSERT_TRUE(player->play("intro", false));
    EXPECT_FALSE(player->play("absent", false));  // stops the movie and searches again
    EXPECT_EQ(log.count("movie absent: cannot play", 2), 2);
    // The true comes from intro and the false from the failed request that stopped it. The two
    // earlier failures add nothing, since no movie was loaded to silence.
    EXPECT_EQ(sounds, (std::vector<bool>{true, false}));
    EXPECT_FALSE(player->finished());
}

TEST_F(MoviePlayerTest, LoopRestartsTheSoundOncePerWrapAndShowsTheClockModuloTheLength) {
    ASSERT_TRUE(player->play("intro", true));
    advanceToNewPicture(1.5);
    expectColour(centre(), {0, 0, 255});
    EXPECT_EQ(sounds, (std::vector<bool>{true}));
    advanceToNewPicture(3);  // 4.5 s: past two ends at once, showing 0.5 s
    // The ends at 2 s and 4 s are both crossed in one step, yet the sound restarts just once.
    EXPECT_EQ(sounds, (std::vector<bool>{true, true}));
    expectColour(centre(), {255, 0, 0});
    EXPECT_FALSE(player->finished());
}

TEST_F(MoviePlayerTest, StopSilencesOnlyALoadedMovieAndFinishedHoldsPastTheEnd) {
    // With nothing loaded, stop must not reach the sound callback.
    player->stop();
    EXPECT_TRUE(sounds.empty());
    ASSERT_TRUE(player->play("intro", false));
    player->advance(1.9);
    EXPECT_FALSE(player->finished());
    // 1.9 + 0.2 = 2.1 s passes the end of the 2 s clip.
    player->advance(0.2);
    EXPECT_TRUE(player->finished());
    player->stop();
    // Running out and being stopped give one silence between them, not two.
    EXPECT_EQ(sounds, (std::vector<bool>{true, false}));
    EXPECT_FALSE(player->finished());
    EXPECT_NE(player->texture, 0u);  // the texture stays for the next movie
}

TEST_F(MoviePlayerTest, AFileThatDoesNotOpenIsPassedOverForTheNextExtension) {
    ASSERT_TRUE(player->play("broken", false));
    // A width of 48 belongs to broken.ogv alone among the clips, so it shows which file was
    // opened.
    EXPECT_EQ(device.textures.at(player->texture).width, 48u);
}

}  // namespace
