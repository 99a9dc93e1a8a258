/*
 * Finds the mods in a folder and holds the process-wide layers. `findMods` takes the folders from
 * load-order.txt or, without one, from a scan; each goes through `addMod`, which reads its
 * manifest, and `checkRequirements` then drops mods that lack a requirement or conflict. The order
 * of the resulting list is the load order. The list is only returned: layers change through
 * `setLayers`, which also raises a number by which others can tell that they did.
 */
#include "core/layers.h"

#include "core/byte_reader.h"
#include "core/config.h"
#include "core/files.h"
#include "core/text.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>

namespace core {

namespace {

namespace fs = std::filesystem;

Layers& current() {
    static Layers layers;
    return layers;
}

// A missing or unreadable file, or a folder where the file belongs, reads as an empty text.
std::string readText(const fs::path& path) { return readTextFile(path).value_or(std::string()); }

bool entryExists(const fs::path& path) {
    std::error_code error;
    return fs::exists(fs::status(path, error));
}

bool isFolder(const fs::path& path) {
    std::error_code error;
    return fs::is_directory(path, error);
}

// Closing slashes are cut first, since otherwise the part after the last slash would be empty:
// "mods/foo/" gives "foo".
std::string lastPart(std::string path) {
    while (path.size() > 1 && (path.back() == '/' || path.back() == '\\'))
        path.pop_back();
    const auto slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

void addMod(const std::string& path, std::vector<Mod>& mods, const std::function<void(std::string)>& report) {
    Mod mod;
    mod.folder = absolutePath(path).string();
    // Set before the manifest is read, so that a manifest without an id, or a folder without a
    // manifest, goes by its folder name.
    mod.id = lastPart(path);
    const fs::path manifest = fs::path(path) / "mod.toml";
    if (entryExists(manifest)) {
        std::string error;
        if (!parseModManifest(readText(manifest), mod, &error)) {
            report(path + ": " + error + "; the mod is left out");
            return;
        }
    }
    if (mod.name.empty())
        mod.name = mod.id;
    mods.push_back(std::move(mod));
}

// Folders of the mods folder holding "mod.toml", or one level deeper below a folder without one.
std::vector<std::string> scanForManifests(const fs::path& modsFolder) {
    std::vector<std::string> found;
    const auto listFolders = [](const fs::path& folder, const std::function<void(const fs::path&)>& each) {
        std::error_code error;
        fs::directory_iterator it(folder, error), end;
        for (; !error && it != end; it.increment(error)) {
            std::error_code kindError;
            if (it->is_directory(kindError))
                each(it->path());
        }
    };
    // A folder with its own manifest is one mod and is not searched further, so "mods/a/mod.toml"
    // hides "mods/a/b/mod.toml", while "mods/pack/b/mod.toml" is found if "mods/pack" has none.
    listFolders(modsFolder, [&](const fs::path& folder) {
        if (entryExists(folder / "mod.toml")) {
            found.push_back(folder.string());
            return;
        }
        listFolders(folder, [&](const fs::path& inner) {
            if (entryExists(inner / "mod.toml"))
                found.push_back(inner.string());
        });
    });
    // Case and the kind of slash are evened out because this order becomes the load order and
    // should not depend on how the disk lists folders.
    const auto key = [](const std::string& path) {
        std::string k = toLower(path);
        std::replace(k.begin(), k.end(), '\\', '/');
        return k;
    };
    // std::string compares its bytes as unsigned values, a prefix first.
    std::sort(found.begin(), found.end(), [&](const std::string& a, const std::string& b) { return key(a) < key(b); });
    return found;
}

std::ptrdiff_t indexOf(const std::vector<Mod>& mods, const std::string& id) {
    for (std::size_t i = 0; i < mods.size(); ++i)
        if (mods[i].id == id)
            return static_cast<std::ptrdiff_t>(i);
    return -1;
}

// Drops mods whose requirements are missing or that conflict, restarting after each removal so
// that a mod left out can in turn leave out those that needed it; then reports load-order faults.
void checkRequirements(std::vector<Mod>& mods, const std::function<void(std::string)>& report) {
    // Each pass removes at most one mod, so the loop ends. Starting over matters for chains: with
    // C needing B and B needing an absent A, in the order C, B, the first pass accepts C and drops
    // B, and only the second drops C.
    bool removed = true;
    while (removed) {
        removed = false;
        for (std::size_t i = 0; i < mods.size() && !removed; ++i) {
            for (const std::string& id : mods[i].required) {
                if (indexOf(mods, id) < 0) {
                    report(mods[i].id + " needs " + id + ", which is not enabled; it is left out");
                    mods.erase(mods.begin() + static_cast<std::ptrdiff_t>(i));
                    removed = true;
                    break;
                }
            }
            if (removed)
                break;
            for (const std::string& id : mods[i].conflicts) {
                const std::ptrdiff_t j = indexOf(mods, id);
                if (j < 0)
                    continue;
                // Of the two, the one loaded later goes, whichever of them names the conflict:
                // indices 0 and 2 give 2 either way. The message is built before the erase, which
                // invalidates `id`.
                const std::size_t out = std::max(i, static_cast<std::size_t>(j));
                report(mods[i].id + " conflicts with " + id + "; " + mods[out].id + " is left out");
                mods.erase(mods.begin() + static_cast<std::ptrdiff_t>(out));
                removed = true;
                break;
            }
        }
    }
    // Indices are final only now. A mod at 0 that needs the one at 2 is reported, but both stay
    // and the order is kept.
    for (std::size_t i = 0; i < mods.size(); ++i)
        for (const std::string& id : mods[i].required)
            if (indexOf(mods, id) > static_cast<std::ptrdiff_t>(i))
                report(mods[i].id + " needs " + id + " loaded before it");
}

}  // namespace

namespace {
std::atomic<unsigned long long> generation{0};
}  // namespace

void setLayers(Layers layers) {
    // The layers are replaced before the number is raised, so a thread that reads the new number
    // with acquire also sees the new layers. The assignment goes into the one shared object, so
    // references into the old list of mods must not be kept across it.
    current() = std::move(layers);
    generation.fetch_add(1, std::memory_order_release);
}

unsigned long long layersGeneration() { return generation.load(std::memory_order_acquire); }

const Layers& layers() {
    return current();
}

// Fields are written only after the whole text has parsed, so a parse error leaves `mod`
// untouched. An absent key keeps the value the field already had, such as the id `addMod` set.
bool parseModManifest(const std::string& text, Mod& mod, std::string* error) {
    toml::table table;
    try {
        table = parseConfig(text, "mod.toml");
    } catch (const ParseError& failure) {
        if (error)
            *error = failure.what();
        return false;
    }
    const auto readField = [&](const char* key, std::string& field) {
        const toml::node* node = table.get(key);
        if (node && !node->is_array() && !node->is_table())
            field = configText(*node);
    };
    const auto readList = [&](const char* key, std::vector<std::string>& field) {
        if (const toml::node* node = table.get(key))
            field = configList(*node);
    };
    readField("id", mod.id);
    readField("name", mod.name);
    readField("version", mod.version);
    readField("author", mod.author);
    readField("description", mod.description);
    readList("requires", mod.required);
    readList("conflicts", mod.conflicts);
    return true;
}

std::vector<Mod> findMods(const std::string& modsFolder, std::vector<std::string>* messages) {
    const auto report = [messages](std::string message) {
        if (messages)
            messages->push_back(std::move(message));
    };
    std::vector<Mod> mods;
    if (!isFolder(modsFolder))
        return mods;

    // A load order that is there but cannot be read (a folder of that name, a file without read
    // permission) enables no mod: the player chose an order, so every mod the scan would find is
    // not what was asked for.
    const fs::path loadOrderPath = fs::path(modsFolder) / "load-order.txt";
    // If the file exists, it alone decides which mods are considered, and an empty one enables
    // none.
    if (entryExists(loadOrderPath)) {
        const auto loadOrder = readTextFile(loadOrderPath);
        if (!loadOrder)
            report("load-order.txt: cannot be read; no mod is enabled");
        for (std::string line : splitLines(loadOrder.value_or(std::string()))) {
            // "  Foo # main" becomes "Foo"; a folder whose name contains '#' cannot be listed.
            if (const auto hash = line.find('#'); hash != std::string::npos)
                line.erase(hash);
            line = trim(line);
            if (line.empty())
                continue;
            const std::string folder = findIgnoringCase(modsFolder, line);
            if (folder.empty() || !isFolder(folder)) {
                report("load-order.txt: no mod folder " + line);
                continue;
            }
            // A folder listed here needs no mod.toml, unlike one found by the scan.
            addMod(folder, mods, report);
        }
    } else {
        for (const std::string& folder : scanForManifests(modsFolder))
            addMod(folder, mods, report);
    }
    checkRequirements(mods, report);
    return mods;
}

}  // namespace core
