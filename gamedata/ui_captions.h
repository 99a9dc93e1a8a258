// A window's captions file: UTF-16LE lines, one per caption, up to a line that reads "END".
#pragma once

#include <string>
#include <vector>

namespace assets {

// The caption lines as UTF-8; does not fail.
std::vector<std::string> parseUiCaptions(const std::vector<unsigned char>& bytes);

}  // namespace assets
