/*
 * Parses TOML text, converts its nodes to program values and writes text back as TOML strings. A
 * caller parses first, then passes nodes to the converters that give an optional, or to the
 * readConfig forms, which turn a mismatch into a ParseError through configError. The only state
 * kept between calls is the set of faults already logged, which is emptied when the layers change.
 */
#include "core/config.h"

#include "core/byte_reader.h"
#include "core/layers.h"
#include "core/log.h"
#include "core/text.h"

#include <cmath>
#include <cstdint>
#include <mutex>
#include <set>
#include <sstream>

namespace core {

namespace {

std::string where(const std::string& source, const toml::source_region& region) {
    if (region.begin.line == 0)
        return source;
    return source + " line " + std::to_string(region.begin.line);
}

}  // namespace

toml::table parseConfig(const std::string& text, const std::string& source) {
    try {
        return toml::parse(text, source);
    } catch (const toml::parse_error& error) {
        // Turning the library's exception into ParseError lets callers catch syntax errors and bad
        // values as one type.
        throw ParseError(where(source, error.source()) + ": " + std::string(error.description()));
    }
}

void configError(const toml::node& node, const std::string& source, const std::string& message) {
    throw ParseError(where(source, node.source()) + ": " + message);
}

std::string configText(const toml::node& node) {
    if (const auto* text = node.as_string())
        return text->get();
    if (const auto* integer = node.as_integer())
        return std::to_string(integer->get());
    if (const auto* flag = node.as_boolean())
        return flag->get() ? "true" : "false";
    if (const auto* number = node.as_floating_point()) {
        // A default-formatted stream: six significant digits, exponent form when far from 1.
        std::ostringstream out;
        // 1234567.0 comes out as "1.23457e+06", so the text need not read back as the same number.
        out << number->get();
        return out.str();
    }
    return {};
}

std::vector<std::string> configList(const toml::node& node) {
    std::vector<std::string> list;
    if (const auto* array = node.as_array()) {
        list.reserve(array->size());
        // An element that is itself an array or table adds an empty text, so positions in the list
        // still match the array's.
        for (const toml::node& element : *array)
            list.push_back(configText(element));
    } else {
        list.push_back(configText(node));
    }
    return list;
}

std::optional<double> configNumber(const toml::node& node) {
    // Integers stand for numbers only while a double holds them exactly.
    constexpr std::int64_t kLargestExactInteger = std::int64_t{1} << 53;
    if (const auto* number = node.as_floating_point())
        return number->get();
    if (const auto* integer = node.as_integer()) {
        const std::int64_t value = integer->get();
        // Past this range neighbouring integers share a double: 9007199254740993 would silently
        // become 9007199254740992, so it gives nothing instead.
        if (value >= -kLargestExactInteger && value <= kLargestExactInteger)
            return static_cast<double>(value);
    }
    return std::nullopt;
}

std::optional<bool> configFlag(const toml::node& node) {
    if (const auto* flag = node.as_boolean())
        return flag->get();
    if (const auto* integer = node.as_integer())
        return integer->get() != 0;
    return std::nullopt;
}

std::optional<std::int32_t> configInteger(const toml::node& node) {
    // Going through the unsigned type keeps the bit pattern: 4294967295 gives -1.
    if (const auto* integer = node.as_integer())
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(integer->get()));
    if (const auto* flag = node.as_boolean())
        return flag->get() ? 1 : 0;
    if (const auto* number = node.as_floating_point()) {
        // Infinity equals its own floor, hence the separate finite test. The limit sits just under
        // 2^63, so the 64-bit cast is defined. Casting a double straight to 32 bits would not be
        // for 3000000000.0, which here wraps to -1294967296.
        const double value = number->get();
        // Beyond 2^63 a whole float has no integer to take.
        if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 9.2e18)
            return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::int64_t>(value)));
    }
    return std::nullopt;
}

double readConfigNumber(const toml::node& node, const std::string& source, const std::string& key) {
    if (const auto number = configNumber(node))
        return *number;
    // An integer beyond 2^53 ends here too, as configNumber gives nothing for it.
    configError(node, source, key + ": expected a number");
}

bool readConfigFlag(const toml::node& node, const std::string& source, const std::string& key) {
    if (const auto flag = configFlag(node))
        return *flag;
    configError(node, source, key + ": expected true or false");
}

// The reference points into the node, so the parsed table must outlive its use.
const toml::array& readConfigArray(const toml::node& node, const std::string& source, const std::string& message) {
    if (const toml::array* array = node.as_array())
        return *array;
    configError(node, source, message);
}

const toml::table& readConfigTable(const toml::node& node, const std::string& source, const std::string& message) {
    if (const toml::table* table = node.as_table())
        return *table;
    configError(node, source, message);
}

std::string tomlString(const std::string& text) {
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        const std::size_t length = utf8SequenceLength(text, i);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (length > 1) {
            // The sequence is copied and stepped over whole; taken singly, its later bytes would
            // be escaped as stray ones.
            out.append(text, i, length);
            i += length;
            continue;
        } else if (c < 0x20 || c == 0x7F || length == 0) {
            out += "\\u00";
            out += hexDigit(c >> 4);
            out += hexDigit(c);
        } else {
            out += static_cast<char>(c);
        }
        ++i;
    }
    return out + "\"";
}

void logConfigFault(const std::string& text) {
    static std::mutex lock;
    static unsigned long long generation = 0;
    static std::set<std::string> told;
    {
        // One lock covers the generation check, the clearing and the insert, so of two threads
        // with the same new text only one goes on to log it.
        const std::lock_guard guard(lock);
        if (generation != layersGeneration()) {
            generation = layersGeneration();
            told.clear();
        }
        if (!told.insert(text).second)
            return;
    }
    // The lock is already released here, so a slow log does not hold up other threads' reports.
    log(3, text);
}

}  // namespace core
