// The race session's construction and teardown, the options it takes from the player, the crew
// radio's start and the player's reflection cube.
#include "session/track_session.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "core/game_files.h"
#include "core/log.h"
#include "gamedata/languages.h"
#include "gamedata/track_collision.h"
#include "platform/controls_loading.h"
#include "race/car_value.h"
#include "race/race_entry.h"
#include "race/race_parts.h"
#include "race/race_track.h"
#include "race/show_off_areas.h"
#include "scene/atmosphere_file.h"
#include "scene/environment_map.h"
#include "views/controls_presets.h"
#include "views/music_player.h"

namespace play {

namespace {

constexpr unsigned kCubeSize = 128;
constexpr float kCollisionCell = 1000;
constexpr int kFreeDriveLaps = 1000;
constexpr float kShowOffMinutes = 3;
constexpr float kStepSeconds = 1.0f / 60;
constexpr float kMusicVolumeWithoutOptions = 0.9f;
constexpr float kSoloCountdown = 4.0f;
constexpr float kCentringSpring = 0.5f;
// The game text lines of the name tags: crew names from 108 + the crew number, and the word
// before an amount of money.
constexpr std::size_t kCrewNameLine = 108;
constexpr std::size_t kAmountLine = 1929;

// A null spec is of no kind, so a free drive fails each of these tests without a check of its own.
bool kindIs(const game::RaceSpec* spec, const char* kind) { return spec && spec->type == kind; }

// An index beyond the loaded texts gives an empty text, so a short text file costs a label and not
// the race.
std::string lineOf(const std::vector<std::string>& lines, std::size_t index) {
    return index < lines.size() ? lines[index] : std::string();
}

// A track marker as the zones read it: a marker node of the recorded shape.
assets::DlhNode markerNode(const std::string& name, const assets::DlhMarker& shape) {
    assets::DlhNode node;
    node.type = 6;
    node.name = name;
    node.volumeKind = shape.kind;
    node.boxFirst = shape.boxFirst;
    node.boxSecond = shape.boxSecond;
    node.sphereCentre = shape.sphereCentre;
    node.sphereRadius = shape.sphereRadius;
    return node;
}

}  // namespace

// Sensitivity 0 gives the power 2.45, 0.5 gives 1.625 and 1 gives 0.8, so a higher sensitivity
// means a lower power.
float TrackSession::steeringPower(float sensitivity) {
    return (1.0f - std::clamp(sensitivity, 0.0f, 1.0f)) * 1.65f + 0.8f;
}

TrackSession::TrackSession(gfx::Device& gfxDevice, platform::Window& platformWindow, const Config& sessionConfig)
    : device(gfxDevice), window(platformWindow), config(sessionConfig), reflectionCube(gfxDevice), stats() {
    // The options go into the config before anything is built, because `build` and `buildRace`
    // read most settings from the config alone.
    takeOptions();
    build();
}

TrackSession::~TrackSession() {
    if (config.useWheel) {
        if (platform::ForceFeedback* wheel = window.forceFeedback()) {
            // The running effects are stopped before the spring is set, so that the wheel is left
            // with the centring spring alone.
            wheel->stopAll();
            wheel->condition(0, platform::ForceFeedback::Spring, kCentringSpring, kCentringSpring);
        }
    }
    // The effects go first: they hold the device's textures and the cars' visuals.
    effects.reset();
    if (reflectionCube.handle != 0) {
        device.destroyTexture(reflectionCube.handle);
        // Cleared so that the member no longer names the destroyed texture when its own turn to be
        // torn down comes.
        reflectionCube.handle = 0;
    }
    if (blackQuad != 0)
        device.destroyMesh(blackQuad);
    if (mirrorQuad != 0)
        device.destroyMesh(mirrorQuad);
    // The rest goes in the reverse of the members' order.
}

// Called again for each new player model, since the lights are set on the model itself.
// `buildRace` uses the same night or wet rule for the driver's cars.
void TrackSession::lightPlayerModel() {
    const bool headlights = track->night || config.wet;
    playerModel->setLights(false, false, headlights);
}

// The order matters: the track comes first because the car, the race and the effects read it, and
// `buildRace` comes before the screen, the effects and the sound, which take the race's cars.
// `driver` stays null when there is no race, and the later steps test it for that.
void TrackSession::build() {
    track = std::make_unique<scene::TrackModel>(device, config.gameFolder, config.trackName, config.route,
                                                config.timeOfDay, config.wet, config.weather.atmosphere);
    // Without a car the handle stays 0, which makes `renderCarEnvironment` return at once.
    if (!config.car.empty())
        reflectionCube.handle = device.createRenderCube(kCubeSize);
    if (config.wet)
        puddles = std::make_unique<PuddleMirror>(device);
    if (!config.car.empty()) {
        playerModel = std::make_unique<scene::CarModel>(device, config.gameFolder, config.car, config.paint, nullptr,
                                                        false, nullptr, nullptr);
        if (!track->spline.gridPoints.empty()) {
            const assets::GridPoint& point = track->spline.gridPoints.front();
            const float c = std::cos(point.heading);
            const float s = std::sin(point.heading);
            core::Mat4 placement;
            // A turn about the y axis by the grid point's heading, with the point's position as
            // the fourth value of each row; heading 0 leaves the axes unturned.
            placement.m = {c, 0, s, point.x, 0, 1, 0, point.y, -s, 0, c, point.z, 0, 0, 0, 1};
            playerModel->setPlacement(placement);
        }
        lightPlayerModel();
        // 63 has bits 0 to 5 set, so all six faces are drawn. The effects do not exist yet, so
        // this image has no light flares; `makeEffects` renders the cube again with them.
        renderCarEnvironment(63);
    }

    if (config.race && playerModel) {
        std::vector<game::RaceEntry> entries;
        std::vector<assets::CarLook> looks;
        buildRace(entries, looks);
    }

    const game::RaceSpec* spec = config.spec;
    // Has to run before the race screen is built, because the screen takes its settings from this
    // config.
    lookUpRecordsFile();
    screen = std::make_unique<RaceScreen>(device, config.screenSettings, track.get(), screenCars.get(), spec,
                                          kindIs(spec, "Sprint") ? &series : nullptr, config.respect.get());
    screen->uiSound = config.uiSound;
    screen->careerEvent = config.career;

    // Needs both the race's cars and the texts the screen has loaded, so it cannot move into
    // `buildRace`.
    if (driver && spec)
        fillNameTags();
    if (driver) {
        std::optional<assets::AtmosphereFile> atmosphere;
        if (track->hasAtmosphere)
            atmosphere.emplace(track->atmosphereText);
        weatherState = std::make_unique<game::Weather>(atmosphere ? &*atmosphere : nullptr,
                                                       effectsSeed(config.raceIndex));
    }
    makeEffects();
    // Rendered after `makeEffects`, since the callback adds the light flares to the track's static
    // reflections.
    track->renderStaticEnvironment([this](gfx::Device&, const core::Vec3& position) {
        if (effects && effects->lightFlares)
            effects->lightFlares->drawReflections(position);
    });

    // Everything below belongs to a race; showing only a track or a parked car ends here.
    if (!driver)
        return;
    const bool replay = config.replay != nullptr;
    // The speech bank is loaded only for a live career race. `startSpeech` needs the bank and the
    // driver, and leaves the radio out if the bank gave no lines.
    if (config.withSound && spec && spec->career && !replay) {
        speech = std::make_unique<RaceSpeech>(config.gameFolder, assets::language().letter);
        startSpeech();
    }
    // Made after the effects and the collision mesh, because the track sounds read the effects'
    // definitions and the mesh is handed over here.
    if (config.withSound) {
        sound = std::make_unique<RaceSound>(config.gameFolder, *driver, config.weather, config.wet,
                                            config.soundRecording);
        sound->setVolume(config.sfxVolume);
        if (sound->audio)
            sound->audio->setWetnessMap(track->puddleMap ? &*track->puddleMap : nullptr);
        if (effects)
            sound->setTrackSounds(*track, effects->defs);
        sound->setCollisionMesh(collision.get());
    }
    if (spec && !replay && config.playOpening && !kindIs(spec, "Solo"))
        opening = std::make_unique<RaceOpening>(config.gameFolder, config.trackName, *track, collision.get(),
                                                *openingCars, liveReplay, config.screenSettings.names.trackDistricts);
    if (spec && !replay && kindIs(spec, "Solo")) {
        // A Solo run has no opening and starts with a countdown instead: the clock begins at -4,
        // and state 0 goes with a clock before the start, as it does for a replay with a
        // countdown.
        driver->session.clock = -kSoloCountdown;
        driver->session.state = 0;
    }
    if (config.withPauseMenu) {
        PauseMenu::OptionsHooks hooks;
        hooks.options = config.options;
        hooks.changed = [this] {
            applyOptions();
            if (config.optionsApplied)
                config.optionsApplied();
        };
        // Some pages put their choices into the options only on DONE, without a change: a page
        // left applies what it put there to this race, then the options are saved.
        hooks.pageClosed = [this, applied = hooks.changed] {
            // `applied` is a copy of `changed`, because `hooks` is a local that is moved into the
            // menu below.
            applied();
            if (config.saveOptions)
                config.saveOptions();
        };
        hooks.makePages = config.makeOptionsPages;
        pauseMenu = std::make_unique<PauseMenu>(device, config.screenSettings, screen->texts, config.uiSound,
                                                config.notYet, std::move(hooks));
        if (kindIs(spec, "TestDrive"))
            pauseMenu->setTestDrive();
    }
    // A free drive has no spec and leaves the music as it was.
    if (config.music && spec) {
        config.music->setVolume(config.options ? config.options->music : kMusicVolumeWithoutOptions);
        config.music->setPaused(false);
        config.music->next();
    }
}

// Fills `entries` and `looks`, which belong together by index, and makes the driver from them. The
// collision mesh, the controls and the final player model come first, then the driver, then its
// flags, the grid and the replay state, each of which relies on the step before it.
void TrackSession::buildRace(std::vector<game::RaceEntry>& entries, std::vector<assets::CarLook>& looks) {
    const game::RaceSpec* spec = config.spec;
    track->distanceCull = true;
    ownCameras = true;
    chase.widescreen = config.widescreen;
    exposureAllowed = true;
    // A size of 0 or less is raised to 1 before the conversion, where a negative value would turn
    // into a huge unsigned one.
    blur = std::make_unique<MotionBlur>(device, static_cast<unsigned>(std::max(1, config.screenSettings.width)),
                                        static_cast<unsigned>(std::max(1, config.screenSettings.height)));
    // The same condition as `exposureOn`; `applyOptions` makes or drops the exposure later when
    // the option changes.
    if (config.allowExposure && (!config.options || config.options->lightFlares))
        exposure = std::make_unique<Exposure>(device, targetLimits().framesLate);

    core::GameFiles files(config.gameFolder);
    files.mount("scripts.dat");
    const std::string folder = config.settingsFolder.empty() ? platform::findSettingsFolder() : config.settingsFolder;
    const std::vector<input::ActionMap> maps =
        config.options ? loadPlayerControls(files, config.options->controlsPreset, folder, config.controlsFile)
                       : input::loadControls(files, input::userControlsFile(config.controlsFile, folder),
                                             assets::language().letter);
    driverActions = std::make_unique<input::Actions>(maps, "DRIVER1", input::Seat{});
    uiActions = std::make_unique<input::Actions>(maps, "UI", input::Seat{});

    const std::optional<std::vector<unsigned char>> cld = track->readRouteFile(".cld");
    // Checked before the driver is made, which takes the collision mesh.
    if (!cld)
        throw std::runtime_error("the route has no collision (.cld)");
    collision = std::make_unique<physics::CollisionMesh>(assets::parseTrackCollision(*cld, "cld"), kCollisionCell);
    core::log(0, "collision: " + std::to_string(collision->triangles.size()) + " triangles");

    game::RaceEntry player;
    player.name = config.car;
    player.player = true;
    // A free drive keeps this single entry and its 1000 laps; a spec replaces both the entries and
    // the lap count.
    entries = {player};
    int laps = kFreeDriveLaps;
    if (spec) {
        const game::PartsData partsData = game::loadPartsData(config.gameFolder);
        if (config.entries) {
            entries = *config.entries;
            // Given entries without looks leave `looks` empty: the loop below then does nothing,
            // the player's model keeps its paint, and the driver gets a null pointer for the
            // looks.
            if (config.looks)
                looks = *config.looks;
        } else {
            entries = game::arcadeEntries(*spec, game::loadCrews(config.gameFolder), &partsData.catalogue);
            looks = game::arcadeLooks(*spec, entries, partsData.cars, partsData.catalogue,
                                      game::loadLookTables(config.gameFolder));
        }
        laps = spec->laps;
        game::markBodyKit(entries, looks);
    }
    for (std::size_t i = 0; i < entries.size() && i < looks.size(); ++i) {
        if (!entries[i].player)
            continue;
        const assets::CarLook& look = looks[i];
        // The dial colours go into the config's screen settings, which works because `build` makes
        // the race screen only after this method returns.
        if (look.hasDialColours) {
            config.screenSettings.customDialColours = true;
            config.screenSettings.dialColours = {look.dialColour[0],      look.dialColour[1],
                                                 look.dialColour[2],      look.dialLightColour[0],
                                                 look.dialLightColour[1], look.dialLightColour[2]};
        }
        // The look replaces the paint: the player's model is built again, and the old one given
        // back only once the new one stands.
        auto model = std::make_unique<scene::CarModel>(device, config.gameFolder, config.car, nullptr, &look, false,
                                                       nullptr, nullptr);
        model->setPlacement(playerModel->placement);
        playerModel = std::move(model);
        lightPlayerModel();
    }

    // The driver is given the player model's plain pointer, so the model has to be the final one
    // by now; replacing it later would leave the driver with a dead pointer.
    driver = std::make_unique<RaceDriver>(device, config.gameFolder, track->spline, collision.get(), entries, laps,
                                          spec != nullptr, playerModel.get(), looks.empty() ? nullptr : &looks);
    screenCars = std::make_unique<RaceScreenCars>(*driver);
    openingCars = std::make_unique<OpeningCars>(*driver);
    effectCars = std::make_unique<RaceCars>();
    // The effects' view of the cars borrows the session and the models from the driver and the
    // player, so none of them may be replaced while the effects use it.
    effectCars->session = &driver->session;
    for (const auto& model : driver->models)
        effectCars->models.push_back(model.get());
    effectCars->playerModel = playerModel.get();
    // Stored by entry index but read by car index in `fillNameTags`, so the race's cars have to
    // keep the order of the entries.
    for (const game::RaceEntry& entry : entries)
        tagAmounts.emplace_back(entry.careerValue, entry.challengeValue);

    RaceDriver& cars = *driver;
    cars.autopilot = config.autopilot;
    cars.autoGears = config.autoGears;
    cars.hardAi = config.hardAi;
    cars.viewed = config.spectateCar;
    if (spec) {
        cars.sprint = spec->type == "Sprint";
        cars.session.sprint = cars.sprint;
        cars.wet = config.wet;
        cars.extremeNitro = spec->extremeNitro;
        cars.testDrive = spec->type == "TestDrive";
        cars.challenge = game::RaceSession::challengeOf(spec->type);
        cars.challengeTarget = spec->challenge;
        if (spec->type == "ShowOff") {
            const game::PartsData partsData = game::loadPartsData(config.gameFolder);
            const int value = game::arcadePlayerValue(*spec, entries, partsData, config.gameFolder);
            core::log(0, "show off: car value " + std::to_string(value));
            cars.showOffTime = kShowOffMinutes;
            cars.showOffScale = showOffFactor(static_cast<float>(value), config.showOffDiscount);
            const std::optional<game::RouteLocation> location = game::findRoute(config.gameFolder, spec->location);
            // Cleared first, so that a location the game does not know leaves no bonus areas at
            // all.
            cars.showOffAreas.clear();
            if (location)
                cars.showOffAreas = game::loadShowOffAreas(config.gameFolder, *location, config.wet, track->night);
            core::log(0, "show off: " + std::to_string(cars.showOffAreas.size()) + " bonus-move zones");
        }
        cars.devChallenge = spec->aiLevel;
        cars.aiLevel = spec->aiLevelWeight;
        cars.crewRace = spec->career;
    }
    cars.applySettings();
    // The grid order depends on the sprint and career flags, so the cars are placed once both are set.
    if (spec)
        cars.session.placeOnGrid(cars.grid);
    cars.session.aiDrivesPlayer = cars.autopilot;

    if (const game::Replay* replay = config.replay) {
        // The recorded grid offset replaces the driver's own, so the cars placed above have to be
        // placed again before the first step.
        cars.grid = replay->gridOffset;
        cars.session.placeOnGrid(cars.grid);
        cars.session.clock = -replay->countdown;
        // A countdown of 3 gives clock -3 and state 0; no countdown gives clock 0 and state 1, a
        // race already under way.
        cars.session.state = replay->countdown > 0 ? 0 : 1;
        cars.session.playback = replay;
        cars.session.aiDrivesPlayer = cars.autopilot || replay->aiDrove;
        cars.replaying = true;
        if (config.replayTime > 0) {
            // Bounds the loop however large `replayTime` is: a replay of 600 steps is simulated no
            // further than step 719.
            const std::uint64_t limit = replay->steps.size() + 119;
            // The half step rounds to the nearest step. For 1 s, step 59 gives 0.983 + 0.008,
            // still below 1, and step 60 gives 1.008, so the loop ends at 60 and a rounding error
            // cannot add a step.
            while (config.replayTime > static_cast<float>(cars.session.steps) / 60 + kStepSeconds / 2 &&
                   cars.session.steps < limit)
                cars.session.update(kStepSeconds, physics::VehicleControls{});
            // The cars are placed once after the loop, since the steps in between are never drawn.
            cars.place();
            core::log(0, "replay: simulated to " + std::to_string(static_cast<float>(cars.session.steps) / 60) +
                             " s");
        }
    }

    cars.lightsOn = track->night || config.wet;
    cars.steeringSensitivity = config.steeringSensitivity;
    cars.useWheel = config.useWheel;
    cars.speedSteering = config.speedSteering;
    // A steering factor of 0 or less is replaced by 1. `applyOptions` later changes this same
    // object in place, so a new option takes effect without a new input.
    cars.playerInput = std::make_unique<game::PlayerInput>(cars.steeringFactor > 0 ? cars.steeringFactor : 1.0f,
                                                           std::clamp(config.steeringSensitivity, 0.0f, 1.0f),
                                                           config.useWheel, config.speedSteering);

    // Without `recordAlways`, only a live race with a spec is recorded, and Solo and TestDrive
    // runs are not. The session writes through a pointer to the `liveReplay` member, which
    // therefore has to stay in place while the race runs.
    if (config.recordAlways ||
        (spec && !config.replay && !kindIs(spec, "Solo") && !kindIs(spec, "TestDrive"))) {
        liveReplay.raceNumber = static_cast<std::uint32_t>(config.raceIndex);
        cars.session.recording = &liveReplay;
        cars.recording = true;
    }
}

void TrackSession::fillNameTags() {
    const game::RaceSession& race = driver->session;
    // One tag per car, under the car's index; the player's own stays empty.
    nameTags.assign(race.cars.size(), NameTag{});
    const int player = race.playerIndex();
    for (std::size_t i = 0; i < race.cars.size(); ++i) {
        if (static_cast<int>(i) == player)
            continue;
        const game::RaceSession::Car& car = race.cars[i];
        NameTag& tag = nameTags[i];
        tag.first = car.crew != 0 ? lineOf(screen->texts, kCrewNameLine + static_cast<std::size_t>(car.crew))
                                  : config.screenSettings.crewName;
        tag.second = car.driverName;
        if (i < tagAmounts.size()) {
            const auto [amount, second] = tagAmounts[i];
            // An amount below 1 leaves its text empty, so no tag shows a zero.
            if (amount >= 1)
                tag.third = lineOf(screen->texts, kAmountLine) + " " + moneyText(config, amount);
            if (second >= 1)
                tag.fourth = moneyText(config, second);
        }
        tag.plain = car.crew == 0;
    }
}

// Copies the options over the config's own values, so that later code need not ask where a setting
// came from. The music volume and the light flares are not copied; they are read from the options
// where they are needed.
void TrackSession::takeOptions() {
    const game::Options* options = config.options;
    if (!options)
        return;
    config.screenSettings.kph = options->kph;
    config.screenSettings.showMap = options->trackMap;
    config.screenSettings.hudAids = options->driverAids;
    config.motionBlur = options->motionBlur;
    config.reflections = options->reflections;
    config.steeringSensitivity = options->steeringSensitivity;
    config.useWheel = options->useWheel;
    config.forceFeedback = options->forceFeedback;
    config.feedbackStrength = options->forceFeedbackStrength;
    config.speedSteering = options->speedDependentSteering;
    config.sfxVolume = options->sfx;
    config.autoGears = options->autoGears;
    // Only the value 1 means hard; every other difficulty counts as normal.
    config.hardAi = options->aiDifficulty == 1;
    config.trackDetail = options->trackDetail;
    config.shadows = options->shadows;
}

void TrackSession::applySceneOptions() {
    // A detail of 0 gives the scale 0.66, 0.75 gives 1.785 and 1 gives 2.16, so even the lowest
    // detail keeps some drawing distance.
    track->distanceScale = 1.5f * config.trackDetail + 0.66f;
    if (effects) {
        // These settings live in the effects object, so `makeEffects` calls this method again for
        // each new one.
        effects->allEffects = config.trackDetail >= 0.1f;
        if (effects->carVisuals)
            effects->carVisuals->shadowsOn = config.shadows;
    }
}

// Without options, `allowExposure` decides alone; with them, the light flares option has to be on
// as well.
bool TrackSession::exposureOn() const {
    return config.allowExposure && (!config.options || config.options->lightFlares);
}

void TrackSession::makeEffects() {
    // Emptied first, or building the effects again would add every marker a second time.
    zones.zones.clear();
    for (const scene::TrackModel::PlacedMarker& marker : track->markers)
        zones.add(marker.name, markerNode(marker.name, marker.shape), marker.transform);
    // Each car with its own model, the player's display model in the player's slot.
    std::vector<scene::CarModel*> models;
    if (driver) {
        for (const auto& model : driver->models)
            models.push_back(model ? model.get() : playerModel.get());
    } else if (playerModel) {
        models.push_back(playerModel.get());
    }
    // The old effects are released before the new ones are built, so the two never hold device
    // resources at the same time.
    effects.reset();
    effects = std::make_unique<TrackEffects>(device, config.gameFolder, config.trackName, *track, config.weather,
                                             collision.get(), effectCars.get(), std::move(models),
                                             static_cast<int>(effectsSeed(config.raceIndex)), config.effectsVariant);
    applySceneOptions();
    // The cube is rendered again because its reflections include the light flares of the effects
    // just made.
    if (playerModel)
        renderCarEnvironment(63);
}

// Runs in the middle of a race, from the pause menu. `takeOptions` comes first, since the steps
// after it read the config; each part is tested because a session may have no screen, sound, music
// or driver.
void TrackSession::applyOptions() {
    takeOptions();
    if (screen)
        screen->setOptions(config.screenSettings.kph, config.screenSettings.showMap, config.screenSettings.hudAids);
    applySceneOptions();
    if (sound)
        sound->setVolume(config.sfxVolume);
    if (config.music && config.options)
        config.music->setVolume(config.options->music);
    if (driver) {
        RaceDriver& cars = *driver;
        cars.steeringSensitivity = config.steeringSensitivity;
        cars.useWheel = config.useWheel;
        cars.speedSteering = config.speedSteering;
        if (cars.playerInput) {
            cars.playerInput->sensitivity = std::clamp(config.steeringSensitivity, 0.0f, 1.0f);
            // The power is derived from the sensitivity and has to be set along with it, or the
            // old curve would stay.
            cars.playerInput->exponent = steeringPower(config.steeringSensitivity);
            cars.playerInput->useWheel = config.useWheel;
            cars.playerInput->speedSteering = config.speedSteering;
        }
        cars.autoGears = config.autoGears;
        cars.session.autoGears = config.autoGears;
        // A replay simulates its race again, so its drivers keep the difficulty they started with;
        // a change in between could lead them away from the recorded race.
        if (!cars.replaying) {
            cars.hardAi = config.hardAi;
            cars.session.hardDrivers = config.hardAi;
        }
    }
    // Set only by `buildRace`, so a session without a race never gets an exposure. One that exists
    // and is still wanted is kept, not made anew.
    if (exposureAllowed) {
        if (exposureOn() && !exposure)
            exposure = std::make_unique<Exposure>(device, targetLimits().framesLate);
        else if (!exposureOn())
            exposure.reset();
    }
}

void TrackSession::startSpeech() {
    // The old radio and its car lists are dropped before the checks, so an early return leaves no
    // radio rather than one that names cars of an earlier run.
    crewSpeech.reset();
    mateCars.clear();
    rivalCar = -1;
    if (!speech || speech->lines.empty() || !driver)
        return;
    const game::RaceSession& race = driver->session;
    const int player = race.playerIndex();
    std::vector<game::CrewSpeech::Mate> mates;
    for (std::size_t i = 0; i < race.cars.size(); ++i) {
        const game::RaceSession::Car& car = race.cars[i];
        const int index = static_cast<int>(i);
        // If several cars are marked as rivals, the last one counts.
        if (car.driver.rival && index != player)
            rivalCar = index;
        // A mate is a car of crew 0 with a crew slot that is not the player's. `mateCars` and
        // `mates` grow together, so mate i of the radio is car `mateCars[i]`.
        if (car.crew == 0 && car.crewSlot != 0 && index != player) {
            mateCars.push_back(index);
            game::CrewSpeech::Mate mate;
            // Member 2 gets voice 1 and member 3 voice 2; all others share voice 0.
            mate.voice = car.memberIndex == 2 ? 1 : car.memberIndex == 3 ? 2 : 0;
            mate.tactic = std::clamp(car.driver.mode.mode, 0, 2);
            mates.push_back(mate);
        }
    }
    const int rivalCrew = rivalCar >= 0 ? race.cars[static_cast<std::size_t>(rivalCar)].crew : 0;
    crewSpeech = std::make_unique<game::CrewSpeech>(mates, rivalCrew, 1u, game::CrewSpeech::loadLines());
    crewSpeech->setCarCount(static_cast<int>(race.cars.size()));
}

core::Vec3 TrackSession::reflectionCentre() const {
    // Without a player car in the race, the centre follows the car being watched, at the placement
    // it is drawn with.
    core::Mat4 placement = playerModel->placement;
    if (driver && driver->session.playerIndex() < 0 && !driver->session.cars.empty())
        placement = driver->session.drawnPlacement(driver->viewedIndex());
    // The point lies 100 units up the car's own y axis, so it tilts with the car.
    return placement.transformPoint({0, 100, 0});
}

void TrackSession::renderCarEnvironment(unsigned faceMask) {
    if (!playerModel || reflectionCube.handle == 0)
        return;
    gfx::FrameParams params;
    params.nearPlane = 10;
    params.farPlane = 2000000;
    track->setupFrame(params);
    // A centre taken before the race step wins, because the race's cars may be changing on the
    // worker while the faces are rendered.
    const core::Vec3 centre = stepCentre ? *stepCentre : reflectionCentre();
    scene::renderEnvironment(
        device, reflectionCube.handle, kCubeSize, centre, params,
        [this, centre](gfx::Device& target, const scene::CubeFace& face) {
            track->drawEnvironment(target, centre, face);
            if (effects && effects->lightFlares)
                effects->lightFlares->drawReflections(centre);
        },
        faceMask);
}

void TrackSession::renderReflection() {
    // At level 3 with a limit of 6 the whole cube is renewed every frame. At levels 1 and 2 with a
    // limit of at least 3, even and odd faces alternate, so a full renewal takes two frames.
    const unsigned mask = reflectionFaces(config.reflections, targetLimits().facesPerFrame,
                                          static_cast<std::uint64_t>(frame), faceCursor);
    if (mask != 0)
        renderCarEnvironment(mask);
}

}  // namespace play
