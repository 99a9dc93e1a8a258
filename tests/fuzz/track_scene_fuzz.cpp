// A track's files one step past their readers: any one file of the small track replaced by the
// input and the whole track loaded, animated and drawn (materials and their playlists, node
// files, placements, layers, shadows, maps, atmosphere); and the track's materials alone made
// into the drawing materials of a loaded track.
#include "tests/fuzz/fuzz_target.h"

#include "core/game_files.h"
#include "gamedata/track_materials.h"
#include "scene/track_model.h"
#include "tests/support/recording_device.h"
#include "tests/support/small_track.h"
#include "tests/support/temp_dir.h"

#include <filesystem>
#include <memory>

namespace fuzzing {
namespace {

constexpr unsigned kMostMaterials = 64;

const testing_support::SmallTrack& smallTrack() {
    static const testing_support::SmallTrack track = testing_support::makeSmallTrack();
    return track;
}

// The small track's files in one order: its archive's entries, then its loose files.
std::vector<std::pair<bool, std::string>> trackFiles() {
    std::vector<std::pair<bool, std::string>> files;
    for (const auto& [name, bytes] : smallTrack().archiveEntries)
        files.push_back({true, name});
    for (const auto& [name, bytes] : smallTrack().looseFiles)
        files.push_back({false, name});
    return files;
}

void loadTrackWith(const Bytes& input) {
    if (input.empty())
        return;
    static const auto files = trackFiles();
    const auto& [inArchive, name] = files[input[0] % files.size()];
    testing_support::SmallTrack track = smallTrack();
    (inArchive ? track.archiveEntries : track.looseFiles)[name] = Bytes(input.begin() + 1, input.end());
    static testing_support::TempDir dir;
    std::filesystem::remove_all(dir.path() / "tracks");
    testing_support::writeSmallTrack(dir, track);
    if (inArchive) {
        // The track is loaded through the process-wide archive cache: it must find this input.
        core::GameFiles written(dir.path().string());
        written.mount("tracks/" + track.name + ".dat");
        require(written.read(name) == track.archiveEntries.at(name), "the track archive is read as this input wrote it");
    }
    testing_support::RecordingDevice device;
    refusingGame([&] {
        for (const bool wet : {false, true}) {
            scene::TrackModel model(device, dir.path().string(), track.name, 0, wet ? "night" : "noon", wet, "");
            for (const double t : {0.0, 0.5, 1e6})
                model.update(t);
            model.draw(device);
        }
    });
}

void makeMaterials(const Bytes& input) {
    static testing_support::TempDir dir;
    static testing_support::RecordingDevice device;
    static const std::unique_ptr<scene::TrackModel> model = [] {
        scene::TrackModel::setMerging(false);
        testing_support::writeSmallTrack(dir, smallTrack());
        return std::make_unique<scene::TrackModel>(device, dir.path().string(), smallTrack().name, 0, "noon", false,
                                                   "");
    }();
    model->trackMaterials = assets::parseTrackMaterials(input, "fuzz.d8m");
    model->draws.clear();
    model->batches.batchOf.clear();
    model->materialCache.clear();
    for (const bool night : {false, true}) {
        model->night = night;
        model->materialCache.clear();
        const auto count = std::min<std::size_t>(model->trackMaterials.remap.size() + 1, kMostMaterials);
        for (unsigned n = 0; n < count; ++n)
            model->material(n);
    }
}

}  // namespace

std::vector<Reader> makeReaders() {
    return {
        {"track file",
         [](const Bytes& input) { loadTrackWith(input); },
         [] {
             std::vector<Bytes> seeds;
             const auto files = trackFiles();
             for (std::size_t i = 0; i < files.size(); ++i) {
                 const auto& [inArchive, name] = files[i];
                 const Bytes& bytes = (inArchive ? smallTrack().archiveEntries : smallTrack().looseFiles).at(name);
                 Bytes seed = {static_cast<unsigned char>(i)};
                 seed.insert(seed.end(), bytes.begin(), bytes.end());
                 seeds.push_back(std::move(seed));
             }
             return seeds;
         }},
        {"materials",
         [](const Bytes& input) { refusing([&] { makeMaterials(input); }); },
         [] {
             std::vector<Bytes> seeds;
             for (const auto& [name, bytes] : smallTrack().archiveEntries)
                 if (name.size() > 4 && name.compare(name.size() - 4, 4, ".d8m") == 0)
                     seeds.push_back(bytes);
             return seeds;
         }},
    };
}

}  // namespace fuzzing
