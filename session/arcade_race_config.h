// The race part of a race's set-up, taken from a pending race specification: the time-of-day
// word, the weather preset and, once the route is found, the track, car and paint.
#pragma once

#include "effects/weather.h"
#include "gamedata/race_spec.h"
#include "session/track_session.h"

#include <string>

namespace play {

// The spec's time word ignoring case: "night", "morning" -> "morn", "evening" -> "eve",
// anything else (also "afternoon" and no word) -> "noon".
std::string timeOfDay(const game::RaceSpec& spec);

// The preset of that name (ignoring case) from "weather.toml"; an empty name asks for "clear",
// or "wet" when `wet`. Without the file or the preset, the built-in Clear or Wet without camera
// effects, and a warning in the log.
game::WeatherPreset weatherPreset(const std::string& name, bool wet);

// Fills the race fields of `config` from `spec`: the track and route of its location, the time
// of day, the weather, the player's car (the first car of kind 0, else the first car) and paint,
// the arcade flag, the spec and `index`. The spec must outlive the race: the config points into
// it. When the location is not found or the spec has no car, logs why and touches nothing.
bool arcadeRaceConfig(const std::string& gameFolder, const game::RaceSpec& spec, int index,
                      TrackSession::Config& config);

}  // namespace play
