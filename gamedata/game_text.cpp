/*
 * Loads the text lines of the current language with English as the fallback. The English file is
 * parsed first, as the result itself or as the source for gaps. Since lines are looked up by
 * number, no step removes or reorders one.
 */
#include "gamedata/game_text.h"

#include "core/game_files.h"
#include "core/log.h"
#include "core/text.h"
#include "gamedata/languages.h"

namespace assets {

std::vector<std::string> parseGameText(const std::vector<unsigned char>& bytes) {
    std::vector<std::string> lines = core::utf16Lines(bytes);
    for (std::string& line : lines) {
        line = core::trim(line);
        // The game quotes its lines; no escapes, and inner quotes belong to the text.
        const auto first = line.find('"');
        // A line without quotes stays as trimmed text, keeping the numbers of later lines.
        if (first == std::string::npos)
            continue;
        const auto last = line.rfind('"');
        // With a single quote first and last coincide, and everything after it is kept.
        line = last > first ? line.substr(first + 1, last - first - 1) : line.substr(first + 1);
    }
    return lines;
}

std::vector<std::string> readGameText(const core::GameFiles& files) {
    const std::string& englishFile = englishLanguage().text;
    std::vector<std::string> english;
    // If the English file cannot be read, the list stays empty and no gaps are filled.
    if (const auto bytes = files.read(englishFile))
        english = parseGameText(*bytes);
    const Language& chosen = language();
    if (chosen.id == "english")
        return english;

    const auto bytes = files.read(chosen.text);
    if (!bytes) {
        core::log(1, "no " + chosen.text + ": English text");
        return english;
    }
    std::vector<std::string> lines = parseGameText(*bytes);
    // Only lengthens: added lines are empty and get filled below, while lines beyond the English
    // count stay.
    if (lines.size() < english.size())
        lines.resize(english.size());
    int filled = 0;
    for (std::size_t i = 0; i < english.size(); ++i) {
        if (lines[i].empty() && !english[i].empty()) {
            lines[i] = english[i];
            ++filled;
        }
    }
    if (filled > 0)
        core::log(1, chosen.text + ": " + std::to_string(filled) + " lines in English");
    return lines;
}

}  // namespace assets
