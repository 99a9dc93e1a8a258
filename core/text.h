// Text and path helpers shared by the whole program: ASCII case, trimming, number formatting,
// the game's Latin-1 and UTF-16LE texts to UTF-8, property strings, and paths.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace core {

std::string toLower(std::string text);
std::string toUpper(std::string text);
// Removes spaces, tabs, carriage returns and line feeds at both ends.
std::string trim(const std::string& text);
std::string withThousands(int n);
std::string latin1ToUtf8(const std::string& text, bool upper);
// Appends one code point to a UTF-8 text.
void appendUtf8(std::string& out, unsigned codePoint);
std::vector<std::string> utf16Lines(const std::vector<unsigned char>& bytes);
// The pieces of a text between line feeds, carriage returns kept; what follows the last line
// feed is the last line even when empty, so "" gives one empty line.
std::vector<std::string> splitLines(const std::string& text);
// Calls fn for each "key = value" line of a property text.
void forEachKeyValue(const std::string& text,
                     const std::function<void(const std::string&, const std::string&)>& fn);
std::filesystem::path absolutePath(const std::filesystem::path& path);
// Deletes a file or folder tree without following links; true when nothing is left.
bool removeFolder(const std::filesystem::path& path);
// The full path of `relative` below `folder`, each part matched ignoring ASCII case; empty
// when some part is missing.
std::string findIgnoringCase(const std::string& folder, const std::string& relative);

}  // namespace core
