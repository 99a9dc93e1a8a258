// Writes the small playable game into the folder named on the command line, with the built
// program and its configuration beside it, so that the program can be tried without the game:
// <folder>/tarnvale finds the game in its own folder and keeps its settings in <folder>/user.
#include <exception>
#include <filesystem>
#include <iostream>

#include "tests/support/playable_game.h"
#include "tests/support/temp_dir.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: tarnvale_playable_game FOLDER\n";
        return 2;
    }
    namespace fs = std::filesystem;
    try {
        const fs::path target = fs::absolute(argv[1]);
        const testing_support::TempDir dir;
        const fs::path game = testing_support::writePlayableGame(dir);
        fs::create_directories(target);
        fs::copy(game, target, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        const fs::path program = testing_support::writePlayableProgram(TARNVALE_PROGRAM, target);
        fs::create_directories(target / "user");
        std::cout << "game written to " << target.string() << "; run " << program.string() << '\n';
    } catch (const std::exception& e) {
        std::cerr << "tarnvale_playable_game: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
