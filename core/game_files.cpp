/*
 * Looks up game files by name in the mods' folders, the mounted archives and the game folder. A
 * store's lookups go through `find`, which walks a path over folder listings kept in `listings_`,
 * so even const methods change that map. Archives come from one process-wide cache behind a mutex,
 * and a store keeps them in three vectors where one index stands for one archive. Mounting has to
 * come before `read`, and its order decides which copy of an entry wins. The static configuration
 * calls keep nothing and ask the disk through the current layers.
 */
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

// The returned pointer is copied while the lock is still held, so `forgetArchives` on another
// thread cannot empty the slot in between.
std::shared_ptr<const DatArchive> cachedArchive(const std::string& path) {
    ArchiveCache& cache = archiveCache();
    // Held while the directory is read, so two threads opening archives wait for each other.
    std::lock_guard lock(cache.mutex);
    std::shared_ptr<const DatArchive>& slot = cache.archives[path];
    if (!slot)
        slot = std::make_shared<const DatArchive>(path);
    return slot;
}

bool isFolder(const std::string& path) {
    std::error_code error;
    return !path.empty() && fs::is_directory(path, error);
}

std::string baseFolder() {
    return layers().folder.empty() ? std::string(".") : layers().folder;
}


}  // namespace

void forgetArchives() {
    ArchiveCache& cache = archiveCache();
    std::lock_guard lock(cache.mutex);
    cache.archives.clear();
}

std::vector<FolderEntry> listFolder(const std::string& folder) {
    std::vector<FolderEntry> entries;
    std::error_code error;
    // A folder that cannot be opened gives the end iterator and so an empty list. An error while
    // stepping ends the loop, and the entries gathered before it are still returned.
    fs::directory_iterator it(folder, error), end;
    for (; !error && it != end; it.increment(error)) {
        // The kinds come with the listing; only links are followed to what they point to.
        std::error_code kindError;
        if (!it->exists(kindError))
            continue;
        FolderEntry entry{it->path().filename().string()};
        entry.file = it->is_regular_file(kindError);
        entry.folder = it->is_directory(kindError);
        entries.push_back(std::move(entry));
    }
    return entries;
}

// Copies the mods as they are now: a later `setLayers` does not reach this store, while the static
// calls see it at once.
GameFiles::GameFiles(std::string gameFolder) : GameFiles(std::move(gameFolder), layers().mods) {}

GameFiles::GameFiles(std::string gameFolder, std::vector<Mod> mods, ListFolder list)
    : folder_(std::move(gameFolder)), mods_(std::move(mods)), list_(std::move(list)) {
    // The closing slash lets `archivePath` join by plain concatenation. An empty folder stays
    // empty, since a slash alone would name the root.
    if (!folder_.empty() && folder_.back() != '/' && folder_.back() != '\\')
        folder_ += '/';
}

// A folder listed as empty, for instance because `listFolder` could not open it, is remembered as
// empty too.
const GameFiles::Listing& GameFiles::listing(const std::string& folder) const {
    if (const auto it = listings_.find(folder); it != listings_.end())
        return it->second;
    Listing listing;
    // An empty game folder means the current folder, as a path relative to it does.
    for (FolderEntry& entry : list_(folder.empty() ? std::string(".") : folder)) {
        // Of two names that differ only in case, the first listed is the one found ignoring case.
        listing.lower.emplace(toLower(entry.name), entry.name);
        // The name is needed twice: as the key, and inside the moved entry, where `find` reads it
        // to build the on-disk path.
        std::string name = entry.name;
        listing.exact.emplace(std::move(name), std::move(entry));
    }
    return listings_.emplace(folder, std::move(listing)).first->second;
}

// Takes the on-disk spelling of each part. With root "data/" and "ART/Logo.pcx" asked for, where
// the disk holds "art/logo.pcx", the listing of "data/" has no exact "ART", but its lower-case map
// leads to "art"; the next step lists "data/art" and ends at "data/art/logo.pcx".
std::optional<GameFiles::Found> GameFiles::find(const std::string& root, const std::string& relative) const {
    const std::vector<std::string> parts = pathParts(relative);
    const bool plain = !parts.empty() && std::none_of(parts.begin(), parts.end(), [](const std::string& part) {
        return part == "." || part == "..";
    });
    if (!plain) {
        // Names that step out of or stay in a folder are not in any listing: ask the disk.
        std::string path = findIgnoringCase(root, relative);
        if (path.empty())
            return std::nullopt;
        std::error_code error;
        const fs::file_status status = fs::status(path, error);
        return Found{std::move(path), fs::is_regular_file(status), fs::is_directory(status)};
    }
    // Listings never move once made, so the entry found in one stays valid while others are made.
    fs::path at = root;
    const FolderEntry* entry = nullptr;
    for (const std::string& part : parts) {
        // Parts remain but the last match is no folder, so nothing can lie below it.
        if (entry && !entry->folder)
            return std::nullopt;
        const Listing& folder = listing(at.string());
        auto it = folder.exact.find(part);
        if (it == folder.exact.end()) {
            const auto lower = folder.lower.find(toLower(part));
            if (lower == folder.lower.end())
                return std::nullopt;
            // `lower` holds names that are also keys of `exact`, so this second search always
            // succeeds.
            it = folder.exact.find(lower->second);
        }
        entry = &it->second;
        at /= entry->name;
    }
    return Found{at.string(), entry->file, entry->folder};
}

