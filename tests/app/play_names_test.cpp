// The names start-up finds in the game's files, seen in the career of a profile chosen on the
// profile page: a rival leader's portrait and a crew's poster on the calendar, and the city
// map's narration heard through SDL's disk audio driver.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/app/play_fixture.h"
#include "tests/support/display.h"
#include "tests/support/playable_game.h"
#include "tests/support/playable_game_names.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tone_search.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The rate the program's sound output asks the device for.
constexpr double kNamesAudioRate = 48000;
// The narration's level in the recording, and how long it must last: longer than any menu
// sound, whose notes are a few hundredths of a second.
constexpr double kNarrationHeard = 0.02;
constexpr double kNarrationLasts = 0.2;
// Pixels of a picture at 640 x 360 that show it is drawn, far fewer than a picture covers.
constexpr int kPicturePixels = 40;

// Seconds of one window of the recording.
constexpr double kNarrationWindow = 0.01;
// The share of a window's sound the narration's tone must hold. A menu note's start and end
// leak a little of every frequency into a window (a few hundredths of its level), enough to
// pass the level alone, never this share.
constexpr double kNarrationShare = 0.5;

// Whether one window of the recording holds the city map's narration: its tone loud enough and
// most of the window's sound.
bool narrationIn(const std::vector<float>& heard, std::size_t first, std::size_t frames) {
    const double tone =
        testing_support::toneAmplitude(heard, first, frames, kNamesAudioRate, testing_support::kNarrationTone);
    double power = 0;
    for (std::size_t i = first; i < first + frames; ++i)
        power += static_cast<double>(heard[2 * i]) * heard[2 * i];
    // The amplitude a pure tone of the window's power would have.
    const double whole = std::sqrt(2 * power / static_cast<double>(frames));
    return tone >= kNarrationHeard && tone >= kNarrationShare * whole;
}

// How long the city map's narration was heard, in seconds of its tone: the windows that hold
// it, wherever they are. The fly-by's narration has a tone of its own, so nothing else counts;
// and the disk driver writes every sample the mixer made, so a narration the decoder fed late,
// split by moments of silence, counts whole.
double heardNarration(const std::vector<float>& heard) {
    const auto window = static_cast<std::size_t>(kNamesAudioRate * kNarrationWindow);
    double played = 0;
    for (std::size_t w = 0; w < heard.size() / 2 / window; ++w)
        if (narrationIn(heard, w * window, window))
            played += kNarrationWindow;
    return played;
}

// A recording of silence with tones laid over it: {start, seconds, frequency, amplitude}.
std::vector<float> recording(double seconds, const std::vector<std::array<double, 4>>& tones) {
    std::vector<float> stereo(2 * static_cast<std::size_t>(seconds * kNamesAudioRate));
    for (const auto& [start, length, frequency, amplitude] : tones)
        for (auto i = static_cast<std::size_t>(start * kNamesAudioRate);
             i < static_cast<std::size_t>((start + length) * kNamesAudioRate) && 2 * i < stereo.size(); ++i) {
            const double t = static_cast<double>(i) / kNamesAudioRate;
            stereo[2 * i] = stereo[2 * i + 1] += static_cast<float>(amplitude * std::sin(2 * M_PI * frequency * t));
        }
    return stereo;
}

