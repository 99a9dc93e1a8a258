// The error screen's texts: a TOML table of languages compiled into the program, because the
// screen must be able to speak when the game's files or the program's own config/ are missing.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace play {

namespace embedded {
// "error_screen_texts.toml", embedded at build time.
extern const unsigned char errorScreenTexts[];
extern const std::size_t errorScreenTextsSize;
}  // namespace embedded

struct ErrorLanguage {
    std::string id;
    std::string locale;
    std::map<std::string, std::string> text;
};

// The compiled-in TOML text.
std::string errorTextTable();

// The languages of a table text in its order; never empty: a text that cannot be read gives
// English without texts, so that every key shows as itself.
std::vector<ErrorLanguage> parseErrorLanguages(const std::string& text);

// The compiled-in languages, parsed once on first use; the first is the fallback and the
// language of the log.
const std::vector<ErrorLanguage>& errorLanguages();

}  // namespace play
