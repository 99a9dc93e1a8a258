/*
 * Answers text lookups from one table per language, each merged from the configuration layers.
 * portText holds the cache's lock for the whole lookup, drops the tables if the layers' generation
 * has moved on, and then searches the current language before English. A table that is not there
 * yet is built under the same lock.
 */
#include "gamedata/port_text.h"

#include "core/config.h"
#include "core/game_files.h"
#include "core/layers.h"
#include "core/log.h"
#include "gamedata/languages.h"

#include <map>
#include <mutex>

namespace assets {

namespace {

using Table = std::map<std::string, std::string>;

// Each language's merged table, read on its first lookup and kept until the layers change.
// Lookups may come from any thread, so the cache is guarded.
struct Cache {
    std::mutex lock;
    std::map<std::string, Table> tables;
    unsigned long long generation = 0;
};

Cache& cache() {
    static Cache instance;
    return instance;
}

Table readTable(const std::string& id) {
    Table table;
    // A later layer overwrites a key set by an earlier one, so the order of the layers decides
    // which text wins.
    for (const core::GameFiles::ConfigText& layer : core::GameFiles::readConfigLayers("strings.toml")) {
        // Each layer has its own try, so one that fails is logged and the remaining layers are
        // still merged.
        try {
            const toml::table file = core::parseConfig(layer.text, layer.source);
            if (const toml::table* texts = file[id].as_table())
                for (const auto& [key, value] : *texts)
                    table[std::string(key.str())] = core::configText(value);
        } catch (const std::exception& error) {
            core::logConfigFault(std::string(error.what()) + "; the program's own texts are used");
        }
    }
    return table;
}

// The table of a language; the caller holds the cache's lock.
const Table& tableOf(Cache& cache, const std::string& id) {
    if (const auto it = cache.tables.find(id); it != cache.tables.end())
        return it->second;
    // An empty table is kept too, which saves reading the layers again on every lookup in a
    // language without texts.
    return cache.tables.emplace(id, readTable(id)).first->second;
}

}  // namespace

std::string portText(const std::string& key, const std::string& fallback) {
    Cache& texts = cache();
    const std::lock_guard<std::mutex> guard(texts.lock);
    // This must come before the search, or a text from the previous layers could be returned.
    if (const auto generation = core::layersGeneration(); generation != texts.generation) {
        texts.tables.clear();
        texts.generation = generation;
    }
    for (const std::string& id : {language().id, std::string("english")}) {
        const Table& table = tableOf(texts, id);
        if (const auto it = table.find(key); it != table.end())
            return it->second;
    }
    return fallback.empty() ? key : fallback;
}

void resetPortTexts() {
    Cache& texts = cache();
    const std::lock_guard<std::mutex> guard(texts.lock);
    texts.tables.clear();
}

}  // namespace assets
