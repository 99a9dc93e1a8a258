#include "gamedata/ui_captions.h"

#include "core/text.h"

#include <algorithm>

namespace assets {

std::vector<std::string> parseUiCaptions(const std::vector<unsigned char>& bytes) {
    std::vector<std::string> lines = core::utf16Lines(bytes);
    // The marker is matched exactly: "End" or "END " are captions like any other.
    lines.erase(std::find(lines.begin(), lines.end(), "END"), lines.end());
    return lines;
}

}  // namespace assets
