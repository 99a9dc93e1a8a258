/*
 * Parses the effect definition texts into a map by lower-cased name and reads the small per-track
 * tables from the configuration layers. loadEffectDefs sets the detail, then passes each text to
 * EffectDefs::add, which collects one block at a time, scales it when the block closes and stores
 * it. A stored block replaces an earlier one of the same name, so the order of the texts decides
 * which definition holds, and SAME_AS can copy only what was stored before it. The words of a
 * definition's keys are kept beside the typed fields, where scaling does not reach them.
 */
#include "effects/effect_defs.h"

#include "core/byte_reader.h"
#include "core/config.h"
#include "core/game_files.h"
#include "core/log.h"
#include "core/text.h"
#include "gamedata/keyword_text.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

namespace assets {
namespace {

// The largest particle count a definition may ask for once scaled by the effect detail.
constexpr std::int32_t kMostPoints = 3000;

// Numbers are read as the game's own reader did: the word's leading number, 0 when none.
double leadingNumber(std::string_view word) {
    // strtod needs a terminated string, which a view into a line does not promise, hence the copy.
    // "12abc" reads as 12 and "abc" as 0.
    const std::string text(word);
    return std::strtod(text.c_str(), nullptr);
}

// A missing word reads as 0, not as the field's default, so a float key written without words sets
// its field to 0.
float leadingFloatOf(const std::vector<std::string>& words, std::size_t index) {
    return index < words.size() ? static_cast<float>(leadingNumber(words[index])) : 0.0f;
}

std::int32_t countOf(const std::vector<std::string>& words) {
    return words.empty() ? 0 : truncatedInt(leadingNumber(words[0]));
}

// Missing words leave their channels as they were: "COLOUR_START 200 100" on a fresh definition
// gives 200, 100, 128, 35.
void setColour(float (&colour)[4], const std::vector<std::string>& words) {
    for (std::size_t i = 0; i < 4 && i < words.size(); ++i)
        colour[i] = leadingFloatOf(words, i);
}

// Sets the field a key names; keys without a field only live in `values`.
void setField(EffectDef& def, const std::string& key, const std::vector<std::string>& words) {
    struct FloatKey {
        const char* key;
        float EffectDef::*field;
    };
    // Each row ties a key to a member pointer, so a new float key needs a row here and no branch
    // below.
    static const FloatKey floats[] = {
        {"BRIGHTNESS_RANGE", &EffectDef::brightnessRange}, {"EMIT_INTERVAL", &EffectDef::emitInterval},
        {"AGE_RANGE", &EffectDef::ageRange},               {"START_SIZE", &EffectDef::startSize},
        {"GROWTH_RATE", &EffectDef::growthRate},           {"GRAVITY", &EffectDef::gravity},
        {"FOLLOW_FRAC", &EffectDef::followFrac},           {"FOLLOW_FADE", &EffectDef::followFade},
        {"ROTATION_RATE", &EffectDef::rotationRate},       {"FADEIN_TIME", &EffectDef::fadeInTime},
        {"INITIAL_TEMP", &EffectDef::initialTemp},         {"COOLING_RATE", &EffectDef::coolingRate},
        {"WIND_RESISTANCE", &EffectDef::windResistance},   {"EMIT_SPEED", &EffectDef::emitSpeed},
        {"SPEED_RANGE", &EffectDef::speedRange},           {"RANDOM_DRIFT", &EffectDef::randomDrift},
        {"TRIGGER_LEVEL", &EffectDef::triggerLevel},       {"MIN_AMOUNT", &EffectDef::minAmount},
        {"LIFETIME", &EffectDef::lifetime},                {"LOD_OFF_MUL", &EffectDef::lodOffMul},
        {"BOUNCINESS", &EffectDef::bounciness},            {"MAX_VIS_SIZE", &EffectDef::maxVisSize},
        {"SOUND_VOLUME", &EffectDef::soundVolume},         {"SOUND_ROLLOFF", &EffectDef::soundRolloff},
        {"SOUND_MINDIST", &EffectDef::soundMinDist},       {"SOUND_PITCHMUL", &EffectDef::soundPitchMul},
        {"SOUND_TRIGGER_LEVEL", &EffectDef::soundTriggerLevel},
        {"SOUND_MIN_VOL", &EffectDef::soundMinVol},        {"SOUND_DOPPLER", &EffectDef::soundDoppler},
    };
    for (const FloatKey& f : floats) {
        if (key == f.key) {
            def.*(f.field) = leadingFloatOf(words, 0);
            return;
        }
    }
    if (key == "BASE_TYPE") {
        // Upper case, because applyDetail compares the class with upper-case names.
        def.className = words.empty() ? std::string() : core::toUpper(words[0]);
    } else if (key == "MATERIAL_NAME") {
        def.material = words.empty() ? std::string() : words[0];
    } else if (key == "NUM_POINTS") {
        def.numPoints = countOf(words);
    } else if (key == "NUM_TEXTURES") {
        def.numTextures = countOf(words);
    } else if (key == "COLOUR_START") {
        setColour(def.colourStart, words);
    } else if (key == "COLOUR_END") {
        setColour(def.colourEnd, words);
    } else if (key == "COLOUR_VARY") {
        setColour(def.colourVary, words);
    } else if (key == "EMIT_DIRECTION") {
        // Unlike the colours, all three parts are written: a single word 1 gives the direction 1,
        // 0, 0.
        for (std::size_t i = 0; i < 3; ++i)
            def.emitDirection[i] = leadingFloatOf(words, i);
    } else if (key == "SOUND_EFFECT") {
        if (!words.empty()) {
            // A missing count means 1, and lower counts are raised to 1. Each line appends, so
            // sounds copied by SAME_AS stay in the list unless NO_SOUND_EFFECT clears them first.
            const std::int32_t count = words.size() > 1 ? truncatedInt(leadingNumber(words[1])) : 1;
            def.sounds.emplace_back(words[0], std::max<std::int32_t>(count, 1));
        }
    } else if (key == "NO_SOUND_EFFECT") {
        def.sounds.clear();
    } else if (key == "SOUND_TRIGGER") {
        def.soundTrigger = !words.empty() && leadingNumber(words[0]) != 0.0;
    }
}

std::int32_t scaledCount(std::int32_t count, float factor) {
    return truncatedInt(static_cast<float>(count) * factor);
}

// Scales a finished definition by the set's effect detail as it is stored.
void applyDetail(EffectDef& def, float detail) {
    // Leaves before the cap as well, so at detail 0 a count above kMostPoints stays as written.
    if (detail == 0.0f)
        return;
    // Below 1 the class does not matter and only the count shrinks: 50 points at detail 0.5 become
    // 25.
    if (detail < 1.0f) {
        def.numPoints = scaledCount(def.numPoints, detail);
    } else if (def.className == "LEAVES") {
        def.numPoints = scaledCount(def.numPoints, 2.0f * detail);
    } else if (def.className == "SPARKS") {
        // At detail 2 the count stays as written, while a start size of 20 falls to about 18.2 and
        // a growth rate of 5 to about 4.8. At detail 1 the count is halved and the sizes stay.
        def.numPoints = scaledCount(def.numPoints, detail * 0.5f);
        def.startSize /= 1.0f + 0.1f * (detail - 1.0f);
        def.growthRate /= 1.0f + 0.05f * (detail - 1.0f);
    } else if (def.className == "SMOKE") {
        // At detail 2 this is 1.25: 50 points become 62 and a growth rate of 5 becomes 4, so there
        // are more particles but each grows more slowly.
        const float more = 1.0f + 0.125f * detail;
        def.numPoints = scaledCount(def.numPoints, more);
        def.growthRate /= more;
    }
    def.numPoints = std::min(def.numPoints, kMostPoints);
}

}  // namespace

// The fallback covers only a missing key or word; a word that is not a number gives 0. Counts come
// back as written, without the detail scaling.
float EffectDef::number(const std::string& key, std::size_t index, float fallback) const {
    const auto found = values.find(key);
    if (found == values.end() || index >= found->second.size())
        return fallback;
    return static_cast<float>(leadingNumber(found->second[index]));
}

// The open block lives outside the per-line lambda. A block that meets another [BEGINEFFECT] or
// the end of the text before its [ENDEFFECT] is dropped.
void EffectDefs::add(const std::string& text, const std::string& source) {
    bool open = false;
    EffectDef current;
    std::vector<std::string_view> pieces;
    core::forEachLine(text, [&](std::string_view rawLine, int lineNumber) {
        std::string line(withoutComment(rawLine));
        // Commas and tabs part words just as blanks do, so "10,20,30" gives three words.
        std::replace_if(line.begin(), line.end(), [](char c) { return c == ',' || c == '\t' || c == '\r'; }, ' ');
        core::splitWords(line, pieces);
        if (pieces.empty())
            return;
        const std::string key = core::toUpper(std::string(pieces[0]));
        // Copied into strings, because the pieces point into `line`, which is gone when the lambda
        // returns.
        std::vector<std::string> words(pieces.begin() + 1, pieces.end());
        if (key == "[BEGINEFFECT]") {
            current = EffectDef();
            current.name = words.empty() ? std::string() : words[0];
            open = true;
            return;
        }
        if (key == "[ENDEFFECT]") {
            if (open && !current.name.empty()) {
                applyDetail(current, detail);
                definitions[core::toLower(current.name)] = current;
            }
            open = false;
            return;
        }
        if (!open)
            return;
        if (key == "SAME_AS") {
            // Only closed blocks are found, so a block may name its own effect to build on the
            // earlier definition.
            const EffectDef* base = words.empty() ? nullptr : find(words[0]);
            if (!base) {
                core::log(2, source + ":" + std::to_string(lineNumber) + ": SAME_AS of unknown effect");
                return;
            }
            // The copy overwrites the whole definition, so the name is set aside first. Keys
            // written above SAME_AS in the block are lost; overrides have to follow it.
            std::string name = std::move(current.name);
            current = *base;
            current.name = std::move(name);
            return;
        }
        // Must run before the next line, which moves the words away. There a repeated key keeps
        // only its last line.
        setField(current, key, words);
        current.values[key] = std::move(words);
    });
}

// The pointer stays valid while other names are added, since std::map does not move its entries;
// redefining the same name changes what it points to.
const EffectDef* EffectDefs::find(const std::string& name) const {
    const auto found = definitions.find(core::toLower(name));
    return found == definitions.end() ? nullptr : &found->second;
}

std::map<std::string, std::string> parseByTrack(const std::string& text, const std::string& source) {
    const toml::table table = core::parseConfig(text, source);
    std::map<std::string, std::string> tracks;
    for (const auto& [key, value] : table) {
        // Null for a value that is not a string; the code relies on configError not returning, as
        // the pointer is used right after.
        const auto* string = value.as_string();
        if (!string)
            core::configError(value, source, "expected \"<track>\" = \"<value>\"");
        tracks[core::toLower(std::string(key.str()))] = string->get();
    }
    return tracks;
}

std::map<std::string, std::string> readByTrack(const std::string& name) {
    std::map<std::string, std::string> tracks;
    for (const core::GameFiles::ConfigText& layer : core::GameFiles::readConfigLayers(name)) {
        // A player's typo costs that file's rows, not the program: the other layers still hold.
        std::map<std::string, std::string> own;
        // Parsed into its own map first, so a fault halfway through leaves the merged rows
        // untouched.
        try {
            own = parseByTrack(layer.text, layer.source);
        } catch (const core::ParseError& error) {
            core::logConfigFault(std::string(error.what()) + "; the tracks this file names are left out");
            continue;
        }
        // Merged row by row: a later layer that names one track replaces that track's value and
        // keeps the others.
        for (auto& [track, value] : own)
            tracks[track] = std::move(value);
    }
    return tracks;
}

}  // namespace assets

namespace scene {

assets::EffectDefs loadEffectDefs(const std::string& gameFolder, const std::string& effectsName,
                                  float detail) {
    assets::EffectDefs defs;
    // Has to be set before the first add, which scales each definition as it is stored.
    defs.detail = detail;
    core::GameFiles files(gameFolder);
    files.mount("scripts.dat");
    // The common file goes first, so the weather set can replace its effects or build on them with
    // SAME_AS. A missing file is logged and skipped.
    for (const std::string& name : {std::string("effectsdefs_com.txt"), "effectsdefs_" + effectsName + ".txt"}) {
        const auto bytes = files.read(name);
        if (!bytes) {
            core::log(2, "no effect definitions " + name);
            continue;
        }
        defs.add(std::string(bytes->begin(), bytes->end()), name);
    }
    // Added last, so a mod's definition replaces the game's of the same name.
    for (const core::GameFiles::ModFile& file : core::GameFiles::modFiles("effects")) {
        const auto bytes = core::GameFiles::readFile(file.path);
        if (bytes)
            defs.add(std::string(bytes->begin(), bytes->end()), file.path);
    }
    return defs;
}

}  // namespace scene
