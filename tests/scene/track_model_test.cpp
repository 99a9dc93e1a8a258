#include "scene/track_model.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>

#include "tests/support/byte_writer.h"
#include "tests/support/d8m_mesh.h"
#include "tests/support/dds_texture.h"
#include "tests/support/dlh_file.h"
#include "tests/support/layer_object.h"
#include "tests/support/log_capture.h"
#include "tests/support/recording_device.h"
#include "tests/support/small_track.h"
#include "tests/support/temp_dir.h"
#include "tests/support/track_definition.h"

namespace {

using scene::TrackModel;
using testing_support::LogCapture;
using testing_support::RecordingDevice;
using testing_support::SmallTrack;
using testing_support::TempDir;
using Bytes = std::vector<unsigned char>;

// The small track written to a game folder of its own.
struct Game {
    explicit Game(const SmallTrack& track = testing_support::makeSmallTrack()) : track(track) {
        testing_support::writeSmallTrack(dir, track);
    }
    std::unique_ptr<TrackModel> load(gfx::Device& device, const std::string& time = "noon", bool wet = false,
                                     std::uint64_t route = 0, const std::string& weather = "") const {
        return std::make_unique<TrackModel>(device, folder(), track.name, route, time, wet, weather);
    }
    std::string folder() const { return dir.path().string(); }
    TempDir dir;
    SmallTrack track;
};

// Loads without merging while it lives, so that every draw keeps its own call.
struct NoMerging {
    NoMerging() { TrackModel::setMerging(false); }
    ~NoMerging() { TrackModel::setMerging(true); }
};

Bytes word(std::uint32_t value) {
    Bytes out;
    testing_support::appendU32(out, value);
    return out;
}
Bytes real(float value) {
    Bytes out;
    testing_support::appendF32(out, value);
    return out;
}
Bytes text(const std::string& value) { return Bytes(value.begin(), value.end()); }

TEST(TrackModel, LoadsTheRouteWithItsLayersInDrawingOrder) {
    NoMerging unmerged;
    Game game;
    RecordingDevice device;
    LogCapture log;
    auto model = game.load(device);
    EXPECT_EQ(model->routeName, "Circuit");
    EXPECT_EQ(model->routeKey, "docks_circuit");
    EXPECT_FALSE(model->night);
    EXPECT_TRUE(model->surfaceMap.has_value());
    EXPECT_FALSE(model->puddleMap.has_value());  // not wet
    EXPECT_NE(model->atmosphereText.find("FogFar"), std::string::npos);
    EXPECT_NE(model->buildingsCube, 0u);
    EXPECT_NE(model->environmentMap, 0u);
    EXPECT_EQ(model->spline.routeType, "CIRCUIT");
    EXPECT_TRUE(log.has("road: 1 objects with unused materials", 0));
    EXPECT_TRUE(log.has("track docks route Circuit: 17 draw calls, ", 0));

    // Road 2, markings 3, tree, tarmac, lines, blended strip; the hidden layer none; harbour 1;
    // then the node file's two lamps, three spinners and the cable car with its fan.
    ASSERT_EQ(model->draws.size(), 17u);
    const auto& last = model->draws.back();
    EXPECT_EQ(last.call.blend, gfx::Blend);
    for (std::size_t i = 0; i + 1 < model->draws.size(); ++i)
        EXPECT_NE(model->draws[i].call.blend, gfx::Blend) << i;
    // The made order holds among the opaque draws: the road's two instances come first.
    const auto& road = model->draws[0];
    EXPECT_EQ(model->draws[1].call.model.at(0, 3), 20);
    EXPECT_EQ(road.call.indexCount, 6u);
    EXPECT_NE(road.call.albedo, 0u);
    EXPECT_EQ(road.shadowIndex, 1);
    EXPECT_EQ(road.call.second, model->shadowMaps.at(1));
    EXPECT_NE(road.call.second, 0u);
    EXPECT_EQ(road.sourceMaterial, &model->material(0));
    EXPECT_FLOAT_EQ(road.radius, 215);
    EXPECT_TRUE(road.shown);
    EXPECT_EQ(road.fadeFar, 100000);
    EXPECT_EQ(road.environmentReach, 500);

    // The line strip of 4 vertices is drawn as 3 lines.
    int lineDraws = 0;
    for (const auto& d : model->draws)
        if (d.call.lines) {
            ++lineDraws;
            EXPECT_EQ(d.call.indexCount, 6u);
            EXPECT_EQ(device.meshes.at(d.call.mesh).indices, (std::vector<std::uint16_t>{0, 1, 1, 2, 2, 3}));
        }
    EXPECT_EQ(lineDraws, 1);

    // The harbour layer reflects: radius 1, second mirror value 10000.
    EXPECT_NEAR(model->mirrorDistance, std::sqrt(5000.0f), 1e-3);
    EXPECT_EQ(model->draws[8].mirrorFade, (std::array<float, 2>{5000, 10000}));
    EXPECT_EQ(model->draws[0].mirrorFade, (std::array<float, 2>{0, 0}));

    // Bounds over the shown draws, each grown by its stored radius.
    EXPECT_EQ(model->boundsMin().x, -15);
    EXPECT_EQ(model->boundsMax().x, 61);
    EXPECT_EQ(model->boundsMin().z, -35);
    EXPECT_EQ(model->readRouteFile(".spl").has_value(), true);
    EXPECT_FALSE(model->readRouteFile(".cld").has_value());
}

TEST(TrackModel, DestroyingGivesEverythingBack) {
    Game game;
    RecordingDevice device;
    {
        auto model = game.load(device, "night", true);
        EXPECT_FALSE(device.meshes.empty());
        EXPECT_GT(device.textures.size(), 4u);
    }
    EXPECT_TRUE(device.meshes.empty());
    EXPECT_TRUE(device.textures.empty());
}

// Fails its third mesh, as a device out of memory would.
class FailingAfterThreeDevice : public RecordingDevice {
public:
    unsigned createMesh(const std::vector<gfx::Vertex>& vertices, const std::vector<std::uint16_t>& indices) override {
        if (++made == 3) throw std::runtime_error("out of memory");
        return RecordingDevice::createMesh(vertices, indices);
    }
    int made = 0;
};

TEST(TrackModel, ConstructorThatThrowsGivesEverythingBack) {
    Game game;
    FailingAfterThreeDevice device;
    EXPECT_THROW(game.load(device), std::runtime_error);
    EXPECT_EQ(device.made, 3);
    EXPECT_TRUE(device.meshes.empty());
    EXPECT_TRUE(device.textures.empty());
}

TEST(TrackModel, MissingRequiredFilesThrowClearMessages) {
    const struct {
        const char* removed;
        std::uint64_t route;
        std::string message;
    } cases[] = {
        {"docks.tdf", 0, "tracks/docks.dat has no docks.tdf"},
        {"", 1, "docks has 1 routes, not 2"},
        {"docks_circuit.d8w", 0, "docks: route files missing for Circuit.rte"},
        {"docks_circuit.d8m", 0, "docks: route files missing for Circuit.rte"},
    };
    for (const auto& c : cases) {
        auto track = testing_support::makeSmallTrack();
        track.archiveEntries.erase(c.removed);
        Game game(track);
        RecordingDevice device;
        try {
            game.load(device, "noon", false, c.route);
            ADD_FAILURE() << c.message;
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(error.what(), c.message);
        }
        EXPECT_TRUE(device.textures.empty()) << c.message;
    }
    // A corrupt required file gives its reader's error.
    auto track = testing_support::makeSmallTrack();
    track.archiveEntries["docks_circuit.d8m"] = {1, 2, 3};
    Game corrupt(track);
    RecordingDevice device;
    EXPECT_THROW(corrupt.load(device), core::ParseError);
}

TEST(TrackModel, TimeOfDayWetnessAndWeatherPickTheFiles) {
    Game game;
    const struct {
        const char* time;
        bool wet;
        const char* weather;
        bool night;
        bool hiddenShown;  // the layer left out by the day's dry race
        std::string atmosphereLine;
        bool puddles;
    } cases[] = {
        {"noon", false, "", false, false, "", false},
        {"Night", false, "", false, false, "docks: no atmosphere docks_Night_dry.atm", false},
        {"night", false, "", true, true, "docks: no atmosphere docks_night_dry.atm", false},
        {"noon", true, "", false, true, "docks: no atmosphere docks_noon_wet.atm", true},
        {"noon", true, "storm", false, true, "docks: no atmosphere docks_noon_storm.atm", true},
        {"dusk", false, "", false, false, "docks: no atmosphere docks_dusk_dry.atm", false},
    };
    for (const auto& c : cases) {
        RecordingDevice device;
        LogCapture log;
        auto model = game.load(device, c.time, c.wet, 0, c.weather);
        EXPECT_EQ(model->night, c.night) << c.time;
        EXPECT_EQ(model->puddleMap.has_value(), c.puddles) << c.time;
        // Every time that is not one of the four reads byte map 1, which the fixture has.
        EXPECT_TRUE(model->surfaceMap.has_value() || c.night) << c.time;
        if (!c.atmosphereLine.empty()) {
            EXPECT_TRUE(log.has(c.atmosphereLine, 2)) << c.time;
            EXPECT_TRUE(model->atmosphereText.empty()) << c.time;
        }
        bool hidden = false;
        for (const auto& d : model->draws) hidden = hidden || d.call.model.at(1, 3) == 5;
        EXPECT_EQ(hidden, c.hiddenShown) << c.time;
        // The shadow set is the time's; an unknown time has none, so nothing is shadowed.
        const bool shadowed = std::string(c.time) == "noon";
        EXPECT_EQ(model->draws[0].shadowIndex, shadowed ? 1 : -1) << c.time;
        if (!shadowed) {
            EXPECT_TRUE(log.has(std::string("docks: no shadow maps shad_") + c.time, 2)) << c.time;
        }
    }
}

TEST(TrackModel, AtmosphereShadowSetChoosesTheSet) {
    NoMerging unmerged;
    const struct {
        const char* value;
        std::string set;
    } cases[] = {{"2", "shad_eve"}, {"2.9", "shad_eve"}, {"4", "shad_noon"}, {"-3", "shad_noon"}, {"nan", "shad_noon"},
                 {"1e30", "shad_noon"}};
    for (const auto& c : cases) {
        auto track = testing_support::makeSmallTrack();
        auto& atm = track.archiveEntries["docks_noon_dry.atm"];
        const std::string line = std::string("ShadowSet ") + c.value + "\n";
        atm.insert(atm.end(), line.begin(), line.end());
        Game game(track);
        RecordingDevice device;
        auto model = game.load(device);
        // The evening set holds 0 for every instance, the noon set 1.
        EXPECT_EQ(model->draws[0].call.second, model->shadowMaps.at(c.set == "shad_eve" ? 0 : 1)) << c.value;
    }
}

TEST(TrackModel, MissingOptionalFilesAreLoggedAndPassedOver) {
    auto track = testing_support::makeSmallTrack();
    track.looseFiles.erase("tracks/docks/docks.d8t");
    track.looseFiles.erase("tracks/docks/docks_harbour.d8g");
    track.looseFiles.erase("tracks/docks/docks_props.dlh");
    track.looseFiles["tracks/docks/docks_road.d8g"].resize(30);
    track.archiveEntries.erase("docks_circuit.spl");
    track.archiveEntries["docks_1.sqh"] = {9, 9};
    track.gameArchives.erase("effects.dat");
    // A node file that does not parse, before the missing one.
    auto definition = assets::parseTdf(track.archiveEntries.at("docks.tdf"), "docks.tdf");
    auto& routeFiles = definition.routes[0].files;
    routeFiles.insert(routeFiles.end() - 1, {0, 0, "broken.dlh"});
    track.archiveEntries["docks.tdf"] = testing_support::writeTdf(definition);
    track.looseFiles["tracks/docks/docks_broken.dlh"] = {1, 2, 3};
    Game game(track);
    RecordingDevice device;
    LogCapture log;
    auto model = game.load(device);
    // Each line once, in the order of loading, whichever thread parsed the files.
    const std::pair<const char*, int> expected[] = {
        {"docks: texture pool docks.d8t not found; drawing untextured", 2},
        {"docks_1.sqh", 2},
        {"docks_road.d8g", 2},
        {"layer not found: docks_harbour.d8g", 2},
        {"skipped: docks_broken.dlh", 1},
        {"not found: docks_props.dlh", 2},
        {"docks: no route spline docks_circuit.spl", 2},
    };
    const auto lines = log.lines();
    std::size_t at = 0;
    for (const auto& [text, level] : expected) {
        EXPECT_EQ(log.count(text, level), 1) << text;
        while (at < lines.size() && lines[at].second.find(text) == std::string::npos) ++at;
        EXPECT_LT(at, lines.size()) << text << " comes too early";
    }
    EXPECT_EQ(model->spline.finishIndex, -1);
    EXPECT_FALSE(model->surfaceMap.has_value());
    // Only the hidden layer's file was whole, and it is not shown.
    EXPECT_TRUE(model->draws.empty());
    EXPECT_EQ(model->boundsMin().x, 1e30f);
    EXPECT_EQ(model->boundsMax().x, -1e30f);
    // The pool is missing, so pooled textures are 0 without a line.
    gfx::Sampler sampler;
    EXPECT_EQ(model->texture(0, sampler), 0u);
    EXPECT_EQ(model->roadNoise(), 0u);
    // Each texture asked for is reported once: the road noise and the cloud shadows.
    EXPECT_EQ(log.count("effects.dat"), 2);
}

// A model of the small track whose materials the test replaces.
struct Materials {
    explicit Materials(std::vector<assets::TrackMaterial> records, bool night = false) {
        model = game.load(device);
        model->trackMaterials.materials = std::move(records);
        model->trackMaterials.remap.clear();
        for (std::size_t i = 0; i < model->trackMaterials.materials.size(); ++i)
            model->trackMaterials.remap.push_back(static_cast<std::int32_t>(i));
        // The loaded draws point at the cached materials, which go.
        model->draws.clear();
        model->batches.batchOf.clear();
        model->materialCache.clear();
        model->night = night;
    }
    const TrackModel::Material& operator[](unsigned n) { return model->material(n); }
    Game game;
    RecordingDevice device;
    std::unique_ptr<TrackModel> model;
};

TEST(TrackMaterial, TypesSetTheirDrawSettings) {
    const Bytes three{1, 2, 3};
    Materials m({
        {2, {}, {}},                                  // 0 unlit, tint kept
        {2, {word(0x80402010)}, {}},                  // 1 unlit, tint from the colour
        {5, {}, {}},                                  // 2 two-sided without properties
        {5, {word(1)}, {}},                           // 3 one-sided
        {3, {three, real(2)}, {}},                    // 4 a 3-byte flag is missing
        {42, {}, {0, 1}},                             // 5 road paint
        {24, {real(3), real(4)}, {}},                 // 6 reflects the buildings
        {26, {}, {}},                                 // 7 shiny
        {99, {}, {}},                                 // 8 unknown type: defaults
    });
    EXPECT_EQ(m[0].shading, gfx::Unlit);
    EXPECT_EQ(m[0].tint, (std::array<float, 4>{1, 1, 1, 1}));
    EXPECT_EQ(m[0].writtenAlpha, 0);
    EXPECT_FLOAT_EQ(m[1].tint[0], 0x40 / 255.0f);
    EXPECT_FLOAT_EQ(m[1].tint[2], 0x10 / 255.0f);
    EXPECT_FLOAT_EQ(m[1].tint[3], 0x80 / 255.0f);
    EXPECT_TRUE(m[2].twoSided);
    EXPECT_EQ(m[2].blend, gfx::AlphaTest);
    EXPECT_TRUE(m[2].nightLight);
    EXPECT_FALSE(m[3].twoSided);
    EXPECT_FALSE(m[4].twoSided);
    EXPECT_EQ(m[4].depthBias, 2);
    EXPECT_EQ(m[5].shading, gfx::Standard);
    EXPECT_EQ(m[5].writtenAlpha, 2);
    EXPECT_EQ(m[5].environment, m.model->buildingsCube);
    EXPECT_EQ(m[5].second, 0u);
    EXPECT_NE(m[5].detail, 0u);
    EXPECT_EQ(m[6].environment, m.model->buildingsCube);
    EXPECT_EQ(m[6].lightParams, (std::array<float, 4>{4, 3, 0, 0}));
    EXPECT_FALSE(m[6].shadowed);
    EXPECT_EQ(m[7].writtenAlpha, 0);
    EXPECT_EQ(m[8].shading, gfx::Standard);
    EXPECT_EQ(m[8].writtenAlpha, 1);
    EXPECT_FALSE(m[8].unused);
    // Numbers without a record are unused.
    EXPECT_TRUE(m[9].unused);
    m.model->trackMaterials.remap.push_back(-1);
    EXPECT_TRUE(m[9].unused);
}

TEST(TrackMaterial, AtmosphereLightsTheLightModels) {
    // The fixture's atmosphere: first light 255 240 220, no night shininess; give it one.
    Materials day({{6, {real(7), word(0x00ff8040), real(51)}, {}}});
    const float k = 0.49902153f;
    const auto& lamp = day[0];
    EXPECT_EQ(lamp.lightModel, 4);
    EXPECT_FLOAT_EQ(lamp.lightParams[0], 1.0f * k);                           // red 255 x light 255
    EXPECT_FLOAT_EQ(lamp.lightParams[1], 0x80 / 255.0f * 240 / 255.0f * k);  // green 128 x 240
    EXPECT_FLOAT_EQ(lamp.lightParams[2], 0x40 / 255.0f * 220 / 255.0f * k);
    EXPECT_EQ(lamp.lightParams[3], 7);
    EXPECT_FLOAT_EQ(lamp.lightScale, 0.2f);

    Materials night({{11, {}, {}}}, true);
    night.model->nightRoadShininess = 0.75f;
    EXPECT_EQ(night[0].shading, gfx::Road);
    EXPECT_EQ(night[0].roadNight, 0.75f);
    EXPECT_FALSE(night[0].fogged);
    EXPECT_EQ(night[0].detail, night.model->effectsTexture("proc_material_tarmacnight_camber_function.dds"));
}

TEST(TrackMaterial, PaintAtNightTakesItsSecondTexture) {
    Materials m({{42, {{}, {}, real(4), real(0)}, {0, 1}}, {42, {}, {0}}}, true);
    EXPECT_EQ(m[0].shading, gfx::SecondLayer);
    EXPECT_EQ(m[0].writtenAlpha, 0);
    EXPECT_EQ(m[0].environment, 0u);
    EXPECT_NE(m[0].second, 0u);
    EXPECT_EQ(m[0].secondUvScale, (std::array<float, 2>{0.25f, 1}));
    // One texture only: as by day.
    EXPECT_EQ(m[1].shading, gfx::Standard);
    EXPECT_EQ(m[1].writtenAlpha, 2);
}

TEST(TrackMaterial, CellListsAndPlaylists) {
    const struct {
        std::uint32_t type;
        const char* list;
        std::vector<int> cells;
    } cases[] = {
        {33, "1-4,6*3", {0, 1, 2, 3, 5, 5, 5}},
        {33, "4-2", {3, 2, 1}},
        {33, "0", {}},
        {33, "2*0", {1}},
        {33, "5000000", {999999}},
        {19, "3 1 x 2", {2, 0}},
        {19, "0 2", {1}},
    };
    for (const auto& c : cases) {
        Materials m({{c.type, {real(4), real(2), real(0), text(c.list)}, {}}});
        EXPECT_EQ(m[0].playlist, c.cells) << c.list;
        EXPECT_EQ(m[0].cellColumns, 4) << c.list;
        EXPECT_EQ(m[0].cellRows, 2) << c.list;
    }
    // With no rate the first cell of the playlist shows.
    Materials fixed({{33, {real(4), real(2), real(0), text("5")}, {}}, {33, {}, {}}});
    EXPECT_EQ(fixed[0].fixedCell, 4);
    EXPECT_TRUE(fixed[0].wrapCells);
    EXPECT_EQ(fixed[1].cellColumns, 1);
    EXPECT_EQ(fixed[1].cellRows, 1);
}

TEST(TrackMaterial, PlaylistsAreCutAtWhatAPlaylistCanUse) {
    // One 4 KB property asking for 400 million entries, a long range, and a list just at the bound.
    std::string repeats;
    while (repeats.size() < 4000)
        repeats += "2*1000000,";
    testing_support::LogCapture log;
    Materials m({{33, {real(4), real(2), real(1), text(repeats)}, {}},
                 {33, {real(4), real(2), real(1), text("3-1000000")}, {}},
                 {33, {real(4), real(2), real(1), text("1*65535,7")}, {}}});
    ASSERT_EQ(m[0].playlist.size(), 65536u);
    EXPECT_EQ(m[0].playlist.back(), 1);
    ASSERT_EQ(m[1].playlist.size(), 65536u);
    EXPECT_EQ(m[1].playlist.back(), 65537);
    ASSERT_EQ(m[2].playlist.size(), 65536u);
    EXPECT_EQ(m[2].playlist.back(), 6);
    EXPECT_EQ(log.count("track: a material's playlist asks for more than 65536 cells; it is cut there", 1), 2);
}

TEST(TrackMaterial, FileFloatsBecomeIntegersOnlyInRange) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Materials m({
        {35, {real(0.4f), real(2.6f), real(7), real(0.5f)}, {}},
        {35, {real(nan), real(1e20f), real(-1)}, {}},
        {47, {real(3), real(3), real(nan), real(1), real(2), real(0.5f)}, {}},
        {19, {real(nan), real(-1e30f)}, {}},
    });
    ASSERT_TRUE(m[0].spriteCells.has_value());
    EXPECT_EQ(m[0].spriteCells->columns, 1);
    EXPECT_EQ(m[0].spriteCells->rows, 3);
    EXPECT_EQ(m[0].spriteCells->channel, 2);
    EXPECT_EQ(m[0].tint[0], 0.5f);
    EXPECT_EQ(m[1].spriteCells->columns, 1);
    EXPECT_EQ(m[1].spriteCells->rows, 1);
    EXPECT_EQ(m[1].spriteCells->channel, 0);
    EXPECT_EQ(m[1].tint[0], 1);
    EXPECT_TRUE(m[2].spriteCells->animated);
    EXPECT_EQ(m[2].spriteCells->channel, 0);
    EXPECT_EQ(m[2].spriteCells->rateLow, 1);
    EXPECT_EQ(m[2].spriteCells->rateHigh, 2);
    EXPECT_EQ(m[2].tint[0], 0.5f);
    EXPECT_EQ(m[3].cellColumns, 1);
    EXPECT_EQ(m[3].cellRows, 1);
}

