// One race, test drive, show-off run or replay on a track: the records that pass between the
// session and the application shell. The shell fills a Config before it builds the session,
// hands a View and reads an Event every frame, and reads the results once the race has ended.
// All of them are plain values owned by whoever holds them; the heats of a sprint series
// (SprintSeries) are the race screen's.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/math.h"
#include "effects/car_visuals.h"
#include "effects/post_effects.h"
#include "effects/track_effects.h"
#include "effects/weather.h"
#include "platform/gfx_device.h"
#include "platform/input_actions.h"
#include "platform/window.h"
#include "race/collision_mesh.h"
#include "race/driver_behaviour.h"
#include "race/marker_shape.h"
#include "race/race_session.h"
#include "race/replay.h"
#include "scene/car_model.h"
#include "scene/track_model.h"
#include "session/chase_camera.h"
#include "session/crew_speech.h"
#include "session/options_pages.h"
#include "session/pause_menu.h"
#include "session/pixel_hud.h"
#include "session/race_driver.h"
#include "session/race_opening.h"
#include "session/race_screen.h"
#include "session/race_sound.h"
#include "session/race_speech.h"
#include "session/replay_screen.h"
#include "session/tv_camera.h"
#include "ui/ui_screen.h"
#include "views/menu_view.h"
#include "views/options.h"
#include "views/screen_settings.h"

namespace assets {
struct Paint;
struct CarLook;
}  // namespace assets
namespace game {
struct RaceSpec;
struct RaceEntry;
struct Replay;
class RespectFeed;
}  // namespace game

namespace play {

class MusicPlayer;

class TrackSession {
public:
    // What to build. The pointers are borrowed and must outlive the session; the rest is copied
    // whole into the session.
    struct Config {
        std::string gameFolder;
        std::string trackName;
        std::uint64_t route = 0;
        std::string timeOfDay = "noon";
        bool wet = false;
        game::WeatherPreset weather;
        // The player's car; empty means no player car, no reflection cube and no race.
        std::string car;
        const assets::Paint* paint = nullptr;
        // Builds the race itself; without it, or without a car, only the track is shown.
        bool race = false;
        const game::RaceSpec* spec = nullptr;
        // Null means the entries are built from `spec`.
        const std::vector<game::RaceEntry>* entries = nullptr;
        // One look per entry; read only when `entries` is given.
        const std::vector<assets::CarLook>* looks = nullptr;
        // The car watched when the player has none, taken modulo the car count.
        int spectateCar = 0;
        // Seeds the weather and the track effects (below 2 seeds with 1); stored in replays.
        int raceIndex = 0;
        const game::Replay* replay = nullptr;
        // Seconds of `replay` simulated before the first frame.
        float replayTime = 0.0f;
        bool autopilot = false;
        bool playOpening = true;
        bool motionBlur = true;
        bool widescreen = false;
        bool withSound = true;
        bool effectsVariant = false;
        bool recordAlways = false;
        // 0 off, 1 low, 2 medium, 3 high.
        int reflections = 3;
        float sfxVolume = 1.0f;
        float steeringSensitivity = 0.5f;
        bool useWheel = false;
        bool speedSteering = true;
        // Receives a new best lap time or show-off score: route, car, value.
        std::function<void(const std::string&, const std::string&, float)> submitRecord;
        // Where the lap records are kept now, asked afresh for every run, since a record set in
        // one run may make the file the next one reads; when set, it gives the screen settings'
        // records file.
        std::function<std::string()> recordsPath;
        bool forceFeedback = true;
        float feedbackStrength = 0.5f;
        bool autoGears = true;
        bool hardAi = false;
        float trackDetail = 0.75f;
        bool shadows = true;
        std::string controlsFile;
        // Empty means the window's settings folder.
        std::string settingsFolder;
        // A WAV file that records the race sound; empty records nothing.
        std::string soundRecording;
        int viewParam = 0;
        ScreenSettings screenSettings;
        bool withPauseMenu = false;
        bool allowExposure = false;
        bool mirror = false;
        bool renderWhilePaused = false;
        // When present, the user's options override the option fields above; the pause menu's
        // options pages change them.
        game::Options* options = nullptr;
        // Makes the front end's options pages for the pause menu; empty: no options pages.
        std::function<std::unique_ptr<OptionsPages>(game::Options&, const std::vector<std::string>&,
                                                    std::function<void()>)>
            makeOptionsPages;
        std::function<void()> optionsApplied;
        std::function<void()> saveOptions;
        std::function<void(const std::string&)> uiSound;
        // Formats an amount of money; when empty, "$" and the amount grouped by thousands.
        std::function<std::string(int)> moneyText;
        std::string notYet = "Not in Tarnvale yet";
        MusicPlayer* music = nullptr;
        std::shared_ptr<game::RespectFeed> respect;
        bool career = false;
        float showOffDiscount = 0.0f;
    };

