// The game's lap records file ("USERDATA" in the "HS" save folder): 109 fixed records, one
// per route number, each a holder's name and a lap time (or a score on a cruise route).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace assets {

struct LapRecord {
    std::string name;
    float time = 300.0f;
};

// A cruise route (its name holds "cruise" in any case) keeps a score, higher being better;
// every other route keeps a lap time, lower being better.
bool isCruiseRoute(const std::string& routeName);

// One record per stored slot; core::ParseError when the length fits no record count.
std::vector<LapRecord> parseHighScores(const std::vector<unsigned char>& bytes);

// A fresh file for the route list of "record-routes.toml": every slot held by "-" with 300.0,
// or 0.0 on a cruise route.
std::vector<unsigned char> emptyHighScores(const std::vector<std::string>& routes);

// Writes one record into a whole file's bytes; false (and nothing changed) when the bytes are
// short or the slot lies beyond the file.
bool putHighScore(std::vector<unsigned char>& bytes, std::uint64_t slot, const std::string& name,
                  float value, std::int32_t car);

bool beatsRecord(bool higherWins, float value, float record);

// The game's 16-bit units of a UTF-8 text, one per code point without checking the sequences;
// a code point beyond the basic plane becomes "?". At most maxUnits units.
std::u16string nameUnits(const std::string& text, std::size_t maxUnits);

}  // namespace assets