TEST(TrackMaterial, TreesShareTheirRecordsWind) {
    Materials m({{30, {word(0x00ff0000)}, {}}, {31, {}, {}}});
    m.model->trackMaterials.remap = {0, 0, 1};
    const auto& a = m[0];
    const auto& b = m[1];
    ASSERT_TRUE(a.wind && b.wind);
    EXPECT_EQ(a.wind->phases, b.wind->phases);
    EXPECT_FLOAT_EQ(a.wind->diffuseBase[0], 1.9921875f);
    EXPECT_FLOAT_EQ(a.wind->diffuseBase[1], 0);
    // Colours that are missing are mid-grey.
    EXPECT_FLOAT_EQ(a.wind->ambientBase[1], 128 / 255.0f * 3.984375f);
    EXPECT_TRUE(m[2].treeSprite);
    EXPECT_NE(m[2].wind->phases, a.wind->phases);
}

TEST(TrackMaterial, PooledTexturesPastTheirPoolAreZeroWithoutALine) {
    Game game;
    RecordingDevice device;
    auto model = game.load(device);
    LogCapture log;
    auto entry = model->textureDirectory[0];
    const struct {
        std::uint32_t offset, size;
    } cases[] = {{0xfffffff0u, 0x20}, {0, 0xffffffffu}, {static_cast<std::uint32_t>(model->texturePool.size()), 1}};
    for (const auto& c : cases) {
        entry.offset = c.offset;
        entry.size = c.size;
        model->textureDirectory.push_back(entry);
        gfx::Sampler sampler{gfx::Nearest, gfx::Nearest, gfx::Nearest, gfx::Clamp, gfx::Clamp, 3};
        EXPECT_EQ(model->texture(static_cast<int>(model->textureDirectory.size() - 1), sampler), 0u);
        EXPECT_EQ(sampler.lodBias, 3);
    }
    EXPECT_TRUE(log.lines().empty());
    gfx::Sampler sampler;
    EXPECT_EQ(model->texture(-1, sampler), 0u);
    // A texture used twice is uploaded once.
    const auto before = device.textures.size();
    EXPECT_EQ(model->texture(0, sampler), model->texture(0, sampler));
    EXPECT_EQ(device.textures.size(), before);
}

