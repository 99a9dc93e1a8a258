/*
 * Builds an ffmpeg command line, runs it through the shell and hands back the output's path.
 */
#include "tests/support/media_files.h"

#include <cstdlib>
#include <stdexcept>

namespace testing_support {

std::filesystem::path makeMedia(const std::filesystem::path& folder, const std::string& name,
                                const std::string& arguments) {
    const auto path = folder / name;
    const std::string command =
        "ffmpeg -nostdin -hide_banner -loglevel error -y " + arguments + " '" + path.string() + "'";
    // A zero exit status is not enough; the output must also exist before its path is returned.
    if (std::system(command.c_str()) != 0 || !std::filesystem::exists(path))
        throw std::runtime_error("ffmpeg could not make " + name + ": " + command);
    return path;
}

}  // namespace testing_support
