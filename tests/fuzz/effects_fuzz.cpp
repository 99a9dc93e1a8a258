// The race's effect files one step past their readers: effect definitions made into their
// effects and drawn for a few frames, surface effects, light flares placed and drawn, weather
// presets, atmosphere files through the view lighting and the rain timing, the limits and the
// per-track tables.
#include "tests/fuzz/fuzz_target.h"

#include "effects/effect_defs.h"
#include "effects/effect_materials.h"
#include "effects/light_flares.h"
#include "effects/particle_effect.h"
#include "effects/post_effects.h"
#include "effects/surface_effects.h"
#include "effects/weather.h"
#include "gamedata/light_flare.h"
#include "scene/atmosphere_file.h"
#include "tests/support/effect_game.h"
#include "tests/support/effect_defs_text.h"
#include "tests/support/recording_device.h"
#include "tests/support/temp_dir.h"

#include <filesystem>
#include <memory>

namespace fuzzing {
namespace {

// Caps the work per input, since a text can hold any number of definitions; the five in the seed
// all fit.
constexpr std::size_t kMostEffectsDrawn = 6;
constexpr int kFramesDrawn = 4;
// 120 updates of 0.5 add up to 60, as long as the seed's longest rain-on and rain-off times
// together, 40 + 20.
constexpr int kWeatherFrames = 120;

// The effects' game folder, written once for the whole campaign.
const std::string& effectGame() {
    // Static like the path below: a local one would end with the first call, while later inputs
    // are still handed the same folder.
    static testing_support::TempDir dir;
    static const std::string folder = [] {
        testing_support::EffectGame game;
        assets::PmdMaterial fx;
        fx.program = "Vert-Col Alpha Blend";
        fx.properties = {{"Texture", "fx"}};
        // Both names share one material, whose texture is the "fx" made below; the seeds refer to
        // these names.
        game.materials = {{"fx", fx}, {"smoke_tarmac", fx}};
        game.textures = {{"fx", testing_support::solidTexture(4, 4, {255, 0, 0, 255})},
                         {"rainsmear", testing_support::solidTexture(4, 4, {0, 0, 255, 255})}};
        return testing_support::writeEffectGame(dir, game).string();
    }();
    return folder;
}

// Adds the text as definitions, then builds and draws the first ones against a recording device
// and a flat world. The device and materials are declared before the context that points to them,
// so they outlive every effect made from it.
void drawEffects(const std::string& text) {
    assets::EffectDefs defs;
    defs.detail = 8;
    defs.add(text, "fuzz.txt");
    testing_support::RecordingDevice device;
    scene::EffectMaterials materials(device, effectGame());
    scene::EffectContext context;
    context.device = &device;
    context.materials = &materials;
    // The ground is found everywhere at height 0; groundSurface below answers the same, with
    // surface 1.
    context.groundHeight = [](float, float, float, float& height) {
        height = 0;
        return true;
    };
    context.groundSurface = [](float, float, float, float& height, int& surface) {
        height = 0;
        surface = 1;
        return true;
    };
    scene::EffectFrame frame;
    frame.dt = 1.0f / 60;
    frame.screenSize = {640, 480};
    frame.cars.push_back({{0, 0, 0}, {0, 0, 1000}});
    std::size_t made = 0;
    for (const auto& [name, def] : defs.definitions) {
        // The count rises before createEffect() is tried, so definitions that give no effect use
        // up the cap too, and a seventh definition ends the loop.
        if (made++ == kMostEffectsDrawn)
            break;
        const auto effect = scene::createEffect(def, context);
        if (!effect)
            continue;
        effect->setAmount(1.0f);
        for (int i = 0; i < kFramesDrawn; ++i) {
            device.beginFrame({});
            // The frame is shared, so time runs on from one effect to the next, and it advances
            // before the draw: after four frames of the first effect, the second is first drawn at
            // the fifth step of 1/60.
            frame.time += frame.dt;
            effect->draw(device, frame);
        }
    }
}

// Takes the text through both the dry and the wet parse, each with its own device and flares; when
// one gives no flare, the loop still goes on to the other.
void drawFlare(const std::string& text) {
    for (const bool wet : {false, true}) {
        const auto desc = assets::parseLightFlare(text, wet);
        if (!desc)
            continue;
        testing_support::RecordingDevice device;
        scene::EffectMaterials materials(device, effectGame());
        scene::LightFlares flares(device, materials);
        const std::uint64_t index = flares.add(*desc, core::Mat4::translated({0, 100, 500}));
        // Moves the flare just added, found again by the index add() returned, before anything is
        // drawn: x goes from 0 to 10 and z from 500 to 400.
        flares.place(index, core::Mat4::translated({10, 100, 400}));
        device.beginFrame({});
        flares.draw({0, 100, 0}, {1, 0, 0}, {0, 1, 0}, 0.5f);
        flares.drawReflections({0, 100, 0});
        flares.drawStreaks({0, 100, 0}, {1, 0, 0}, {0, 1, 0}, [](float, float, float, float& height) {
            height = 0;
            return true;
        });
    }
}

// Puts one atmosphere through the view lighting, then through the rain timing. The file is
// declared before weather, which is given its address, and so outlives it.
void runWeather(const std::string& text) {
    const assets::AtmosphereFile atmosphere(text);
    scene::viewAtmosphere(atmosphere);
    game::Weather weather(&atmosphere, 7);
    for (int i = 0; i < kWeatherFrames; ++i)
        weather.update(0.5f);
}

}  // namespace

// Surface effects and atmosphere texts are read without refusing(), so an exception that escapes
// their code is a finding, whatever its type.
std::vector<Reader> makeReaders() {
    return {
        {"effect definitions",
         [](const Bytes& input) { refusing([&] { drawEffects(textOf(input)); }); },
         [] {
             // "copy" names "smoke" in SAME_AS and adds a size and colour of its own, so it
             // depends on another definition in the same text.
             return std::vector<Bytes>{
                 bytesOf(testing_support::effectDefsText(
                     {{"smoke", {"BASE_TYPE SMOKE", "MATERIAL_NAME fx", "NUM_POINTS 20", "EMIT_INTERVAL 0.01"}},
                      {"rain", {"BASE_TYPE RAIN", "MATERIAL_NAME fx", "NUM_POINTS 30", "LIFETIME 2"}},
                      {"sparks", {"BASE_TYPE SPARKS", "MATERIAL_NAME fx", "GRAVITY -9.8", "BOUNCINESS 0.5"}},
                      {"smear", {"BASE_TYPE SMEAR", "MATERIAL_NAME fx", "NUM_TEXTURES 4"}},
                      {"copy", {"SAME_AS smoke", "START_SIZE 40", "COLOUR_START 255 10 10 200"}}}))};
         }},
        {"surface effects",
         [](const Bytes& input) { assets::parseSurfaceEffects(textOf(input)); },
         made({bytesOf("[BeginSurfaceEffect] tarmac\nSMOKE smoke_tarmac\nSKIDMARK skid\n[EndSurfaceEffect]\n"
                       "; comment\n[BEGINSURFACEEFFECT] grass\nsmoke smoke_grass\n[ENDSURFACEEFFECT]\n")})},
        {"light flare",
         [](const Bytes& input) { refusing([&] { drawFlare(textOf(input)); }); },
         made({bytesOf("LIGHTFLARE_TEXTURE = fx\nLIGHTFLARE_SIZE = 150\nLIGHTFLARE_FALLOFF_MIN = 5\n"
                       "LIGHTFLARE_FALLOFF_MAX = 20\nLIGHTFLARE_REFLECTION_TEXTURE = fx\nLIGHTFLARE_STREAK_TEXTURE = fx\n")})},
        {"weather presets",
         [](const Bytes& input) { refusing([&] { game::parseWeatherPresets(textOf(input), "weather.toml"); }); },
         made({bytesOf("[rain]\natmosphere = 'wet'\neffects = 'wet'\ncamera_effects = ['smear', 'drops']\n"
                       "ambient = 'rain_loop'\nwet = true\n[Dry]\n")})},
        {"atmosphere",
         [](const Bytes& input) { runWeather(textOf(input)); },
         made({bytesOf("AMBIENT 60 70 80\nLIGHT1 255 240 220\nLIGHT1_ANGLES 45 30\nFOG_COLOUR 100 110 120\n"
                       "MinRoadWetness 0.1\nMaxRoadWetness 0.9\nRoadWetnessTime 20\nMinRainOnTime 10\n"
                       "MaxRainOnTime 40\nMinRainOffTime 5\nMaxRainOffTime 20\n")})},
        {"limits",
         [](const Bytes& input) { refusing([&] { play::readLimits({{textOf(input), "limits.toml"}}); }); },
         [] {
             std::vector<Bytes> seeds;
             for (const char* target : {"linux-x64.toml", "windows-x64.toml"})
                 seeds.push_back(testing_support::readFileBytes(std::filesystem::path(TARNVALE_SOURCE_DIR) / "config" /
                                                                "limits" / target));
             return seeds;
         }},
        {"per-track table",
         [](const Bytes& input) { refusing([&] { assets::parseByTrack(textOf(input), "districts.toml"); }); },
         made({bytesOf("Loop2 = 'harbour'\n\"city one\" = \"centre\"\n")})},
    };
}

}  // namespace fuzzing
