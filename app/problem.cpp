/*
 * Renders messages as text by recursion: a message's arguments are messages themselves, so a list
 * or a translated phrase can fill a placeholder of another. The builders at the end store keys
 * instead of finished words, which lets one Problem be shown in a chosen language, while
 * Problem::text settles on the first one.
 */
#include "app/problem.h"

#include <utility>

namespace play {

namespace {

const std::string kListKey = "#list";

// The template of a key: the chosen language's, else the first language's, else the key itself
// so that a problem stays readable even without a table.
const std::string& templateOf(const std::string& key, const ErrorLanguage& language) {
    if (const auto it = language.text.find(key); it != language.text.end())
        return it->second;
    // front() requires a language list that is not empty.
    const ErrorLanguage& first = errorLanguages().front();
    if (const auto it = first.text.find(key); it != first.text.end())
        return it->second;
    return key;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

std::string formatMessage(const Message& message, const ErrorLanguage& language) {
    if (message.key == kListKey) {
        std::string out;
        for (const Message& item : message.args) {
            if (!out.empty())
                out += ", ";
            out += formatMessage(item, language);
        }
        return out;
    }
    if (message.key.empty())
        return message.text;

    const std::string& pattern = templateOf(message.key, language);
    std::string out;
    out.reserve(pattern.size());
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        // A placeholder is exactly three characters with one digit, so {0} to {9} work and "{10}"
        // is copied as it stands. With the single argument "a", the pattern "{0}-{1}" gives "a-",
        // as an index past the arguments adds nothing.
        if (pattern[i] == '{' && i + 2 < pattern.size() && isDigit(pattern[i + 1]) && pattern[i + 2] == '}') {
            const auto index = static_cast<std::size_t>(pattern[i + 1] - '0');
            if (index < message.args.size())
                out += formatMessage(message.args[index], language);
            // The loop's own step passes the third character. Inserted text is not scanned again,
            // so braces in it survive.
            i += 2;
            continue;
        }
        out += pattern[i];
    }
    return out;
}

std::string Problem::text() const {
    const ErrorLanguage& first = errorLanguages().front();
    std::string out = formatMessage(title, first);
    for (const Message& line : what)
        out += "\n" + formatMessage(line, first);
    if (!places.empty()) {
        out += "\n" + formatMessage({"heading_looked"}, first);
        for (const Place& p : places) {
            out += "\n  " + formatMessage(p.place, first) + ": ";
            out += p.folder.empty() ? formatMessage({"none"}, first) : p.folder;
            out += ": " + formatMessage(p.verdict, first);
        }
    }
    if (!todo.empty()) {
        out += "\n" + formatMessage({"heading_todo"}, first);
        for (const Message& line : todo)
            out += "\n  " + formatMessage(line, first);
    }
    return out;
}

// The base is built before the member, so text() reads the parameter while it is still whole; the
// move comes after.
ProblemError::ProblemError(Problem problem)
    : std::runtime_error(problem.text()), problem(std::move(problem)) {}

Problem problemFrom(const std::exception& e) {
    Problem problem;
    problem.title = {"title_stopped"};
    // The empty key makes the exception's own words a literal, so braces in them are not taken for
    // placeholders.
    problem.what = {{"what_stopped"}, {.key = {}, .args = {}, .text = e.what()}};
    problem.todo = {{"todo_stopped_check"}, {"todo_stopped_report"}};
    return problem;
}

Problem noUserFolderProblem() {
    Problem problem;
    problem.title = {"title_no_user_folder"};
    problem.what = {{"what_no_user_folder"}};
    problem.todo = {{"todo_no_user_folder"}};
    return problem;
}

}  // namespace play
