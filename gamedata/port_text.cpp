#include "gamedata/port_text.h"

#include "core/config.h"
#include "core/game_files.h"
#include "core/log.h"
#include "gamedata/languages.h"

#include <map>

namespace assets {

namespace {

using Table = std::map<std::string, std::string>;

// Each language's merged table, read on its first lookup and kept for the run.
std::map<std::string, Table>& tables() {
    static std::map<std::string, Table> cache;
    return cache;
}

const Table& tableOf(const std::string& id) {
    auto& cache = tables();
    if (const auto it = cache.find(id); it != cache.end())
        return it->second;
    Table table;
    for (const core::GameFiles::ConfigText& layer : core::GameFiles::readConfigLayers("strings.toml")) {
        try {
            const toml::table file = core::parseConfig(layer.text, layer.source);
            if (const toml::table* texts = file[id].as_table())
                for (const auto& [key, value] : *texts)
                    table[std::string(key.str())] = core::configText(value);
        } catch (const std::exception& error) {
            core::log(2, error.what());
        }
    }
    return cache.emplace(id, std::move(table)).first->second;
}

}  // namespace

std::string portText(const std::string& key, const std::string& fallback) {
    for (const std::string& id : {language().id, std::string("english")}) {
        const Table& table = tableOf(id);
        if (const auto it = table.find(key); it != table.end())
            return it->second;
    }
    return fallback.empty() ? key : fallback;
}

void resetPortTexts() {
    tables().clear();
}

}  // namespace assets
