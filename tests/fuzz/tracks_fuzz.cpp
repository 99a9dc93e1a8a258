// A track's files: its definition, texture and shadow directories, materials, route line, byte
// maps, layer objects, placements, collision and intro camera, and the engine sound tables of
// its cars.
#include "tests/fuzz/fuzz_target.h"

#include "gamedata/byte_map.h"
#include "gamedata/dlh_file.h"
#include "gamedata/engine_sound_tables.h"
#include "gamedata/intro_camera.h"
#include "gamedata/layer_object.h"
#include "gamedata/route_spline.h"
#include "gamedata/track_collision.h"
#include "gamedata/track_definition.h"
#include "gamedata/track_materials.h"
#include "gamedata/track_textures.h"
#include "tests/support/engine_sound_tables.h"
#include "tests/support/small_track.h"
#include "tests/support/track_collision.h"

namespace fuzzing {
namespace {

// Entries of the small track whose name ends with `suffix`.
std::vector<Bytes> entriesEndingWith(const testing_support::SmallTrack& track, const std::string& suffix) {
    // Matches come in name order within each map, archive entries before loose files. A suffix
    // that matches nothing gives an empty list, not an error.
    std::vector<Bytes> found;
    auto take = [&](const std::map<std::string, std::vector<unsigned char>>& files) {
        // The length test must come first: for a 3-letter name and ".sqh", 3 - 4 wraps to a huge
        // unsigned position and compare throws. For "a.sqh" the comparison starts at 5 - 4 = 1.
        for (const auto& [name, bytes] : files)
            if (name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
                found.push_back(bytes);
    };
    take(track.archiveEntries);
    take(track.looseFiles);
    return found;
}

}  // namespace

// The small track and the seed lists are locals of this function, while the parsing functions
// capture nothing, so they can be called after it returns.
std::vector<Reader> makeReaders() {
    const auto track = testing_support::makeSmallTrack();
    // Both kinds of byte map go through one reader, so their seeds share a list.
    std::vector<Bytes> byteMaps = entriesEndingWith(track, ".sqh");
    for (const Bytes& map : entriesEndingWith(track, ".pqh"))
        byteMaps.push_back(map);
    std::vector<Bytes> shadowSets;
    // The shadow parser takes a count besides the directory's bytes, so each seed carries it as a
    // leading byte: a 40-byte directory becomes a 41-byte input. The cast keeps only the low 8
    // bits, so the count must stay below 256 to survive.
    for (const Bytes& directory : entriesEndingWith(track, ".shd")) {
        Bytes input = {static_cast<unsigned char>(track.layerInstances)};
        input.insert(input.end(), directory.begin(), directory.end());
        shadowSets.push_back(input);
    }
    // These rows become two separate files, but an input is one byte string. pairOf joins them for
    // the seed and splitPair takes them apart in the reader, so rev must stay first and vol second
    // in both places.
    const std::vector<testing_support::EngineRevRow> revs = {{0, 1000, 2000}, {1, 3000, 4000}};
    const std::vector<testing_support::EngineCurveRow> curves = {{0, 0.25f, 0.5f, 0.75f, 0, 100, 200, 300},
                                                                 {1, 1.25f, 1.5f, 1.75f, 0, 400, 500, 600}};
    return {
        {"tdf",
         [](const Bytes& input) { refusing([&] { assets::parseTdf(input, "fuzz.tdf"); }); },
         made(entriesEndingWith(track, ".tdf"))},
        {"textures",
         [](const Bytes& input) { refusing([&] { assets::parseTrackTextures(input, "fuzz.d8w"); }); },
         made(entriesEndingWith(track, ".d8w"))},
        {"shadows",
         [](const Bytes& input) {
             // Without a first byte there is no count to read, and begin() + 1 would pass the end.
             // A single byte is enough and gives an empty directory.
             if (input.empty())
                 return;
             refusing([&] { assets::parseShadowSets(Bytes(input.begin() + 1, input.end()), input[0], "fuzz.shd"); });
         },
         made(shadowSets)},
        {"materials",
         [](const Bytes& input) { refusing([&] { assets::parseTrackMaterials(input, "fuzz.d8m"); }); },
         made(entriesEndingWith(track, ".d8m"))},
        {"route",
         [](const Bytes& input) { refusing([&] { assets::parseRouteSpline(textOf(input)); }); },
         made(entriesEndingWith(track, ".spl"))},
        {"byte map",
         [](const Bytes& input) {
             // Lookups follow the parse, because a map that is accepted must also answer positions
             // outside it, such as the negative column here.
             refusing([&] {
                 const assets::ByteMap map(input, "fuzz.sqh");
                 map.code(0, 0);
                 map.code(-1, 7);
                 map.sample(0, 0);
                 // 1e30 is far beyond the int range, where a float converted without a range check
                 // is undefined behaviour.
                 map.sample(1e30f, -1e30f);
             });
         },
         made(byteMaps)},
        {"layer objects",
         [](const Bytes& input) { refusing([&] { assets::parseD8g(input, "fuzz.d8g"); }); },
         made(entriesEndingWith(track, ".d8g"))},
        {"placements",
         [](const Bytes& input) { refusing([&] { assets::parseDlh(input, "fuzz.dlh"); }); },
         made(entriesEndingWith(track, ".dlh"))},
        {"collision",
         [](const Bytes& input) { refusing([&] { assets::parseTrackCollision(input, "fuzz.cld"); }); },
         [] {
             using namespace testing_support;
             // These seeds are built from generated shapes, not from the small track, and only
             // when the seed function is called.
             return std::vector<Bytes>{writeTrackCollision(makeFlatSquare(10)),
                                       writeTrackCollision(makeWalledLoop(50, 8, 6, -1, 2))};
         }},
        {"intro camera",
         [](const Bytes& input) { refusing([&] { assets::parseIntroCamera(input, "fuzz.cam"); }); },
         made({track.introCamera})},
        {"engine sound",
         [](const Bytes& input) {
             // The two files of an engine sound bank.
             if (const auto files = splitPair(input))
                 refusing([&] { assets::parseEngineSoundTables(files->first, files->second, "fuzz"); });
         },
         made({pairOf(testing_support::writeEngineRev(revs), testing_support::writeEngineVol(curves))})},
    };
}

}  // namespace fuzzing