TEST(TrackMaterial, EffectTexturesAreCheckedOnce) {
    auto track = testing_support::makeSmallTrack();
    auto& effects = track.gameArchives["effects.dat"];
    effects["cube.dds"] = testing_support::writeDds(testing_support::makeDdsTexture(assets::DdtFormat::dxt1, 4, 4, 1, 6));
    effects["junk.dds"] = text("not a picture");
    Game game(track);
    RecordingDevice device;
    auto model = game.load(device);
    LogCapture log;
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(model->effectsTexture("cube.dds"), 0u);
        EXPECT_EQ(model->effectsTexture("junk.dds"), 0u);
        EXPECT_EQ(model->effectsTexture("absent.dds"), 0u);
    }
    EXPECT_EQ(log.count("cube.dds: not a DXT1/3/5 or 32-bit 2D texture", 2), 1);
    EXPECT_EQ(log.count("junk.dds", 2), 1);
    EXPECT_EQ(log.count("effects.dat has no absent.dds", 2), 1);
    // The 32-bit texture without alpha arrives with alpha 255.
    const unsigned cloud = model->effectsTexture("cloudcast.dds");
    ASSERT_NE(cloud, 0u);
    const auto& level = device.textures.at(cloud).faces[0][0];
    for (std::size_t i = 3; i < level.size(); i += 4) EXPECT_EQ(level[i], 255);
}

