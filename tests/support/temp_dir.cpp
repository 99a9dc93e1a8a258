/*
 * Creates a uniquely named folder under the system's temporary directory, writes files into it on
 * request and deletes the whole tree when the object is destroyed. The two free functions read a
 * file back as bytes or text, giving an empty result where the core reader returns no value.
 */
#include "tests/support/temp_dir.h"

#include "core/files.h"

#include <atomic>
#include <fstream>
#include <unistd.h>

namespace testing_support {

TempDir::TempDir() {
    static std::atomic<int> counter{0};
    // The process id separates test programs running at once, the counter separates folders within
    // one process.
    path_ = std::filesystem::temp_directory_path() /
            ("tarnvale-test-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
    // With an error_code, file system errors are reported instead of thrown, as an exception
    // leaving a destructor would end the program.
    std::error_code error;
    std::filesystem::remove_all(path_, error);
}

std::filesystem::path TempDir::write(const std::string& relative, const std::string& text) const {
    return write(relative, std::vector<unsigned char>(text.begin(), text.end()));
}

std::filesystem::path TempDir::write(const std::string& relative, const std::vector<unsigned char>& bytes) const {
    const auto file = path_ / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return file;
}

std::vector<unsigned char> readFileBytes(const std::filesystem::path& path) {
    return core::readFile(path).value_or(std::vector<unsigned char>());
}

std::string readFileText(const std::filesystem::path& path) { return core::readTextFile(path).value_or(std::string()); }

}  // namespace testing_support
