// Loading and saving a full career profile through the profile store, against the plain file
// work of the same bytes (read the container whole, write it beside and rename it over).
#include "career/career_state.h"
#include "core/files.h"
#include "gamedata/arcade_save.h"
#include "menus/profile_store.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <unistd.h>
#include <filesystem>
#include <string_view>

namespace {

namespace fs = std::filesystem;

// A long career: a full garage of dented cars, a full stock and a full phone book.
game::career::CareerState longCareer() {
    game::career::CareerState state;
    for (int i = 0; i < 55; ++i) {
        game::career::CarRecord car;
        car.setId("MODEL" + std::to_string(i));
        car.damageMap.fill(static_cast<std::uint8_t>(i));
        state.garage.push_back(car);
    }
    for (int i = 0; i < 159; ++i) {
        game::career::StockCar stock;
        stock.index = i;
        stock.model = 1 + i % 52;
        state.stock.push_back(stock);
    }
    for (int i = 0; i < 26; ++i)
        game::career::addPhoneContact(state, 1, "Contact " + std::to_string(i), i);
    return state;
}

// A user folder with one own profile whose container holds all four sections.
struct ProfileFolder {
    fs::path root = fs::temp_directory_path() / ("tarnvale-bench-" + std::to_string(::getpid()));
    tarnvale::ProfileStore store{(root / "user").string()};

    ProfileFolder() {
        fs::remove_all(root);
        ::setenv("APPDATA", (root / "no-game").c_str(), 1);
        store.create({"Bench", "Crew", 1, 1}, assets::ArcadeSave{});
        store.writeSection("Bench", "settings.dat", std::vector<unsigned char>(781, 1));
        store.writeCareer("Bench", game::career::writeCareerSave(longCareer()));
    }
    ~ProfileFolder() { fs::remove_all(root); }
    fs::path container() const { return root / "user" / "profiles" / "PBench" / "drovey.dat"; }
};

void profileRoundTrip(benchmark::State& state) {
    ProfileFolder folder;
    for (auto _ : state) {
        const auto bytes = folder.store.readCareer("Bench");
        game::career::CareerState career = game::career::readCareerSave(*bytes);
        const bool saved = folder.store.writeCareer("Bench", game::career::writeCareerSave(career));
        benchmark::DoNotOptimize(saved);
    }
}
BENCHMARK(profileRoundTrip)->Unit(benchmark::kMicrosecond);

void plainFileRoundTrip(benchmark::State& state) {
    ProfileFolder folder;
    const fs::path path = folder.container();
    const fs::path fresh = path.string() + ".bench";
    for (auto _ : state) {
        // Written and synced to the disk as every save is, then renamed over the file.
        const auto bytes = core::readFile(path);
        core::systemFileSteps().write(fresh, std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
        fs::rename(fresh, path);
    }
}
BENCHMARK(plainFileRoundTrip)->Unit(benchmark::kMicrosecond);

}  // namespace