TEST(TrackModel, PlacedMeshGroupsBecomeDraws) {
    Game game;
    RecordingDevice device;
    auto model = game.load(device);
    const std::size_t before = model->draws.size();
    assets::D8mMesh mesh;
    mesh.indices = {0, 1, 2};
    const std::vector<std::array<float, 3>> corners{{0, 0, 0}, {4, 0, 0}, {0, 0, 2}};
    mesh.groups = {testing_support::makeD8mGroup("", assets::Primitive::list, 3, corners),
                   testing_support::makeD8mGroup("", assets::Primitive::list, 3, corners),
                   testing_support::makeD8mGroup("", assets::Primitive::list, 0, corners)};
    mesh.groups[0].material = 3;  // unused
    mesh.groups[1].material = 0;
    core::Mat4 scaled;
    scaled.at(0, 0) = scaled.at(1, 1) = scaled.at(2, 2) = 2;
    scaled.at(0, 3) = 100;
    model->addDrawCalls(mesh, scaled);
    ASSERT_EQ(model->draws.size(), before + 1);
    const auto& d = model->draws.back();
    EXPECT_EQ(d.centre.x, 104);
    EXPECT_EQ(d.centre.z, 2);
    EXPECT_FLOAT_EQ(d.radius, 2 * std::sqrt(5.0f) + 200);
    EXPECT_EQ(d.fadeFar, -1);
    EXPECT_EQ(d.environmentReach, -1);
    EXPECT_EQ(d.sourceMaterial, nullptr);
    EXPECT_EQ(d.shadowIndex, -1);
    EXPECT_EQ(d.call.second, 0u);
}

TEST(TrackModel, LayerInstancesTakeTheirShadowValuesInOrder) {
    NoMerging unmerged;
    Game game;
    RecordingDevice device;
    auto model = game.load(device);
    model->draws.clear();
    const auto road = assets::parseD8g(game.track.looseFiles.at("tracks/docks/docks_road.d8g"), "road")[0];
    TrackModel::Layer layer;
    layer.name = "test";
    layer.firstInstance = 2;
    for (std::size_t instances : {3, 0, 2}) {
        auto object = road;
        object.instances.assign(instances, core::Mat4{});
        layer.objects.push_back(object);
    }
    layer.objects[1].material = 3;  // unused, with no instances to move on
    // Values from index 2: maps 1, 0, 1, then a map that does not exist and one value short.
    model->addLayer(layer, {9, 9, 1, 0, 1, 7});
    ASSERT_EQ(model->draws.size(), 5u);
    const int expected[] = {1, 0, 1, -1, -1};
    for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(model->draws[i].shadowIndex, expected[i]) << i;
    EXPECT_EQ(model->draws[0].call.second, model->shadowMaps.at(1));
    EXPECT_EQ(model->draws[1].call.second, model->shadowMaps.at(0));
    EXPECT_EQ(model->draws[3].call.second, 0u);
    EXPECT_EQ(model->draws[4].call.second, 0u);
}

TEST(TrackMerging, SmallStaticDrawsShareBatchesDrawnInRuns) {
    Game game;
    RecordingDevice device;
    LogCapture log;
    auto model = game.load(device);
    // The road's two instances and the harbour's one share a material and a shadow map; the
    // three markings share theirs. The tarmac, line strip, tree and blended strip stay alone, and
    // so do the node file's seven draws.
    ASSERT_EQ(model->batches.list.size(), 2u);
    EXPECT_EQ(model->batches.mergedDraws, 6u);
    EXPECT_EQ(model->draws.size(), 17u);
    std::size_t merged = 0;
    for (std::size_t i = 0; i < model->draws.size(); ++i) {
        if (model->batches.batchOf[i] < 0) {
            EXPECT_NE(model->draws[i].call.mesh, 0u) << i;
            continue;
        }
        ++merged;
        EXPECT_EQ(model->draws[i].call.mesh, 0u) << i;
        EXPECT_EQ(model->draws[i].call.second, 0u) << i;
    }
    EXPECT_EQ(merged, 6u);
    EXPECT_TRUE(log.has("track: 6 draws merged into 2 (", 0));
    // Shadow map 1 went into the atlas, and the unmerged tarmac still draws with it.
    ASSERT_EQ(model->shadowAtlas.pages.size(), 1u);
    EXPECT_NE(model->shadowAtlas.find(1), nullptr);
    EXPECT_NE(model->shadowMaps.at(1), 0u);
    EXPECT_EQ(model->batches.list[0].call.second, model->shadowAtlas.pages[0]);

    // A frame: the sky, the eleven single draws and one run per batch.
    const auto drawFrame = [&] {
        device.draws.clear();
        device.beginFrame({});
        model->draw(device);
        device.endFrame();
        EXPECT_EQ(device.draws.at(0).mesh, model->skyMesh);
        device.draws.erase(device.draws.begin());
        return device.draws.size() + 1;
    };
    EXPECT_EQ(drawFrame(), 14u);
    // A hidden member in the middle of a run splits it.
    const auto& road = model->batches.list[0].placed;
    ASSERT_EQ(road.size(), 3u);
    model->draws[road[1].draw].shown = false;
    EXPECT_EQ(drawFrame(), 15u);
    const auto& first = device.draws[0];
    EXPECT_EQ(first.firstIndex, road[0].first);
    EXPECT_EQ(first.indexCount, road[0].count);
}

// The large track with every instance of its added layers turned and stretched, and every
// vertex given awkward values and shadow coordinates, so that moving a vertex rounds at each step.
SmallTrack turnedLargeTrack() {
    SmallTrack track = testing_support::makeLargeTrack(2, 6, 3);
    for (auto& [path, bytes] : track.looseFiles) {
        if (path.find("_extra") == std::string::npos) continue;
        auto objects = assets::parseD8g(bytes, path);
        for (std::size_t o = 0; o < objects.size(); ++o) {
            auto& object = objects[o];
            object.elements.push_back({36, 1, 5, 1});
            object.stride = 44;
            object.vertices.clear();
            for (std::uint32_t v = 0; v < object.vertexCount; ++v) {
                const float f = static_cast<float>(v + o);
                for (float value : {f * 2.1f + 0.37f, f / 3, f * 1.7f - 5, 0.6f - f / 97, 0.64f, 0.48f + f / 89})
                    testing_support::appendF32(object.vertices, value);
                for (int c = 0; c < 4; ++c) testing_support::appendU8(object.vertices, static_cast<std::uint8_t>(v * 37 + c));
                for (float value : {f / 7, 1 / 3.0f, f / 11, 0.77f - f / 13})
                    testing_support::appendF32(object.vertices, value);
            }
            for (std::size_t k = 0; k < object.instances.size(); ++k) {
                const float angle = 0.3f + 0.7f * static_cast<float>(o * 3 + k);
                core::Mat4& m = object.instances[k];
                m.at(0, 0) = 1.3f * std::cos(angle);
                m.at(0, 1) = 0.1f;
                m.at(0, 2) = 1.3f * std::sin(angle);
                m.at(1, 1) = 0.7f;
                m.at(2, 0) = -1.3f * std::sin(angle);
                m.at(2, 2) = 1.3f * std::cos(angle);
                m.at(1, 3) = 0.25f / 3;
            }
        }
        bytes = testing_support::writeD8g({{1, std::move(objects)}});
    }
    return track;
}

