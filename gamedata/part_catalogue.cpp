/*
 * Walks a parts list text line by line and files each finished part under its category. addParts
 * holds at most one open part together with its category: [BeginMod] opens it, the keyword lines
 * that follow fill its fields, and [EndMod] moves it to the end of the category's list. The order
 * of the texts and of the parts in them therefore decides the numbers that find takes. Keywords,
 * type words and level words are matched in any case, because they are converted before being
 * compared.
 */
#include "gamedata/part_catalogue.h"

#include "core/byte_reader.h"
#include "core/text.h"
#include "gamedata/keyword_text.h"

#include <optional>
#include <sstream>

namespace assets {

namespace {

// A word's position is both its PartCategory value and its index into PartCatalogue::parts, so the
// two orders must stay the same: "TURBO" at 3 is PartCategory::Turbo.
constexpr std::array<std::string_view, kPartCategoryCount> kTypeWords = {
    "SUSPENSION", "EXHAUST", "NITRO", "TURBO", "WHEEL", "BRAKE", "TYRE", "ICE", "INDUCTION", "GEARBOX"};

// The comparison is exact, so the caller passes the word in upper case. An empty word matches
// nothing, which is how a [BeginMod] without a type gets refused.
std::optional<std::size_t> categoryOf(const std::string& typeWord) {
    for (std::size_t i = 0; i < kTypeWords.size(); ++i)
        if (kTypeWords[i] == typeWord)
            return i;
    return std::nullopt;
}

// An empty word, from a LEVEL line with nothing after it, also gives 2, while a part without a
// LEVEL line keeps the default 0.
std::int32_t levelOf(std::string_view word) {
    const std::string lower = core::toLower(std::string(word));
    if (lower == "street")
        return 0;
    if (lower == "sports")
        return 1;
    if (lower == "prototype")
        return 3;
    return 2;
}

// The text after the keyword, trimmed, without the double quotes around it.
std::string textValue(std::string_view line, std::string_view keyword) {
    // The keyword must be a view into the line itself, because the distance between the two
    // pointers gives the offset of the rest. In TEXT "Big One" the keyword ends 4 characters in.
    const auto rest = core::trimmed(line.substr(static_cast<std::size_t>(keyword.data() + keyword.size() - line.data())));
    // The size test stops a lone quote from counting as both the opening and the closing one; a
    // pair with nothing between gives an empty text.
    if (rest.size() >= 2 && rest.front() == '"' && rest.back() == '"')
        return std::string(rest.substr(1, rest.size() - 2));
    return std::string(rest);
}

// Numbers are read as formatted stream input reads them: a value that does not parse stores 0
// and stops the line, and values missing at the end leave their fields as they were.
std::istringstream valuesAfter(std::string_view line, std::string_view keyword) {
    return std::istringstream(
        std::string(line.substr(static_cast<std::size_t>(keyword.data() + keyword.size() - line.data()))));
}

}  // namespace

// A negative category turns into a huge index and fails the range test. With three parts, number 2
// gives the third, while 3 or 7 gives the first. The pointer leads into the category's vector, so
// adding parts there can invalidate it.
const PerformancePart* PartCatalogue::find(PartCategory category, std::int32_t number) const {
    const auto index = static_cast<std::size_t>(category);
    if (index >= parts.size() || number < 0 || parts[index].empty())
        return nullptr;
    const auto& list = parts[index];
    return static_cast<std::size_t>(number) < list.size() ? &list[static_cast<std::size_t>(number)] : &list.front();
}

void addParts(PartCatalogue& catalogue, std::string_view text, const std::string& sourceName,
              const std::string& origin) {
    std::optional<PerformancePart> part;
    std::size_t category = 0;
    int lastLine = 0;
    // It always throws, so the code after each check can rely on the optional holding a value.
    const auto fail = [&](int number, const std::string& message) {
        throw core::ParseError(sourceName + " line " + std::to_string(number) + ": " + message);
    };
    core::forEachLine(text, [&](std::string_view raw, int number) {
        lastLine = number;
        const std::string_view line = core::trimmed(withoutComment(raw));
        // A line of only a vertical tab or form feed survives the trim but holds no words.
        const auto words = core::splitWords(line);
        if (words.empty())
            return;
        // The upper-case copy serves only for comparing; the value helpers need words[0], which
        // still points into the line.
        const std::string keyword = core::toUpper(std::string(words[0]));
        if (keyword == "[BEGINMOD]") {
            const std::string_view type = words.size() > 1 ? words[1] : std::string_view{};
            const auto found = categoryOf(core::toUpper(std::string(type)));
            if (!found)
                fail(number, "unknown part type " + std::string(type));
            // A part left open is dropped.
            part = PerformancePart{};
            part->origin = origin;
            category = *found;
            return;
        }
        if (keyword == "[ENDMOD]") {
            if (!part)
                fail(number, "[EndMod] without [BeginMod]");
            catalogue.parts[category].push_back(std::move(*part));
            // Moving out of the optional does not empty it. Without the reset, later keyword lines
            // would still be accepted and the test at the end would report a closed part as open.
            part.reset();
            return;
        }
        if (!part)
            return;
        const bool hasWord = words.size() > 1;
        if (keyword == "LEVEL") {
            part->level = levelOf(hasWord ? words[1] : std::string_view{});
        } else if (keyword == "SUPPLIER") {
            if (hasWord)
                part->supplier = words[1];
        } else if (keyword == "SHAPE") {
            if (hasWord)
                part->shape = words[1];
        } else if (keyword == "UIONTEX") {
            if (hasWord)
                part->uiOnTex = words[1];
        } else if (keyword == "TEXT") {
            part->text = textValue(line, words[0]);
        } else if (keyword == "COST") {
            valuesAfter(line, words[0]) >> part->cost;
        } else if (keyword == "PHYSICS") {
            // "PHYSICS 10 20 x 5" stores 10, 20 and 0, and the fourth rating keeps its earlier
            // value.
            auto in = valuesAfter(line, words[0]);
            in >> part->physics[0] >> part->physics[1] >> part->physics[2] >> part->physics[3];
        } else if (keyword == "DATAVAL") {
            valuesAfter(line, words[0]) >> part->dataVal;
        }
    });
    if (part)
        fail(lastLine, "a part without [EndMod]");
}

}  // namespace assets
