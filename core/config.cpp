#include "core/config.h"

#include "core/byte_reader.h"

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
        out << number->get();
        return out.str();
    }
    return {};
}

std::vector<std::string> configList(const toml::node& node) {
    std::vector<std::string> list;
    if (const auto* array = node.as_array()) {
        list.reserve(array->size());
        for (const toml::node& element : *array)
            list.push_back(configText(element));
    } else {
        list.push_back(configText(node));
    }
    return list;
}

}  // namespace core