TEST(TrackMerging, BatchesHoldEachMemberMovedByItsMatrix) {
    const Game game(turnedLargeTrack());
    RecordingDevice plainDevice, device;
    std::unique_ptr<TrackModel> plain;
    {
        NoMerging unmerged;
        plain = game.load(plainDevice);
    }
    const auto model = game.load(device);
    ASSERT_GE(model->batches.list.size(), 2u);
    ASSERT_EQ(model->draws.size(), plain->draws.size());
    const auto placeOf = [&](const TrackModel::TrackDraw& d) {
        const bool packable = d.shadowIndex >= 0 && d.call.shading != gfx::Sea;
        return packable ? model->shadowAtlas.find(d.shadowIndex) : nullptr;
    };

    // A merged draw keeps its own call but for its mesh, and its shadow map when in the atlas.
    for (std::size_t i = 0; i < model->draws.size(); ++i) {
        const auto& d = model->draws[i];
        gfx::DrawCall expected = plain->draws[i].call;
        if (model->batches.batchOf[i] >= 0) {
            expected.mesh = 0;
            if (placeOf(plain->draws[i])) expected.second = 0;
        }
        EXPECT_TRUE(d.call == expected) << i;
        EXPECT_EQ(d.centre, plain->draws[i].centre) << i;
        EXPECT_EQ(d.radius, plain->draws[i].radius) << i;
        EXPECT_EQ(d.shadowIndex, plain->draws[i].shadowIndex) << i;
    }

    // Each batch: its members' own meshes one after the other, every vertex moved by the plain
    // sums of its member's matrix and its shadow coordinates put into the atlas place.
    std::size_t members = 0;
    for (const auto& batch : model->batches.list) {
        std::vector<gfx::Vertex> vertices;
        std::vector<std::uint16_t> indices;
        for (const auto& placed : batch.placed) {
            const auto& draw = plain->draws[placed.draw];
            const auto& source = plainDevice.meshes.at(draw.call.mesh);
            EXPECT_EQ(placed.first, indices.size());
            EXPECT_EQ(placed.count, source.indices.size());
            for (auto index : source.indices) indices.push_back(static_cast<std::uint16_t>(index + vertices.size()));
            const auto* place = placeOf(draw);
            const scene::ShadowAtlas::Place unplaced;
            const auto& at = place ? *place : unplaced;
            const core::Mat4& t = draw.call.model;
            for (gfx::Vertex v : source.vertices) {
                const core::Vec3 p = t.transformPoint({v.position[0], v.position[1], v.position[2]});
                const core::Vec3 n = t.transformDirection({v.normal[0], v.normal[1], v.normal[2]});
                v.position = {p.x, p.y, p.z};
                v.normal = {n.x, n.y, n.z};
                v.uv2 = {at.offsetU + at.scaleU * v.uv2[0], at.offsetV + at.scaleV * v.uv2[1]};
                vertices.push_back(v);
            }
            ++members;
        }
        const auto& mesh = device.meshes.at(batch.call.mesh);
        EXPECT_EQ(mesh.indices, indices);
        ASSERT_EQ(mesh.vertices.size(), vertices.size());
        EXPECT_EQ(std::memcmp(mesh.vertices.data(), vertices.data(), vertices.size() * sizeof(gfx::Vertex)), 0);
    }
    EXPECT_EQ(members, model->batches.mergedDraws);
    EXPECT_GT(members, 20u);
}

TEST(TrackMerging, DrawsWithShadowMapsOfTheirOwnShareABatchThroughTheAtlas) {
    const Game game(testing_support::makeShadowMappedTrack());
    RecordingDevice plainDevice, device;
    std::unique_ptr<TrackModel> plain;
    {
        NoMerging unmerged;
        plain = game.load(plainDevice);
    }
    const auto model = game.load(device);
    ASSERT_EQ(model->draws.size(), plain->draws.size());
    const auto drawsWithMap = [&](int map) {
        std::vector<std::size_t> found;
        for (std::size_t i = 0; i < plain->draws.size(); ++i)
            if (plain->draws[i].shadowIndex == map) found.push_back(i);
        return found;
    };

    // The road's three draws, each with a map of its own, are one batch; the markings share a
    // map and a batch of their own; the tarmac alone keeps its map and its own draw.
    std::vector<std::size_t> road;
    for (int map : {0, 1, 2}) {
        const auto found = drawsWithMap(map);
        ASSERT_EQ(found.size(), 1u) << map;
        road.push_back(found[0]);
    }
    const int batch = model->batches.batchOf[road[0]];
    ASSERT_GE(batch, 0);
    for (std::size_t i : road) EXPECT_EQ(model->batches.batchOf[i], batch) << i;
    EXPECT_EQ(model->batches.list.at(static_cast<std::size_t>(batch)).placed.size(), 3u);
    for (int map : {0, 1, 2, 4}) EXPECT_NE(model->shadowAtlas.find(map), nullptr) << map;
    // The maps only merged draws used are given back; the markings' map stays for the other
    // draws that use it.
    for (int map : {0, 1, 2}) EXPECT_EQ(model->shadowMaps.count(map), 0u) << map;
    EXPECT_NE(model->shadowMaps.at(4), 0u);
    EXPECT_EQ(model->shadowAtlas.find(3), nullptr);
    const auto tarmac = drawsWithMap(3);
    ASSERT_EQ(tarmac.size(), 1u);
    EXPECT_EQ(model->batches.batchOf[tarmac[0]], -1);
    EXPECT_EQ(model->draws[tarmac[0]].call.second, model->shadowMaps.at(3));

    // Each member samples its own map's texels: its shadow coordinates lie in its place on the
    // page, and the page holds its map's blocks there.
    const auto& merged = model->batches.list[static_cast<std::size_t>(batch)];
    const auto& page = device.textures.at(merged.call.second);
    const auto& pageBlocks = page.faces.at(0).at(0);
    const auto& mesh = device.meshes.at(merged.call.mesh);
    for (const auto& placed : merged.placed) {
        const auto& own = plain->draws[placed.draw];
        const auto* place = model->shadowAtlas.find(own.shadowIndex);
        ASSERT_NE(place, nullptr);
        const auto& map = plainDevice.textures.at(own.call.second);
        const auto x = static_cast<std::size_t>(place->offsetU * 2048), y = static_cast<std::size_t>(place->offsetV * page.height);
        ASSERT_EQ(static_cast<std::size_t>(place->scaleU * 2048), map.width);
        ASSERT_EQ(static_cast<std::size_t>(place->scaleV * page.height), map.height);
        for (std::size_t row = 0; row < map.height / 4; ++row)
            for (std::size_t column = 0; column < map.width / 4; ++column) {
                const auto* want = &map.faces[0][0].at((row * map.width / 4 + column) * 8);
                const auto* got = &pageBlocks.at(((y / 4 + row) * 512 + x / 4 + column) * 8);
                EXPECT_EQ(std::memcmp(want, got, 8), 0) << own.shadowIndex << " block " << row << "," << column;
            }
        for (std::uint32_t k = placed.first; k < placed.first + placed.count; ++k) {
            const auto& uv2 = mesh.vertices.at(mesh.indices.at(k)).uv2;
            EXPECT_GE(uv2[0], place->offsetU);
            EXPECT_LE(uv2[0], place->offsetU + place->scaleU);
            EXPECT_GE(uv2[1], place->offsetV);
            EXPECT_LE(uv2[1], place->offsetV + place->scaleV);
        }
    }
}

TEST(TrackMerging, SwitchedOffMergesAndLogsNothing) {
    NoMerging unmerged;
    Game game;
    RecordingDevice device;
    LogCapture log;
    auto model = game.load(device);
    EXPECT_TRUE(model->batches.list.empty());
    EXPECT_TRUE(model->shadowAtlas.pages.empty());
    EXPECT_FALSE(log.has("draws merged"));
    for (const auto& d : model->draws) EXPECT_NE(d.call.mesh, 0u);
}

// A model of the small track loaded without its atmosphere, for the test to give it one.
std::unique_ptr<TrackModel> withoutAtmosphere(Game*& game, RecordingDevice& device) {
    auto track = testing_support::makeSmallTrack();
    track.archiveEntries.erase("docks_noon_dry.atm");
    game = new Game(track);
    return game->load(device);
}

