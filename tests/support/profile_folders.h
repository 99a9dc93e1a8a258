// Profile folders for tests of the profile store: a profile folder written with its name file
// and save container, a snapshot of a folder tree to show that nothing in it changed, and file
// steps that fail chosen writes and renames of a safe replacement.
#pragma once

#include "core/files.h"
#include "tests/support/save_container.h"

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace testing_support {

// Writes folder/"USERDATA" with the name (ASCII) and, unless `container` is null, the
// container of the sections as folder/"drovey.dat".
void writeProfileFolder(const std::filesystem::path& folder, const std::string& name,
                        const std::vector<SaveSection>* container);

// Every file below the folder by relative path, with its bytes.
std::map<std::string, std::vector<unsigned char>> folderSnapshot(const std::filesystem::path& folder);

// The real file operations, but the writes and renames whose numbers (from 1, counted
// separately) are listed fail. A failing write leaves half the bytes in the file, as a write
// cut off or a flush or close that fails would.
class FailingFileSteps : public core::FileSteps {
public:
    std::set<int> failedWrites;
    std::set<int> failedRenames;
    int writes = 0;
    int renames = 0;

    std::error_code write(const std::filesystem::path& path, std::string_view bytes) override;
    std::error_code rename(const std::filesystem::path& from, const std::filesystem::path& to) override;
};

}  // namespace testing_support
