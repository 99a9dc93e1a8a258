// The game's own text lines: a UTF-16 file per language inside the mounted archives, looked up
// by line number, with the lines a translation leaves empty taken from the English file.
#pragma once

#include <string>
#include <vector>

namespace core {
class GameFiles;
}

namespace assets {

// One game text file's lines, each trimmed and cut to the text between its outer quotes.
std::vector<std::string> parseGameText(const std::vector<unsigned char>& bytes);
// The current language's lines, gaps filled from English.
std::vector<std::string> readGameText(const core::GameFiles& files);

}  // namespace assets