TEST(TrackAtmosphere, LightsAreOrderedAndRoadColoursFollowTheLight) {
    Game* game = nullptr;
    RecordingDevice device;
    auto model = withoutAtmosphere(game, device);
    std::unique_ptr<Game> owner(game);
    EXPECT_FALSE(model->hasAtmosphere);
    EXPECT_EQ(model->litColour, (std::array<std::uint8_t, 3>{128, 128, 128}));
    EXPECT_EQ(model->skyMesh, 0u);

    model->loadAtmosphere(assets::AtmosphereFile(
        "AmbientColour 51\nLightColour1 255\nLightColour2 170 170 170\nLightColour3 85\nLightDirection2 10 20\n"));
    EXPECT_TRUE(model->hasAtmosphere);
    const float k = 0.49902153f;
    EXPECT_FLOAT_EQ(model->lighting.colour1[0], k);
    EXPECT_FLOAT_EQ(model->lighting.colour2[0], 85 / 255.0f * k);  // the dimmest
    EXPECT_EQ(model->lighting.colour3, (std::array<float, 3>{0, 0, 0}));
    EXPECT_FLOAT_EQ(model->lighting.altColour2[0], 170 / 255.0f * k);
    EXPECT_NEAR(model->lighting.direction2[1], -std::sin(10 * 0.017452778f), 1e-6f);
    EXPECT_EQ(model->litColour, (std::array<std::uint8_t, 3>{184, 184, 184}));
    EXPECT_FLOAT_EQ(model->shadeColourLevels[0], 30.6f);
    EXPECT_EQ(model->skyHeight, 500);
    EXPECT_NE(model->cloudTexture, 0u);
    ASSERT_NE(model->sun, nullptr);

    model->loadAtmosphere(
        assets::AtmosphereFile("AmbientColour 51\nLightColour1 85\nLightColour2 170\nLightColour3 255\nNight\n"));
    EXPECT_FLOAT_EQ(model->lighting.colour1[0], k);
    EXPECT_FLOAT_EQ(model->lighting.colour2[0], 85 / 255.0f * k);
    EXPECT_EQ(model->litColour[0], 46);
    EXPECT_FLOAT_EQ(model->shadeColourLevels[0], 15.3f);
}

TEST(TrackAtmosphere, SkyDomeBlendsHorizonToZenith) {
    Game* game = nullptr;
    RecordingDevice device;
    auto model = withoutAtmosphere(game, device);
    std::unique_ptr<Game> owner(game);
    model->loadAtmosphere(assets::AtmosphereFile(
        "HorizonColourFront 200 100 0\nHorizonColourBack 200 100 0\nZenithColour 0 100 200\nSkyHeightFactor 1\n"
        "SkyLuminosity 0.5\n"));
    const auto& dome = device.meshes.at(model->skyMesh);
    ASSERT_EQ(dome.vertices.size(), 528u);
    ASSERT_EQ(dome.indices.size(), 1536u);
    EXPECT_EQ(model->skyIndexCount, 1536u);
    EXPECT_EQ(dome.indices[0], 0);
    EXPECT_EQ(dome.indices[5], 3);
    // Ring 4 is the middle band: halfway between the horizon and the zenith.
    const auto& middle = dome.vertices[(4 * 33 + 5) * 2];
    EXPECT_EQ(middle.colour, (std::array<std::uint8_t, 4>{100, 100, 100, 128}));
    EXPECT_EQ(dome.vertices[0].colour[0], 200);  // the horizon
    EXPECT_EQ(dome.vertices[1].colour[2], 25);   // ring 1, an eighth of the way up
    EXPECT_NEAR(dome.vertices[1].position[1], std::sin(1.5707963f / 8) * 5000 - 100, 1e-2f);

    device.beginFrame({});
    model->drawMirrored(device, 0, false);
    device.endFrame();
    ASSERT_EQ(device.draws.size(), 1u);
    EXPECT_EQ(device.draws[0].mesh, model->skyMesh);
    EXPECT_LT(device.draws[0].model.at(1, 1), 0);
    EXPECT_EQ(device.draws[0].blend, gfx::OpaqueNoDepthWrite);
}

TEST(TrackAtmosphere, ViewsGetLightingFogAndWaterPhases) {
    Game game;
    RecordingDevice device;
    auto model = game.load(device);
    model->update(10);
    gfx::FrameParams p;
    p.eye = {1, 2, 3};
    p.environment = 9;
    model->setupFrame(p);
    EXPECT_FLOAT_EQ(p.waterFrame[1], 0.3f);
    EXPECT_FLOAT_EQ(p.waterFrame[2], 2.0837841f);
    EXPECT_TRUE(p.lit);
    EXPECT_EQ(p.atmosphere.ambient, model->lighting.ambient);
    EXPECT_FLOAT_EQ(p.atmosphere.fogDensity, 0.5f / 4000);
    EXPECT_EQ(p.cloudTexture, model->cloudTexture);
    EXPECT_FLOAT_EQ(p.cloudU[3], 0.15f);
    EXPECT_EQ(model->eye.z, 3);
    EXPECT_EQ(model->viewEnvironment, 9u);
    EXPECT_TRUE(model->frustumValid);
    // The clear colour is the zenith's when there is no "SkyColourFront".
    EXPECT_FLOAT_EQ(p.clearColour[2], 160 / 255.0f);
    EXPECT_EQ(p.clearColour[3], 1);
    // Looking along +z the fog is the front colour; along -z the back one.
    EXPECT_FLOAT_EQ(p.atmosphere.fogColour[0], 180 / 255.0f);
    gfx::FrameParams back;
    back.view.at(2, 2) = -1;
    model->setupFrame(back);
    EXPECT_FLOAT_EQ(back.atmosphere.fogColour[0], 120 / 255.0f);
    ASSERT_NE(model->sun, nullptr);
    EXPECT_NE(model->sun->flareTexture, 0u);
    EXPECT_NE(model->sun->reflectionTexture, 0u);
}

TEST(TrackAtmosphere, CellAnimationFollowsTheClock) {
    Materials m({{33, {real(4), real(2), real(2), text("2-4")}, {}}});
    assets::D8mMesh mesh;
    mesh.indices = {0, 1, 2};
    mesh.groups = {testing_support::makeD8mGroup("", assets::Primitive::list, 3, {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}})};
    m.model->addDrawCalls(mesh, core::Mat4{});
    auto& d = m.model->draws.back();
    ASSERT_NE(d.animatedMaterial, nullptr);
    const int cells[] = {1, 2, 3, 1};
    for (int step = 0; step < 4; ++step) {
        m.model->update(0.5 * step);
        const int c = cells[step];
        EXPECT_EQ(d.call.uvTransform, (std::array<float, 4>{0.25f, 0.5f, (c % 4) / 4.0f, (c / 4) / 2.0f})) << step;
    }
    // A rate large enough to overflow an integer still picks a cell of the grid.
    m.model->update(1e300);
    EXPECT_GE(d.call.uvTransform[2], 0);
}

TEST(TrackDrawing, EnvironmentCubesAndReflectiveDraws) {
    Materials m({{26, {}, {}}, {0, {}, {}}});
    assets::D8mMesh mesh;
    mesh.indices = {0, 1, 2};
    mesh.groups = {testing_support::makeD8mGroup("", assets::Primitive::list, 3, {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}})};
    auto& model = *m.model;
    model.addDrawCalls(mesh, core::Mat4{});
    mesh.groups[0].material = 1;
    model.addDrawCalls(mesh, core::Mat4{});
    model.frustumValid = false;
    RecordingDevice& device = m.device;
    const auto frame = [&](auto drawing) {
        device.draws.clear();
        device.beginFrame({});
        drawing();
        device.endFrame();
        std::vector<gfx::DrawCall> out;
        // Leaving out the sky and the sun's glint.
        for (const auto& call : device.draws)
            if (call.mesh != model.skyMesh && call.mesh != model.sun->reflectionMesh) out.push_back(call);
        return out;
    };
    // Shiny without a cube of its own takes the buildings' unless the view brings one.
    auto drawn = frame([&] { model.draw(device); });
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].environment, model.buildingsCube);
    model.viewEnvironment = 5;
    EXPECT_EQ(frame([&] { model.draw(device); })[0].environment, 0u);

    // Placed meshes have reach -1: always in a cube face. Reach 0: never.
    const scene::CubeFace face{scene::CubeFace::kForward[0], scene::CubeFace::kUp[0], 128};
    model.draws[1].shown = false;
    EXPECT_EQ(frame([&] { model.drawEnvironment(device, {-10, 0, 0}, face); }).size(), 2u);
    model.draws[1].environmentReach = 0;
    EXPECT_EQ(frame([&] { model.drawEnvironment(device, {-10, 0, 0}, face); }).size(), 1u);
    // Placed meshes never show in the reflection.
    EXPECT_TRUE(frame([&] { model.drawMirrored(device, 0, true); }).empty());
}

