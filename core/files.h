// Reading and replacing whole files. A read never throws: a missing file, a folder where a file
// belongs or a read fault all give nothing. A replacement writes the new bytes beside the file
// first, so a failure at any step leaves the former file in place.
#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace core {

// A file in a folder, joined with the platform's separator whether or not the folder ends in one.
std::string inFolder(const std::string& folder, std::string_view name);

std::optional<std::vector<unsigned char>> readFile(const std::filesystem::path& path);
// The first `count` bytes of a file, or all of a shorter one: a format's header without reading
// the rest (a movie of the game's is hundreds of megabytes).
std::optional<std::vector<unsigned char>> readFileStart(const std::filesystem::path& path, std::size_t count);
std::optional<std::string> readTextFile(const std::filesystem::path& path);

// The file operations a replacement goes through, so tests can fail each step.
class FileSteps {
public:
    virtual ~FileSteps() = default;
    // Creates or empties the file, writes the bytes, flushes them and syncs them to the disk.
    virtual std::error_code write(const std::filesystem::path& path, std::string_view bytes);
    virtual std::error_code rename(const std::filesystem::path& from, const std::filesystem::path& to);
    virtual void remove(const std::filesystem::path& path);
};

// The operations on the real file system.
FileSteps& systemFileSteps();

// A file that could not be replaced; the former file is still in place.
class FileWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Replaces the file at path with the bytes: they go to the path with ".new" appended, which is
// then renamed over the file. Where that rename fails, the file is moved aside to ".old", the new
// one moved in, and the old one put back should that fail too; ".old" is removed after a success.
// A folder at the path is left as it is.
// A file missing beside its ".old" (a replacement cut off between the renames) is put back
// first; a file that cannot be moved aside is left in place and the replacement fails.
// Throws FileWriteError: "cannot write <path>.new" or "cannot replace <path>: <reason>".
void replaceFile(const std::filesystem::path& path, std::string_view bytes, FileSteps& steps = systemFileSteps());

// A copy kept of a player's file that could not be read, before anything replaces it.
struct KeptCopy {
    std::filesystem::path path;
    // This call wrote it; false when the same bytes were kept there by an earlier call.
    bool made = false;
};

// Keeps the bytes of a file that could not be read at `path`, its folder made when missing;
// when a file of other bytes is there already (an earlier damage), at the first free one of
// `path` + "-2", "-3" and so on, so that no kept copy is ever replaced. Bytes kept by an earlier
// call are not kept twice. Nothing when they could not be written.
std::optional<KeptCopy> keepCopy(const std::filesystem::path& path, const std::vector<unsigned char>& bytes,
                                 FileSteps& steps = systemFileSteps());

}  // namespace core
