// The program's own interface texts per language ("strings.toml", merged over every
// configuration layer), in the current language with English behind it.
#pragma once

#include <string>

namespace assets {

// The text for `key` in the current language, else in English, else `fallback`, else the key.
// The tables are read again after the layers change; any thread may ask.
std::string portText(const std::string& key, const std::string& fallback = "");
// Forgets every table read so far, so that the next lookup reads the layers again (for tests).
void resetPortTexts();

}  // namespace assets
