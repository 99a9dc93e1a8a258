/*
 * Reads the embedded TOML text into ErrorLanguage records, once, and keeps them for the life of
 * the program. Faults in the text end in a single English entry without texts, so callers can take
 * the first language without a check.
 */
#include "app/error_texts.h"

#include "core/config.h"

namespace play {

namespace {

// A missing key and a value of another type both give an empty string.
std::string stringOf(const toml::table& table, const char* key) {
    const auto* node = table.get(key);
    return node && node->is_string() ? node->as_string()->get() : std::string();
}

std::vector<ErrorLanguage> readLanguages(const std::string& text) {
    std::vector<ErrorLanguage> languages;
    const toml::table root = core::parseConfig(text, "error-screen.toml");
    const auto* array = root.get_as<toml::array>("language");
    if (!array)
        return languages;
    for (const toml::node& element : *array) {
        const auto* table = element.as_table();
        if (!table)
            continue;
        ErrorLanguage language;
        language.id = stringOf(*table, "id");
        language.locale = stringOf(*table, "locale");
        if (const auto* texts = table->get_as<toml::table>("text"))
            for (const auto& [key, node] : *texts)
                language.text[std::string(key.str())] = core::configText(node);
        // An entry without an id is dropped; the id names the language's picture and stands in for
        // a missing language name.
        if (!language.id.empty())
            languages.push_back(std::move(language));
    }
    return languages;
}

}  // namespace

std::string errorTextTable() {
    // The length comes from its own constant, so the bytes need no closing zero.
    return std::string(reinterpret_cast<const char*>(embedded::errorScreenTexts), embedded::errorScreenTextsSize);
}

std::vector<ErrorLanguage> parseErrorLanguages(const std::string& text) {
    std::vector<ErrorLanguage> languages;
    try {
        languages = readLanguages(text);
    } catch (const std::exception&) {
        // A broken table keeps nothing of what was read before the fault.
        languages.clear();
    }
    // Also covers a text that parses but holds no usable language.
    if (languages.empty())
        languages.push_back({"english", "en", {}});
    return languages;
}

const std::vector<ErrorLanguage>& errorLanguages() {
    // Pointers to these entries stay valid, since the vector is constant and static.
    static const std::vector<ErrorLanguage> languages = parseErrorLanguages(errorTextTable());
    return languages;
}

}  // namespace play
