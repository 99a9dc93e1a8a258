// "career.toml": the career's tunable tables that the game's own files do not give.
#include "career/career_data.h"

#include "core/config.h"
#include "core/text.h"

#include <cmath>
#include <limits>

namespace game::career {

namespace {

// Only the elements the file supplies are overwritten. A missing key, a value that is not an array
// or a short array leaves the rest of out as it was, and surplus elements are ignored. Three
// numbers for the seven of class-bhp fill entries 0 to 2 and leave 3 to 6.
template <typename T, std::size_t N>
void readArray(const toml::table& table, const char* key, std::array<T, N>& out) {
    const toml::node* node = table.get(key);
    const toml::array* array = node ? node->as_array() : nullptr;
    if (!array)
        return;
    // An element that gives no number is skipped without moving the later ones, so each number
    // still lands at its own position.
    for (std::size_t i = 0; i < N && i < array->size(); ++i)
        if (const auto value = core::configNumber(*array->get(i))) {
            if constexpr (std::is_integral_v<T>) {
                // A number no 32-bit field can hold is taken like one of the wrong type.
                const double truncated = std::trunc(*value);
                // The range is tested before the cast because casting a double the target type
                // cannot hold is undefined. Infinity and NaN fail the comparisons too, so the old
                // value stays. The fraction is dropped first: 12.9 is stored as 12.
                if (truncated >= std::numeric_limits<T>::min() && truncated <= std::numeric_limits<T>::max())
                    out[i] = static_cast<T>(truncated);
            } else {
                out[i] = static_cast<T>(*value);
            }
        }
}

// An element of an integer list: an integer cut to 32 bits, a finite whole float, a boolean as
// 1 or 0; anything else 0.
std::int32_t listInteger(const toml::node& node) {
    // The detour through the unsigned type keeps the low 32 bits: 4294967297 becomes 1.
    // wholeNumber differs here, as it gives nothing for such a value.
    if (const auto* integer = node.as_integer())
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(integer->get()));
    if (const auto* number = node.as_floating_point()) {
        const double value = number->get();
        // The cast is reached only by a value that fits exactly: 3.0 gives 3, while 2.5 falls
        // through to 0.
        if (std::isfinite(value) && value == std::trunc(value) && value >= std::numeric_limits<std::int32_t>::min() &&
            value <= std::numeric_limits<std::int32_t>::max())
            return static_cast<std::int32_t>(value);
        return 0;
    }
    if (const auto* flag = node.as_boolean())
        return flag->get() ? 1 : 0;
    return 0;
}

// A whole number within 32 bits: an integer, a whole float, a boolean as 1 or 0.
std::optional<std::int32_t> wholeNumber(const toml::node& node) {
    if (const auto* integer = node.as_integer()) {
        const std::int64_t value = integer->get();
        if (value >= std::numeric_limits<std::int32_t>::min() && value <= std::numeric_limits<std::int32_t>::max())
            return static_cast<std::int32_t>(value);
        return std::nullopt;
    }
    if (const auto* number = node.as_floating_point()) {
        const double value = number->get();
        // No separate test for finite values is needed: NaN is not equal to itself, and infinity
        // equals its own truncation but fails the range test.
        if (value == std::trunc(value) && value >= std::numeric_limits<std::int32_t>::min() &&
            value <= std::numeric_limits<std::int32_t>::max())
            return static_cast<std::int32_t>(value);
        return std::nullopt;
    }
    if (const auto* flag = node.as_boolean())
        return flag->get() ? 1 : 0;
    return std::nullopt;
}

// Null stands both for a missing key and for a value of another type, so callers treat the two
// alike and keep what they have.
const toml::array* arrayOf(const toml::table& table, const char* key) {
    const toml::node* node = table.get(key);
    return node ? node->as_array() : nullptr;
}

const toml::table* tableOf(const toml::table& table, const char* key) {
    const toml::node* node = table.get(key);
    return node ? node->as_table() : nullptr;
}

}  // namespace

