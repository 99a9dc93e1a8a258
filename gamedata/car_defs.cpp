/*
 * Turns the text of the car definitions into records and answers lookups on them. parseCarDefs
 * walks the lines once, splits them with quotedWords and keeps an index to the open car and the
 * open paint; these decide whether readPaintLine or readCarLine gets a line. A key that the chosen
 * helper does not know is passed over. find and partList then read the finished records without
 * changing them. parseColourList makes a separate pass that collects colour lines by their
 * heading, whatever block they stand in.
 */
#include "gamedata/car_defs.h"

#include "core/text.h"
#include "gamedata/keyword_text.h"

#include <sstream>

namespace assets {

namespace {

// Words of a "cardefs.txt" line: separated by spaces and tabs; a word that begins with a double
// quote runs to the next one (or the end of the line) and may hold spaces or be empty.
std::vector<std::string_view> quotedWords(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t at = 0;
    while (true) {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t'))
            ++at;
        if (at >= line.size())
            break;
        // A quote opens a quoted word only at the word's start: CUSTOM FBUMP "front 2" gives the
        // words CUSTOM, FBUMP and front 2, while a quote inside a bare word is an ordinary
        // character.
        if (line[at] == '"') {
            const auto close = line.find('"', at + 1);
            const auto end = close == std::string_view::npos ? line.size() : close;
            // The quotes are left out. An empty pair still adds an empty word, so the words after
            // it keep their positions.
            words.push_back(line.substr(at + 1, end - at - 1));
            // Steps past the closing quote so that it is not taken for the opening of the next
            // word.
            at = close == std::string_view::npos ? line.size() : close + 1;
        } else {
            const auto start = at;
            while (at < line.size() && line[at] != ' ' && line[at] != '\t')
                ++at;
            words.push_back(line.substr(start, at - start));
        }
    }
    return words;
}

// Lets optional trailing words be read without a size test: an index past the end gives an empty
// view.
std::string_view wordAt(const std::vector<std::string_view>& words, std::size_t i) {
    return i < words.size() ? words[i] : std::string_view{};
}

// Colour components are written 0 to 255; a missing word reads as 0.
Rgb colourFrom(const std::vector<std::string_view>& words, std::size_t first) {
    Rgb rgb{};
    // The words 255, 0 and 51 become 1.0, 0.0 and 0.2. Nothing is clamped, so 510 would give 2.0.
    for (std::size_t i = 0; i < 3; ++i)
        rgb[i] = leadingFloat(wordAt(words, first + i)) / 255.0f;
    return rgb;
}

void readPaintLine(Paint& paint, const std::vector<std::string_view>& words) {
    const std::string_view key = words[0];
    if (key == "BaseColour") {
        paint.base = colourFrom(words, 1);
    } else if (key == "MetallicColour") {
        paint.metallic = colourFrom(words, 1);
        // The key and three components fill words 0 to 3, so a power needs a fifth word. Without
        // one the paint keeps the power it had, 0 for a new paint.
        if (words.size() > 4)
            paint.metallicPower = leadingFloat(words[4]);
    } else if (key == "PearlescentColour") {
        paint.pearl = colourFrom(words, 1);
        if (words.size() > 4)
            paint.pearlPower = leadingFloat(words[4]);
    }
}

// Keys match in exact case, and n counts the key itself, so n >= 2 means at least one value. A
// line that is too short leaves the car as it was.
void readCarLine(CarDef& car, const std::vector<std::string_view>& words) {
    const std::string_view key = words[0];
    const std::size_t n = words.size();
    if (key == "MANUFACTURER" && n >= 2) {
        car.make = words[1];
        if (n >= 3)
            car.country = words[2];
    } else if (key == "VALUE" && n >= 2) {
        car.value = leadingInt(words[1]);
    } else if (key == "STATE" && n >= 2) {
        // Any word other than NEW, in whatever case, marks the car as used.
        car.used = core::toUpper(std::string(words[1])) != "NEW";
    } else if (key == "STANDARD" && n >= 3) {
        // A later STANDARD line for the same category replaces the earlier one, whereas CUSTOM
        // lines add up.
        car.standardParts[std::string(words[1])] = words[2];
    } else if (key == "STANDARDWHEELS" && n >= 2) {
        car.standardWheels = words[1];
    } else if (key == "STANDARDEXHAUST" && n >= 2) {
        car.standardExhaust = words[1];
    } else if (key == "CUSTOM" && n >= 3) {
        car.customParts.push_back({std::string(words[1]), std::string(words[2]), std::string(wordAt(words, 3))});
    } else if (key == "ALLOW_NONE" && n >= 2) {
        car.allowNone.insert(std::string(words[1]));
    } else if (key == "MAXDROPHEIGHT" && n >= 2) {
        car.maxDropHeight = leadingFloat(words[1]);
    } else if (key == "STOCKTURBO") {
        car.stockTurbo = true;
    } else if (key == "ENGINE_SOUND" && n >= 2) {
        car.engineSound = words[1];
    }
}

}  // namespace

// The result points into the cars vector, so it holds only until that vector is changed or
// destroyed.
const CarDef* CarDefs::find(std::string_view id) const {
    const std::string wanted = core::toLower(std::string(id));
    for (const CarDef& car : cars)
        if (car.id.size() == wanted.size() && core::toLower(car.id) == wanted)
            return &car;
    return nullptr;
}

CarDefs parseCarDefs(std::string_view text) {
    CarDefs defs;
    // Indexes rather than pointers: the vectors grow while the file is read.
    long car = -1;
    // -1 means that no block of the kind is open.
    long paint = -1;
    std::string comment;  // the latest comment line names the next paint
    core::forEachLine(text, [&](std::string_view rawLine, int) {
        std::string_view line = core::trimmed(rawLine);
        if (line.empty())
            return;
        // Whole-line comments are handled before withoutComment is applied, because their text is
        // needed as a paint name.
        if (line.front() == ';') {
            // Strips decoration at both ends: ";;; Deep Blue ;;;" leaves "Deep Blue" once trimmed.
            while (!line.empty() && line.front() == ';')
                line.remove_prefix(1);
            while (!line.empty() && line.back() == ';')
                line.remove_suffix(1);
            comment = core::trimmed(line);
            return;
        }
        const auto words = quotedWords(withoutComment(line));
        if (words.empty())
            return;
        const std::string_view key = words[0];
        if (key == "[BeginCar]") {
            CarDef def;
            def.id = wordAt(words, 1);
            def.displayName = wordAt(words, 2);
            // The car is stored when its block begins and filled in place, so it stays in the list
            // even without an [EndCar].
            defs.cars.push_back(std::move(def));
            car = static_cast<long>(defs.cars.size()) - 1;
        } else if (key == "[EndCar]") {
            car = -1;
        } else if (key == "[BeginColour]") {
            Paint newPaint;
            // The comment is not cleared here, so two colour blocks under one comment share its
            // name.
            newPaint.name = comment;
            defs.paints.push_back(std::move(newPaint));
            paint = static_cast<long>(defs.paints.size()) - 1;
        } else if (key == "[EndColour]") {
            paint = -1;
        } else if (key == "[DialColour]") {
            DialColour dial;
            dial.first = colourFrom(words, 1);
            dial.second = colourFrom(words, 4);
            defs.dialColours.push_back(dial);
        } else if (paint >= 0) {
            // An open paint is tested first and takes the line even while a car is open too.
            readPaintLine(defs.paints[static_cast<std::size_t>(paint)], words);
        } else if (car >= 0) {
            readCarLine(defs.cars[static_cast<std::size_t>(car)], words);
        }
    });
    return defs;
}

PartList partList(const CarDef& car, std::int32_t slot) {
    PartList list;
    if (slot < 0 || slot >= static_cast<std::int32_t>(kPartSlotWords.size()))
        return list;
    const std::string word = kPartSlotWords[static_cast<std::size_t>(slot)];
    if (const auto standard = car.standardParts.find(word); standard != car.standardParts.end()) {
        list.names.push_back(standard->second);
        // A standard part called "none" still takes the first place in names; only the flag tells
        // it apart from a real part.
        list.hasStandard = core::toLower(standard->second) != "none";
    }
    // Custom parts follow in file order, and their category must match the slot word in exact
    // case.
    for (const CarPart& part : car.customParts)
        if (part.category == word)
            list.names.push_back(part.name);
    list.allowNone = car.allowNone.count(word) > 0;
    return list;
}

std::vector<Rgb> parseColourList(std::string_view text, std::string_view heading) {
    std::vector<Rgb> colours;
    core::forEachLine(text, [&](std::string_view line, int) {
        const auto words = core::splitWords(withoutComment(line));
        if (words.empty() || !core::equalsIgnoringCase(words[0], heading))
            return;
        // The three values are read as formatted stream input would read them.
        const std::string_view rest = withoutComment(line).substr(
            static_cast<std::size_t>(words[0].data() + words[0].size() - line.data()));
        // The start of rest comes from subtracting pointers, which relies on words[0] being a view
        // into this same line.
        std::istringstream in{std::string(rest)};
        Rgb rgb{};
        // A line that does not yield three numbers adds nothing: "[NeonColour] 0 128 255" gives
        // one colour, "[NeonColour] 0 128" none.
        if (in >> rgb[0] >> rgb[1] >> rgb[2])
            colours.push_back(rgb);
    });
    return colours;
}

std::vector<Rgb> parseNeonColours(std::string_view text) {
    return parseColourList(text, "[NeonColour]");
}

}  // namespace assets