TEST(TrackDrawing, BuildingsCubeRendersAllSixFaces) {
    Game game;
    RecordingDevice device;
    auto model = game.load(device);
    LogCapture log;
    int extras = 0;
    model->renderStaticEnvironment([&](gfx::Device&, const core::Vec3& centre) {
        ++extras;
        EXPECT_EQ(centre, (core::Vec3{200, 3000, -100}));  // the node file's "env_camera"
    });
    EXPECT_EQ(extras, 6);
    ASSERT_EQ(device.frames.size(), 6u);
    EXPECT_EQ(device.frames[5].params.cubeTarget, model->buildingsCube);
    EXPECT_TRUE(log.has("track: the buildings' environment from 2, 30, -1 m", 0));
    // Every draw into the cube samples the fixed map, never the cube itself.
    for (const auto& call : device.draws) EXPECT_NE(call.environment, model->buildingsCube);
    device.destroyTexture(model->buildingsCube);
    model->buildingsCube = 0;
    LogCapture quiet;
    model->renderStaticEnvironment({});
    EXPECT_EQ(device.frames.size(), 6u);
    EXPECT_TRUE(quiet.lines().empty());
}

TEST(TrackModel, ListsTheTracksOfTheGameFolder) {
    TempDir dir;
    for (const char* name : {"Tracks/b_town.DAT", "Tracks/a_docks.dat", "Tracks/notes.txt", "Tracks/docks/x.dat"})
        dir.write(name, std::string("x"));
    EXPECT_EQ(scene::listTracks(dir.path().string()), (std::vector<std::string>{"a_docks", "b_town"}));
    TempDir empty;
    EXPECT_TRUE(scene::listTracks(empty.path().string()).empty());
}

// ---- placements, spinners and movers of the node file ----

// The spinner whose node was placed at (x, z).
const TrackModel::Spinner& spinnerAt(const TrackModel& model, float x, float z) {
    for (const auto& s : model.spinners)
        if (s.rest.at(0, 3) == x && s.rest.at(2, 3) == z) return s;
    throw std::runtime_error("no spinner there");
}

TEST(TrackPlacements, NodeFilePlacesEffectsFlaresMarkersAndTheCube) {
    Game game;
    RecordingDevice device;
    LogCapture log;
    auto model = game.load(device);
    EXPECT_TRUE(log.has(" placed effects, 3 light flares, 2 moving paths, 4 spinning nodes", 0));

    // "Effect_Fountain" keeps the case written; the one on the cable car moves.
    ASSERT_EQ(model->placedEffects.size(), 2u);
    EXPECT_EQ(model->placedEffects[0].name, "Fountain");
    EXPECT_FALSE(model->placedEffects[0].moving);
    EXPECT_EQ(model->placedEffects[0].transform.translation(), (core::Vec3{300, 0, -300}));
    EXPECT_EQ(model->placedEffects[1].name, "Hum");
    EXPECT_TRUE(model->placedEffects[1].moving);

    // Both lamps, then the cable car's glow, which rides.
    ASSERT_EQ(model->placedFlares.size(), 3u);
    EXPECT_EQ(model->placedFlares[0].flare.texture, "lamp_glow");
    EXPECT_EQ(model->placedFlares[0].flare.size, 40);
    EXPECT_EQ(model->placedFlares[1].transform.translation(), (core::Vec3{12, 0, 5}));
    EXPECT_FALSE(model->placedFlares[1].moving);
    EXPECT_EQ(model->placedFlares[2].flare.texture, "cable_glow");
    EXPECT_TRUE(model->placedFlares[2].moving);

    // The street's zones at any depth; the one inside the cable car is dropped.
    ASSERT_EQ(model->markers.size(), 3u);
    EXPECT_EQ(model->markers[0].name, "tunnel_01");
    EXPECT_EQ(model->markers[0].shape.kind, 1u);
    EXPECT_EQ(model->markers[0].shape.boxSecond, (std::array<float, 3>{5, 6, 60}));
    EXPECT_EQ(model->markers[1].shape.kind, 2u);
    EXPECT_EQ(model->markers[1].shape.sphereRadius, 12);
    EXPECT_EQ(model->markers[2].transform.translation(), (core::Vec3{0, 0, 80}));
    EXPECT_EQ(model->currentMarker, 2);

    EXPECT_EQ(model->buildingsCubeCentre, (core::Vec3{200, 3000, -100}));
    // The tram path has no riders; the centre line is placed, not moved.
    ASSERT_EQ(model->movers.size(), 2u);
    EXPECT_TRUE(model->movers[0].riders.empty());
    EXPECT_TRUE(model->movers[0].mover.riders.empty());
    ASSERT_EQ(model->movers[1].riders.size(), 1u);
}

// A node file after the small track's own whose spinning mesh has a blended and an opaque
// group: its blended draw follows the layers' blended strip, its opaque one the other opaque
// draws, and the spinner still holds both.
TEST(TrackPlacements, NodeFileDrawsTakeTheirPlacesInTheDrawingOrder) {
    SmallTrack track = testing_support::makeSmallTrack();
    auto tdf = assets::parseTdf(track.archiveEntries.at("docks.tdf"), "docks.tdf");
    tdf.routes.at(0).files.push_back({0, 0, "glass.dlh"});
    track.archiveEntries["docks.tdf"] = testing_support::writeTdf(tdf);
    const std::vector<std::array<float, 3>> corners = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    assets::D8mMesh mesh;
    mesh.indices = {0, 1, 2, 0, 1, 2};
    mesh.groups = {testing_support::makeD8mGroup(std::string("\x01", 1), assets::Primitive::list, 3, corners),
                   testing_support::makeD8mGroup("", assets::Primitive::list, 3, corners)};
    assets::DlhFile file;
    file.nodes.push_back(testing_support::makeDlhNode(1, "glass_fan", "rotx_min = 1\n"));
    file.nodes[0].mesh = mesh;
    file.roots.push_back(testing_support::makeDlhPlacement(0, 500, 0, 500));
    track.looseFiles["tracks/docks/docks_glass.dlh"] = testing_support::writeDlh(file);
    const Game game(track);
    RecordingDevice device;
    NoMerging unmerged;
    auto model = game.load(device);

    ASSERT_EQ(model->draws.size(), 19u);
    std::size_t firstBlended = model->draws.size();
    for (std::size_t i = 0; i < model->draws.size(); ++i)
        if (model->draws[i].call.blend == gfx::Blend) firstBlended = std::min(firstBlended, i);
        else EXPECT_LT(i, firstBlended) << i;
    ASSERT_EQ(firstBlended, 17u);
    EXPECT_EQ(model->draws[17].call.model.translation(), (core::Vec3{0, 0, 20}));  // the layer's strip
    EXPECT_EQ(model->draws[18].call.model.translation(), (core::Vec3{500, 0, 500}));
    EXPECT_EQ(model->draws[16].call.model.translation(), (core::Vec3{500, 0, 500}));

    const auto& glass = spinnerAt(*model, 500, 500);
    ASSERT_EQ(glass.draws.size(), 2u);
    EXPECT_EQ(glass.draws[0].index, 18u);
    EXPECT_EQ(glass.draws[1].index, 16u);
    // The cable car still rides with its own draws.
    for (const auto& d : model->movers[1].riders[0].draws)
        EXPECT_NEAR(model->draws[d.draw].call.model.translation().x, 270, 1e-4);
}

TEST(TrackPlacements, TimeOfDayMeshesShowOnlyAtTheirTime) {
    Game game;
    RecordingDevice device;
    auto model = game.load(device);
    const auto nightLamps = [&] {
        int found = 0;
        for (const auto& d : model->draws)
            if (d.call.model.translation() == core::Vec3{340, 0, -200}) ++found;
        return found;
    };
    EXPECT_EQ(nightLamps(), 0);
    // The same node file again, as a night route reads it ("Night" in the file).
    model->addNodes("docks_props.dlh", "night");
    EXPECT_EQ(nightLamps(), 1);
}

