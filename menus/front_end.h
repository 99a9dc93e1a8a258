// The controller of everything shown between races: the window stack of the screen flow run in
// fixed 1/60 s menu steps, the cache of loaded windows with a clock per open window, the modal
// message box and what each answer does, texts composed from the game's lines, the change of
// language, what each kind of window does when it opens, is stepped and closes, and the hand-off
// of a chosen race to the shell and of its results back. Its state is its own: the shell and the
// career's glue drive it through its named operations.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "gamedata/arcade_save.h"
#include "gamedata/race_spec.h"
#include "menus/arcade_progress.h"
#include "menus/arcade_screens.h"
#include "menus/custom_screens.h"
#include "menus/extras_screens.h"
#include "menus/front_end_career.h"
#include "menus/front_end_profile.h"
#include "menus/options.h"
#include "menus/options_screens.h"
#include "menus/profile_screens.h"
#include "menus/soundtrack_screen.h"
#include "platform/gfx_device.h"
#include "race/car_value.h"
#include "ui/flow.h"
#include "ui/menu_input.h"
#include "ui/navigator.h"
#include "views/controls_screen.h"
#include "views/front_end_audio.h"
#include "views/front_end_window.h"
#include "views/movie_player.h"
#include "views/msg_box.h"
#include "views/music_player.h"
#include "views/screen_fade.h"
#include "views/screen_settings.h"

namespace front_end_testing {
class OpenFrontEnd;
}

namespace tarnvale {

class FrontEnd {
public:
    // One per open window, made when it opens and erased when it closes.
    struct Screen {
        float clock = 0;    // seconds stepped on top since it opened
        float skipAt = -1;  // the clock at which a skip key was first seen; -1 none
    };

    // The profile store's hooks, given by the shell.
    struct ProfileActions {
        std::function<std::vector<std::string>()> names;
        // Reads the profile's arcade save and makes it current; whether it read.
        std::function<bool(const std::string& name)> select;
        std::function<bool(const std::string& name)> exists;
        std::function<bool(const std::string& name, const std::string& crew, int logo, int phone,
                           const assets::ArcadeSave& save)>
            create;
        std::function<bool(const std::string& name)> remove;
    };

    // Builds every family and asks for the start window; nothing opens before the first step.
    FrontEnd(gfx::Device& device, const play::ScreenSettings& settings, frontend::Flow flow,
             std::vector<std::string> lines, const std::string& start, game::Options& options,
             std::function<void()> onOptionsChanged);
    ~FrontEnd();
    FrontEnd(const FrontEnd&) = delete;
    FrontEnd& operator=(const FrontEnd&) = delete;

    // One menu step: `pressed` when a key went down since the last frame (first step of a frame
    // only), `held` while any key is down.
    void step(frontend::UiCode code, const frontend::UiKeys& keys, bool pressed, bool held, float dt);
    void draw(gfx::Device& device, float width, float height, float clock, float dt);
    // The cached window, loaded on first use from the layout its entry names in "ui". A layout
    // the game's files cannot give is logged once and gives an empty window that shows nothing.
    play::FrontEndWindow& window(const std::string& name);

    void follow(const frontend::Flow::Route& route);
    // Follows the window's route for the word; nothing when the window does not bind it.
    void followWord(const std::string& window, const std::string& word);
    void followCustom(const std::string& window, CustomScreens::Choice choice);

    // Messages, texts and language.
    void showMessage(const std::string& name);
    void stepMessage(frontend::UiCode code, float dt);
    std::string text(const frontend::Flow::Entry& entry) const;
    void applyCaptions(const std::string& window);
    void changeLanguage(const std::string& window);
    void readVexText();

    // Windows of each kind.
    void opened(const std::string& name);
    void closed(const std::string& name);
    void stepScreen(const std::string& name, frontend::UiCode code, bool pressed, bool held, float dt);

