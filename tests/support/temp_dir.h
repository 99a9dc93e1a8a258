// A temporary folder for one test, removed with everything in it when the test ends.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // Writes a file below the folder, making its parent folders.
    std::filesystem::path write(const std::string& relative, const std::string& text) const;
    std::filesystem::path write(const std::string& relative, const std::vector<unsigned char>& bytes) const;

private:
    std::filesystem::path path_;
};

std::vector<unsigned char> readFileBytes(const std::filesystem::path& path);
std::string readFileText(const std::filesystem::path& path);

}  // namespace testing_support
