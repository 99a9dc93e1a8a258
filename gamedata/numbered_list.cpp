#include "gamedata/numbered_list.h"

#include "core/byte_reader.h"
#include "core/config.h"
#include "core/game_files.h"
#include "core/layers.h"
#include "core/log.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>

namespace assets {

namespace {

constexpr long kLastSlot = 4095;

// Leading white space, an optional sign, digits and nothing after them, within 0 to 4095.
bool slotOf(const std::string& key, long& slot) {
    std::size_t at = 0;
    while (at < key.size() && std::isspace(static_cast<unsigned char>(key[at])))
        ++at;
    bool negative = false;
    if (at < key.size() && (key[at] == '+' || key[at] == '-'))
        negative = key[at++] == '-';
    if (at == key.size())
        return false;
    long value = 0;
    for (; at < key.size(); ++at) {
        if (!std::isdigit(static_cast<unsigned char>(key[at])))
            return false;
        // Any number past the last slot is out, however long; stop growing to avoid overflow.
        value = std::min(value * 10 + (key[at] - '0'), kLastSlot + 1);
    }
    if (negative && value != 0)
        return false;
    slot = value;
    return slot <= kLastSlot;
}

// The lists found in the game's files, by file name, each with the layers' generation it was set
// under.
struct FoundList {
    unsigned long long generation = 0;
    std::vector<std::string> names;
};

std::mutex foundLock;
std::map<std::string, FoundList>& foundLists() {
    static std::map<std::string, FoundList> lists;
    return lists;
}

std::vector<std::string> foundList(const std::string& fileName) {
    const std::lock_guard guard(foundLock);
    const auto found = foundLists().find(fileName);
    if (found == foundLists().end() || found->second.generation != core::layersGeneration())
        return {};
    return found->second.names;
}

}  // namespace

void setFoundList(const std::string& fileName, std::vector<std::string> names) {
    const std::lock_guard guard(foundLock);
    foundLists()[fileName] = FoundList{core::layersGeneration(), std::move(names)};
}

std::vector<std::string> parseRouteList(const std::string& text, const std::string& sourceName) {
    const toml::table table = core::parseConfig(text, sourceName);
    std::vector<std::string> names;
    // toml++ keeps keys in ascending order of their text, so of two spellings of one slot the
    // later one in that order is stored last.
    for (const auto& [key, value] : table) {
        long slot = 0;
        if (!slotOf(std::string(key.str()), slot))
            core::configError(value, sourceName,
                              "expected <slot> = \"<world>\", the slot 0 to " + std::to_string(kLastSlot));
        const auto* name = value.as_string();
        if (!name)
            core::configError(value, sourceName, "expected <slot> = \"<world>\"");
        if (static_cast<std::size_t>(slot) >= names.size())
            names.resize(static_cast<std::size_t>(slot) + 1);
        names[static_cast<std::size_t>(slot)] = name->get();
    }
    return names;
}

std::vector<std::string> readNumberedList(const std::string& fileName) {
    std::vector<std::string> names = foundList(fileName);
    for (const core::GameFiles::ConfigText& layer : core::GameFiles::readConfigLayers(fileName)) {
        // A player's typo costs that file's numbers, not the program: the others still hold.
        std::vector<std::string> own;
        try {
            own = parseRouteList(layer.text, layer.source);
        } catch (const core::ParseError& error) {
            core::logConfigFault(std::string(error.what()) + "; the numbers this file sets are left out");
            continue;
        }
        if (own.size() > names.size())
            names.resize(own.size());
        // An empty name never clears a slot an earlier layer named.
        for (std::size_t slot = 0; slot < own.size(); ++slot)
            if (!own[slot].empty())
                names[slot] = own[slot];
    }
    return names;
}

std::vector<std::string> readRouteList() {
    return readNumberedList("record-routes.toml");
}

void logUnnumbered(const std::string& fileName, const std::string& what, const std::string& lost) {
    core::log(3, "config/" + fileName + ": no number for " + what + ": " + lost);
}

}  // namespace assets
