// One race frame as the player sees it, drawn by the race session: the race loop with the large
// generated scenery merged into batches, eight cars with their shadows, lights and light flares
// at night, every wheel skidding and smoking on the road, the HUD window with the mini-map.
// RaceFrameDrawList builds and submits the frame to the recording device of the tests (every
// draw call copied) and reports the CPU time of that against a 1/60 s frame (goal: 0.1 at most);
// the race steps between frames are not counted. RaceFrameOnScreen draws the same frame on the
// real device into a 1280 x 720 window and reports frames per second (on lavapipe under Xvfb,
// the software renderer; not a goal).
#include <benchmark/benchmark.h>

#include "bench/bench_display.h"

#include <ctime>
#include <chrono>
#include <memory>

#include "gamedata/boh_node.h"
#include "gamedata/languages.h"
#include "gamedata/track_definition.h"
#include "platform/window.h"
#include "effects/car_visuals.h"
#include "effects/track_effects.h"
#include "session/race_screen.h"
#include "session/track_session.h"
#include "tests/support/boh_node.h"
#include "tests/support/d8m_mesh.h"
#include "tests/support/dat_writer.h"
#include "tests/support/ddt_texture.h"
#include "tests/support/effect_defs_text.h"
#include "tests/support/effect_game.h"
#include "tests/support/pmd_material.h"
#include "tests/support/recording_device.h"
#include "tests/support/session_game.h"
#include "tests/support/test_window.h"
#include "tests/support/track_definition.h"
#include "tests/support/ui_game.h"