// Fields are written in place as the keys are read, so an exception from a later key leaves the
// earlier ones already changed. loadCareerData fills an object of its own, which is dropped when
// this throws.
void readCareerConfig(CareerData& data, const std::string& text, const std::string& source) {
    const toml::table root = core::parseConfig(text, source);

    // The position in the list is the crew number. Names the list does not reach stay as they are,
    // and loadCareerData fills the empty ones afterwards.
    if (const toml::array* names = arrayOf(root, "crew-names"))
        for (std::size_t i = 0; i < data.crewNames.size() && i < names->size(); ++i)
            data.crewNames[i] = core::configText(*names->get(i));
    readArray(root, "side-bet-stakes", data.sideBetStakes);
    readArray(root, "class-limits", data.classLimits);
    readArray(root, "crew-vinyls", data.crewVinyls);
    readArray(root, "class-prize-factors", data.classPrizeFactors);
    readArray(root, "class-bhp", data.classBhp);
    readArray(root, "rights-respect", data.rightsRespect);

    // The list is replaced as a whole, but only when the key holds an array: an empty array clears
    // the unlocks, a missing key keeps them.
    if (const toml::array* unlocks = arrayOf(root, "unlocks")) {
        data.unlocks.clear();
        for (const toml::node& entry : *unlocks) {
            const toml::array* fields = entry.as_array();
            // configError must not return here, since the lines below use fields without another
            // test. Fields beyond the third are ignored.
            if (!fields || fields->size() < 3)
                core::configError(entry, source, "an unlock is [kind, slot, level]");
            const std::string kind = core::configText(*fields->get(0));
            UnlockEntry unlock;
            if (kind == "part")
                unlock.kind = 0;
            else if (kind == "visual")
                unlock.kind = 1;
            else if (kind == "paint")
                unlock.kind = 2;
            else
                core::configError(entry, source, "an unlock's kind is part, visual or paint");
            // A slot or level that is not a whole 32-bit number reads as 0 instead of raising an
            // error, so the range test below only stops whole numbers outside 0 to 9.
            unlock.slot = wholeNumber(*fields->get(1)).value_or(0);
            unlock.level = wholeNumber(*fields->get(2)).value_or(0);
            if (unlock.slot < 0 || unlock.slot > 9)
                core::configError(entry, source, "an unlock's slot is 0..9");
            data.unlocks.push_back(unlock);
        }
    }

    // The order of these lists matters: wordNumber hands out positions as numbers and skips entry
    // 0, so the first real word belongs at position 1.
    const auto readTexts = [&](const char* key, std::vector<std::string>& list) {
        if (const toml::node* node = root.get(key); node && node->is_array())
            list = core::configList(*node);
    };
    readTexts("countries", data.countries);
    readTexts("makes", data.makes);
    readTexts("districts", data.districts);

    // An unreadable element is stored as 0 and not dropped, which keeps every later element at its
    // index.
    const auto readIntegers = [&](const char* key, std::vector<std::int32_t>& list) {
        if (const toml::array* array = arrayOf(root, key)) {
            list.clear();
            for (const toml::node& element : *array)
                list.push_back(listInteger(element));
        }
    };
    readIntegers("host-track-costs", data.hostTrackCosts);
    readIntegers("host-laps", data.hostLaps);
    readIntegers("phone-prices", data.phonePrices);

    // Each entry adds a row even when it is no array, so the row numbers match the file. Missing
    // prizes are 0: an entry of [500, 300] gives 500, 300, 0.
    if (const toml::array* tiers = arrayOf(root, "host-prize-tiers")) {
        data.hostPrizeTiers.clear();
        for (const toml::node& entry : *tiers) {
            std::array<std::int32_t, 3> prizes = {};
            if (const toml::array* values = entry.as_array())
                for (std::size_t i = 0; i < prizes.size() && i < values->size(); ++i)
                    prizes[i] = listInteger(*values->get(i));
            data.hostPrizeTiers.push_back(prizes);
        }
    }

    if (const toml::table* advice = tableOf(root, "advice-open")) {
        // A value that is not a whole number leaves the default given in CareerData, unlike the
        // integer lists above, where it becomes 0.
        const auto readAdvice = [&](const char* key, std::int32_t& field) {
            if (const toml::node* node = advice->get(key))
                if (const auto value = wholeNumber(*node))
                    field = *value;
        };
        readAdvice("challenge-improved", data.challengeImproved);
        readAdvice("prototype-mods", data.prototypeMods);
        readAdvice("no-race-right", data.noRaceRight);
        readAdvice("no-pink-right", data.noPinkRight);
        readAdvice("vantz-third-any", data.vantzThirdAny);
    }

    // These entries are merged into the map without clearing it. The keys are lower-cased because
    // loadCareerData looks cars up by their lower-cased names. An unusable tier becomes 0, the
    // same as for a car that is not listed.
    if (const toml::table* tiers = tableOf(root, "dealer-tiers"))
        for (const auto& [key, node] : *tiers)
            data.dealerTiers[core::toLower(std::string(key.str()))] = wholeNumber(node).value_or(0);
}

}  // namespace game::career