    // Profiles, tutorial, cheats and the soundtrack in menus: the families' own steps, filled in
    // with the profile and tutorial pages.
    void openProfiles(play::FrontEndWindow& window);
    void stepProfiles(play::FrontEndWindow& window, frontend::UiCode code);
    void stepCreate(const std::string& window, const std::string& kind, frontend::UiCode code);
    void saveNewProfile();
    void openTutorial(play::FrontEndWindow& window);
    // Plays a tutorial movie by its menu word ("boot", "what" or a movie's own name).
    void playTutorial(play::FrontEndWindow& window, const std::string& which);
    void stepTutorial(play::FrontEndWindow& window, frontend::UiCode code);
    // What became of the cheat: `notSaved` when the career it changed or the unlocked arcade
    // progress could not be saved into the current profile, `noCareer` (`arcadeOnly` for "all")
    // when the profile has no career to apply it to.
    CheatResult applyCheat(const std::string& effect);
    void switchToSoundtrack();
    void restoreMenuMusic();
    void stepSoundtrack(float dt);

    void type(char ch);
    void setShiftHeld(bool held);
    void setPromptPad(bool pad);
    void setProfiles(ProfileActions actions, std::string current);
    // The career's screens, built above the menus; null leaves every career window to its layout.
    void setCareer(std::unique_ptr<FrontEndCareer> career);
    void setMusicPlayer(play::MusicPlayer* player);

    // Makes a profile's arcade save the current progress; a save whose series do not fit the
    // races leaves a fresh progress.
    void loadArcadeSave(const assets::ArcadeSave& save);
    // A fresh progress with no save held, as a new profile's.
    void clearArcadeProgress();
    // The profile's arcade section could not be read: a fresh progress with no save held, which
    // keeps the section aside before its first save, as a refused save does.
    void arcadeSaveUnreadable();
    // The current profile changed: the profile's state is replaced whole, the open career and the
    // career pages' state dropped unsaved, so that nothing of one profile is ever written into
    // another; the arcade save the profile store's hook made current is kept.
    void leaveProfile();
    // The career mode; null without one.
    FrontEndCareer* career() const { return profile_.career.get(); }
    // The career pages' slots and flags of the current profile.
    CareerPlace& careerPlace() { return profile_.place; }
    const CareerPlace& careerPlace() const { return profile_.place; }
    // Stores the arcade progress and its unlocks in the current profile; false when it cannot.
    // Without a current profile nothing is written.
    bool saveArcadeProgress();
    void applyDisplay(const game::Options& options);
    // The options could not be stored: "save_failed" is shown once no other message is up.
    void optionsNotSaved();
    void openCareerLoading(play::FrontEndWindow& window);

    // The race hand-off.
    void releaseForRace();
    // After every race that ran.
    void raceEnded(const std::vector<game::ArcadeProgress::Result>& results);
    // When the pending race could not be set up: nothing is recorded (a career meeting gives back
    // what it took), and the loading window goes back with the message "race_failed".
    void raceFailed();
    void testDriveEnded(float a, float b, float c);
    // A loading window asked for its race; the shell takes the pending one.
    bool raceRequested() const { return raceRequested_; }
    // The pending arcade race, and the custom race when it is the pending one; null when none.
    const game::RaceSpec* pendingArcadeRace() const { return arcadeRace_ ? &*arcadeRace_ : nullptr; }
    const game::RaceSpec* pendingCustomRace() const;
    bool customRacePending() const { return customRacePending_; }
    // Asks the shell for the pending race, or for this arcade race, as a loading window does.
    void requestRace() { raceRequested_ = true; }
    void requestArcadeRace(const game::RaceSpec& race);
    // A race has been handed back and the loading window has not yet moved on; the race handed
    // back was never run.
    bool raceHandedBack() const { return returned_; }
    bool raceNeverRan() const { return raceFailed_; }
    // The player chose to leave the program; a quit that the program's loop has not acted on can
    // be forgotten.
    bool quitRequested() const { return quit_; }
    void forgetQuit() { quit_ = false; }