namespace {

constexpr int kCars = 8;
constexpr float kFrame = 1.0f / 60;

// The session game whose race loop also holds the large track's layers (800 objects of 10
// instances, their opaque ones merged), with effect definitions for skids, smoke and the cars'
// shadows and flares, and the route's mini-map.
struct RaceFrameGame {
    RaceFrameGame() {
        testing_support::RaceGame game = testing_support::makeRaceGame();
        const testing_support::SmallTrack large = testing_support::makeLargeTrack(20, 40, 10);
        for (const auto& [path, bytes] : large.looseFiles) game.track.looseFiles.emplace(path, bytes);
        // The loop's layers become all of the large track's, so that the shadow sets, which the
        // loop shares with the first route, have one value per instance.
        const std::string route = large.routeBase + ".d8w";
        game.track.archiveEntries[route] = large.archiveEntries.at(route);
        // Head and brake lights with flares on the car.
        auto tree = assets::parseBoh(game.car.at("models\\racer_stock.boh"), "racer_stock.boh");
        const auto light = [](const char* name, const char* flare, float z) {
            auto node = testing_support::makeBohPropertyNode(name, {{"LIGHTFLARE", flare}});
            node.transform[3] = 60;
            node.transform[7] = 40;
            node.transform[11] = z;
            return node;
        };
        tree.children.push_back(light("racer_hlighton_l", "Car_Flare01", 200));
        tree.children.push_back(light("racer_rbrklighton_r", "car_flare02", -200));
        game.car["models\\racer_stock.boh"] = testing_support::writeBoh(tree);

        auto tdf = assets::parseTdf(game.track.archiveEntries.at("docks.tdf"), "docks.tdf");
        const auto layers = assets::parseTdf(large.archiveEntries.at("docks.tdf"), "docks.tdf").routes.at(0).files;
        auto& loop = tdf.routes.at(1).files;
        loop.erase(loop.begin());  // its road layer, among the large track's
        for (auto it = layers.rbegin(); it != layers.rend(); ++it)
            if (it->name.size() > 4 && it->name.substr(it->name.size() - 4) != ".dlh") loop.insert(loop.begin(), *it);
        game.track.archiveEntries["docks.tdf"] = testing_support::writeTdf(tdf);

        // A night atmosphere that keeps the day's shadow maps on the scenery.
        const auto& noon = game.track.archiveEntries.at("docks_noon_dry.atm");
        const std::string night = std::string(noon.begin(), noon.end()) + "ShadowSet 1\n";
        game.track.archiveEntries["docks_night_dry.atm"] = text(night);

        game.scripts["surfaceeffects.txt"] = text(
            "[BeginSurfaceEffect] Road\nSKID tyre_smoke\nTRACKS tracks_tarmac\n[EndSurfaceEffect]\n"
            "[BeginSurfaceEffect] Wall\nSKID tyre_smoke\nTRACKS tracks_tarmac\n[EndSurfaceEffect]\n");
        game.scripts["effectsdefs_com.txt"] = text(testing_support::effectDefsText({
            {"tracks_tarmac", {"BASE_TYPE TRACKS"}},
            {"tyre_smoke", {"BASE_TYPE SMOKE", "NUM_POINTS 40", "EMIT_INTERVAL 0.03", "TRIGGER_LEVEL 0.2"}},
            {"chassis_sparks", {"BASE_TYPE SPARKS", "NUM_POINTS 20", "AGE_RANGE 1"}},
        }));
        assets::PmdMaterial smoke;
        smoke.program = "Vert-Col Alpha Blend";
        smoke.properties = {{"Material Program", smoke.program}, {"Texture", "smoke"}};
        game.meshes["mats\\smoke_tarmac.pmd"] = testing_support::writePmd(smoke);
        for (const char* name :
             {"gen_shadow", "gen_neon", "car_flare01", "car_flare02", "lamp_glow", "cable_glow", "headlight_b", "smoke"})
            game.track.gameArchives["textures.dat"][std::string("textures\\") + name + ".ddt"] =
                testing_support::writeDdt(testing_support::solidTexture(4, 4, {255, 255, 255, 255}));

        // The HUD: the session's own elements, a dozen changing texts and the mini-map.
        testing_support::UiGame ui;
        assets::UiWindow hud = testing_support::sessionHudLayout();
        const char* texts[] = {"POS1", "POSNUM1", "LAP1", "LAPNUM1", "TIME1", "BEST", "GEAR1", "MPH1", "SPLIT1",
                               "CARAHEAD", "CARBEHIND", "LR_LAPTIME1"};
        int i = 0;
        for (const char* id : texts) {
            hud.elements.push_back(testing_support::uiElement("Text", id, static_cast<float>(i % 4) * 0.25f,
                                                              0.8f + static_cast<float>(i / 4) * 0.06f, 0.2f, 0.05f,
                                                              {"Font f 255 255 255 255"}));
            ++i;
        }
        hud.elements.push_back(testing_support::uiElement("3d", "MAP3D", 0.75f, 0.05f, 0.2f, 0.2f));
        for (const char* name : {"hud_race", "hud_sprint", "hud_cruise", "hud_solo"}) ui.window(name, hud);
        ui.file("loop2map.d8m", mapMesh(8000));
        ui.file("mapcar.d8m", mapMesh(100));
        assets::PmdMaterial road;
        road.program = "Standard";
        road.properties = {{"Material Program", "Standard"}, {"Colour", "255 128 0"}};
        ui.file("mats\\road.pmd", testing_support::writePmd(road));
        folder = testing_support::writeSessionGame(dir, game, ui);
        testing_support::DatWriter()
            .stored("ui_loop2_map.boh", testing_support::writeBoh(testing_support::makeBohMeshNode("map", "loop2map")))
            .stored("ui_map_car.boh", testing_support::writeBoh(testing_support::makeBohMeshNode("car", "mapcar")))
            .write(dir, "models.dat");
    }

    static std::vector<unsigned char> text(const std::string& value) { return {value.begin(), value.end()}; }

