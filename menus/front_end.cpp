#include "menus/front_end.h"

#include <cstdlib>
#include <exception>
#include <stdexcept>

#include "core/files.h"
#include "core/game_files.h"
#include "core/log.h"
#include "core/text.h"
#include "core/timing.h"
#include "gamedata/languages.h"
#include "gamedata/movie_info.h"
#include "gamedata/numbered_list.h"
#include "views/route_preview.h"
#include "views/turntable_view.h"

namespace tarnvale {
namespace {

// A movie's length from the header of the game's own file of that name, "movies/<name>.bik":
// its frame count over its frame rate, 0 for a rate of 0. Nothing when the file is missing or
// its header does not read; the decoder's length then stands.
std::optional<double> movieHeaderSeconds(const std::string& gameFolder, const std::string& name) {
    // Only the header is read: the file itself is the whole movie.
    const auto path = core::GameFiles(gameFolder).findLayered("movies/" + name + ".bik");
    const auto bytes = path ? core::readFileStart(*path, assets::kMovieHeaderSize) : std::nullopt;
    const auto info = bytes ? assets::readMovieInfo(*bytes) : std::nullopt;
    if (!info)
        return std::nullopt;
    if (info->rateNumerator == 0)
        return 0.0;
    return static_cast<double>(info->frames) * info->rateDenominator / info->rateNumerator;
}

}  // namespace

FrontEnd::FrontEnd(gfx::Device& device, const play::ScreenSettings& settings, frontend::Flow flow,
                   std::vector<std::string> lines, const std::string& start, game::Options& options,
                   std::function<void()> onOptionsChanged)
    : device_(device),
      options_(options),
      settings_(settings),
      flow_(std::move(flow)),
      lines_(std::move(lines)),
      audio_(settings.gameFolder),
      movies_(device, settings.gameFolder),
      arcade_(device, settings.gameFolder, lines_, settings.widescreen),
      custom_(device, settings.gameFolder, lines_, settings.widescreen, *arcade_.progress_, arcade_.races_,
              settings.names.customDistricts),
      // The loading tips draw from the C library's generator, as the game's own tips do.
      loadingTips_([] { return std::rand(); }),
      extras_(lines_, [this] { return recordsPath_ ? recordsPath_() : std::string(); }),
      fade_(device),
      profileScreens_(lines_, settings.gameFolder),
      optionsScreens_(options, lines_,
                      [this] {
                          audio_.setVolumes(options_.music, options_.sfx);
                          audio_.speechVolume = options_.speech;
                      }),
      onOptionsChanged_(std::move(onOptionsChanged)) {
    sounds_.sink = [this](const std::string& name) { audio_.play(name); };
    audio_.setVolumes(options_.music, options_.sfx);
    audio_.speechVolume = options_.speech;
    audio_.loadSpeech(settings_.gameFolder, assets::language().letter);
    movies_.onSound = [this](std::shared_ptr<audio::Stream> stream) { audio_.playMovieSound(std::move(stream)); };
    movies_.audioTrack = assets::language().movieTrack;
    // A movie window ends when the frames that the movie's header counts have played.
    movies_.lengthOf = [this](const std::string& name) { return movieHeaderSeconds(settings_.gameFolder, name); };
    readVexText();
    navigator_.opened = [this](const std::string& name) { opened(name); };
    navigator_.closed = [this](const std::string& name) { closed(name); };
    navigator_.canOpen = [this](const std::string& name) { return windowLoads(name); };
    navigator_.request(frontend::Navigator::Move::Goto, start);
}

// The windows go before the audio and the movie player that their movies and sounds use.
FrontEnd::~FrontEnd() {
    navigator_.opened = nullptr;
    navigator_.closed = nullptr;
    navigator_.canOpen = nullptr;
    messageBox_.reset();
    windows_.clear();
}

play::FrontEndWindow& FrontEnd::cachedWindow(const std::string& name) {
    const std::string key = core::toLower(name);
    if (const auto cached = windows_.find(key); cached != windows_.end())
        return *cached->second;
    [[maybe_unused]] static core::Section& loading = core::section("load: a window");
    const frontend::Flow::Entry* entry = flow_.window(name);
    const std::string file = entry ? entry->get("ui", "") : std::string();
    auto made = std::make_unique<play::FrontEndWindow>(device_, settings_, name, file, play::FrontEndWindow::OrEmpty{});
    play::FrontEndWindow& result = *made;
    windows_[key] = std::move(made);
    return result;
}

play::FrontEndWindow& FrontEnd::window(const std::string& name) {
    play::FrontEndWindow& shown = cachedWindow(name);
    // A window loaded by name rather than opened through the flow: the pages that use it go on
    // with an empty one, which shows nothing.
    if (!shown.missing.empty())
        missing_.note(name, shown.missing);
    return shown;
}

bool FrontEnd::windowLoads(const std::string& name) {
    const play::FrontEndWindow& shown = cachedWindow(name);
    if (shown.missing.empty())
        return true;
    // With no window open there is nothing to stay on: the program cannot show its menus.
    if (navigator_.stack().empty())
        throw std::runtime_error(shown.missing);
    // The flow's window names can only be checked against an installed game: a name the
    // game's layouts lack leaves the player where he was, told that the page is missing.
    core::log(3, "front end: config/frontend.toml names window " + name + ", which the game cannot show: " +
                     shown.missing);
    showMessage("window_missing");
    return false;
}

std::string FrontEnd::kindOf(const std::string& window) const {
    const frontend::Flow::Entry* entry = flow_.window(window);
    return entry ? core::toLower(entry->get("kind", "")) : std::string();
}

bool FrontEnd::transitionsRunning(const std::string& name) {
    const play::FrontEndWindow& shown = window(name);
    return shown.transitions && shown.transitions->running();
}

// The parts of a menu step and the drawing of the windows are registered for the timing report
// at their first pass; nothing is measured into them.
void FrontEnd::step(frontend::UiCode code, const frontend::UiKeys& keys, bool pressed, bool held, float dt) {
    keys_ = keys;
    clock_ += dt;
    [[maybe_unused]] static core::Section& soundsPart = core::section("menu step: sounds");
    stepSoundtrack(dt);
    sounds_.clock += dt;

    [[maybe_unused]] static core::Section& navigatorPart = core::section("menu step: navigator");
    const std::string leaving = navigator_.top();
    topBeforeMove_ = leaving;
    navigator_.step([&] {
        if (leaving.empty())
            return true;
        const play::FrontEndWindow& top = window(leaving);
        return !top.transitions || top.transitions->exitDone();
    });
    if (navigator_.leavingStarted)
        return;

    if (optionsNotSaved_ && !navigator_.message()) {
        optionsNotSaved_ = false;
        showMessage("save_failed");
    }
    if (!keptFiles_.empty() && !navigator_.message()) {
        const auto [what, path] = keptFiles_.front();
        keptFiles_.erase(keptFiles_.begin());
        keptShown_ = path;
        showMessage("kept_" + what);
    }
    if (navigator_.message()) {
        stepMessage(code, dt);
        code = frontend::UiCode::None;
        if (navigator_.message())
            return;
    }

    const std::string name = navigator_.top();
    if (name.empty())
        return;
    [[maybe_unused]] static core::Section& windowPart = core::section("menu step: window");
    const auto [moved, slid] = window(name).step(code, dt);
    windowMoved_ = moved;
    if (moved)
        sounds_.play("SELECT");
    // The sound player drops a repeat within 0.05 s, so several rows sliding in together are
    // heard as one swoosh, as in the game.
    for (int i = 0; i < slid; ++i)
        sounds_.play("SWOOSH");
    [[maybe_unused]] static core::Section& screenPart = core::section("menu step: screen");
    stepScreen(name, code, pressed, held, dt);
}

void FrontEnd::draw(gfx::Device& device, float width, float height, float clock, float dt) {
    movies_.advance(dt);
    const std::string topKind = kindOf(navigator_.top());
    if (topKind == "arcaderaces")
        arcade_.stepRaceViews(window(navigator_.top()), dt);
    if (topKind == "customsetup" || topKind == "customcar")
        custom_.stepViews(window(navigator_.top()), dt);
    if (profile_.career)
        profile_.career->animate(*this, topKind, dt);

    [[maybe_unused]] static core::Section& drawing = core::section("menu draw: windows");
    // Under an open message box the windows show only their frames.
    const bool underMessage = messageBox_ != nullptr;
    for (const std::string& name : navigator_.stack()) {
        play::FrontEndWindow& shown = window(name);
        shown.screen->framesOnly = underMessage;
        shown.draw(device, movies_, width, height, clock, dt);
    }
    if (!navigator_.overlay().empty()) {
        play::FrontEndWindow& overlay = window(navigator_.overlay());
        overlay.screen->framesOnly = underMessage;
        overlay.draw(device, movies_, width, height, clock, dt);
    }
    if (messageBox_)
        messageBox_->draw(device, movies_, width, height, clock, dt);
    if (topKind == "careertestdrivescene")
        fade_.draw(profile_.career ? profile_.career->testDriveFade() : 0.0f);
}

void FrontEnd::follow(const frontend::Flow::Route& route) {
    switch (route.kind) {
    case 2:
        quit_ = true;
        break;
    case 1:
        showMessage(route.target);
        break;
    default:
        navigator_.request(route.move, route.target);
        break;
    }
}

void FrontEnd::followWord(const std::string& window, const std::string& word) {
    if (const auto route = flow_.route(window, word))
        follow(*route);
}

void FrontEnd::followCustom(const std::string& window, CustomScreens::Choice choice) {
    switch (choice) {
    case CustomScreens::kNo:
        sounds_.play("NO");
        break;
    case CustomScreens::kAskMod:
        sounds_.play("CLICK");
        showMessage("custom_automod");
        break;
    case CustomScreens::kNotYet:
        sounds_.play("CLICK");
        showMessage("not_yet");
        break;
    case CustomScreens::kBack:
    case CustomScreens::kSelect:
    case CustomScreens::kGo:
        sounds_.play("CLICK");
        followWord(window, choice == CustomScreens::kBack ? "back" : choice == CustomScreens::kSelect ? "select" : "go");
        break;
    default:
        break;
    }
}

void FrontEnd::type(char ch) {
    const std::string top = navigator_.top();
    if (messageBox_ || top.empty() || kindOf(top) != "keyboard")
        return;
    profileScreens_.type(window(top), static_cast<unsigned char>(ch), sounds_);
}

void FrontEnd::setShiftHeld(bool held) {
    const std::string top = navigator_.top();
    if (messageBox_ || top.empty() || kindOf(top) != "keyboard")
        return;
    profileScreens_.setShiftHeld(window(top), held, sounds_);
}

void FrontEnd::setPromptPad(bool pad) {
    if (pad == promptPad_)
        return;
    promptPad_ = pad;
    std::vector<std::string> open;
    for (const auto& screen : screens_)
        open.push_back(screen.first);
    for (const std::string& name : open)
        applyCaptions(name);
}

void FrontEnd::setProfiles(ProfileActions actions, std::string current) {
    profileActions_ = std::move(actions);
    profileName_ = std::move(current);
    profileNames_ = profileActions_.names ? profileActions_.names() : std::vector<std::string>();
}

void FrontEnd::setCareer(std::unique_ptr<FrontEndCareer> career) {
    profile_.career = std::move(career);
    if (profile_.career)
        profile_.career->setWidescreen(settings_.widescreen);
}

void FrontEnd::setMusicPlayer(play::MusicPlayer* player) {
    musicPlayer_ = player;
    if (player)
        soundtrack_ = std::make_unique<play::SoundtrackScreen>(options_, *player, audio_, lines_);
    else
        soundtrack_.reset();
}

void FrontEnd::loadArcadeSave(const assets::ArcadeSave& save) {
    // The progress held so far is the former profile's: it never stays for the next one, not
    // even when this save is refused.
    clearArcadeProgress();
    if (!arcade_.progress_->load(save)) {
        core::log(3, "arcade progress: the save's series are not arcaderaces.txt's; the progress starts afresh");
        profile_.arcadeRefused = true;
        return;
    }
    profile_.arcadeSave = save;
    custom_.arcadeSave_ = &*profile_.arcadeSave;
    core::log(1, "arcade progress: from the game's profile");
}

void FrontEnd::clearArcadeProgress() {
    *arcade_.progress_ = game::ArcadeProgress(arcade_.races_);
    custom_.arcadeSave_ = nullptr;
    profile_.arcadeSave.reset();
    profile_.arcadeRefused = false;
}

void FrontEnd::arcadeSaveUnreadable() {
    clearArcadeProgress();
    profile_.arcadeRefused = true;
}

void FrontEnd::leaveProfile() {
    // The profile's state is made anew: the open career and what the career's pages hold of it
    // go unsaved, being the former profile's, and the next entry or cheat reads the current
    // profile's own career. Only the arcade save is kept, which the profile store's hook has just
    // made the current profile's.
    FrontEndProfile next;
    next.arcadeSave = std::move(profile_.arcadeSave);
    next.arcadeRefused = profile_.arcadeRefused;
    if (profile_.career)
        next.career = std::move(*profile_.career).forAnotherProfile();
    // A career mode that holds nothing of a profile stays as it is.
    if (!next.career)
        next.career = std::move(profile_.career);
    else
        next.career->setWidescreen(settings_.widescreen);
    profile_ = std::move(next);
    custom_.arcadeSave_ = profile_.arcadeSave ? &*profile_.arcadeSave : nullptr;
}

bool FrontEnd::saveArcadeProgress() {
    if (!writeArcade_)
        return false;
    assets::ArcadeSave save = profile_.arcadeSave.value_or(assets::ArcadeSave{});
    arcade_.progress_->store(save);
    const std::vector<std::string> cars = assets::readNumberedList("car-table.toml");
    const std::vector<std::string> routes = assets::readRouteList();
    const game::ArcadeUnlocks unlocks =
        profile_.arcadeSave
            ? game::ArcadeUnlocks(*arcade_.progress_, arcade_.races_, *profile_.arcadeSave, cars, routes)
            : game::ArcadeUnlocks(*arcade_.progress_, arcade_.races_);
    unlocks.store(save, cars, routes);
    profile_.arcadeSave = std::move(save);
    custom_.arcadeSave_ = &*profile_.arcadeSave;
    // Without a current profile there is nowhere to write to, which is no failure.
    if (profileName_.empty())
        return true;
    // The section that was not taken (another version's races, or bytes that do not read) is
    // kept beside the profile's save before fresh progress replaces it; while it cannot be,
    // nothing is written.
    if (profile_.arcadeRefused) {
        if (!keepArcade_ || !keepArcade_()) {
            core::log(3, "arcade progress: the section that was not taken cannot be kept aside, so profile " +
                             profileName_ + " is not saved");
            return false;
        }
        profile_.arcadeRefused = false;
    }
    if (writeArcade_(*profile_.arcadeSave))
        return true;
    core::log(3, "arcade progress: cannot save profile " + profileName_);
    return false;
}

void FrontEnd::pendArcadeRace() {
    if (const assets::ArcadeRace* race = arcade_.progress_->race(arcade_.selectedSeries_, arcade_.selectedRace_))
        arcadeRace_ = game::raceSpec(*race);
}

void FrontEnd::applyDisplay(const game::Options& options) {
    settings_.widescreen = options.widescreen;
    arcade_.widescreen_ = options.widescreen;
    if (arcade_.turntable_)
        arcade_.turntable_->widescreen = options.widescreen;
    if (arcade_.routePreview_)
        arcade_.routePreview_->widescreen = options.widescreen;
    custom_.widescreen_ = options.widescreen;
    if (custom_.turntable_)
        custom_.turntable_->widescreen = options.widescreen;
    if (custom_.routePreview_)
        custom_.routePreview_->widescreen = options.widescreen;
    if (profile_.career)
        profile_.career->setWidescreen(options.widescreen);
    if (displayHook_)
        displayHook_(options);
}

void FrontEnd::optionsNotSaved() {
    optionsNotSaved_ = true;
}

void FrontEnd::openCareerLoading(play::FrontEndWindow& window) {
    game::LoadingTips::Race race;
    if (profile_.career)
        race = profile_.career->loadingRace();
    race.career = true;
    const int tip = loadingTips_.pick(race);
    if (tip >= 0 && static_cast<std::size_t>(tip) < lines_.size())
        window.screen->setText("TIP_MSG", lines_[static_cast<std::size_t>(tip)]);
    window.screen->state("TIP_MSG").wrap = true;
}

void FrontEnd::releaseForRace() {
    if (profile_.career)
        profile_.career->releaseViews();
    arcade_.releaseViews();
    custom_.releaseViews();
    for (auto cached = windows_.begin(); cached != windows_.end();) {
        if (screens_.count(cached->first) == 0 && stale_.count(cached->first) == 0)
            cached = windows_.erase(cached);
        else
            ++cached;
    }
}

void FrontEnd::raceEnded(const std::vector<game::ArcadeProgress::Result>& results) {
    raceRequested_ = false;
    raceFailed_ = false;
    bool saveFailed = false;
    if (profile_.place.careerRacePending || (profile_.career && profile_.career->testDrivePending())) {
        returned_ = true;
    } else if (customRacePending_) {
        news_ = false;
        returned_ = true;
    } else {
        const ArcadeScreens::News news = arcade_.finishRace(results);
        news_ = news.finalRaceWon || news.finalRaceUnlocked || news.nextSeriesOpened || news.allSeriesDone;
        saveFailed = !saveArcadeProgress() && !profileName_.empty();
        returned_ = true;
    }
    // The race was handed over: the next arcade or custom loading window asks for its own, and a
    // career race that follows is not taken for this one.
    arcadeRace_.reset();
    customRacePending_ = false;
    const std::string top = navigator_.top();
    if (!top.empty())
        opened(top);
    // Shown over the reopened loading window, which routes on once it is answered.
    if (saveFailed)
        showMessage("save_failed");
}

void FrontEnd::raceFailed() {
    const bool careerRace = !arcadeRace_ && !customRacePending_;
    raceRequested_ = false;
    raceFailed_ = true;
    returned_ = true;
    news_ = false;
    arcadeRace_.reset();
    customRacePending_ = false;
    const std::string top = navigator_.top();
    if (!top.empty())
        opened(top);
    // A message of the career's (its save failed) is shown over the reopened loading window,
    // which goes back once it is answered.
    if (careerRace && profile_.career)
        profile_.career->raceNeverRan(*this);
}

void FrontEnd::testDriveEnded(float a, float b, float c) {
    if (profile_.career && profile_.place.testDriveSlot >= 0)
        profile_.career->testDriveEnded(profile_.place.testDriveSlot, a, b, c);
}

const game::RaceSpec* FrontEnd::pendingCustomRace() const {
    return customRacePending_ ? custom_.pending_.get() : nullptr;
}

void FrontEnd::requestArcadeRace(const game::RaceSpec& race) {
    arcadeRace_ = race;
    raceRequested_ = true;
}

void FrontEnd::setControls(std::unique_ptr<play::ControlsScreen> controls) {
    controls_ = std::move(controls);
    // A controls file the page's save could not read is told of as the other kept files are.
    if (controls_)
        controls_->keptAside = [this](const std::string& kept) { fileKeptAside("controls", kept); };
}

void FrontEnd::setDesktopSize(int width, int height) {
    optionsScreens_.desktopWidth = width;
    optionsScreens_.desktopHeight = height;
}

void FrontEnd::setLanguages(std::vector<assets::Language> languages) {
    optionsScreens_.languages = std::move(languages);
}

void FrontEnd::setDisplayHook(std::function<void(const game::Options&)> hook) { displayHook_ = std::move(hook); }

void FrontEnd::setRecordsPath(std::function<std::string()> path) { recordsPath_ = std::move(path); }

void FrontEnd::setArcadeWriter(std::function<bool(const assets::ArcadeSave&)> write) {
    writeArcade_ = std::move(write);
}

void FrontEnd::setArcadeKeeper(std::function<bool()> keep) { keepArcade_ = std::move(keep); }

void FrontEnd::fileKeptAside(const std::string& what, const std::string& path) { keptFiles_.emplace_back(what, path); }

std::string FrontEnd::messageText(const std::string& message) const {
    const frontend::Flow::Entry* entry = flow_.message(message);
    return entry ? text(*entry) : std::string();
}

void FrontEnd::requestMove(frontend::Navigator::Move move, const std::string& window) {
    navigator_.request(move, window);
}

void FrontEnd::reloadOnOpen(const std::string& window) { stale_.insert(core::toLower(window)); }

void FrontEnd::offerTutorial(const std::string& returnTo) {
    tutorialReturn_ = returnTo;
    showMessage("showoff_tutorial");
}

void FrontEnd::fadeSoundtrackTo(float level) { soundtrackTarget_ = level; }

void FrontEnd::openExtremeSeries() {
    arcade_.progress_->openExtreme();
    saveArcadeProgress();
}

void MenuStats::lap(Part) {}

void MenuStats::frame(int, const gfx::Device::Cost&) {}

}  // namespace tarnvale