// Gives the on-disk spelling, so two spellings of one archive's name share a cache slot. A name
// not found still yields a path, which leaves the failure to the opening of the archive.
std::string GameFiles::archivePath(const std::string& name) const {
    auto found = find(folder_, name);
    return found ? std::move(found->path) : folder_ + name;
}

void GameFiles::mount(const std::string& name) {
    mount(name, nullptr);
}

void GameFiles::mount(const std::string& name, std::shared_ptr<const EntryMap> entries) {
    std::shared_ptr<const DatArchive> archive = cachedArchive(archivePath(name));
    std::string archiveName = name;
    // The name without its ending is the folder in which mods override this archive: "Art.DAT" has
    // 7 characters and is cut to "Art". A bare ".dat" is not longer than 4 and stays whole, so the
    // cut never leaves an empty name.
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
    if (!mods_.empty())
        if (auto bytes = modFile(name, true))
            return bytes;
    const unsigned hash = datNameHash(name);
    for (std::size_t i = archives_.size(); i-- > 0;) {
        if (readAheads_[i]) {
            // An archive read ahead is answered from memory alone.
            const auto it = readAheads_[i]->find(hash);
            if (it != readAheads_[i]->end())
                return it->second;
            // A miss goes on to the archive mounted before, without asking this one on disk.
            continue;
        }
        if (auto bytes = archives_[i]->read(name))
            return bytes;
    }
    return std::nullopt;
}

// An overriding file is read in full to answer, so it counts only if it can be read. The archives
// themselves are asked even when their entries were read ahead.
bool GameFiles::contains(const std::string& name) const {
    if (!mods_.empty() && modFile(name, true))
        return true;
    return std::any_of(archives_.begin(), archives_.end(),
                       [&](const auto& archive) { return archive->contains(name); });
}

// The opened archive goes into the shared cache, where a later `mount` finds it unless
// `forgetArchives` ran in between. A null result can be passed to `mount` as it is, and `read`
// then asks the archive itself.
std::shared_ptr<const GameFiles::EntryMap> GameFiles::readAhead(const std::string& name) const {
    try {
        return std::make_shared<const EntryMap>(cachedArchive(archivePath(name))->readAll());
    } catch (const std::exception&) {
        return nullptr;
    }
}

std::optional<GameFiles::Bytes> GameFiles::readLoose(const std::string& path) const {
    if (!mods_.empty())
        if (auto bytes = modFile(path, false))
            return bytes;
    const auto found = find(folder_, path);
    if (!found)
        return std::nullopt;
    return readFile(found->path);
}

std::optional<std::string> GameFiles::findLoose(const std::string& path) const {
    auto found = find(folder_, path);
    if (!found)
        return std::nullopt;
    return std::move(found->path);
}

// Only a regular file counts in a mod, so a folder of that name there does not hide the game's
// file; the fallback may return a folder.
std::optional<std::string> GameFiles::findLayered(const std::string& path) const {
    for (auto mod = mods_.rbegin(); mod != mods_.rend(); ++mod) {
        auto found = find(mod->folder, path);
        if (found && found->file)
            return std::move(found->path);
    }
    return findLoose(path);
}

// The last mod is asked for all archives before the mod in front of it. With mods A, B and
// archives "art", "patch" mounted in that order, "x.pcx" is looked for in B/patch, B/art, A/patch
// and A/art, so an override in B wins over A whichever archive it names.
std::optional<GameFiles::Bytes> GameFiles::modFile(const std::string& name, bool inArchives) const {
    if (inArchives && archives_.empty())
        return std::nullopt;
    for (auto mod = mods_.rbegin(); mod != mods_.rend(); ++mod) {
        if (!inArchives) {
            const auto found = find(mod->folder, name);
            if (found && found->file)
                return readFile(found->path);
            continue;
        }
        // An archive's entry is overridden by a file below a folder named like the archive.
        for (std::size_t i = archiveNames_.size(); i-- > 0;) {
            const auto found = find(mod->folder, archiveNames_[i] + "/" + name);
            if (found && found->file)
                return readFile(found->path);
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
    // The program folder comes first and the mods follow in load order, the reverse of
    // `readConfig`, so a caller applying the texts in turn ends with the last mod's values.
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
        // The order in which a folder is listed is not specified, so each mod's files are sorted
        // before they join the result. Mod A with "b.txt" and "A.txt", followed by mod B with
        // "a.txt", gives A.txt, b.txt, then a.txt.
        std::sort(own.begin(), own.end(),
                  [](const ModFile& a, const ModFile& b) { return toLower(a.name) < toLower(b.name); });
        files.insert(files.end(), own.begin(), own.end());
    }
    return files;
}

}  // namespace core
