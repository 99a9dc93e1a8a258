// The career's game files one step past their readers: one of the crews, crew mates,
// challenges, flyers, starting collection, car definitions or a car's dynamics replaced by the
// input in a game's "scripts.dat", loaded into the career's tables, and a new career started and
// played on them: the dealer, the calendar and its entries.
#include "tests/fuzz/fuzz_target.h"

#include "career/career.h"
#include "career/career_data.h"
#include "core/crt_random.h"
#include "core/layers.h"
#include "tests/support/car_dynamics_text.h"
#include "tests/support/career_files.h"
#include "tests/support/temp_dir.h"

namespace fuzzing {
namespace {

using testing_support::CareerFilesFixture;

// The program folder the career tables are read with, written once.
void programFolder() {
    static testing_support::TempDir dir;
    static const bool written = [] {
        dir.write("program/config/career.toml",
                  std::string("countries = [\"none\", \"Aldermark\"]\nmakes = [\"none\", \"Arden\", \"Belloq\"]\n"
                              "class-bhp = [800, 700, 600, 500, 400, 300, 200]\n[dealer-tiers]\nBETA = 2\n"));
        dir.write("program/config/car-table.toml", std::string("1 = 'alpha'\n2 = 'Beta'\n"));
        dir.write("program/config/record-routes.toml", std::string("1 = 'Docks'\n2 = 'Hills'\n"));
        core::setLayers({(dir.path() / "program").string(), {}});
        return true;
    }();
    (void)written;
}

CareerFilesFixture gameFiles() {
    CareerFilesFixture f;
    f.crews = {{.number = 2, .fee = 300, .circuits = {"hills", "docks"}, .carPref = "belloq"},
               {.number = 3, .fee = 50, .circuits = {"docks"}, .carPref = ""}};
    f.challenges = "[BeginCrew] 2\nChallenge LapTime 90 BETA 1000 0\n[EndCrew]\n";
    f.flyers = "crew\ncrew\nfontcolour 300 20 10\nlogo flyer_one\n";
    f.collection = "alpha\nbeta\n";
    f.carDefs = "[BeginCar] alpha\nMANUFACTURER Belloq Aldermark\nVALUE 12000\nSTATE Used\n"
                "STANDARD FBUMP fb\nCUSTOM FBUMP fb_1\n[EndCar]\n"
                "[BeginCar] beta\nMANUFACTURER Arden Aldermark\nVALUE 5000\nSTATE New\n[EndCar]\n"
                "[NeonColour] 255 0 10\n";
    const std::string dynamics = testing_support::writeCarDynamicsText(testing_support::roadCarDynamics());
    f.extra["dynamic_alpha.txt"] = dynamics;
    f.extra["dynamic_beta.txt"] = dynamics;
    f.extra["exhausts.txt"] = "";
    return f;
}

// The texts an input may replace, in the order of its first byte.
constexpr int kFileCount = 7;
std::string& fileOf(CareerFilesFixture& f, int which) {
    switch (which) {
    case 0: return f.mates;
    case 1: return f.challenges;
    case 2: return f.flyers;
    case 3: return f.collection;
    case 4: return f.carDefs;
    case 5: return f.extra["dynamic_alpha.txt"];
    default: return f.extra["cmscrews.txt"];
    }
}

void loadAndPlay(const Bytes& input) {
    if (input.empty())
        return;
    programFolder();
    CareerFilesFixture files = gameFiles();
    const int which = input[0] % kFileCount;
    if (which == kFileCount - 1) {
        // The crews file is written from its records; the input stands in for the whole text.
        files.withCrews = false;
    }
    fileOf(files, which) = textOf(Bytes(input.begin() + 1, input.end()));
    testing_support::TempDir dir;
    refusingGame([&] {
        const auto data = game::career::loadCareerData(testing_support::writeCareerGame(dir, "game", files).string());
        core::CrtRandom random{1};
        game::career::Career career(data, random);
        career.restock();
        career.openCalendar();
        for (const auto& event : career.state.events)
            (void)career.entry(event);
        career.tryAddEvent(career.nextFreeDay(), false);
    });
}

}  // namespace

std::vector<Reader> makeReaders() {
    return {
        {"career files",
         [](const Bytes& input) { loadAndPlay(input); },
         [] {
             std::vector<Bytes> seeds;
             CareerFilesFixture files = gameFiles();
             for (int which = 0; which < kFileCount; ++which) {
                 const std::string text = which == kFileCount - 1 ? testing_support::careerCrewsText(files.crews)
                                                                  : fileOf(files, which);
                 Bytes seed = {static_cast<unsigned char>(which)};
                 seed.insert(seed.end(), text.begin(), text.end());
                 seeds.push_back(std::move(seed));
             }
             return seeds;
         }},
    };
}

}  // namespace fuzzing
