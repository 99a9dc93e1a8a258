/*
 * Reads named car paints from keyword lines. parseCarCollectionList does the parsing: name and
 * paint gather the current entry, and its end line appends it to the list. parseCarCollection
 * feeds that list into a map under lower-case names, so both follow the same rules. Lines with
 * other keys are skipped.
 */
#include "gamedata/car_collection.h"

#include "core/text.h"
#include "gamedata/keyword_text.h"

namespace assets {

namespace {

// A collection entry's paint before its colour lines: white base and pearl, black metallic.
Paint collectionDefaultPaint() {
    Paint paint;
    paint.base = {1.0f, 1.0f, 1.0f};
    paint.metallic = {0.0f, 0.0f, 0.0f};
    paint.metallicPower = 0.5f;
    paint.pearl = {1.0f, 1.0f, 1.0f};
    paint.pearlPower = 0.1f;
    return paint;
}

Rgb colourFrom(const std::vector<std::string_view>& words) {
    Rgb rgb{};
    // Channel i sits at word i + 1, after the key. A missing one becomes 0, so "BaseColour 255"
    // gives 1, 0, 0.
    for (std::size_t i = 0; i < 3; ++i)
        rgb[i] = i + 1 < words.size() ? leadingFloat(words[i + 1]) / 255.0f : 0.0f;
    return rgb;
}

}  // namespace

std::vector<std::pair<std::string, Paint>> parseCarCollectionList(std::string_view text) {
    std::vector<std::pair<std::string, Paint>> entries;
    std::string name;
    Paint paint = collectionDefaultPaint();
    core::forEachLine(text, [&](std::string_view line, int) {
        const auto words = core::splitWords(core::trimmed(line));
        if (words.empty() || words[0].front() == ';')
            return;
        const std::string_view key = words[0];
        if (key == "BeginCar") {
            if (words.size() >= 2) {
                name = words[1];
                // Without this reset, colours the new entry does not set would come from the one
                // before.
                paint = collectionDefaultPaint();
            }
        } else if (key == "BaseColour") {
            // The base colour doubles as the pearl colour unless a pearl line follows.
            paint.base = colourFrom(words);
            // Order matters: a base line after a pearl line overwrites the pearl colour.
            paint.pearl = paint.base;
        } else if (key == "MetallicColour") {
            paint.metallic = colourFrom(words);
        } else if (key == "PearlescentColour") {
            paint.pearl = colourFrom(words);
        } else if (key == "EndCar") {
            if (!name.empty())
                entries.emplace_back(name, paint);
            // An empty name marks that no entry is open, so a second end line adds nothing.
            name.clear();
        }
    });
    return entries;
}

std::map<std::string, Paint> parseCarCollection(std::string_view text) {
    std::map<std::string, Paint> collection;
    for (auto& [name, paint] : parseCarCollectionList(text))
        collection[core::toLower(name)] = std::move(paint);
    return collection;
}

}  // namespace assets
