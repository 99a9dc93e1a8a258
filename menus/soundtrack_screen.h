// The soundtrack page: every song of the game's music bank with a tick for whether it plays in
// menus and races, a faded preview of the highlighted song over the menu music, and the new
// playlist handed to the music player on leaving.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "menus/options.h"
#include "ui/menu_input.h"

namespace play {

class FrontEndAudio;
class FrontEndWindow;
class MusicPlayer;

class SoundtrackScreen {
public:
    // What step returns.
    enum Result : int { kStay = 0, kDone = 1, kBack = 2 };

    SoundtrackScreen(game::Options& options, MusicPlayer& player, FrontEndAudio& audio,
                     std::vector<std::string> lines);

    // Whether track `index` is not switched off (names compared exactly).
    bool included(std::size_t index) const;
    // Fills "SONGMENU" with the tracks and a last "done" item, and "TICKMENU" with their ticks.
    void open(FrontEndWindow& window);
    void showTicks(FrontEndWindow& window) const;
    // One menu step; `moved` tells whether the window's menus moved their selection in it.
    int step(FrontEndWindow& window, frontend::UiCode code, bool moved, frontend::UiSounds& sounds, float dt);
    // Stops the song heard and hands the player the new playlist.
    void close();

    game::Options& options;
    MusicPlayer& player;
    FrontEndAudio& audio;
    std::vector<std::string> lines;
    bool previewing = false;
    float level = 0;
};

}  // namespace play
