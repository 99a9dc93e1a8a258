#include "core/game_files.h"

#include "core/files.h"
#include "core/layers.h"
#include "core/text.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <mutex>

namespace core {

namespace {

namespace fs = std::filesystem;

// Opened archives by path, shared by every store and kept for the whole run, so an archive's
// directory is read once per process. A failed open leaves the slot empty for the next try.
struct ArchiveCache {
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<const DatArchive>> archives;
};

ArchiveCache& archiveCache() {
    static ArchiveCache cache;
    return cache;
}

std::shared_ptr<const DatArchive> cachedArchive(const std::string& path) {
    ArchiveCache& cache = archiveCache();
    // Held while the directory is read, so two threads opening archives wait for each other.
    std::lock_guard lock(cache.mutex);
    std::shared_ptr<const DatArchive>& slot = cache.archives[path];
    if (!slot)
        slot = std::make_shared<const DatArchive>(path);
    return slot;
}

bool isRegularFile(const std::string& path) {
    std::error_code error;
    return !path.empty() && fs::is_regular_file(path, error);
}

bool isFolder(const std::string& path) {
    std::error_code error;
    return !path.empty() && fs::is_directory(path, error);
}

std::string baseFolder() {
    return layers().folder.empty() ? std::string(".") : layers().folder;
}

}  // namespace

GameFiles::GameFiles(std::string gameFolder) : folder_(std::move(gameFolder)) {
    if (!folder_.empty() && folder_.back() != '/' && folder_.back() != '\\')
        folder_ += '/';
}

std::string GameFiles::archivePath(const std::string& name) const {
    std::string path = findIgnoringCase(folder_, name);
    return path.empty() ? folder_ + name : path;
}

void GameFiles::mount(const std::string& name) {
    mount(name, nullptr);
}

void GameFiles::mount(const std::string& name, std::shared_ptr<const EntryMap> entries) {
    std::shared_ptr<const DatArchive> archive = cachedArchive(archivePath(name));
    std::string archiveName = name;
    if (archiveName.size() > 4 && toLower(archiveName.substr(archiveName.size() - 4)) == ".dat")
        archiveName.resize(archiveName.size() - 4);
    archiveNames_.reserve(archiveNames_.size() + 1);
    readAheads_.reserve(readAheads_.size() + 1);
    archives_.reserve(archives_.size() + 1);
    // Room is made first so that the three appends cannot fail halfway.
    archives_.push_back(std::move(archive));
    readAheads_.push_back(std::move(entries));
    archiveNames_.push_back(std::move(archiveName));
}

std::optional<GameFiles::Bytes> GameFiles::read(const std::string& name) const {
    if (!layers().mods.empty())
        if (auto bytes = modFile(name, true))
            return bytes;
    const unsigned hash = datNameHash(name);
    for (std::size_t i = archives_.size(); i-- > 0;) {
        if (readAheads_[i]) {
            // An archive read ahead is answered from memory alone.
            const auto it = readAheads_[i]->find(hash);
            if (it != readAheads_[i]->end())
                return it->second;
            continue;
        }
        if (auto bytes = archives_[i]->read(name))
            return bytes;
    }
    return std::nullopt;
}

bool GameFiles::contains(const std::string& name) const {
    if (!layers().mods.empty() && modFile(name, true))
        return true;
    return std::any_of(archives_.begin(), archives_.end(),
                       [&](const auto& archive) { return archive->contains(name); });
}

std::shared_ptr<const GameFiles::EntryMap> GameFiles::readAhead(const std::string& name) const {
    try {
        return std::make_shared<const EntryMap>(cachedArchive(archivePath(name))->readAll());
    } catch (const std::exception&) {
        return nullptr;
    }
}

std::optional<GameFiles::Bytes> GameFiles::readLoose(const std::string& path) const {
    if (!layers().mods.empty())
        if (auto bytes = modFile(path, false))
            return bytes;
    const std::string found = findIgnoringCase(folder_, path);
    if (found.empty())
        return std::nullopt;
    return readFile(found);
}

std::optional<std::string> GameFiles::findLoose(const std::string& path) const {
    std::string found = findIgnoringCase(folder_, path);
    if (found.empty())
        return std::nullopt;
    return found;
}

std::optional<std::string> GameFiles::findLayered(const std::string& path) const {
    const auto& mods = layers().mods;
    for (auto mod = mods.rbegin(); mod != mods.rend(); ++mod) {
        std::string found = findIgnoringCase(mod->folder, path);
        if (isRegularFile(found))
            return found;
    }
    return findLoose(path);
}

std::optional<GameFiles::Bytes> GameFiles::modFile(const std::string& name, bool inArchives) const {
    const auto& mods = layers().mods;
    if (inArchives && archives_.empty())
        return std::nullopt;
    for (auto mod = mods.rbegin(); mod != mods.rend(); ++mod) {
        if (!inArchives) {
            const std::string found = findIgnoringCase(mod->folder, name);
            if (isRegularFile(found))
                return readFile(found);
            continue;
        }
        // An archive's entry is overridden by a file below a folder named like the archive.
        for (std::size_t i = archiveNames_.size(); i-- > 0;) {
            const std::string found = findIgnoringCase(mod->folder, archiveNames_[i] + "/" + name);
            if (isRegularFile(found))
                return readFile(found);
        }
    }
    return std::nullopt;
}

std::optional<GameFiles::Bytes> GameFiles::readFile(const std::string& path) { return core::readFile(path); }

std::optional<GameFiles::Bytes> GameFiles::readConfig(const std::string& name) {
    const auto& mods = layers().mods;
    for (auto mod = mods.rbegin(); mod != mods.rend(); ++mod) {
        const std::string found = findIgnoringCase(mod->folder, "config/" + name);
        if (!found.empty())
            return readFile(found);
    }
    const std::string found = findIgnoringCase(baseFolder(), "config/" + name);
    if (found.empty())
        return std::nullopt;
    return readFile(found);
}

std::vector<GameFiles::ConfigText> GameFiles::readConfigLayers(const std::string& name) {
    std::vector<std::pair<std::string, std::string>> places{{baseFolder(), "config/" + name}};
    for (const Mod& mod : layers().mods)
        places.emplace_back(mod.folder, mod.id + ": config/" + name);
    std::vector<ConfigText> texts;
    for (auto& [folder, source] : places) {
        const std::string found = findIgnoringCase(folder, "config/" + name);
        if (found.empty())
            continue;
        if (auto bytes = readFile(found))
            texts.push_back({std::string(bytes->begin(), bytes->end()), std::move(source)});
    }
    return texts;
}

std::vector<GameFiles::ModFile> GameFiles::modFiles(const std::string& folder) {
    std::vector<ModFile> files;
    for (const Mod& mod : layers().mods) {
        const std::string found = findIgnoringCase(mod.folder, folder);
        if (!isFolder(found))
            continue;
        std::vector<ModFile> own;
        std::error_code error;
        fs::directory_iterator it(found, error), end;
        for (; !error && it != end; it.increment(error)) {
            std::error_code kindError;
            const fs::file_status status = it->status(kindError);
            if (kindError || !fs::is_regular_file(status))
                continue;
            own.push_back({mod.id, it->path().filename().string(), it->path().string()});
        }
        std::sort(own.begin(), own.end(),
                  [](const ModFile& a, const ModFile& b) { return toLower(a.name) < toLower(b.name); });
        files.insert(files.end(), own.begin(), own.end());
    }
    return files;
}

}  // namespace core
