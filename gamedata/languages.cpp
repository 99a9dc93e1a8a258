/*
 * Builds language descriptions from configuration and keeps one of them as the process-wide
 * choice. loadLanguages reads and parses the list, installedLanguages narrows it to what the game
 * files hold, and findLanguage picks an entry by id or number. The caller then passes the pick to
 * setLanguage. A default-constructed Language is English, and each step falls back to it, so no
 * list returned here is empty.
 */
#include "gamedata/languages.h"

#include "core/config.h"
#include "core/game_files.h"
#include "core/log.h"
#include "core/text.h"

namespace assets {

namespace {

// One object lives for the whole run and starts as English. setLanguage assigns into it, so a
// reference obtained earlier from language() shows the new values.
Language& current() {
    static Language language;
    return language;
}

std::int32_t integerOf(const toml::node* node, std::int32_t fallback) {
    return node ? core::configInteger(*node).value_or(fallback) : fallback;
}

Language languageOf(const toml::table& table) {
    Language language;
    // A missing key leaves the field alone, so a partial entry keeps the English value for
    // whatever it omits.
    const auto text = [&](const char* key, std::string& field) {
        if (const toml::node* node = table.get(key))
            field = core::configText(*node);
    };
    text("id", language.id);
    text("name", language.name);
    text("label", language.label);
    text("letter", language.letter);
    text("text", language.text);
    text("captions", language.captions);
    text("extension", language.extension);
    language.windows = integerOf(table.get("windows"), language.windows);
    language.movieTrack = integerOf(table.get("movie-track"), language.movieTrack);
    return language;
}

}  // namespace

std::vector<Language> parseLanguages(const std::string& text, const std::string& sourceName) {
    const toml::table table = core::parseConfig(text, sourceName);
    std::vector<Language> languages;
    // as_array and as_table give null for a missing key or another type. Such entries are skipped,
    // and a list left with nothing becomes English below.
    if (const toml::array* list = table["language"].as_array())
        for (const toml::node& element : *list)
            if (const toml::table* entry = element.as_table())
                languages.push_back(languageOf(*entry));
    if (languages.empty())
        languages.push_back(englishLanguage());
    return languages;
}

std::vector<Language> loadLanguages() {
    const auto bytes = core::GameFiles::readConfig("languages.toml");
    if (!bytes)
        return {englishLanguage()};
    // One syntax error costs the whole list, since parsing throws before any entry is returned.
    try {
        return parseLanguages(std::string(bytes->begin(), bytes->end()), "languages.toml");
    } catch (const std::exception& error) {
        core::logConfigFault("config/" + std::string(error.what()) + "; English is the only language");
        return {englishLanguage()};
    }
}

std::vector<Language> installedLanguages(const core::GameFiles& files) {
    std::vector<Language> installed;
    // English passes by its id before its text file is looked for; another language needs that
    // file to be readable.
    for (const Language& language : loadLanguages())
        if (language.id == "english" || files.read(language.text))
            installed.push_back(language);
    if (installed.empty())
        installed.push_back(englishLanguage());
    return installed;
}

Language findLanguage(const std::vector<Language>& languages, const std::string& id) {
    const std::string wanted = core::toLower(id);
    for (const Language& language : languages)
        if (core::toLower(language.id) == wanted)
            return language;
    return englishLanguage();
}

Language findLanguage(const std::vector<Language>& languages, std::int32_t number) {
    for (const Language& language : languages)
        if (language.windows == number)
            return language;
    return englishLanguage();
}

const Language& englishLanguage() {
    static const Language english;
    return english;
}

const Language& language() {
    return current();
}

void setLanguage(const Language& language) {
    current() = language;
    core::log(1, "language: " + language.id);
}

}  // namespace assets
