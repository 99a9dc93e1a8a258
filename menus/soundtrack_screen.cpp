/*
 * Lets the player switch songs on or off and hear them first. open fills two menus row for row,
 * step runs once per menu step to move the fade and answer input, and close has to follow when
 * step returns kDone or kBack, because step itself never calls it. Ticks are not stored: showTicks
 * works them out from the names in options.soundtracksOff, which Select edits in place, so leaving
 * with Back keeps the edits too.
 */
#include "menus/soundtrack_screen.h"

#include <algorithm>

#include "views/front_end_audio.h"
#include "views/front_end_window.h"
#include "views/music_player.h"

namespace play {

namespace {

using frontend::UiCode;

// The game text line of the leaving item's caption, and what it shows without that line.
constexpr std::size_t kDoneCaption = 552;
const char* const kDoneFallback = "DONE";
// A preview fades in or out over about 0.32 s.
constexpr float kFadeRate = 3.15f;

}  // namespace

SoundtrackScreen::SoundtrackScreen(game::Options& edited, MusicPlayer& music, FrontEndAudio& menuAudio,
                                   std::vector<std::string> gameLines)
    : options(edited), player(music), audio(menuAudio), lines(std::move(gameLines)) {}

// Songs are kept by name in the off list, so a track missing from that list counts as included. An
// index past the tracks gives false.
bool SoundtrackScreen::included(std::size_t index) const {
    if (index >= player.tracks.size())
        return false;
    const auto& off = options.soundtracksOff;
    return std::find(off.begin(), off.end(), player.tracks[index].name) == off.end();
}

void SoundtrackScreen::open(FrontEndWindow& window) {
    std::vector<frontend::MenuItem> items;
    std::vector<std::string> captions;
    for (std::size_t i = 0; i < player.tracks.size(); ++i) {
        frontend::MenuItem item;
        item.caption = player.tracks[i].title;
        item.value = static_cast<float>(i);
        item.action = "song";
        items.push_back(item);
        captions.push_back(item.caption);
    }
    frontend::MenuItem done;
    done.caption = kDoneCaption < lines.size() ? lines[kDoneCaption] : kDoneFallback;
    done.action = "done";
    items.push_back(done);
    captions.push_back(done.caption);

    if (frontend::Menu* songs = window.menus->find("SONGMENU")) {
        songs->setItems(items);
        songs->select(0);
        window.screen->setMenuCaptions("SONGMENU", captions);
    }
    if (frontend::Menu* ticks = window.menus->find("TICKMENU")) {
        // Blank items, as many as the songs plus the leaving item, keep row i of the ticks beside
        // row i of the songs.
        ticks->setItems(std::vector<frontend::MenuItem>(items.size()));
        ticks->select(0);
        window.screen->setMenuCaptions("TICKMENU", std::vector<std::string>(items.size()));
    }
    showTicks(window);
    previewing = false;
    level = 0;
}

void SoundtrackScreen::showTicks(FrontEndWindow& window) const {
    std::vector<std::string> textures;
    for (std::size_t i = 0; i < player.tracks.size(); ++i)
        textures.push_back(included(i) ? "ui_yes" : "ui_no");
    textures.emplace_back();  // the leaving item shows none
    window.screen->setMenuItemTextures("TICKMENU", std::move(textures));
}

int SoundtrackScreen::step(FrontEndWindow& window, UiCode code, bool moved, frontend::UiSounds& sounds, float dt) {
    if (moved)
        previewing = false;
    // The level moves by rate times time: at dt = 1/60 a step adds 0.0525, so a full fade takes 20
    // steps. Menu music gets the remaining share, which makes the two cross over.
    level = std::clamp(level + (previewing ? kFadeRate : -kFadeRate) * dt, 0.0f, 1.0f);
    audio.setMusicShare(1 - level);
    player.setVolume(options.music * level);
    player.update();
    // The song stops only once its fade has reached silence, so moving the selection does not cut
    // it off. The previewing test protects a song just started at level 0.
    if (!previewing && level == 0 && player.current >= 0)
        player.stop();

    const frontend::Menu* songs = window.menus->find("SONGMENU");
    const frontend::MenuItem* item = songs ? songs->selectedItem() : nullptr;
    switch (code) {
    case UiCode::Select: {
        sounds.play("CLICK");
        if (!item || item->action == "done")
            return kDone;
        if (item->value >= 0 && item->value < static_cast<float>(player.tracks.size())) {
            const std::string& name = player.tracks[static_cast<std::size_t>(item->value)].name;
            auto& off = options.soundtracksOff;
            // Select works as a toggle: a name found in the off list is removed, another is added.
            if (const auto found = std::find(off.begin(), off.end(), name); found != off.end())
                off.erase(found);
            else
                off.push_back(name);
        }
        showTicks(window);
        return kStay;
    }
    case UiCode::Select2:
        if (item && item->action == "song") {
            player.setVolume(options.music * level);
            player.play(static_cast<int>(item->value));
            previewing = true;
        }
        return kStay;
    case UiCode::Back:
        sounds.play("CLICK");
        return kBack;
    default:
        return kStay;
    }
}

// Ends a running preview at once, without the fade, and gives the menu music its full share back
// before the player takes the list of songs switched off.
void SoundtrackScreen::close() {
    player.stop();
    previewing = false;
    level = 0;
    audio.setMusicShare(1);
    player.setPlaylist(options.soundtracksOff);
}

}  // namespace play