    // The caller's camera for one frame, used while the session's own cameras are off.
    struct View {
        core::Mat4 view;
        core::Vec3 eye;
        float distance = 0.0f;
    };

    // What the pause menu reports: 0 nothing, 1 the player chose to leave the race.
    struct Event {
        int value = 0;
    };

    // The player's result of a race or of a whole sprint series.
    struct Outcome {
        bool finished = false;
        int place = 0;
        int seriesPlace = 0;
        float showOffScore = 0.0f;
        bool challengeFailed = false;
    };

    // One car's end-of-race record, taken from the race model's car.
    struct CarFinish {
        bool finished = false;
        float finishTime = 0.0f;
        // One level per dent cell, in cell order.
        std::array<float, 256> dents = {};
        bool steeringDamaged = false;
        bool turboBlown = false;
        bool nitrousLeak = false;
        bool frontDamaged = false;
        bool frontWrecked = false;
        float tyreWear = 0.0f;
        float brakeWear = 0.0f;
        float nitroLeft = 0.0f;
        // A sprint series' points and race time over every heat so far; 0 outside a sprint.
        int seriesPoints = 0;
        float seriesTime = 0.0f;
    };

    // Contacts per crew, driver ids 0 to 8.
    using Contacts = std::array<int, 9>;

    // One complete result of the live race, kept while a replay is shown.
    struct LiveResult {
        std::vector<CarFinish> finishes;
        Contacts contacts = {};
        std::vector<game::RaceSession::Standing> standings;
        float standingsTime = 0.0f;
        // The race clock and the player's outcome when the result was taken.
        float clock = 0.0f;
        Outcome player;
    };

    // A show-off route without a finish makes the run endless: this many laps.
    static constexpr int kEndlessLaps = 9999;

    // The show-off score factor of the player's car: its value scaled into 1..3, lowered by the
    // discount, never below 0.3.
    static float showOffFactor(float carValue, float discount);
    // The faces (bit f for face f) of the player's reflection cube to re-render this frame:
    // at most six, or three at the lower levels, and no more than the target's faces-per-frame
    // limit. Three faces alternate between the even and odd faces by frame; another count walks
    // round the cube from `faceCursor`, which moves on past the faces taken.
    static unsigned reflectionFaces(int reflections, int faceLimit, std::uint64_t frame, int& faceCursor);
    // The seed of the weather and the track effects: the race index, or 1 below 2.
    static std::uint32_t effectsSeed(int raceIndex);
    // An amount of money through the config's formatter, or "$" and the amount grouped by thousands.
    static std::string moneyText(const Config& config, int amount);
    // The power of the player's steering curve at a sensitivity (clamped to 0..1).
    static float steeringPower(float sensitivity);

    // Builds the track, the player's car and, for a race, everything of the race. Throws
    // std::runtime_error "the route has no collision (.cld)" for a route without collision, and
    // lets the readers' errors pass; a throw gives back everything made on the device.
    TrackSession(gfx::Device& device, platform::Window& window, const Config& config);
    // Centres a force-feedback wheel, then gives everything back to the device.
    ~TrackSession();
    TrackSession(const TrackSession&) = delete;
    TrackSession& operator=(const TrackSession&) = delete;

    // Copies the user's options into the config; nothing without options.
    void takeOptions();
    // Track detail and shadows to the track model and the effects.
    void applySceneOptions();
    bool exposureOn() const;
    // (Re)builds the zones and the track effects.
    void makeEffects();
    // Re-applies the user's options to the running race.
    void applyOptions();
    // The crew radio of a crew race.
    void startSpeech();
    // Re-renders the faces (bit f = face f) of the player's reflection cube.
    void renderCarEnvironment(unsigned faceMask);
    // Re-renders this frame's share of the reflection cube's faces.
    void renderReflection();

    // The live race's result at this moment.
    LiveResult currentResult() const;
    // The result the shell hands on after the race: while a replay shows, the live race's kept
    // result, else the current one.
    LiveResult result() const;
    // The player's result of this race, or of the sprint series so far.
    Outcome outcome() const;
    // The results the shell reads after the race; while a replay shows, those of the live race.
    std::vector<CarFinish> carFinishes() const;
    Contacts crewContacts() const;
    const std::vector<game::RaceSession::Standing>& standingsBeforeFinish() const;
    float standingsBeforeFinishTime() const;