    // What the shell installs.
    void setControls(std::unique_ptr<play::ControlsScreen> controls);
    // The desktop's size and the installed languages, which the options pages offer.
    void setDesktopSize(int width, int height);
    void setLanguages(std::vector<assets::Language> languages);
    // Applies display options to the program's window.
    void setDisplayHook(std::function<void(const game::Options&)> hook);
    // The lap records file's path, read by the records page.
    void setRecordsPath(std::function<std::string()> path);
    // Writes the current profile's arcade section.
    void setArcadeWriter(std::function<bool(const assets::ArcadeSave&)> write);
    // Keeps the current profile's arcade section as it stands beside its save; false when it
    // cannot. Called before the first save over a section that was refused or not readable.
    void setArcadeKeeper(std::function<bool()> keep);
    // A player file that could not be read was kept aside: the message "kept_" + what is shown
    // with the copy's path once no other message is up, each such file once, in turn.
    void fileKeptAside(const std::string& what, const std::string& path);

    // What the front end shares with the shell and the career's glue.
    gfx::Device& device() const { return device_; }
    const play::ScreenSettings& settings() const { return settings_; }
    // The game's UI text lines in the current language; one vector, kept in place across a
    // change of language, so that whoever holds a reference reads the new lines.
    const std::vector<std::string>& lines() const { return lines_; }
    const game::Options& options() const { return options_; }
    const frontend::Flow& flow() const { return flow_; }
    // The menu sounds and music, speech and movie sound; the career pages set the music's share.
    play::FrontEndAudio& audio() { return audio_; }
    const play::FrontEndAudio& audio() const { return audio_; }
    play::MoviePlayer& movies() { return movies_; }
    frontend::UiSounds& sounds() { return sounds_; }
    // The keys of the current step.
    const frontend::UiKeys& keys() const { return keys_; }
    // Seconds of menu steps since construction.
    double clock() const { return clock_; }
    // The composed text of a flow message; empty without one.
    std::string messageText(const std::string& message) const;
    // The message box shown; null when none.
    const play::MsgBox* messageBox() const { return messageBox_.get(); }

    // The window stack as it stands; moves go through requestMove.
    const frontend::Navigator& navigator() const { return navigator_; }
    void requestMove(frontend::Navigator::Move move, const std::string& window = {});
    // The window's cached copy is dropped and loaded again when it opens next.
    void reloadOnOpen(const std::string& window);
    // Shows the offer of the show-off tutorial; declined, it goes to `returnTo`.
    void offerTutorial(const std::string& returnTo);
    // The share of the game's music player in menus fades to `level` (0 to 1).
    void fadeSoundtrackTo(float level);
    float soundtrackTarget() const { return soundtrackTarget_; }
    // The career is complete: the extreme arcade series opens and the progress is saved.
    void openExtremeSeries();

private:
    // The menus' own tests read and set the state through a subclass of theirs.
    friend class front_end_testing::OpenFrontEnd;