TEST(TrackPlacements, SpinnersTurnAtTheirRatesAndNod) {
    Game game;
    RecordingDevice device;
    auto model = game.load(device);
    ASSERT_EQ(model->spinners.size(), 4u);
    // The beacon's rate is the route's first draw from state 1 (41), the same on every load.
    const auto& beacon = spinnerAt(*model, 300, -200);
    EXPECT_EQ(beacon.axes, 1u);
    EXPECT_FLOAT_EQ(beacon.rates[0], 2 * 41 / 32767.0f);
    EXPECT_FLOAT_EQ(spinnerAt(*game.load(device), 300, -200).rates[0], beacon.rates[0]);
    const auto& fan = spinnerAt(*model, 230, -80);
    EXPECT_EQ(fan.axes, 1u);
    EXPECT_FLOAT_EQ(fan.rates[0], 1);
    const auto& swing = spinnerAt(*model, 320, -200);
    EXPECT_EQ(swing.axes, 4u | 8u);
    EXPECT_FLOAT_EQ(swing.nodAmplitude, 20);

    ASSERT_EQ(fan.draws.size(), 1u);
    ASSERT_EQ(swing.draws.size(), 1u);
    const auto& fanDraw = model->draws[fan.draws[0].index];
    const auto& swingDraw = model->draws[swing.draws[0].index];
    EXPECT_EQ(fanDraw.call.model.translation(), (core::Vec3{230, 1, -80}));
    // Three steps of 0.25 s: the fan has turned 0.75 about its own x axis in place; the sign
    // nods to 0.4 sin(0.75) about z.
    for (int step = 0; step < 3; ++step) model->animate(0.25f);
    EXPECT_NEAR(fan.angles[0], 0.75f, 1e-5);
    EXPECT_NEAR(fanDraw.call.model.at(1, 1), std::cos(0.75f), 1e-5);
    EXPECT_NEAR(fanDraw.call.model.at(2, 1), std::sin(0.75f), 1e-5);
    EXPECT_NEAR(fanDraw.call.model.at(0, 0), 1, 1e-6);
    const core::Vec3 fanAt = fanDraw.call.model.translation();
    EXPECT_NEAR(fanAt.y, 1, 1e-4);
    EXPECT_NEAR(fanAt.z, -80, 1e-4);
    EXPECT_NEAR(fanDraw.centre.z, -80, 1e-4);
    const float nod = 0.4f * std::sin(0.75f);
    EXPECT_NEAR(swingDraw.call.model.at(0, 0), std::cos(nod), 1e-5);
    EXPECT_NEAR(swingDraw.call.model.at(1, 0), std::sin(nod), 1e-5);
    // A step of 0 turns nothing further but poses again.
    const core::Mat4 before = fanDraw.call.model;
    model->animate(0);
    EXPECT_EQ(fanDraw.call.model, before);
}

TEST(TrackPlacements, SpinnerKeysAndPhases) {
    Game game;
    RecordingDevice device;
    auto model = game.load(device);
    ASSERT_EQ(model->spinners.size(), 4u);
    struct Case {
        const char* properties;
        int made;  // the new spinner's index, or the parent given back
        unsigned axes;
        float rate;
    };
    const Case cases[] = {
        {"nod_ang = 0.3\n", 2, 0, 0},          // nodding alone does not spin
        {"ROTY_MIN = fast\n", 4, 2, 0},        // not a number: rate 0, the axis still set
        {"rotz_min = 0.2\nrotz_max = 0.2\n", 5, 4, 2},
        {"rotx_min = 1e37\n", 6, 1, 1e38f},
    };
    for (const Case& c : cases) {
        const std::size_t count = model->spinners.size();
        const int made = model->addSpinner(testing_support::makeDlhNode(1, "spinner", c.properties), core::Mat4{}, 2);
        EXPECT_EQ(made, c.made) << c.properties;
        if (c.axes == 0) {
            EXPECT_EQ(model->spinners.size(), count);
            continue;
        }
        const auto& s = model->spinners.back();
        EXPECT_EQ(s.axes, c.axes) << c.properties;
        EXPECT_FLOAT_EQ(s.rates[std::countr_zero(c.axes)], c.rate) << c.properties;
        EXPECT_EQ(s.parent, 2);
    }
    // A huge rate keeps its phase within one turn; an endless one starts again from 0.
    model->spinners[4].rates[1] = std::numeric_limits<float>::infinity();
    model->animate(1);
    EXPECT_EQ(model->spinners[4].angles[1], 0);
    for (const auto& s : model->spinners)
        for (float angle : s.angles) {
            EXPECT_TRUE(std::isfinite(angle));
            EXPECT_LE(std::abs(angle), 3.1416f);
        }
}

TEST(TrackPlacements, RidersCarryTheirDrawsFlaresEffectsAndSpinners) {
    Game game;
    RecordingDevice device;
    auto model = game.load(device);
    const auto& moving = model->movers[1];
    const auto& rider = moving.riders[0];
    ASSERT_EQ(moving.mover.riders.size(), 1u);
    // The cable car and its fan; the fan's spinner rides and has handed its draw over.
    ASSERT_EQ(rider.draws.size(), 2u);
    ASSERT_EQ(rider.flares.size(), 1u);
    ASSERT_EQ(rider.effects.size(), 1u);
    const auto& fan = model->spinners[static_cast<std::size_t>(rider.draws[1].spinner)];
    EXPECT_EQ(rider.draws[0].spinner, -1);
    EXPECT_TRUE(fan.onRider);
    EXPECT_TRUE(fan.draws.empty());
    EXPECT_EQ(fan.riderRest.translation(), (core::Vec3{270, 2, -110}));

    // Posed at the path's start, heading along +z: the car turned half round about y.
    const auto& car = model->draws[rider.draws[0].draw];
    EXPECT_EQ(car.call.model.translation(), (core::Vec3{270, 2, -110}));
    EXPECT_NEAR(car.call.model.at(0, 0), -1, 1e-6);
    const auto& fanDraw = model->draws[rider.draws[1].draw];
    EXPECT_NEAR(fanDraw.call.model.translation().y, 3, 1e-5);

    // Two seconds at 10 units a second carry everything 20 units on; the fan also turns 2
    // radians about its own vertical axis.
    for (int step = 0; step < 120; ++step) model->animate(1.0f / 60);
    const core::Vec3 at = car.call.model.translation();
    EXPECT_NEAR(at.x, 270, 1e-3);
    EXPECT_NEAR(at.z, -90, 1e-2);
    EXPECT_NEAR(car.centre.z, -90, 1e-2);
    EXPECT_NEAR(fanDraw.call.model.translation().z, -90, 1e-2);
    EXPECT_NEAR(fanDraw.call.model.translation().y, 3, 1e-4);
    // Half round, then turned by 2 about y.
    EXPECT_NEAR(fanDraw.call.model.at(0, 0), -std::cos(2.0f), 1e-4);
    EXPECT_NEAR(std::abs(fanDraw.call.model.at(2, 0)), std::sin(2.0f), 1e-4);
    EXPECT_NEAR(model->placedFlares[2].transform.translation().z, -90, 1e-2);
    EXPECT_NEAR(model->placedEffects[1].transform.translation().z, -90, 1e-2);
    EXPECT_NEAR(model->placedEffects[1].transform.translation().y, 4, 1e-4);
    // Nothing that does not ride moved.
    EXPECT_EQ(model->placedFlares[1].transform.translation(), (core::Vec3{12, 0, 5}));
}

TEST(TrackPlacements, PathsWithoutRidersAndSingularPlacements) {
    Game game;
    RecordingDevice device;
    auto model = game.load(device);
    // A one-knot path: its rider's mesh stays where it was placed.
    assets::DlhFile file;
    auto path = testing_support::makeDlhNode(5, "lonely_path", "speed_min = 5\nspeed_max = 5\n");
    path.knots = {{0, 0, 0, 0, 0, 0, 0, 0, 0}};
    file.nodes.push_back(path);
    auto box = testing_support::makeDlhNode(1, "box");
    box.mesh = assets::D8mMesh{};
    box.mesh->indices = {0, 2, 1};
    box.mesh->groups = {testing_support::makeD8mGroup("", assets::Primitive::list, 3, {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}})};
    file.nodes.push_back(box);
    auto placement = testing_support::makeDlhPlacement(0, 0, 0, 0);
    placement.children.push_back(testing_support::makeDlhPlacement(1, 500, 0, 500));
    // A singular rider placement: its inverse is zero, so what it carries collapses onto it.
    placement.children.push_back(testing_support::makeDlhPlacement(1, 600, 0, 600));
    placement.children.back().transform.at(0, 0) = 0;
    const std::uint32_t before = model->random.state;
    model->addMover(file, placement, "noon");
    const auto& moving = model->movers.back();
    EXPECT_TRUE(moving.mover.riders.empty());
    EXPECT_EQ(model->random.state, before);
    ASSERT_EQ(moving.riders.size(), 2u);
    core::Mat4 collapsed;
    collapsed.m = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    EXPECT_EQ(moving.riders[1].draws[0].local, collapsed);
    const std::size_t last = model->draws.size() - 1;
    model->animate(1);
    EXPECT_EQ(model->draws[last - 1].call.model.translation(), (core::Vec3{500, 0, 500}));
}

}  // namespace
