// The languages the program can play in ("languages.toml") and the process-wide current language,
// whose fields name the game's per-language files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace core {
class GameFiles;
}

namespace assets {

// One language; every default is the built-in English value.
struct Language {
    std::string id = "english";
    std::string name = "ENGLISH";
    std::string label = "LANGUAGE";
    // The number by which the game's registry value "language" names this language.
    std::int32_t windows = 9;
    // Ends the names of the game's per-language files.
    std::string letter = "e";
    // The game's text file inside the mounted archives.
    std::string text = "english.txt";
    // The folder under "windows\" of "ui.dat" holding this language's captions, and their extension.
    std::string captions = "english";
    std::string extension = "eng";
    // The audio track of the game's movies in this language.
    std::int32_t movieTrack = 0;
};

// The [[language]] tables of a "languages.toml" text; English alone when there are none.
// A syntax error throws core::ParseError naming `sourceName`.
std::vector<Language> parseLanguages(const std::string& text, const std::string& sourceName);
// "languages.toml" from the last configuration layer that has it; English alone when it is
// missing or bad (the fault is logged).
std::vector<Language> loadLanguages();
// The languages whose game text file the mounted archives hold, English always.
std::vector<Language> installedLanguages(const core::GameFiles& files);

// The first language with that id ignoring ASCII case, else English.
Language findLanguage(const std::vector<Language>& languages, const std::string& id);
// The first language with that Windows number, else English.
Language findLanguage(const std::vector<Language>& languages, std::int32_t number);

const Language& englishLanguage();
const Language& language();
void setLanguage(const Language& language);

}  // namespace assets
