/*
 * Checks how the error page works out its sizes, language order, wrapped lines, page turns and
 * drawing, and which press ends it, without opening a window. A problem goes through layout, which
 * breaks its messages into lines by the widths a Pen reports, and drawPage then places such lines
 * through a Pen again. Wrapping, layout and drawing run against a pen with fixed widths, so each
 * expected pixel can be worked out by hand. The last two tests measure the pens that draw on a
 * device, using a device that records the calls.
 */
#include "app/error_page.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/support/recording_device.h"

namespace {

using namespace play::errorpage;
using play::ErrorLanguage;
using play::Message;
using play::Problem;
using testing_support::RecordingDevice;

// A pen with round numbers: every UTF-8 character is 10 pixels wide (16 in the title), a line is
// 20 pixels (32 in the title); it records what it is asked to draw.
class FixedPen : public Pen {
public:
    // One request to draw, with the text and the four colour values copied, so that the record
    // does not depend on the caller's string or colour array after the call.
    struct Drawn {
        std::string text;
        float x;
        float y;
        std::array<float, 4> colour;
        bool title;
    };
    // Mutable because draw is const in Pen: the tests hold a const pen and still need to read and
    // clear what it recorded.
    mutable std::vector<Drawn> drawn;

    // Counts each byte whose top two bits are not 10, the mark of a UTF-8 continuation byte. An e
    // with an acute accent is the bytes C3 A9: C3 counts and A9 does not, so the letter measures
    // 10 pixels and not 20.
    float width(const std::string& text, bool title) const override {
        float characters = 0;
        for (char c : text)
            characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        return characters * (title ? 16 : 10);
    }
    float line(bool title) const override { return title ? 32 : 20; }
    void draw(gfx::Device&, const std::string& text, float x, float y, const float* colour, bool title, float,
              float) const override {
        drawn.push_back({text, x, y, {colour[0], colour[1], colour[2], colour[3]}, title});
    }
};

// A message without a key carries its own text, and the page shows that text as given instead of
// looking it up in a language.
Message literalText(std::string text) {
    return {.key = {}, .args = {}, .text = std::move(text)};
}

// Relies on English standing first in the compiled-in table.
const ErrorLanguage& english() {
    return play::errorLanguages().front();
}

// Looks up the wording a page should show, so that the expected lines need not repeat the English
// table and follow it when a text is reworded.
std::string text(const Message& message) {
    return play::formatMessage(message, english());
}

TEST(ErrorPage, MetricsFollowTheHeight) {
    struct Case {
        float height;
        Metrics expected;
    };
    // The size is a thirtieth of the height, the margin 6 % of it, both rounded, and the available
    // height leaves out a margin at the top and at the bottom. For 720 that is 24, 43.2 rounded to
    // 43, and 720 - 2 x 43 = 634.
    const Case cases[] = {
        {720, {43, 24, 634}},
        {1080, {65, 36, 950}},
        {100, {6, 10, 88}},  // the size never goes below 10
        {345, {21, 12, 303}},  // 345 / 30 = 11.5 rounds up
    };
    for (const Case& c : cases) {
        const Metrics m = metricsFor(c.height);
        EXPECT_EQ(m.margin, c.expected.margin) << c.height;
        EXPECT_EQ(m.size, c.expected.size) << c.height;
        EXPECT_EQ(m.available, c.expected.available) << c.height;
    }
}

TEST(ErrorPage, PreferredLanguagesComeFirstEachOnce) {
    // The texts stay empty because the order depends only on the id and the locale.
    const std::vector<ErrorLanguage> table = {
        {"english", "en", {}}, {"french", "fr", {}}, {"german", "de", {}}, {"russian", "ru", {}}};
    // Turns the result into ids for comparing. orderLanguages returns pointers to the table's
    // entries, so the table has to outlive them.
    const auto ids = [&](const std::vector<std::string>& preferred) {
        std::vector<std::string> out;
        for (const ErrorLanguage* language : orderLanguages(table, preferred))
            out.push_back(language->id);
        return out;
    };
    using Ids = std::vector<std::string>;
    EXPECT_EQ(ids({}), (Ids{"english", "french", "german", "russian"}));
    // Either an id or a locale selects a language. "ru" brings Russian first and "english" brings
    // English; "" and "xx" match nothing, and the later "russian" and "en" name languages already
    // taken. The languages nobody asked for follow in table order.
    EXPECT_EQ(ids({"ru", "", "english", "russian", "xx", "en"}), (Ids{"russian", "english", "french", "german"}));
    EXPECT_EQ(ids({"de", "fr"}), (Ids{"german", "french", "english", "russian"}));
    EXPECT_EQ(ids({"German"}), (Ids{"english", "french", "german", "russian"}));  // exact match only

    // The compiled-in table: "en" and "english" both pick English, and every language shows.
    const auto order = orderLanguages(play::errorLanguages(), {"ru", "en"});
    // Nothing may be lost or doubled, and the two entries read next must exist.
    ASSERT_EQ(order.size(), play::errorLanguages().size());
    EXPECT_EQ(order[0]->id, "russian");
    EXPECT_EQ(order[1]->id, "english");
}

TEST(ErrorPage, WrapsAtSpacesThenInsideLongWords) {
    const FixedPen pen;
    struct Case {
        const char* what;
        std::string text;
        float first;  // in characters of 10 pixels
        float rest;
        std::vector<std::string> expected;
    };
    // A word too long for a line is cut where the line is full, or earlier, just after a slash, if
    // that keeps more than half of the piece. With 8 characters, "abcde/fg" is cut after its
    // sixth, while in "ab/cdefg" the slash would leave only 3, so all 8 stay together. A word that
    // does not fit beside others first moves to a new line, and is cut there by the width of the
    // later lines.
    const Case cases[] = {
        {"empty text is one empty line", "", 10, 10, {""}},
        {"blank text is one empty line", "   ", 10, 10, {""}},
        {"runs of spaces are one", "  a   bb ", 10, 10, {"a bb"}},
        {"a word that fits exactly", "aaa bbb", 7, 7, {"aaa bbb"}},
        {"words move to the next line", "aaa bbb ccc", 7, 7, {"aaa bbb", "ccc"}},
        {"the first line has its own width", "aaa bbb ccc", 3, 7, {"aaa", "bbb ccc"}},
        {"other white space is part of a word", "a\tb c", 3, 3, {"a\tb", "c"}},
        {"a long word is cut by characters", "abcdefghij k", 8, 8, {"abcdefgh", "ij k"}},
        {"a cut after a slash past the middle", "abcde/fgxyz", 8, 8, {"abcde/", "fgxyz"}},
        {"a backslash counts too", "C:\\Games\\Drovik", 10, 10, {"C:\\Games\\", "Drovik"}},
        {"no cut at a slash in the first half", "ab/cdefghij", 8, 8, {"ab/cdefg", "hij"}},
        {"no cut at a slash that ends the piece", "abcdefg/hij", 8, 8, {"abcdefg/", "hij"}},
        {"a path over several lines",
         "/home/player/games/drovik/scripts.dat",
         14,
         14,
         {"/home/player/", "games/drovik/", "scripts.dat"}},
        {"UTF-8 characters stay whole", "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 3, 3,
         {"\xC3\xA9\xC3\xA9\xC3\xA9", "\xC3\xA9\xC3\xA9"}},
        {"a word wider than the first line", "word abcdefghijkl", 6, 4, {"word", "abcd", "efgh", "ijkl"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(wrap(pen, c.text, false, c.first * 10, c.rest * 10), c.expected) << c.what;
    // The title measures with the title's widths.
    EXPECT_EQ(wrap(pen, "aaa bbb", true, 112, 112), (std::vector<std::string>{"aaa bbb"}));
    // Seven characters at 16 pixels need exactly 112, so one pixel less forces the break.
    EXPECT_EQ(wrap(pen, "aaa bbb", true, 111, 111), (std::vector<std::string>{"aaa", "bbb"}));
}

TEST(ErrorPage, LaysOutTitleWhatPlacesTodoAndFooters) {
    const FixedPen pen;
    Problem problem;
    problem.title = {"title_not_found"};
    problem.what = {{"what_searched"}};
    problem.places = {{{"place_given"}, "/games/drovik", {"verdict_no_scripts"}},
                      {{"place_registry"}, "", {"verdict_not_set"}}};
    problem.todo = {{"todo_desktop_put"}, literalText("short")};

    // The width is large enough that nothing wraps, which leaves one line for each text. The
    // margin of 40 does not appear in the expected x: positions count from the margin, and
    // drawPage adds it.
    const auto page = layout(problem, english(), pen, 100000, 40, "/home/player/.tarnvale/");
    struct Expected {
        std::string text;
        // Compared as a pointer, so a line must refer to the named colour itself; another array
        // with equal values would fail.
        const float* colour;
        float x;
        bool title;
        bool gap;
    };
    // Gaps are lines of their own with empty text. In the list of places the name stands at 20 and
    // the path and verdict below it at 40, while a place without a path still gets a line,
    // "(none)".
    const std::vector<Expected> expected = {
        {text({"title_not_found"}), kTitle, 0, true, false},
        {"", kBody, 0, false, true},
        {text({"what_searched"}), kBody, 0, false, false},
        {"", kBody, 0, false, true},
        {text({"heading_looked"}), kHeading, 0, false, false},
        {kBullet + text({"place_given"}) + ":", kBody, 20, false, false},
        {"/games/drovik", kPath, 40, false, false},
        {text({"verdict_no_scripts"}), kBad, 40, false, false},
        {kBullet + text({"place_registry"}) + ":", kBody, 20, false, false},
        {"(none)", kPath, 40, false, false},
        {text({"verdict_not_set"}), kBad, 40, false, false},
        {"", kBody, 0, false, true},
        {text({"heading_todo"}), kHeading, 0, false, false},
        {kBullet + text({"todo_desktop_put"}), kBody, 20, false, false},
        {kBullet + "short", kBody, 20, false, false},
        {"", kBody, 0, false, true},
        {"The log is in /home/player/.tarnvale/tarnvale.log", kDim, 0, false, false},
        {"", kBody, 0, false, true},
        {text({"footer_quit"}), kHeading, 0, false, false},
    };
    // Stops the test here on a wrong count, since the loop below indexes both lists by the page's
    // size.
    ASSERT_EQ(page.size(), expected.size());
    for (std::size_t i = 0; i < page.size(); ++i) {
        EXPECT_EQ(page[i].text, expected[i].text) << "line " << i;
        EXPECT_EQ(page[i].colour, expected[i].colour) << "line " << i;
        EXPECT_EQ(page[i].x, expected[i].x) << "line " << i;
        EXPECT_EQ(page[i].title, expected[i].title) << "line " << i;
        EXPECT_EQ(page[i].gap, expected[i].gap) << "line " << i;
    }
    // Title 32, thirteen body lines of 20, five gaps of 12.
    EXPECT_FLOAT_EQ(pageHeight(page, pen), 32 + 13 * 20 + 5 * 12);
}

TEST(ErrorPage, BareProblemKeepsTheGapsAroundAMissingLogFooter) {
    const FixedPen pen;
    Problem problem;
    problem.title = {"title_stopped"};
    problem.what = {{"what_stopped"}, literalText("boom")};
    const auto page = layout(problem, english(), pen, 1280, 43, "");
    std::vector<std::string> texts;
    std::vector<bool> gaps;
    for (const Line& line : page) {
        texts.push_back(line.text);
        gaps.push_back(line.gap);
    }
    EXPECT_EQ(texts, (std::vector<std::string>{text({"title_stopped"}), "", text({"what_stopped"}), "boom", "", "",
                                               text({"footer_quit"})}));
    EXPECT_EQ(gaps, (std::vector<bool>{false, true, false, false, true, true, false}));
}

TEST(ErrorPage, WrappedBulletLinesHangUnderTheirText) {
    const FixedPen pen;
    Problem problem;
    problem.title = literalText("T");
    problem.todo = {literalText("aaaa bbbb cccc")};
    // Width 200 - 2 x 40 = 120 for the first line less the indent of 20: 10 characters; the
    // bullet hangs the rest by its own width, 20.
    const auto page = layout(problem, english(), pen, 200, 40, "");
    ASSERT_GE(page.size(), 7u);
    EXPECT_EQ(page[4].text, kBullet + "aaaa");
    EXPECT_EQ(page[4].x, 20);
    EXPECT_EQ(page[5].text, "bbbb");
    EXPECT_EQ(page[5].x, 40);
    EXPECT_EQ(page[6].text, "cccc");
    EXPECT_EQ(page[6].x, 40);
}

TEST(ErrorPage, PagesTurnWithThePeriodAndFadeAtTheirEnds) {
    struct Case {
        double seconds;
        std::size_t pages;
        std::size_t page;
        float fade;
    };
    // The page is the number of whole periods modulo the page count, and the fade rises and falls
    // over 0.35 seconds at each end. At 95.9 seconds page 7 has 0.1 left, giving 0.1 / 0.35; at
    // 96.1 the count has wrapped to page 0, which is 0.1 in. At 200 seconds 16 periods have
    // passed, again page 0. A single page has nothing to turn to and stays at full strength, even
    // at 0 seconds.
    const Case cases[] = {
        {0, 8, 0, 0},       {0.175, 8, 0, 0.5f}, {0.35, 8, 0, 1},   {6, 8, 0, 1},     {11.825, 8, 0, 0.5f},
        {12, 8, 1, 0},      {12.7, 8, 1, 1},     {90, 8, 7, 1},     {95.9, 8, 7, 0.1f / 0.35f},
        {96.1, 8, 0, 0.1f / 0.35f},              {200, 8, 0, 1},    {0, 1, 0, 1},     {37, 1, 0, 1},
    };
    for (const Case& c : cases) {
        const Shown shown = shownAt(c.seconds, 12, c.pages);
        EXPECT_EQ(shown.page, c.page) << c.seconds;
        EXPECT_NEAR(shown.fade, c.fade, 1e-4) << c.seconds;
    }
}

TEST(ErrorPage, IndicatorNamesThePageLanguage) {
    // Pages count from 0 inside and from 1 on the screen.
    EXPECT_EQ(indicatorText(english(), 2, 8), "English   3 / 8");
    // Without a language_name text the id stands in for the name.
    const ErrorLanguage bare{"klingon", "tlh", {}};
    EXPECT_EQ(indicatorText(bare, 7, 8), "klingon   8 / 8");
}

TEST(ErrorPage, DrawsTheBlockCentredWithTheIndicatorBottomRight) {
    RecordingDevice device;
    device.beginFrame({});
    const FixedPen pen;
    const std::vector<Line> page = {
        {"Title", true, kTitle, 0, false}, {"", false, kBody, 0, true}, {"body", false, kBody, 20, false}};
    // Height 32 + 12 + 20 = 64 on a 720 pixel screen: the block starts at 328.
    drawPage(device, pen, page, 0.5f, "English   1 / 8", 1280, 720, 43);
    // Three calls for two lines of text and the indicator: the gap takes up height but draws
    // nothing.
    ASSERT_EQ(pen.drawn.size(), 3u);
    EXPECT_EQ(pen.drawn[0].text, "Title");
    EXPECT_EQ(pen.drawn[0].x, 43);
    EXPECT_EQ(pen.drawn[0].y, 328);
    EXPECT_TRUE(pen.drawn[0].title);
    // The fade goes into the alpha value and leaves the other three channels alone.
    EXPECT_EQ(pen.drawn[0].colour, (std::array<float, 4>{1.0f, 0.72f, 0.2f, 0.5f}));
    EXPECT_EQ(pen.drawn[1].text, "body");
    EXPECT_EQ(pen.drawn[1].x, 63);
    // 328 plus the title's 32 and the gap's 12.
    EXPECT_FLOAT_EQ(pen.drawn[1].y, 372);
    EXPECT_EQ(pen.drawn[1].colour[3], 0.5f);
    // 15 characters end at 1280 - 43; the line's top is 720 - 21.5 - 20; never faded.
    EXPECT_EQ(pen.drawn[2].text, "English   1 / 8");
    EXPECT_FLOAT_EQ(pen.drawn[2].x, 1280 - 43 - 150);
    EXPECT_FLOAT_EQ(pen.drawn[2].y, 678.5f);
    EXPECT_EQ(pen.drawn[2].colour, (std::array<float, 4>{0.55f, 0.55f, 0.6f, 1.0f}));

    // A page taller than the screen starts at the margin; no indicator for one page.
    pen.drawn.clear();
    // Forty lines need 800 pixels, so centring on 720 would start at -40, above the screen.
    const std::vector<Line> tall(40, Line{"x", false, kBody, 0, false});
    drawPage(device, pen, tall, 1, "", 1280, 720, 43);
    ASSERT_EQ(pen.drawn.size(), 40u);
    EXPECT_EQ(pen.drawn[0].y, 43);
    EXPECT_EQ(pen.drawn[39].y, 43 + 39 * 20);  // lines below the bottom are drawn all the same
}

TEST(ErrorPage, APressEndsOnlyAfterEverythingWasLetGo) {
    platform::Devices none;
    platform::Devices key = none;
    key.keys[static_cast<int>(platform::Key::Space)] = true;
    platform::Devices pad = none;
    pad.gamepads.push_back({});
    platform::Devices padPressed = pad;
    padPressed.gamepads[0].buttons[static_cast<int>(platform::GamepadButton::South)] = true;
    platform::Devices stick = none;
    stick.joysticks.push_back({"wheel", {0.5f}, {false, false, true}});
    platform::Devices stickIdle = none;
    // The axis is moved further than in the pressed state, so a check that took axes for presses
    // would show up here.
    stickIdle.joysticks.push_back({"wheel", {0.9f}, {false, false, false}});

    struct Case {
        const char* what;
        std::vector<const platform::Devices*> polls;
        int endsAt;  // -1: never
    };
    // One poll with nothing pressed on any device arms it, and the next poll with a press ends it.
    // In the first case polls 0 and 1 are still held, poll 2 arms and poll 3 ends. In the last
    // case the press moves from key to pad to joystick without an idle poll between, so it counts
    // as one long hold.
    const Case cases[] = {
        {"a key held at the start, released, pressed", {&key, &key, &none, &key}, 3},
        {"a press after an idle first poll", {&none, &key}, 1},
        {"a pad button", {&pad, &padPressed}, 1},
        {"a joystick button held then pressed again", {&stick, &stickIdle, &stick}, 2},
        {"axes do not count", {&stickIdle, &stickIdle}, -1},
        {"held throughout", {&key, &padPressed, &stick}, -1},
    };
    for (const Case& c : cases) {
        // Made anew for each case, because it remembers between updates whether everything was let
        // go.
        Arming arming;
        int endedAt = -1;
        for (std::size_t i = 0; i < c.polls.size() && endedAt < 0; ++i)
            if (arming.update(*c.polls[i]))
                endedAt = static_cast<int>(i);
        EXPECT_EQ(endedAt, c.endsAt) << c.what;
    }
}

TEST(ErrorPage, PixelPenMeasuresInWindowPixelsAndKeepsTheCase) {
    RecordingDevice device;
    device.beginFrame({});
    device.aspect = 1920.0f / 1080.0f;
    const float scale = 720.0f / 1080.0f;
    // A screen 720 high on a window 1080 pixels high gives this scale; the pen's own measures are
    // window pixels.
    const PixelPen pen(device, 36, scale);
    // Letters 0.7 x 36 = 25.2 pixels, 1.6 times that in the title; lines 1.8 letters.
    EXPECT_FLOAT_EQ(pen.line(false), 1.8f * 25.2f);
    EXPECT_FLOAT_EQ(pen.line(true), 1.8f * 25.2f * 1.6f);
    EXPECT_NEAR(pen.width("ab", false), 25.2f * 11 / 7, 1e-4);
    EXPECT_NEAR(pen.width("ab", true), 25.2f * 1.6f * 11 / 7, 1e-4);

    pen.draw(device, "a", 96, 54, kBody, false, 0, 0);
    ASSERT_EQ(device.draws.size(), 1u);
    const gfx::DrawCall& call = device.draws[0];
    EXPECT_FLOAT_EQ(call.uvTransform[2], static_cast<float>('a' % 16) / 16);  // not upper-cased
    // Window pixels become clip coordinates from -1 to 1 with y pointing up: 96 of 1920 gives -0.9
    // and 54 of 1080 gives 0.9.
    EXPECT_FLOAT_EQ(call.model.at(0, 3), 96.0f * 2 / 1920 - 1);
    EXPECT_FLOAT_EQ(call.model.at(1, 3), 1 - 54.0f * 2 / 1080);
    EXPECT_NEAR(call.model.at(0, 0), 25.2f * 8 / 7 * 2 / 1920, 1e-6);
}

TEST(ErrorPage, FontPenUsesABodyAndATitleFont) {
    RecordingDevice device;
    device.beginFrame({});
    const FontPen pen(device, 24);
    EXPECT_EQ(pen.line(false), 33);
    // The comparison font gets its own device, so that the texture count at the end covers only
    // the pen's two fonts. Its size is the title's, 24 x 1.6 = 38.4.
    RecordingDevice other;
    other.beginFrame({});
    const play::TextFont title(other, 38.4f);
    EXPECT_EQ(pen.line(true), title.lineHeight);
    EXPECT_FLOAT_EQ(pen.width("Tarnvale", true), title.width("Tarnvale"));
    EXPECT_EQ(device.textures.size(), 2u);
}

}  // namespace
