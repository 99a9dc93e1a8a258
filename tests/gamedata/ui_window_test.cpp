/*
 * Tests two text readers: parseUiWindow, which turns a line-based window layout into elements with
 * properties, and parseUiCaptions, which turns a caption file into a list of lines. What a line of
 * window text means depends on whether an element is open: an unknown word is a property inside
 * one and an error outside. windowError collects the refusals, whose text carries the file name
 * and a line number counted from 1.
 */
#include "gamedata/ui_window.h"

#include "gamedata/ui_captions.h"
#include "tests/support/parse_error_text.h"
#include "tests/support/ui_window.h"

#include <gtest/gtest.h>

namespace {

using testing_support::parseErrorText;

std::string windowError(const std::string& text) {
    return parseErrorText([&] { assets::parseUiWindow(text, "w.ui"); });
}

TEST(UiWindow, ReadsElementsAndPropertiesAsWritten) {
    assets::UiWindow window;
    window.nextStringId = 42;
    window.elements.push_back({"Text", "TXT_Title", 0.1f, 0.2f, 0.5f, 0.034f, {{"Font", {"Frutiger"}}, {"Colour", {"255", "0", "0", "255"}}}});
    window.elements.push_back({"Button", "BTN_Go", 0.25f, 0.75f, 0.5f, 0.1f, {{"Align", {"Left"}}}});
    const auto read = assets::parseUiWindow(testing_support::writeUiWindow(window), "w.ui");
    EXPECT_EQ(read.nextStringId, 42);
    ASSERT_EQ(read.elements.size(), 2u);
    const auto& title = read.elements[0];
    EXPECT_EQ(title.kind, "Text");
    EXPECT_EQ(title.id, "TXT_Title");
    EXPECT_FLOAT_EQ(title.x, 0.1f);
    EXPECT_FLOAT_EQ(title.h, 0.034f);
    ASSERT_EQ(title.properties.size(), 2u);
    EXPECT_EQ(title.properties[1].name, "Colour");
    EXPECT_EQ(title.properties[1].args, (std::vector<std::string>{"255", "0", "0", "255"}));

    // Names are looked up without regard to case, but the element keeps the spelling from the
    // file. A name that is absent gives null.
    ASSERT_NE(read.find("txt_title"), nullptr);
    EXPECT_EQ(read.find("txt_title")->id, "TXT_Title");
    EXPECT_EQ(read.find("nothing"), nullptr);
    ASSERT_NE(title.find("FONT"), nullptr);
    EXPECT_EQ(title.find("FONT")->args.front(), "Frutiger");
    EXPECT_EQ(title.find("HighFont"), nullptr);
}

TEST(UiWindow, KeywordsFollowTheirPrecedence) {
    // Inside B1 only NextStringID and the matching end line act; the other words are stored as
    // properties, even BeginText and [EndUI]. The first [EndUI] therefore does not stop the
    // reader, and the second, after T3 is closed, does.
    const auto window = assets::parseUiWindow(
        ";; a comment\n"
        "\n"
        "  beginbutton B1 0.1 0.2 0.3 0.05 extra  \r\n"
        "BeginText T2 0 0 1 1\n"       // inside an element: a property
        "[EndUI]\n"                    // inside an element: a property
        "; x\n"                        // a single ";" is no comment
        "NextStringID 120abc\n"        // allowed inside elements
        "ENDBUTTON\n"
        "NextStringID\n"               // without arguments: no change
        "BeginText T3 x 0.5 0.5 0.5\n"  // a word that is no number gives 0
        "EndText\n"
        "[EndUI]\n"
        "this is never read\n",
        "w.ui");
    EXPECT_EQ(window.nextStringId, 120);
    ASSERT_EQ(window.elements.size(), 2u);
    const auto& button = window.elements[0];
    // The kind is the rest of the opening word as written, here in lower case, and the closing
    // ENDBUTTON still matches it.
    EXPECT_EQ(button.kind, "button");
    EXPECT_EQ(button.id, "B1");
    EXPECT_FLOAT_EQ(button.w, 0.3f);
    // BeginText, [EndUI] and the single semicolon. NextStringID 120abc set the number instead of
    // becoming a fourth.
    ASSERT_EQ(button.properties.size(), 3u);
    EXPECT_EQ(button.properties[0].name, "BeginText");
    EXPECT_EQ(button.properties[0].args.size(), 5u);
    EXPECT_EQ(button.properties[1].name, "[EndUI]");
    EXPECT_EQ(button.properties[2].name, ";");
    EXPECT_EQ(window.elements[1].x, 0.0f);
    EXPECT_FLOAT_EQ(window.elements[1].y, 0.5f);
}

TEST(UiWindow, RefusalsGiveTheLine) {
    // An opening line needs an id and four numbers, so three are refused. In the last case [EndUI]
    // is taken as a property of T1, and the text runs out with the element still open.
    struct Case {
        std::string text;
        std::string message;
    } cases[] = {
        {"\n;;\nBeginText T1 0.1 0.2 0.3\n", "w.ui:3: an element without an id and a rectangle"},
        {"BeginText T1 0 0 1 1\nEndButton\n", "w.ui:2: EndButton closes a Text"},
        {"Font Arial\n", "w.ui:1: 'Font' outside an element"},
        {"EndText\n", "w.ui:1: 'EndText' outside an element"},
        {"Begin x 0 0 1 1\n", "w.ui:1: 'Begin' outside an element"},
        {"BeginText T1 0 0 1 1\nFont Arial\n\n", "w.ui:3: Text T1 not closed"},
        {"BeginText T1 0 0 1 1\n[EndUI]", "w.ui:2: Text T1 not closed"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(windowError(c.text), c.message) << c.text;
}

TEST(UiWindow, LinesOfOnlyAVerticalTabOrFormFeedAreSkipped) {
    for (const char* blank : {"\v", "\f", " \v\f\t"}) {
        // The blank stands before, inside and after the element; inside, it must not turn into an
        // empty property.
        const std::string text = std::string("[BeginUI]\n") + blank + "\nBeginText T1 0 0 1 1\n" + blank +
                                 "\nFont Arial\nEndText\n" + blank + "\n[EndUI]\n";
        const auto window = assets::parseUiWindow(text, "w.ui");
        ASSERT_EQ(window.elements.size(), 1u);
        ASSERT_EQ(window.elements[0].properties.size(), 1u);
        EXPECT_EQ(window.elements[0].properties[0].name, "Font");
    }
    // The line numbers of later refusals still count the blank lines.
    EXPECT_EQ(windowError("\v\n\f\nFont Arial\n"), "w.ui:3: 'Font' outside an element");
}

TEST(UiCaptions, LinesStopAtAnExactEnd) {
    EXPECT_EQ(assets::parseUiCaptions(testing_support::writeUiCaptions({"Play", "Options"})),
              (std::vector<std::string>{"Play", "Options"}));
    // A trailing space or other capitals make the end word an ordinary caption. Without an end
    // line the list runs to the end of the data.
    EXPECT_EQ(assets::parseUiCaptions(testing_support::writeUiCaptions({"Play", "END ", "End", "Quit"}, false)),
              (std::vector<std::string>{"Play", "END ", "End", "Quit"}));
    auto afterEnd = testing_support::writeUiCaptions({"A"});
    const auto more = testing_support::writeUiCaptions({"B"}, false);
    // B lands behind A's end line and must not be read.
    afterEnd.insert(afterEnd.end(), more.begin() + 2, more.end());
    EXPECT_EQ(assets::parseUiCaptions(afterEnd), (std::vector<std::string>{"A"}));
    EXPECT_TRUE(assets::parseUiCaptions({}).empty());
}

}  // namespace