    // A flat triangle of the map's road material.
    static std::vector<unsigned char> mapMesh(float size) {
        assets::D8mMesh mesh;
        mesh.groups.push_back(testing_support::makeD8mGroup("road", assets::Primitive::list, 3,
                                                            {{-size, 0, -size}, {0, 0, size}, {size, 0, -size}}));
        mesh.indices = {0, 1, 2};
        return testing_support::writeD8mLayoutA(mesh);
    }

    testing_support::TempDir dir;
    std::string folder;
};

// An eight-car race at night on the race frame game, under autopilot, drawn at 1280 x 720; the
// opening is skipped and the cars get going for two seconds before anything is measured.
struct RaceFrame {
    RaceFrame(const RaceFrameGame& game, gfx::Device& device, platform::Window& window)
        : spec(testing_support::sessionRaceSpec("Circuit", kCars, 1000)) {
        assets::setLanguage(assets::englishLanguage());
        play::TrackSession::Config config =
            testing_support::sessionRaceConfig(game.folder, (game.dir.path() / "user").string(), &spec);
        config.timeOfDay = "night";
        config.screenSettings.width = 1280;
        config.screenSettings.height = 720;
        session = std::make_unique<play::TrackSession>(device, window, config);
        session->opening.reset();
        session->driver->session.clock = 0;
        session->driver->session.state = 1;
        for (int i = 0; i < 120; ++i) {
            step();
            draw();
        }
    }

    // The race's step, with every wheel of every car skidding and smoking on the road.
    void step() {
        session->update(kFrame);
        clock += kFrame;
        for (auto& car : session->driver->session.cars)
            for (auto& wheel : car.effects.wheels) {
                wheel.onGround = true;
                wheel.surface = 0;
                wheel.smoke = 0.5f;
                wheel.skid = 0.5f;
            }
    }
    void draw() { session->draw(play::TrackSession::View{}, kFrame, clock, true); }

    game::RaceSpec spec;
    std::unique_ptr<play::TrackSession> session;
    float clock = 0;
};

const RaceFrameGame& raceFrameGame() {
    static const RaceFrameGame game;
    return game;
}

void RaceFrameDrawList(benchmark::State& state) {
    testing_support::RecordingDevice device;
    testing_support::TestWindow window;
    RaceFrame race(raceFrameGame(), device, window);
    double seconds = 0;
    std::size_t draws = 0;
    for (auto _ : state) {
        state.PauseTiming();
        race.step();
        device.draws.clear();
        device.frames.clear();
        state.ResumeTiming();
        const std::clock_t start = std::clock();
        race.draw();
        seconds += static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
        draws += device.draws.size();
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["frame_share"] = seconds / frames / kFrame;
    state.counters["draws"] = static_cast<double>(draws) / frames;
    // What the frame holds, so that a fixture that lost a part shows it.
    const auto& visuals = *race.session->effects->carVisuals;
    state.counters["batches"] = static_cast<double>(race.session->track->batches.list.size());
    state.counters["skid_marks"] = static_cast<double>(visuals.skidMarks.size());
    state.counters["smoke"] = static_cast<double>(visuals.wheelSmoke.size());
    state.counters["shadows"] = static_cast<double>(visuals.shadows.size());
    state.counters["flares"] = static_cast<double>(visuals.carFlares.size());
    state.counters["mini_map"] = race.session->screen->raceMap ? 1 : 0;
}
BENCHMARK(RaceFrameDrawList)->Unit(benchmark::kMicrosecond);

void RaceFrameOnScreen(benchmark::State& state) {
    if (!bench_support::haveDisplay(state))
        return;
    const auto window = platform::createWindow("race frame", 1280, 720, false);
    const auto device = gfx::createDevice(*window);
    RaceFrame race(raceFrameGame(), *device, *window);
    double seconds = 0;
    for (auto _ : state) {
        race.step();
        const auto start = std::chrono::steady_clock::now();
        race.draw();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["fps"] = seconds > 0 ? static_cast<double>(state.iterations()) / seconds : 0;
}
BENCHMARK(RaceFrameOnScreen)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
