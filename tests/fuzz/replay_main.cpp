// Runs a fuzz target's seeds and then every saved input in the folders given on the command
// line, so that the test build checks each reader against what its campaigns once found without
// a fuzzing compiler. "--write-seeds FOLDER" writes the seeds as files instead, for a campaign
// to start from. A crash, a sanitizer report or an escaping exception ends the run with a
// failure; the input's name is printed before it runs.
#include "tests/fuzz/fuzz_target.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// An allocation of more than 2 GB (1907 MiB) is a finding, as in the campaigns.
extern "C" const char* __asan_default_options() { return "max_allocation_size_mb=1907"; }

namespace {

fuzzing::Bytes readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return fuzzing::Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void run(const std::string& name, const fuzzing::Bytes& input) {
    std::fprintf(stderr, "replay: %s\n", name.c_str());
    fuzzing::runInput(input.data(), input.size());
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    const auto seeds = fuzzing::seedInputs();
    if (args.size() == 2 && args[0] == "--write-seeds") {
        std::filesystem::create_directories(args[1]);
        for (std::size_t i = 0; i < seeds.size(); ++i) {
            std::ofstream out(std::filesystem::path(args[1]) / ("seed-" + std::to_string(i)), std::ios::binary);
            out.write(reinterpret_cast<const char*>(seeds[i].data()), static_cast<std::streamsize>(seeds[i].size()));
        }
        std::printf("%zu seeds written to %s\n", seeds.size(), args[1].c_str());
        return 0;
    }

    for (std::size_t i = 0; i < seeds.size(); ++i)
        run("seed " + std::to_string(i), seeds[i]);
    std::size_t saved = 0;
    for (const std::string& folder : args) {
        if (!std::filesystem::is_directory(folder))
            continue;
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            if (entry.is_regular_file())
                files.push_back(entry.path());
        std::sort(files.begin(), files.end());
        for (const auto& file : files) {
            run(file.filename().string(), readFile(file));
            ++saved;
        }
    }
    std::printf("%zu seeds and %zu saved inputs ran\n", seeds.size(), saved);
    return 0;
}
