// The screen flow of "config/frontend.toml", merged over every configuration layer: which window
// follows which on each action, and the settings and lists each window or message entry gives
// its screen.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ui/navigator.h"

namespace frontend {

class Flow {
public:
    struct Entry {
        std::string name;  // as written in the file
        std::map<std::string, std::string> settings;
        std::map<std::string, std::vector<std::string>> lists;

        std::string get(const std::string& key, const std::string& fallback) const;
        // The setting's leading number; the fallback when it is missing or does not start with one.
        float number(const std::string& key, float fallback) const;
        // The list, else a non-empty setting as a list of one.
        std::vector<std::string> list(const std::string& key) const;
        // The value for the build target ("windows-x64"), then for its first part ("windows"),
        // then the plain key.
        std::vector<std::string> list(const std::string& key, const std::string& target) const;
    };

    struct Route {
        std::int32_t kind = 0;  // 0 a navigator move, 1 open a message box, 2 quit
        Navigator::Move move = Navigator::Move::Goto;
        std::string target;  // as written; empty for "close" and "quit"
    };

    // Merges one layer's file; throws core::ParseError "<source> line <n>: <message>" at the
    // first fault, keeping what was merged before it.
    void add(const std::string& text, const std::string& source);
    std::optional<Route> route(const std::string& entry, const std::string& action) const;
    const Entry* window(const std::string& name) const;
    const Entry* message(const std::string& name) const;

    std::map<std::string, std::map<std::string, Route>> routes;
    std::map<std::string, Entry> windows;
    std::map<std::string, Entry> messages;
};

}  // namespace frontend
