// The player's options as text: "settings.toml", which holds the options record, and the
// decoders of the game's own settings records that the first run imports.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "views/options.h"

namespace game {

// The options of a "settings.toml" text over a copy of `defaults`: missing keys keep the
// default, values of another type are ignored, values out of range are clamped. Throws
// core::ParseError (naming sourceName and the line) only when the text is not TOML.
Options parseOptions(const std::string& text, const std::string& sourceName, const Options& defaults);

// The whole text of "settings.toml", with its comments; LF line ends.
std::string writeOptions(const Options& options);

// Applies the game's graphics file "reg.cf1" (76 bytes, version and sum checked); false, the
// options unchanged, when it is not one.
bool applyGameGraphics(const std::vector<unsigned char>& bytes, Options& options);

// Applies a profile's section "settings.dat" (at least 781 bytes); false, the options
// unchanged, when it is shorter.
bool applyGameSettings(const std::vector<unsigned char>& bytes, Options& options);

}  // namespace game
