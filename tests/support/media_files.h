// Test movies and sound files, made at test time by the ffmpeg command from its generated
// (lavfi) sources; nothing of the kind is kept in the repository.
#pragma once

#include <filesystem>
#include <string>

namespace testing_support {

// Runs "ffmpeg <arguments> <folder/name>" quietly and returns the output's path; throws
// std::runtime_error when ffmpeg fails.
std::filesystem::path makeMedia(const std::filesystem::path& folder, const std::string& name,
                                const std::string& arguments);

}  // namespace testing_support
