/*
 * Checks how a keyed message tree becomes the text a player reads, and how an exception becomes
 * such a problem report. The formatting cases run against a tiny made-up language, so placeholder,
 * list and fallback rules show apart from the real wording. The report tests instead build their
 * expected text from the first entry of errorLanguages(), the language text() is expected to write
 * in. Rewording an entry therefore doesn't break them, but changing the layout does.
 */
#include "app/problem.h"

#include <gtest/gtest.h>

namespace {

using play::ErrorLanguage;
using play::formatMessage;
using play::Message;
using play::Problem;

// An empty key marks the text as literal: it comes out as it stands, even where it holds "{0}".
Message lit(std::string text) {
    return {.key = {}, .args = {}, .text = std::move(text)};
}

// Items are joined with ", ", but no separator precedes the first text that isn't empty: "", "b"
// gives "b", while "a", "", "c" gives "a, , c".
Message list(std::vector<Message> items) {
    return {.key = "#list", .args = std::move(items)};
}

// Holds few keys on purpose: "none" is also in the first language and must win over it, while
// "verdict_no_folder" is absent here and must fall back.
const ErrorLanguage& testLanguage() {
    static const ErrorLanguage language{
        "test",
        "xx",
        {{"two", "<{0}|{1}>"},
         {"braces", "{12}{0 {x}{"},
         {"tail", "end{0"},
         {"wrap", "[{0}]"},
         {"none", "(nix)"}},
    };
    return language;
}

TEST(FormatMessage, FollowsPlaceholderAndListRules) {
    struct Case {
        const char* what;
        Message message;
        std::string expected;
    };
    // Only a brace, one digit and a closing brace make a placeholder, so "{12}", "{0 " and a
    // trailing "{0" stay as written. Arguments are formatted before they go in: "two" with p and q
    // gives "<p|q>", which "wrap" turns into "[<p|q>]".
    const Case cases[] = {
        {"literal kept, args ignored", {.key = {}, .args = {lit("x")}, .text = "{0} as is"}, "{0} as is"},
        {"both placeholders", {.key = "two", .args = {lit("a"), lit("b")}}, "<a|b>"},
        {"missing argument dropped", {.key = "two", .args = {lit("a")}}, "<a|>"},
        {"surplus arguments ignored", {.key = "two", .args = {lit("a"), lit("b"), lit("c")}}, "<a|b>"},
        {"brace with two digits kept", {.key = "braces", .args = {lit("a")}}, "{12}{0 {x}{"},
        {"unfinished placeholder kept", {.key = "tail", .args = {lit("a")}}, "end{0"},
        {"inserted text not rescanned", {.key = "wrap", .args = {lit("{0}")}}, "[{0}]"},
        {"nested keyed argument", {.key = "wrap", .args = {{.key = "two", .args = {lit("p"), lit("q")}}}}, "[<p|q>]"},
        {"list with empty middle item", list({lit("a"), lit(""), lit("c")}), "a, , c"},
        {"list with empty first item", list({lit(""), lit("b")}), "b"},
        {"empty list", list({}), ""},
        {"list of keyed items", list({{.key = "wrap", .args = {lit("x")}}, lit("y")}), "[x], y"},
        {"chosen language overrides the first", {.key = "none"}, "(nix)"},
        {"first language fills a gap", {.key = "verdict_no_folder"}, "no such folder"},
        {"unknown key shows itself without its args", {.key = "no_such_key", .args = {lit("a")}}, "no_such_key"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatMessage(c.message, testLanguage()), c.expected) << c.what;
}

TEST(ProblemText, LaysOutTitleWhatPlacesAndTodo) {
    Problem problem;
    problem.title = {"title_not_found"};
    problem.what = {{"what_given"}, lit("second line")};
    // The second place has an empty path, which is printed as the language's "none" entry.
    problem.places = {{{"place_given"}, "/games/drovik", {"verdict_no_folder"}},
                      {{"place_own"}, "", {.key = "verdict_missing", .args = {list({lit("ui.dat"), lit("mesh.dat")})}}}};
    problem.todo = {{"todo_desktop_own"}, lit("last")};
    const auto& english = play::errorLanguages().front().text;
    // at() throws on an absent key, so a lost entry fails the test.
    const std::string expected = english.at("title_not_found") + "\n" + english.at("what_given") +
                                 "\nsecond line\n" + english.at("heading_looked") + "\n  " +
                                 english.at("place_given") + ": /games/drovik: " + english.at("verdict_no_folder") +
                                 "\n  " + english.at("place_own") + ": " + english.at("none") +
                                 ": missing ui.dat, mesh.dat\n" + english.at("heading_todo") + "\n  " +
                                 english.at("todo_desktop_own") + "\n  last";
    EXPECT_EQ(problem.text(), expected);
}

// Empty sections leave out their headings too, and no newline ends the text.
TEST(ProblemText, WithoutPlacesOrTodoHasOnlyTitleAndWhatLines) {
    Problem problem;
    problem.title = lit("T");
    problem.what = {lit("a"), lit("b")};
    EXPECT_EQ(problem.text(), "T\na\nb");
}

TEST(ProblemFrom, EmptyExceptionTextGivesEmptyLine) {
    const Problem problem = play::problemFrom(std::runtime_error(""));
    // Stops the test here if the count differs, since the entries are indexed below.
    ASSERT_EQ(problem.what.size(), 2u);
    EXPECT_EQ(problem.title.key, "title_stopped");
    EXPECT_EQ(problem.what[0].key, "what_stopped");
    EXPECT_TRUE(problem.what[1].key.empty());
    EXPECT_TRUE(problem.places.empty());
    ASSERT_EQ(problem.todo.size(), 2u);
    EXPECT_EQ(problem.todo[0].key, "todo_stopped_check");
    EXPECT_EQ(problem.todo[1].key, "todo_stopped_report");
    const auto& english = play::errorLanguages().front().text;
    // The empty exception text still takes a line of its own, hence the two newlines in a row.
    EXPECT_EQ(problem.text(), english.at("title_stopped") + "\n" + english.at("what_stopped") + "\n\n" +
                                  english.at("heading_todo") + "\n  " + english.at("todo_stopped_check") + "\n  " +
                                  english.at("todo_stopped_report"));
}

TEST(ProblemError, WhatStaysTheTextAfterTheProblemIsTaken) {
    const Problem problem = play::problemFrom(std::runtime_error("disk on fire"));
    const std::string text = problem.text();
    try {
        throw play::ProblemError(problem);
    } catch (play::ProblemError& e) {
        const Problem taken = std::move(e.problem);
        // what() must not depend on the problem member, which has been moved from by now.
        EXPECT_EQ(std::string(e.what()), text);
        EXPECT_EQ(taken.what[1].text, "disk on fire");
    }
}

}  // namespace
