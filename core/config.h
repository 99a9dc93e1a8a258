// Access to the program's TOML files: parse a text under a source name, read a node as text,
// list, number, flag or integer, and report a bad value at its place. Errors name the source and
// the line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <toml++/toml.h>

namespace core {

// The whole text as TOML; a syntax error throws core::ParseError naming the source and line.
toml::table parseConfig(const std::string& text, const std::string& source);
// Throws core::ParseError: the node's place (source, " line " and its line when known), ": ", message.
[[noreturn]] void configError(const toml::node& node, const std::string& source, const std::string& message);
// A string, integer, boolean or float as text; anything else as an empty text.
std::string configText(const toml::node& node);
// An array as its elements' texts; any other node as a list of its one text.
std::vector<std::string> configList(const toml::node& node);

// The typed field readers. Each gives nothing for a node of another kind; the read... forms
// report that at the node's place instead, with the key and what was expected.
//
// A float, or an integer a double holds exactly (within 2^53).
std::optional<double> configNumber(const toml::node& node);
// A boolean, or an integer (any value but 0 is true).
std::optional<bool> configFlag(const toml::node& node);
// An integer (its low 32 bits), a boolean (1 or 0), or a whole finite float below 2^63.
std::optional<std::int32_t> configInteger(const toml::node& node);
// "<key>: expected a number".
double readConfigNumber(const toml::node& node, const std::string& source, const std::string& key);
// "<key>: expected true or false".
bool readConfigFlag(const toml::node& node, const std::string& source, const std::string& key);
// The node as an array; anything else fails with the message as given.
const toml::array& readConfigArray(const toml::node& node, const std::string& source, const std::string& message);
// The node as a table; anything else fails with the message as given.
const toml::table& readConfigTable(const toml::node& node, const std::string& source, const std::string& message);

// Logs a fault of a configuration file as an error, once while the configuration layers stay as
// they are (core::layersGeneration): a file that every page reads again is told once, the first
// time, and again only after the layers are set anew.
void logConfigFault(const std::string& text);

// A text as a TOML basic string, for the files the program writes itself: double quote,
// backslash and control characters escaped; a byte that is not part of valid UTF-8 (a Latin-1
// letter of the game's texts) written as its Latin-1 code point, so that the file parses again.
std::string tomlString(const std::string& text);

}  // namespace core
