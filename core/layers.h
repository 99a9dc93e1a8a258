// The configuration layers: the program folder, then the enabled mods in load order, through
// which the program's configuration files and the mods' replacement game files are found.
#pragma once

#include <string>
#include <vector>

namespace core {

struct Mod {
    std::string id;
    std::string name;
    std::string version;
    std::string author;
    std::string description;
    // Ids of mods that must be enabled and loaded earlier ("requires" in "mod.toml").
    std::vector<std::string> required;
    // Ids of mods that must not be enabled together with this one.
    std::vector<std::string> conflicts;
    // The mod's folder, absolute and lexically normal.
    std::string folder;
};

struct Layers {
    // The program folder, whose "config/" and "data" hold the program's own files.
    std::string folder;
    // Later mods override earlier ones and the program folder.
    std::vector<Mod> mods;
};

// Replaces the process-wide layers; the shell calls it once before any file is looked up.
void setLayers(Layers layers);
const Layers& layers();
// Counts the calls of setLayers, so that what was read through the layers can tell it is stale.
unsigned long long layersGeneration();

// The enabled mods of a mods folder in load order ("load-order.txt", or else a scan for
// "mod.toml"), with mods whose requirements or conflicts fail left out. Every problem becomes
// one line appended to `messages` when it is not null; nothing is thrown or logged.
std::vector<Mod> findMods(const std::string& modsFolder, std::vector<std::string>* messages);

// Reads a "mod.toml" text into `mod`, overwriting the fields whose keys are present. On a
// syntax error stores the error's text in `error`, leaves `mod` unchanged and returns false.
bool parseModManifest(const std::string& text, Mod& mod, std::string* error);

}  // namespace core
