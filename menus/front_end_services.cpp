// The profile list and the making of a profile, the tutorial window, the cheat effects and the
// fade between the menu music and the game's music player in menus.
#include <cmath>

#include "core/game_files.h"
#include "core/log.h"
#include "core/text.h"
#include "gamedata/languages.h"
#include "gamedata/numbered_list.h"
#include "menus/front_end.h"

namespace tarnvale {

namespace {

using Move = frontend::Navigator::Move;

// The profile list's title line, and how many profiles the list and the store hold at most.
constexpr std::size_t kProfilesTitleLine = 2017;
constexpr std::size_t kMaxProfiles = 10;
// The arcade save's flag counts that the arcade unlock starts from.
constexpr std::size_t kCarFlags = 53;
constexpr std::size_t kRouteFlags = 109;
// The soundtrack fade moves this share of the way to its target in every 1/60 s.
constexpr double kFadeTick = 1.0 / 60;
constexpr float kFadeShare = 0.12f;
constexpr float kFadeSnap = 0.001f;

}  // namespace

void FrontEnd::openProfiles(play::FrontEndWindow& window) {
    scene::UiScreen& screen = *window.screen;
    if (lines_.size() > kProfilesTitleLine)
        screen.setText("TITLE", lines_[kProfilesTitleLine]);
    for (const assets::UiElement& element : screen.window.elements)
        if (core::toUpper(element.id).find("DATE") != std::string::npos)
            screen.setVisible(element.id, false);

    frontend::Menu* menu = window.menus->find("MENU");
    if (!menu || menu->items.empty())
        return;
    const frontend::MenuItem first = menu->items.front();
    std::vector<frontend::MenuItem> items{first};
    const std::vector<std::string> layoutCaptions = screen.menuCaptions("MENU");
    std::vector<std::string> captions{layoutCaptions.empty() ? std::string() : layoutCaptions.front()};
    int selected = -1;
    for (std::size_t i = 0; i < profileNames_.size() && i < kMaxProfiles; ++i) {
        frontend::MenuItem item = first;
        item.action = "profile";
        item.value = static_cast<float>(i);
        item.enabled = true;
        items.push_back(item);
        captions.push_back(profileNames_[i]);
        if (selected < 0 && core::equalsIgnoringCase(profileNames_[i], profileName_))
            selected = static_cast<int>(items.size()) - 1;
    }
    if (selected < 0)
        selected = items.size() > 1 ? 1 : 0;
    const std::size_t count = items.size();
    screen.setMenuCaptions("MENU", captions);
    menu->setItems(std::move(items));
    menu->select(selected);

    frontend::Menu* back = window.menus->find("BACKMENU");
    if (!back || back->items.empty())
        return;
    std::vector<frontend::MenuItem> copies(count, back->items.front());
    back->setItems(std::move(copies));
    for (std::size_t i = screen.menuCaptions("BACKMENU").size(); i < count; ++i)
        screen.duplicateMenuItem("BACKMENU", 0);
}

void FrontEnd::stepProfiles(play::FrontEndWindow& window, frontend::UiCode code) {
    using frontend::UiCode;
    if (code == UiCode::Back) {
        sounds_.play("CLICK");
        // Back where the player came from: the menu that led here, else the list's own route
        // (the title, when the list follows the start). Without a current profile (the current
        // one was deleted here) the menus have nobody to play and save for, so the list's own
        // route is taken: it leads back round to this list, where a profile is chosen or made.
        if (!profilesReturn_.empty() && !profileName_.empty())
            navigator_.request(Move::Goto, profilesReturn_);
        else
            followWord(navigator_.top(), "back");
        return;
    }
    if (code != UiCode::Select && code != UiCode::Select3)
        return;
    const frontend::Menu* menu = window.menus->find("MENU");
    const frontend::MenuItem* item = menu ? menu->selectedItem() : nullptr;
    if (!item)
        return;
    const bool profile = item->action == "profile";
    const auto index = static_cast<std::size_t>(item->value);
    const std::string name = profile && index < profileNames_.size() ? profileNames_[index] : std::string();
    if (code == UiCode::Select3) {
        // Only a profile can be deleted; the new-profile item ignores it.
        if (!profile)
            return;
        sounds_.play("CLICK");
        chosenProfile_ = name;
        showMessage("profile_delete");
        return;
    }
    sounds_.play("CLICK");
    if (profile) {
        if (profileActions_.select && profileActions_.select(name)) {
            profileName_ = name;
            leaveProfile();
            showMessage("profile_loaded");
        } else {
            showMessage("profile_load_failed");
        }
        return;
    }
    const std::size_t stored = profileActions_.names ? profileActions_.names().size() : profileNames_.size();
    if (stored >= kMaxProfiles) {
        showMessage("profile_too_many");
        return;
    }
    profileScreens_.start();
    profileScreens_.ask(ProfileScreens::kPlayerName, false);
    navigator_.request(Move::Reopen, "keyboard");
}

void FrontEnd::stepCreate(const std::string& name, const std::string& kind, frontend::UiCode code) {
    play::FrontEndWindow& shown = window(name);
    if (kind == "choosephone") {
        const int result = profileScreens_.stepPhone(shown, code);
        if (result == 0)
            return;
        sounds_.play("CLICK");
        if (result == 1) {
            navigator_.request(Move::Goto, "cmschooselogo");
        } else if (result == 2) {
            profileScreens_.ask(ProfileScreens::kCrewName, false);
            navigator_.request(Move::Reopen, "keyboard");
        }
    } else if (kind == "chooselogo") {
        const int result = profileScreens_.stepLogo(shown, code);
        if (result == 0)
            return;
        sounds_.play("CLICK");
        if (result == 1) {
            profileScreens_.ask(ProfileScreens::kPlayerName, true);
            navigator_.request(Move::Reopen, "keyboard");
        } else if (result == 2) {
            navigator_.request(Move::Goto, "cmsmobilechoose");
        }
    } else if (kind == "keyboard") {
        const int result = profileScreens_.stepKeyboard(shown, code, sounds_);
        const bool askingName = profileScreens_.entry == ProfileScreens::kPlayerName;
        if (result == ProfileScreens::kBack) {
            sounds_.play("CLICK");
            navigator_.request(Move::Goto, askingName ? "driver" : "cmsmobilechoose");
        } else if (result == ProfileScreens::kAccepted) {
            navigator_.request(Move::Goto, askingName ? "cmschooselogo" : "saveprofile");
        } else if (result == ProfileScreens::kBadName) {
            showMessage("profile_illegal_name");
        }
    }
}

void FrontEnd::saveNewProfile() {
    // A new profile starts with the arcade progress of a fresh game and what that opens.
    assets::ArcadeSave save;
    const game::ArcadeProgress fresh(arcade_.races_);
    fresh.store(save);
    game::ArcadeUnlocks(fresh, arcade_.races_)
        .store(save, assets::readNumberedList("car-table.toml"), assets::readRouteList());
    const ProfileScreens& typed = profileScreens_;
    if (profileActions_.create &&
        profileActions_.create(typed.name, typed.crewName, typed.logo, typed.phone, save)) {
        profileName_ = typed.name;
        leaveProfile();
        profileNames_ = profileActions_.names ? profileActions_.names() : std::vector<std::string>();
        showMessage("profile_saved");
        return;
    }
    showMessage("profile_save_failed");
}

void FrontEnd::openTutorial(play::FrontEndWindow& window) {
    if (frontend::Menu* menu = window.menus->find("MENU"))
        menu->select(0);
    window.screen->setVisible("COVER", false);
    playTutorial(window, "what");
}

void FrontEnd::playTutorial(play::FrontEndWindow& window, const std::string& which) {
    std::string movie = which == "boot" ? "bootleg" : which == "what" ? "whatis" : which;
    if (which == "what" && assets::language().id == "spanish" &&
        core::GameFiles(settings_.gameFolder).findLayered("movies/whatis_spanish.bik"))
        movie = "whatis_spanish";
    movies_.stop();
    window.setMovie("MOVIE", movie, true);
    audio_.setMovieVolume(options_.sfx);
    // The tutorial is its movie: one the game's files cannot play would leave the player before
    // an empty page, so it is named in the log and told of on screen (the answer leads back).
    if (!movies_.play(movie, true)) {
        core::log(3, "tutorial: the movie \"movies/" + movie + "\" cannot be played: the game's folder holds no file of it that plays");
        showMessage("movie_missing");
    }
}

void FrontEnd::stepTutorial(play::FrontEndWindow& window, frontend::UiCode code) {
    if (code != frontend::UiCode::Back && code != frontend::UiCode::Select)
        return;
    const frontend::Menu* menu = window.menus->find("MENU");
    const frontend::MenuItem* item = menu ? menu->selectedItem() : nullptr;
    const std::string action = item ? core::toLower(item->action) : std::string();
    sounds_.play("CLICK");
    if (code == frontend::UiCode::Select && !action.empty() && action != "done") {
        playTutorial(window, action);
        return;
    }
    if (!tutorialReturn_.empty())
        navigator_.request(Move::Goto, tutorialReturn_);
}

CheatResult FrontEnd::applyCheat(const std::string& effect) {
    static const char* const kCareerEffects[] = {"money", "respect", "all-cars", "full-crew", "unlock-cars"};
    const auto applyToCareer = [&] { return profile_.career ? profile_.career->cheat(effect) : CheatResult::applied; };
    for (const char* careerEffect : kCareerEffects)
        if (effect == careerEffect)
            return applyToCareer();
    if (effect == "win-all") {
        arcade_.winAll_ = true;
        if (profile_.career)
            profile_.career->cheat(effect);
        return CheatResult::applied;
    }
    if (effect != "all" && effect != "unlock-arcade")
        return CheatResult::applied;
    const CheatResult career = effect == "all" ? applyToCareer() : CheatResult::applied;
    arcade_.progress_->unlockAll();
    assets::ArcadeSave save = profile_.arcadeSave.value_or(assets::ArcadeSave{});
    save.lockedCars.assign(kCarFlags, false);
    save.lockedRoutes.assign(kRouteFlags, false);
    profile_.arcadeSave = std::move(save);
    // The unlocked progress is the player's to keep: a save that fails is reported, not
    // passed off as applied.
    if (saveArcadeProgress() || profileName_.empty())
        return career == CheatResult::noCareer ? CheatResult::arcadeOnly : career;
    core::log(3, "cheats: cannot save the unlocked arcade progress");
    return CheatResult::notSaved;
}

void FrontEnd::switchToSoundtrack() {
    audio_.setMusicShare(0);
    if (!musicPlayer_ || options_.music <= 0)
        return;
    if (musicPlayer_->voice == 0) {
        soundtrackLevel_ = 0;
        musicPlayer_->setPlaylist(options_.soundtracksOff);
        musicPlayer_->next();
    }
    soundtrackTarget_ = 1;
}

void FrontEnd::restoreMenuMusic() {
    soundtrackTarget_ = 0;
    audio_.setMusicShare(1);
}

void FrontEnd::stepSoundtrack(float dt) {
    if (!musicPlayer_ || (soundtrackLevel_ == 0 && soundtrackTarget_ == 0))
        return;
    soundtrackTime_ += dt;
    while (soundtrackTime_ >= kFadeTick) {
        const float moved = soundtrackLevel_ + (soundtrackTarget_ - soundtrackLevel_) * kFadeShare;
        if (soundtrackTarget_ == 0 && moved <= kFadeSnap) {
            soundtrackLevel_ = 0;
            musicPlayer_->stop();
            break;
        }
        soundtrackLevel_ = std::fabs(moved - soundtrackTarget_) < kFadeSnap ? soundtrackTarget_ : moved;
        soundtrackTime_ -= kFadeTick;
    }
    musicPlayer_->setVolume(soundtrackLevel_ * options_.music);
    if (musicPlayer_->update() && soundtrackTarget_ > 0)
        musicPlayer_->next();
}

}  // namespace tarnvale
