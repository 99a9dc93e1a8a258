#include "core/files.h"

#include <cerrno>
#include <fstream>

#include <fcntl.h>
#include <unistd.h>

namespace core {

std::string inFolder(const std::string& folder, std::string_view name) {
    return (std::filesystem::path(folder) / std::filesystem::path(name)).string();
}

namespace fs = std::filesystem;

std::optional<std::vector<unsigned char>> readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::vector<unsigned char> bytes;
    // A regular file's bytes go straight into place in one read of the size it has now; the
    // loop below takes whatever follows, so a file that grew meanwhile is still read whole.
    std::error_code sizeError;
    const std::uintmax_t size = fs::file_size(path, sizeError);  // fails for anything but a regular file
    if (!sizeError && size > 0 && size <= bytes.max_size()) {
        bytes.resize(static_cast<std::size_t>(size));
        in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size));
        bytes.resize(static_cast<std::size_t>(in.gcount()));
    }
    char buffer[65536];
    // istream::read catches what the file buffer throws on a read fault (a folder opened as a
    // file) and sets badbit, so nothing escapes.
    while (in && (in.read(buffer, sizeof buffer) || in.gcount() > 0)) {
        bytes.insert(bytes.end(), buffer, buffer + in.gcount());
        if (!in)
            break;
    }
    if (in.bad())
        return std::nullopt;
    return bytes;
}

std::optional<std::vector<unsigned char>> readFileStart(const fs::path& path, std::size_t count) {
    std::error_code kind;
    if (!fs::is_regular_file(path, kind))
        return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::vector<unsigned char> bytes(count);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(count));
    if (in.bad())
        return std::nullopt;
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return bytes;
}

std::optional<std::string> readTextFile(const fs::path& path) {
    auto bytes = readFile(path);
    if (!bytes)
        return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

std::error_code FileSteps::write(const fs::path& path, std::string_view bytes) {
    const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (file < 0)
        return {errno, std::generic_category()};
    std::error_code error;
    for (std::size_t done = 0; done < bytes.size() && !error;) {
        const ssize_t written = ::write(file, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno != EINTR)
            error.assign(errno, std::generic_category());
        else if (written > 0)
            done += static_cast<std::size_t>(written);
    }
    if (!error && ::fsync(file) != 0)
        error.assign(errno, std::generic_category());
    if (::close(file) != 0 && !error)
        error.assign(errno, std::generic_category());
    return error;
}

std::error_code FileSteps::rename(const fs::path& from, const fs::path& to) {
    std::error_code error;
    fs::rename(from, to, error);
    return error;
}

void FileSteps::remove(const fs::path& path) {
    std::error_code ignored;
    fs::remove(path, ignored);
}

FileSteps& systemFileSteps() {
    static FileSteps steps;
    return steps;
}

void replaceFile(const fs::path& path, std::string_view bytes, FileSteps& steps) {
    fs::path fresh = path;
    fresh += ".new";
    fs::path old = path;
    old += ".old";
    std::error_code ignored;
    // A replacement cut off between its two renames left the file aside as ".old": put it
    // back before anything else, so that it is neither lost nor taken for a stale copy.
    if (!fs::exists(path, ignored) && fs::is_regular_file(fs::symlink_status(old, ignored))) {
        if (const std::error_code error = steps.rename(old, path))
            throw FileWriteError("cannot replace " + path.string() + ": " + error.message());
    }
    if (const std::error_code error = steps.write(fresh, bytes)) {
        steps.remove(fresh);
        throw FileWriteError("cannot write " + fresh.string() + ": " + error.message());
    }
    const std::error_code direct = steps.rename(fresh, path);
    if (!direct)
        return;
    // A folder where the file belongs is never moved aside.
    std::error_code kindError;
    if (fs::is_directory(fs::symlink_status(path, kindError))) {
        steps.remove(fresh);
        throw FileWriteError("cannot replace " + path.string() + ": " + direct.message());
    }
    // The file could not be replaced directly: move it aside (over any stale ".old"), move the
    // new one in, and put the old one back when that fails too.
    steps.remove(old);
    if (const std::error_code error = steps.rename(path, old)) {
        steps.remove(fresh);
        throw FileWriteError("cannot replace " + path.string() + ": " + error.message());
    }
    if (const std::error_code error = steps.rename(fresh, path)) {
        steps.rename(old, path);
        steps.remove(fresh);
        throw FileWriteError("cannot replace " + path.string() + ": " + error.message());
    }
    steps.remove(old);
}

std::optional<KeptCopy> keepCopy(const fs::path& path, const std::vector<unsigned char>& bytes, FileSteps& steps) {
    // Enough for every damage a player is likely to meet; beyond it the bytes are not kept.
    constexpr int kMostKept = 100;
    std::error_code error;
    fs::create_directories(path.parent_path(), error);
    for (int number = 1; number <= kMostKept; ++number) {
        fs::path kept = path;
        if (number > 1)
            kept += "-" + std::to_string(number);
        if (fs::symlink_status(kept, error).type() != fs::file_type::not_found) {
            if (readFile(kept) == bytes)
                return KeptCopy{kept, false};
            continue;
        }
        try {
            replaceFile(kept, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), steps);
            return KeptCopy{kept, true};
        } catch (const FileWriteError&) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

}  // namespace core