    gfx::Device& device_;
    game::Options& options_;
    play::ScreenSettings settings_;
    frontend::Flow flow_;
    std::vector<std::string> lines_;
    frontend::Navigator navigator_;
    std::map<std::string, std::unique_ptr<play::FrontEndWindow>> windows_;
    std::map<std::string, Screen> screens_;
    std::set<std::string> stale_;
    std::unique_ptr<play::MsgBox> messageBox_;
    std::string messageName_;
    // Windows loaded by name that the game's files cannot give, each logged once.
    play::MissingWindows missing_{"front end"};
    play::FrontEndAudio audio_;
    play::MoviePlayer movies_;
    ArcadeScreens arcade_;
    CustomScreens custom_;
    game::LoadingTips loadingTips_;
    ExtrasScreens extras_;
    // Everything of the current profile; a change of profile replaces it whole.
    FrontEndProfile profile_;
    play::ScreenFade fade_;
    ProfileScreens profileScreens_;
    std::optional<game::RaceSpec> arcadeRace_;
    bool customRacePending_ = false;
    bool showoffOffered_ = false;
    std::string tutorialReturn_;
    // The menu window that led to the profile list: Back on the list returns there. Empty while
    // the list was only reached at the start, where Back follows the list's own route.
    std::string profilesReturn_;
    std::vector<std::string> profileNames_;
    std::string profileName_;
    ProfileActions profileActions_;
    std::string chosenProfile_;
    std::function<bool(const assets::ArcadeSave&)> writeArcade_;
    std::function<bool()> keepArcade_;
    // The kept player files still to be told of, as (what, path); the path of the one shown.
    std::vector<std::pair<std::string, std::string>> keptFiles_;
    std::string keptShown_;
    bool promptPad_ = false;
    bool arcadeSavePending_ = false;
    std::function<void(const game::Options&)> displayHook_;
    game::Options displayBackup_;
    float displayKeepClock_ = 0;
    std::function<std::string()> recordsPath_;
    std::vector<std::string> vexLines_;
    play::OptionsScreens optionsScreens_;
    // The shell makes the controls page, which needs the input devices.
    std::unique_ptr<play::ControlsScreen> controls_;
    std::unique_ptr<play::SoundtrackScreen> soundtrack_;
    bool windowMoved_ = false;
    std::function<void()> onOptionsChanged_;
    bool optionsNotSaved_ = false;
    frontend::UiKeys keys_;
    frontend::UiSounds sounds_;
    bool quit_ = false;
    bool raceRequested_ = false;
    bool returned_ = false;
    // The race handed back was never run; the loading window says so when it goes back.
    bool raceFailed_ = false;
    bool news_ = false;
    // The top window before this step's move, the window an arcade or custom loading window was
    // reached from, and whether that loading window has routed on after its race and, that
    // route dropped, gone back.
    std::string topBeforeMove_;
    std::string loadingFrom_;
    bool loadingRoutedOn_ = false;
    bool loadingWentBack_ = false;
    double clock_ = 0;
    play::MusicPlayer* musicPlayer_ = nullptr;
    float soundtrackLevel_ = 0;
    float soundtrackTarget_ = 0;
    double soundtrackTime_ = 0;

    // The cached window, loaded on first use; empty (its `missing` set) when its layout cannot be
    // loaded.
    play::FrontEndWindow& cachedWindow(const std::string& name);
    // Whether the window can be shown; when its layout cannot be loaded, logs it, shows the
    // message "window_missing" and answers false (throws while no window is open).
    bool windowLoads(const std::string& name);
    // The lower-cased "kind" of the window's entry; empty without one.
    std::string kindOf(const std::string& window) const;
    // The options page results shared by the option page kinds.
    void stepOptionsPage(const std::string& name, const std::string& kind, frontend::UiCode code, float dt);
    void stepMenu(const std::string& name, const std::string& kind, const frontend::Flow::Entry& entry,
                  frontend::UiCode code);
    // Runs the window's script command bound to a key that went down in this step; true when its
    // page carried one out.
    bool runCommand(const std::string& name, const std::string& kind, const frontend::Flow::Entry& entry,
                    play::FrontEndWindow& shown);
    void stepArcade(const std::string& name, const std::string& kind, play::FrontEndWindow& shown,
                    frontend::UiCode code);
    void stepLoading(const std::string& name, const std::string& kind);
    void stepCareerLoading(const std::string& name);
    void stepSaving(const Screen& screen, const frontend::Flow::Entry& entry);
    bool transitionsRunning(const std::string& name);
    // A loading window that has waited too long for its race goes back as after a failed set-up.
    // True when it gave up.
    bool giveUpWaiting(const std::string& name, const Screen& screen);
    // After a return: shows "race_failed" when the race was never run.
    void showRaceFailure();
    // The selected arcade race becomes the pending one, when there is one.
    void pendArcadeRace();
};

// Profiling hooks of the shell's main loop; both do nothing.
class MenuStats {
public:
    enum class Part : std::int32_t { BeforeSteps = 0, AfterSteps = 1, Presented = 2 };

    void lap(Part part);
    void frame(int steps, const gfx::Device::Cost& cost);
};

}  // namespace tarnvale
