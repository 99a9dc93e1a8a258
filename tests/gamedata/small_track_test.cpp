// The small track that the test-support library builds reads through every track reader, from
// the archive and loose files of a game folder, with its parts consistent with each other.
#include "core/game_files.h"
#include "gamedata/byte_map.h"
#include "gamedata/ddt_texture.h"
#include "gamedata/dlh_file.h"
#include "gamedata/intro_camera.h"
#include "gamedata/layer_object.h"
#include "gamedata/route_spline.h"
#include "gamedata/track_definition.h"
#include "gamedata/track_materials.h"
#include "gamedata/track_textures.h"
#include "tests/support/small_track.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(SmallTrack, EveryFileReadsFromAGameFolder) {
    const auto track = testing_support::makeSmallTrack();
    testing_support::TempDir game;
    testing_support::writeSmallTrack(game, track);
    core::GameFiles files(game.path().string());
    // Mounting comes first because the entry lambda asks for names inside the archive, while loose
    // reads from the track's own folder on disk.
    files.mount("tracks/" + track.name + ".dat");
    // A missing file is reported by name and replaced by empty bytes. ASSERT_TRUE cannot be used
    // here, since it returns without a value and the lambda must return one.
    const auto entry = [&](const std::string& name) {
        auto bytes = files.read(name);
        EXPECT_TRUE(bytes.has_value()) << name;
        return bytes.value_or(std::vector<unsigned char>{});
    };
    const auto loose = [&](const std::string& name) {
        auto bytes = files.readLoose("tracks/" + track.name + "/" + name);
        EXPECT_TRUE(bytes.has_value()) << name;
        return bytes.value_or(std::vector<unsigned char>{});
    };

    const auto tdf = assets::parseTdf(entry(track.name + ".tdf"), "docks.tdf");
    ASSERT_EQ(tdf.routes.size(), 1u);
    EXPECT_EQ(tdf.routes[0].name, "Circuit.rte");

    // Every layer's objects, over which the shadow sets hold one value per instance.
    std::size_t instances = 0;
    std::size_t layers = 0;
    std::vector<assets::LayerObject> objects;
    assets::DlhFile placements;
    for (const auto& file : tdf.routes[0].files) {
        // The last four characters, the dot and a three-letter extension, are cut and the track
        // name put in front, so a route entry x.lyr leads to the geometry file named after the
        // track, an underscore and x.d8g.
        const std::string stem = track.name + "_" + file.name.substr(0, file.name.size() - 4);
        if (file.name.ends_with(".lyr") || file.name.ends_with(".LYR")) {
            ++layers;
            for (auto& object : assets::parseD8g(loose(stem + ".d8g"), stem + ".d8g")) {
                // The instances are counted before the object is moved into the list, because the
                // move may leave it empty.
                instances += object.instances.size();
                objects.push_back(std::move(object));
            }
        } else if (file.name.ends_with(".dlh")) {
            placements = assets::parseDlh(loose(track.name + "_" + file.name), file.name);
        }
    }
    EXPECT_EQ(layers, 3u);
    EXPECT_EQ(instances, track.layerInstances);
    // Kind 1 is a triangle list, kind 2 another primitive with indices and kind 3 one without.
    // Comparing whole sets demands that all three occur, so each way of drawing is covered by this
    // track.
    std::set<int> kinds;
    for (const auto& object : objects)
        kinds.insert(object.primitive == assets::Primitive::list ? 1 : object.hasIndices ? 2 : 3);
    EXPECT_EQ(kinds, (std::set<int>{1, 2, 3}));

    std::set<std::uint32_t> nodeTypes;
    for (const auto& node : placements.nodes)
        nodeTypes.insert(node.type);
    EXPECT_EQ(nodeTypes, (std::set<std::uint32_t>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(placements.roots.size(), 10u);

    const auto d8w = entry(track.routeBase + ".d8w");
    // The .d8w entry holds the texture headers, offsets and sizes, while the pixel data sits in
    // the loose .d8t pool.
    const auto textures = assets::parseTrackTextures(d8w, "d8w");
    const auto pool = loose(track.name + ".d8t");
    ASSERT_EQ(textures.size(), 3u);
    for (const auto& texture : textures) {
        // The range is checked first because the iterators below would otherwise run past the end
        // of the pool.
        ASSERT_LE(texture.offset + texture.size, pool.size());
        // The stored header followed by its slice of the pool forms a complete texture file that
        // parseDdt can read.
        std::vector<unsigned char> ddt(texture.header.begin(), texture.header.end());
        ddt.insert(ddt.end(), pool.begin() + texture.offset, pool.begin() + texture.offset + texture.size);
        EXPECT_FALSE(assets::parseDdt(ddt, "pooled").levels.empty());
    }
    // The same bytes hold the shadow sets, whose length depends on the instance count summed over
    // the layers above, so this must come after that loop.
    const auto sets = assets::parseShadowSets(d8w, instances, "d8w");
    ASSERT_EQ(sets.size(), 2u);
    EXPECT_EQ(sets[0].values.size(), instances);
    EXPECT_EQ(sets[0].name, "shad_noon");
    EXPECT_EQ(assets::parseTrackTextures(entry(track.name + "_shad_noon.shd"), "shd").size(), 2u);
    EXPECT_FALSE(loose(track.name + "_shadowMaps.txb").empty());

    const auto materials = assets::parseTrackMaterials(entry(track.routeBase + ".d8m"), "d8m");
    for (const auto& object : objects) {
        ASSERT_LT(object.material, materials.remap.size());
        // An object's material number is looked up in remap first, and the result indexes the
        // materials, whose texture numbers in turn index the list read from the .d8w entry. Each
        // step is checked against the size of the next table, and a negative result means no
        // material.
        const auto index = materials.remap[object.material];
        if (index < 0)
            continue;  // the object drawn with no material
        ASSERT_LT(static_cast<std::size_t>(index), materials.materials.size());
        for (auto texture : materials.materials[static_cast<std::size_t>(index)].textures)
            EXPECT_LT(static_cast<std::size_t>(texture), textures.size());
    }

    const auto bytes = entry(track.routeBase + ".spl");
    const auto spline = assets::parseRouteSpline(std::string(bytes.begin(), bytes.end()));
    EXPECT_EQ(spline.routeType, "CIRCUIT");
    EXPECT_EQ(spline.gridPoints.size(), 4u);
    // All three lines have the same number of points.
    for (const char* line : {"FAST", "ATTACK", "CENTRE"})
        EXPECT_EQ(spline.lines.at(line).size(), 8u) << line;

    const assets::ByteMap puddles(entry(track.name + "_1.sqh"), "sqh");
    const assets::ByteMap paint(entry(track.name + "_0.pqh"), "pqh");
    EXPECT_EQ(puddles.width, 128);
    EXPECT_FLOAT_EQ(paint.sample(50, 50), 128.0f / 255.0f);

    // The camera text comes straight from the track structure and not from the game folder.
    const auto shots = assets::parseIntroCamera(track.introCamera, "docks_intro.cam");
    EXPECT_EQ(shots.size(), 2u);
}

}  // namespace
