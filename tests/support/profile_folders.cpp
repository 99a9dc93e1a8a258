/*
 * Writes profile folders, reads a folder tree back into a map that can be compared, and makes
 * chosen file operations fail. FailingFileSteps counts over the whole life of the object, so the
 * listed numbers span every replacement made through it.
 */
#include "tests/support/profile_folders.h"

#include "tests/support/profile_name_file.h"
#include "tests/support/temp_dir.h"

#include <fstream>

namespace testing_support {

namespace fs = std::filesystem;

namespace {

void writeBytes(const fs::path& path, const std::vector<unsigned char>& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

void writeProfileFolder(const fs::path& folder, const std::string& name, const std::vector<SaveSection>* container) {
    // Each char is widened to one UTF-16 unit, which is right for ASCII only.
    writeBytes(folder / "USERDATA", profileNameFile(std::u16string(name.begin(), name.end())));
    if (container)
        writeBytes(folder / "drovey.dat", saveContainer(*container));
}

std::map<std::string, std::vector<unsigned char>> folderSnapshot(const fs::path& folder) {
    std::map<std::string, std::vector<unsigned char>> files;
    std::error_code error;
    // A missing folder gives an empty map, where the iterator below would throw.
    if (!fs::exists(folder, error))
        return files;
    // Directories themselves are not recorded, so an added empty one does not show.
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files[fs::relative(entry.path(), folder).generic_string()] = readFileBytes(entry.path());
    return files;
}

std::error_code FailingFileSteps::write(const fs::path& path, std::string_view bytes) {
    // Counting comes before the lookup, so the first call is number 1 and failed calls count too.
    if (failedWrites.count(++writes) == 0)
        return core::FileSteps::write(path, bytes);
    core::FileSteps::write(path, bytes.substr(0, bytes.size() / 2));
    return std::make_error_code(std::errc::io_error);
}

std::error_code FailingFileSteps::rename(const fs::path& from, const fs::path& to) {
    // A failing rename leaves both paths untouched.
    if (failedRenames.count(++renames) == 0)
        return core::FileSteps::rename(from, to);
    return std::make_error_code(std::errc::permission_denied);
}

}  // namespace testing_support
