// The stand-alone error screen: shows a problem in every language of the compiled-in text table,
// one page a language, in a window and GPU device of its own, until the user presses a key or
// button or closes the window.
#pragma once

#include <string>
#include <vector>

#include "app/problem.h"

namespace play {

struct ErrorScreenOptions {
    // The window size to ask for, in pixels.
    int width = 1280;
    int height = 720;
    // The preferred languages, most wanted first, each compared with a table language's id and
    // locale ("english" or "en").
    std::vector<std::string> languages;
    // Seconds one page stays on screen.
    float period = 12;
    // The user folder whose "tarnvale.log" the pages name; empty: no log footer.
    std::string userFolder;
    // When not empty, one picture per language is written into this folder as
    // "problem-<id>.png" and the screen ends by itself.
    std::string pngFolder;
};

// Logs the problem's plain text, then shows the screen. True when the screen ran to its end,
// false when no window or device could be made or the screen failed. Never throws.
bool showProblem(const Problem& problem, const ErrorScreenOptions& options) noexcept;

}  // namespace play
