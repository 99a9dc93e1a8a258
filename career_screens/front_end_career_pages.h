// What the files of the career glue share, one file per family of career pages: the navigator's
// moves, the menu codes and the test of a window's kind against a list of kinds.
#pragma once

#include <algorithm>
#include <initializer_list>
#include <string>

#include "ui/menu_input.h"
#include "ui/navigator.h"

namespace tarnvale::career_pages {

using Move = frontend::Navigator::Move;
using frontend::UiCode;

inline bool isOneOf(const std::string& kind, std::initializer_list<const char*> kinds) {
    return std::any_of(kinds.begin(), kinds.end(), [&](const char* k) { return kind == k; });
}

}  // namespace tarnvale::career_pages