// The city map's half second of narration at the speech level the program plays, with menu
// notes at the effects' level around it and the fly-by's narration before it: the notes (before,
// after, and over the narration) and the fly-by's are not the city map's narration, and a
// narration split by a starved device counts whole.
TEST(NarrationRecording, TheNarrationHeardIsTheCityMapsAloneNotAMenuNoteNorTheFlyBys) {
    constexpr double kTone = testing_support::kNarrationTone;
    constexpr double kFlyby = testing_support::kFlybyNarrationTone;
    const struct {
        std::vector<std::array<double, 4>> tones;
        double played;
    } cases[] = {
        {{{1.0, 0.5, kTone, 0.09}}, 0.5},
        // Menu clicks before and after it, one on its last tenth of a second; the click seconds
        // after it leaks into a window as much as the narration's level.
        {{{0.3, 0.04, 1200, 0.45}, {1.0, 0.5, kTone, 0.09}, {1.42, 0.04, 1200, 0.45}, {4.00015, 0.04, 1200, 0.45}},
         0.45},
        // Split in two by a second without samples.
        {{{1.0, 0.2, kTone, 0.09}, {2.2, 0.3, kTone, 0.09}}, 0.5},
        // The fly-by's narration, cut short seconds before the map's, and alone.
        {{{0.2, 0.3, kFlyby, 0.09}, {4.0, 0.5, kTone, 0.09}}, 0.5},
        {{{0.2, 4.0, kFlyby, 0.09}}, 0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(heardNarration(recording(7, c.tones)), c.played, 0.04) << c.tones.size() << " tones";
}

TEST(PlayThrough, NamesFoundAtStartUpShowInTheCareerOfAProfileChosenOnTheProfilePage) {
    SKIP_WITHOUT_DISPLAY();
    play_testing::PlayFolders folders;
    play_testing::PlayRun& run = folders.run;
    const fs::path sound = folders.dir.path() / "sound.raw";
    run.environment = {{"SDL_AUDIO_DRIVER", "disk"}, {"SDL_AUDIO_DISK_OUTPUT_FILE", sound.string()}};
    run.timeoutSeconds = 240;

    int portraitPixels = 0;
    int posterPixels = 0;
    const play_testing::PlayOutcome outcome =
        play_testing::playProgram(run, play_testing::shotFolder("names"), [&](play_testing::Player& player) {
            // A new profile on the way in, then the profile page again, where it is chosen.
            play_testing::reachMainMenu(player);
            player.tap("Down", 5);  // arcade, custom race, career, options, extras, profiles
            player.leave("mainmenu", "Return");
            if (!player.waitFor("driver"))
                return;
            player.shot("profiles");
            player.leave("driver", "Return");
            player.pass("msgbox", "Return");  // the profile is loaded
            if (!player.waitFor("mainmenu"))
                return;
            player.shot("mainmenu");
            // The menu keeps its choice and does not wrap: up to its top, then down to the career.
            player.tap("Up", 6);
            player.tap("Down", 2);
            player.leave("mainmenu", "Return");
            if (!player.waitFor("cmsflyby", 60s))
                return;
            player.leave("cmsflyby", "Return");
            player.pass("cmsmainmenu", "Return");  // the calendar
            if (!player.waitFor("cmscalendar"))
                return;
            // Today's meeting is focused: its host's leader on the crew panel, its poster on the
            // flyer.
            const play_testing::Frame calendar = player.shot("calendar", 1500ms);
            portraitPixels = calendar.count(0, 0, 1, 1, [](const std::array<int, 3>& c) {
                return play_testing::nearColour(c, testing_support::kLeaderPortraitColour, 12);
            });
            posterPixels = calendar.count(0, 0, 1, 1, [](const std::array<int, 3>& c) {
                return play_testing::nearColour(c, testing_support::kCrewPosterColour, 12);
            });
            player.leave("cmscalendar", "Escape");
            // The city map, from the statistics: it narrates the whole city after a few seconds.
            if (!player.waitFor("cmsmainmenu"))
                return;
            // Counted from the hub's last item, "back", past "save" and "respect": the workshop
            // above is passed over while the garage is empty.
            player.tap("Down", 12);
            player.tap("Up", 3);
            player.leave("cmsmainmenu", "Return");
            player.waitFor("cmsstatsmenu");
            player.tap("Down", 5);  // graph, cars, map, back
            player.tap("Up");
            player.leave("cmsstatsmenu", "Return");
            if (!player.waitFor("cmscitymap"))
                return;
            player.shot("citymap", 6000ms);
            // The narration starts 4 s after the map opens and is cut when the map is left: the
            // map stays on a while longer, so that a busy machine's decoder and audio device
            // have played it whole.
            player.sleep(6s);
            player.leave("cmscitymap", "Escape");
            player.pass("cmsstatsmenu", "Escape");
            // Leaving the career, saving it.
            play_testing::leaveCareerAndQuit(player);
        });
    ASSERT_TRUE(outcome.played);
    ASSERT_EQ(outcome.failure, "") << outcome.result.err;
    EXPECT_EQ(outcome.result.exitCode, 0) << outcome.result.err;
    EXPECT_GE(portraitPixels, kPicturePixels) << "a leader's portrait on the calendar";
    EXPECT_GE(posterPixels, kPicturePixels) << "a crew's poster on the calendar";

    const std::vector<float> heard = testing_support::readDiskAudio(sound);
    const double played = heardNarration(heard);
    EXPECT_GE(played, kNarrationLasts) << "the city map's narration";
    // SDL warns of the disk driver this test asks for, naming its file; nothing else is logged.
    for (const std::string& line : play_testing::errorLines(run.settings))
        if (line.find("SDL disk i/o audio driver") == std::string::npos &&
            line.find("Writing to file [" + sound.string() + "]") == std::string::npos)
            ADD_FAILURE() << line;
}

}  // namespace
