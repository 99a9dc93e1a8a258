// The game's files as one store: the mounted ".dat" archives (searched last-mounted first,
// after the mods' loose overrides) and the loose files under the game folder; and the static
// access to the program's own configuration files through the configuration layers.
//
// A store is used by one thread. It lists each folder of the game folder and of its mods at
// most once, on first use, and answers every later lookup from those listings: a name that
// no layer holds costs no disk access, and a file added to those folders afterwards is not
// seen by that store (a user who adds a mod restarts). While read-ahead jobs run, the main
// thread may use any store other than the one the job made for itself, and the static calls;
// what stores share (the archive cache, the archives, the maps read ahead) is safe to share.
#pragma once

#include "core/dat_archive.h"
#include "core/layers.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace core {

// One entry of a folder: its name and its kind (a link counts as what it points to).
struct FolderEntry {
    std::string name;
    bool file = false;
    bool folder = false;
};

// The entries of one folder, not of its sub-folders; nothing when it cannot be listed.
std::vector<FolderEntry> listFolder(const std::string& folder);

// Empties the process-wide archive cache, so that the next mount of each archive reads its
// directory anew, as in a fresh process (a start-up measured in process). Stores keep the
// archives they mounted.
void forgetArchives();

class GameFiles {
public:
    using Bytes = std::vector<unsigned char>;
    // Every entry of one archive read ahead, by name hash.
    using EntryMap = std::unordered_map<unsigned, Bytes>;
    // How a store lists a folder; tests pass one that counts the listings.
    using ListFolder = std::function<std::vector<FolderEntry>(const std::string& folder)>;

    // One file of a mod's folder.
    struct ModFile {
        std::string mod;   // the mod's id
        std::string name;  // the file's name without folders
        std::string path;  // the file's full path
    };

    // One layer's copy of a configuration file; `source` names the layer in parse messages.
    struct ConfigText {
        std::string text;
        std::string source;
    };

    // A store over the game folder with the mods of the process-wide layers.
    explicit GameFiles(std::string gameFolder);
    // A store over the game folder with the given mods, in load order.
    GameFiles(std::string gameFolder, std::vector<Mod> mods, ListFolder list = listFolder);

    // Mounts the archive `name` (relative to the game folder) through the process-wide cache;
    // throws when it cannot be opened, leaving the store as it was.
    void mount(const std::string& name);
    // The same, keeping `entries` (may be null) as the archive's entries read ahead.
    void mount(const std::string& name, std::shared_ptr<const EntryMap> entries);

    // An entry of the mounted archives, with the mods' overrides; nothing when absent.
    std::optional<Bytes> read(const std::string& name) const;
    bool contains(const std::string& name) const;
    // Every entry of the archive `name`, for mounting later; null on any failure. The job
    // worker calls it on a store of its own.
    std::shared_ptr<const EntryMap> readAhead(const std::string& name) const;
    // A loose file under the game folder, with the mods' overrides.
    std::optional<Bytes> readLoose(const std::string& path) const;
    // The on-disk path of a file or folder under the game folder.
    std::optional<std::string> findLoose(const std::string& path) const;
    // The on-disk path of a file, mods first, then the game folder.
    std::optional<std::string> findLayered(const std::string& path) const;
    // A mod's loose override: of an archive entry (below a folder named after the archive)
    // or of a loose game file.
    std::optional<Bytes> modFile(const std::string& name, bool inArchives) const;

    const std::string& folder() const { return folder_; }

    // The whole file at exactly that path; nothing when it cannot be read.
    static std::optional<Bytes> readFile(const std::string& path);
    // The last layer's "config/" file of that name.
    static std::optional<Bytes> readConfig(const std::string& name);
    // Every layer's "config/" file of that name, the program folder's first.
    static std::vector<ConfigText> readConfigLayers(const std::string& name);
    // The regular files of `folder` in every mod, grouped by mod in load order.
    static std::vector<ModFile> modFiles(const std::string& folder);

private:
    // What a lookup found: the on-disk path and its kind.
    struct Found {
        std::string path;
        bool file = false;
        bool folder = false;
    };
    // One listed folder: its entries by exact name, and the first of each name lower-cased.
    struct Listing {
        std::unordered_map<std::string, FolderEntry> exact;
        std::unordered_map<std::string, std::string> lower;
    };

    // `relative` below `root`, each part matched ignoring ASCII case, an exact match first.
    std::optional<Found> find(const std::string& root, const std::string& relative) const;
    const Listing& listing(const std::string& folder) const;
    std::string archivePath(const std::string& name) const;

    std::string folder_;
    std::vector<Mod> mods_;
    ListFolder list_;
    std::vector<std::shared_ptr<const DatArchive>> archives_;
    std::vector<std::shared_ptr<const EntryMap>> readAheads_;
    std::vector<std::string> archiveNames_;
    // Folders listed so far, by their on-disk path.
    mutable std::unordered_map<std::string, Listing> listings_;
};

}  // namespace core
