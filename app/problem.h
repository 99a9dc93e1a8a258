// What the program shows on its error screen and writes to the log when it cannot start or has
// to stop: translatable messages, the problem built from them, and the exception carrying one.
#pragma once

#include "app/error_texts.h"

#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

namespace play {

// A key of the error-text table with its arguments, a literal text (empty key), or a list
// (key "#list", the items in `args`).
struct Message {
    std::string key = {};
    std::vector<Message> args = {};
    std::string text = {};
};

struct Problem {
    // One place tried for the game folder and why it was refused.
    struct Place {
        Message place;
        std::string folder;  // absolute and normalised; empty when the place gave no folder
        Message verdict;
    };

    Message title;
    std::vector<Message> what;
    std::vector<Place> places;
    std::vector<Message> todo;

    // The whole problem as plain text in the table's first language, for the log.
    std::string text() const;
};

// Carries a problem to `main`; what() is the problem's plain text.
class ProblemError : public std::runtime_error {
public:
    explicit ProblemError(Problem problem);

    Problem problem;
};

// The "stopped" problem for an exception nobody expected.
Problem problemFrom(const std::exception& e);

// No per-user folder for the settings and profiles could be found or made.
Problem noUserFolderProblem();

// The message's text in one language; missing keys and placeholders never fail.
std::string formatMessage(const Message& message, const ErrorLanguage& language);

}  // namespace play