    // Starts the race again, or as the replay `replay`; `fromStart` (the pause menu's restart)
    // starts the sprint series over and plays the opening again.
    void restart(const game::Replay* replay, bool fromStart);
    // Shows the game window `window` while a replay is prepared.
    void waitForReplay(const char* window);
    void stepSpeech(float dt);
    // What the crew radio is told of car `car` and of the player (`player` the player's car or -1).
    game::CrewSpeech::Car speechCar(int car, int player) const;
    game::CrewSpeech::Player speechPlayer() const;
    // The music volume while the crew radio runs, ducked while it speaks.
    float speechMusicVolume(bool speaking) const;
    // The cars of the crew panel's rows: the player's crew mates, at most three.
    std::vector<int> crewRows() const;
    void stepCrewPanel(float dt);
    // Wheel force feedback and pad rumble; `racing` on live frames before the player finished.
    void updateFeedback(float dt, bool racing);
    // One frame of the pause menu; true while it holds the race.
    bool paused(float dt, Event& event);
    // Hands the run's record to the lap records: a show-off run's score truncated toward zero
    // when above 0 (its record slot keeps a score, higher is better), any other run's best lap.
    void submitRunRecord();
    // Takes the records file for the run about to start from `recordsPath`.
    void lookUpRecordsFile();
    void submitBestLap();
    void submitShowOff(float score);
    void setChasing(bool on);

    // One presented frame; 1 when the race is over and the shell collects the results.
    int update(float dt);
    void cameras(float dt, bool openingEnded);
    void draw(const View& view, float dt, float time, bool hud);
    void drawBlack();
    void drawMirror();

    std::optional<LiveResult> keptResult;
    float lastSpeed = 0;
    int lastSpeedCar = -1;
    unsigned blackQuad = 0;
    unsigned mirrorQuad = 0;
    gfx::Device& device;
    platform::Window& window;
    Config config;
    std::unique_ptr<scene::TrackModel> track;
    std::unique_ptr<scene::CarModel> playerModel;
    OwnedTexture reflectionCube;
    std::unique_ptr<PuddleMirror> puddles;
    std::unique_ptr<physics::CollisionMesh> collision;
    std::unique_ptr<input::Actions> driverActions;
    std::unique_ptr<input::Actions> uiActions;
    std::unique_ptr<RaceDriver> driver;
    // What the race screen and the effects read of `driver`.
    std::unique_ptr<RaceScreenCars> screenCars;
    std::unique_ptr<RaceOpening::Driver> openingCars;
    std::unique_ptr<RaceCars> effectCars;
    game::Replay liveReplay;
    game::Replay shownReplay;
    SprintSeries series;
    std::unique_ptr<RaceScreen> screen;
    std::unique_ptr<ReplayScreen> replayScreen;
    std::unique_ptr<scene::UiScreen> waitScreen;
    // Windows of the race the game's files cannot give, each logged once.
    MissingWindows missingWindows{"race"};
    float waitTime = 0;
    std::unique_ptr<game::Weather> weatherState;
    game::TrackZones zones;
    std::unique_ptr<TrackEffects> effects;
    std::unique_ptr<RaceSound> sound;
    std::unique_ptr<RaceSpeech> speech;
    std::unique_ptr<game::CrewSpeech> crewSpeech;
    std::vector<int> mateCars;
    int rivalCar = -1;
    std::array<float, 3> flashTime{};
    float blinkTime = 0;
    std::array<bool, 6> tacticsHeld{};
    std::unique_ptr<RaceOpening> opening;
    std::unique_ptr<MotionBlur> blur;
    std::unique_ptr<Exposure> exposure;
    std::unique_ptr<PauseMenu> pauseMenu;
    bool pauseRequested = false;
    bool hudInOpening = false;
    bool selectHeld = false;
    game::ChaseCamera chase;
    game::TvCamera tv;
    bool ownCameras = false;
    bool cameraFinishSeen = false;
    bool exposureAllowed = false;
    int viewedCar = -1;
    bool spectatorSelectHeld = false;
    std::vector<NameTag> nameTags;
    std::vector<std::pair<int, int>> tagAmounts;
    float tagsTime = 0;
    int frame = 0;
    FrameStats stats;
    int faceCursor = 0;
    std::vector<Outcome> outcomes;
    bool playerFinishedSeen = false;
    game::WheelFeedback feedback;
    bool feedbackStopped = false;
    // The reflection cube's centre taken before the race step starts on the worker, so that
    // faces rendered meanwhile read nothing of the race model.
    std::optional<core::Vec3> stepCentre;

private:
    void build();
    void stopTv();
    std::string crewRowText(int car) const;
    // The player's car has finished; without one, every car.
    bool finished() const;
    // Neither a replay panel nor a replay to show.
    bool live() const;
    int followedCar() const;
    TrackEffects::View effectsView(const gfx::FrameParams& params, bool covered, float width, float height) const;
    void buildRace(std::vector<game::RaceEntry>& entries, std::vector<assets::CarLook>& looks);
    void fillNameTags();
    core::Vec3 reflectionCentre() const;
    void lightPlayerModel();
};

}  // namespace play
