// The race part of a race's set-up, taken from a pending race specification: the time-of-day
// word, the weather preset and, once the route is found, the track, car and paint.
#pragma once

#include "effects/weather.h"
#include "gamedata/race_spec.h"

#include <string>

namespace play {

// The spec's time word ignoring case: "night", "morning" -> "morn", "evening" -> "eve",
// anything else (also "afternoon" and no word) -> "noon".
std::string timeOfDay(const game::RaceSpec& spec);

// The preset of that name (ignoring case) from "weather.toml"; an empty name asks for "clear",
// or "wet" when `wet`. Without the file or the preset, the built-in Clear or Wet without camera
// effects, and a warning in the log.
game::WeatherPreset weatherPreset(const std::string& name, bool wet);

}  // namespace play
