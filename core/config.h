// Access to the program's TOML files: parse a text under a source name, read a node as text
// or as a list, and report a bad value at its place. Errors name the source and the line.
#pragma once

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

}  // namespace core
