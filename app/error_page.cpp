/*
 * Turns a problem and one language into a page of measured lines and draws it. metricsFor sets the
 * margin and starting size, a Pen is made at that size, layout pushes each text through addText
 * and wrap into Line records, and drawPage later walks those records from top to bottom. Widths
 * and heights come from the Pen, so a page must be drawn with a pen like the one that laid it out,
 * at the same screen width and margin. shownAt and Arming decide which page is up and when a press
 * counts.
 */
#include "app/error_page.h"
#include "core/files.h"

#include <algorithm>
#include <cmath>

namespace play::errorpage {

// Each Line points at one of these arrays instead of copying it, so they need static lifetime.
const float kTitle[4] = {1.0f, 0.72f, 0.2f, 1.0f};
const float kBody[4] = {0.8f, 0.8f, 0.82f, 1.0f};
const float kHeading[4] = {0.95f, 0.95f, 0.95f, 1.0f};
const float kPath[4] = {0.45f, 0.8f, 1.0f, 1.0f};
const float kBad[4] = {1.0f, 0.45f, 0.4f, 1.0f};
const float kDim[4] = {0.55f, 0.55f, 0.6f, 1.0f};
const float kClear[4] = {0.06f, 0.06f, 0.08f, 1.0f};
const std::string kBullet = "\xE2\x80\xA2 ";

namespace {

constexpr float kTitleScale = 1.6f;
constexpr float kPixelLetter = 0.7f;
constexpr float kPixelLine = 1.8f;
constexpr float kGap = 0.6f;
constexpr float kFade = 0.35f;
// Windows under 285 pixels high reach this floor, since 284 / 30 rounds to 9.
constexpr float kMinimumSize = 10;

// The length of the UTF-8 character at `i`: its lead byte and the continuation bytes after it.
std::size_t characterLength(const std::string& text, std::size_t i) {
    // Counting the lead byte unconditionally makes the length at least 1, so wrap's loop moves on
    // even at a stray continuation byte.
    std::size_t end = i + 1;
    // Continuation bytes have the top bits 10; the bullet's E2 80 A2 therefore counts as 3. A
    // character cut off by the end of the text stops there.
    while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        ++end;
    return end - i;
}

// Wraps `text` and appends its lines; a text that begins with a bullet hangs its later lines
// under the text after the bullet.
void addText(std::vector<Line>& lines, const Pen& pen, const std::string& text, const float* colour, float indent,
             bool title, float screenWidth, float margin) {
    const float hang = text.starts_with(kBullet) ? pen.width(kBullet, title) : 0;
    // With a screen of 1280, a margin of 43 and an indent of 30, the first line gets 1164 pixels.
    // A hang of 12 leaves 1152 for the others, which start 12 further right, so both kinds end at
    // the same right edge.
    const float first = screenWidth - 2 * margin - indent;
    bool isFirst = true;
    for (std::string& piece : wrap(pen, text, title, first, first - hang)) {
        lines.push_back({std::move(piece), title, colour, isFirst ? indent : indent + hang, false});
        isFirst = false;
    }
}

// The colour is only a placeholder: drawPage skips a gap before it reads text or colour.
void addGap(std::vector<Line>& lines) {
    lines.push_back({"", false, kBody, 0, true});
}

}  // namespace

// A height of 720 gives a margin of 43, a size of 24 and 634 pixels for the page.
Metrics metricsFor(float height) {
    Metrics metrics;
    metrics.margin = std::round(0.06f * height);
    metrics.size = std::max(std::round(height / 30), kMinimumSize);
    metrics.available = height - 2 * metrics.margin;
    return metrics;
}

std::vector<const ErrorLanguage*> orderLanguages(const std::vector<ErrorLanguage>& table,
                                                 const std::vector<std::string>& preferred) {
    // These pointers refer into `table`, which must outlive the result and not be resized
    // meanwhile.
    std::vector<const ErrorLanguage*> order;
    // Compares addresses, not ids, so two table entries with equal ids both stay in the order.
    const auto listed = [&](const ErrorLanguage& language) {
        return std::find(order.begin(), order.end(), &language) != order.end();
    };
    for (const std::string& wanted : preferred) {
        // An empty wish would otherwise match a language that has no locale.
        if (wanted.empty())
            continue;
        // With english/en, french/fr and german/de in the table, the wishes "de" and "english"
        // give german, english, and then french from the loop below.
        for (const ErrorLanguage& language : table)
            if ((language.id == wanted || language.locale == wanted) && !listed(language))
                order.push_back(&language);
    }
    for (const ErrorLanguage& language : table)
        if (!listed(language))
            order.push_back(&language);
    return order;
}

// Both sizes are made here, so a font that cannot be built throws from the constructor, before a
// page is measured.
FontPen::FontPen(gfx::Device& device, float size) : body_(device, size), title_(device, size * kTitleScale) {}

float FontPen::width(const std::string& text, bool title) const {
    return (title ? title_ : body_).width(text);
}

float FontPen::line(bool title) const {
    return (title ? title_ : body_).lineHeight;
}

void FontPen::draw(gfx::Device& device, const std::string& text, float x, float y, const float* colour, bool title,
                   float screenWidth, float screenHeight) const {
    (title ? title_ : body_).draw(device, text, x, y, colour, screenWidth, screenHeight);
}

PixelPen::PixelPen(gfx::Device& device, float size, float scale) : font_(device), size_(size), scale_(scale) {}

// In window pixels: at size 24 a body letter is 16.8 and a title letter 26.88.
float PixelPen::letter(bool title) const {
    return kPixelLetter * size_ * (title ? kTitleScale : 1.0f);
}

// The pixel font measures in its virtual units, so the letter is scaled going in and the width
// scaled back. At scale 0.5 a letter of 33.6 pixels is measured as 16.8 units and the result is
// doubled.
float PixelPen::width(const std::string& text, bool title) const {
    return PixelFont::width(text, letter(title) * scale_) / scale_;
}

float PixelPen::line(bool title) const {
    return kPixelLine * letter(title);
}

void PixelPen::draw(gfx::Device& device, const std::string& text, float x, float y, const float* colour, bool title,
                    float, float) const {
    font_.draw(device, text, x * scale_, y * scale_, letter(title) * scale_, colour, PixelFont::asIs);
}

// Fills lines greedily: `current` is the open line, and a word joins it while the pen says that
// both fit.
std::vector<std::string> wrap(const Pen& pen, const std::string& text, bool title, float firstWidth,
                              float restWidth) {
    std::vector<std::string> lines;
    std::string current;
    // Asked anew at each test, because the limit changes as soon as the first line is stored, even
    // in the middle of a word.
    const auto limit = [&] { return lines.empty() ? firstWidth : restWidth; };

    const auto place = [&](const std::string& word) {
        const std::string candidate = current.empty() ? word : current + " " + word;
        if (pen.width(candidate, title) <= limit()) {
            current = candidate;
            return;
        }
        if (!current.empty()) {
            lines.push_back(current);
            current.clear();
        }
        // The word alone is too wide: break it between characters, preferring a cut just after
        // a slash or backslash in the second half of the piece, so that long paths break at a
        // folder.
        std::string piece;
        // A word that merely did not fit behind the current line also passes through here, and
        // comes out whole because no prefix of it exceeds the limit.
        for (std::size_t i = 0; i < word.size();) {
            const std::size_t length = characterLength(word, i);
            const std::string character = word.substr(i, length);
            i += length;
            // A piece holds at least one character before it may be cut, so a limit narrower than
            // one character still ends the loop.
            if (!piece.empty() && pen.width(piece + character, title) > limit()) {
                const std::size_t slash = piece.find_last_of("/\\");
                // For "/home/games/ta" the last slash is at 11, beyond half of 14, so
                // "/home/games/" becomes a line and "ta" starts the next. A slash at the very end
                // needs no split, as the whole piece is stored.
                if (slash != std::string::npos && slash > piece.size() / 2 && slash + 1 != piece.size()) {
                    lines.push_back(piece.substr(0, slash + 1));
                    piece.erase(0, slash + 1);
                } else {
                    lines.push_back(piece);
                    piece.clear();
                }
            }
            piece += character;
        }
        // The tail stays open, so the next word can follow it on the same line.
        current = piece;
    };

    std::string word;
    // Going byte by byte is enough, since a space byte never occurs inside a multi-byte UTF-8
    // character. Runs of spaces collapse into one.
    for (char c : text) {
        if (c != ' ') {
            word += c;
            continue;
        }
        if (!word.empty())
            place(word);
        word.clear();
    }
    if (!word.empty())
        place(word);
    // Stored even when empty, so an empty text still takes one line.
    lines.push_back(current);
    return lines;
}

std::vector<Line> layout(const Problem& problem, const ErrorLanguage& language, const Pen& pen, float screenWidth,
                         float margin, const std::string& userFolder) {
    std::vector<Line> lines;
    const auto text = [&](const Message& message) { return formatMessage(message, language); };
    const auto add = [&](const std::string& words, const float* colour, float indent, bool title = false) {
        addText(lines, pen, words, colour, indent, title, screenWidth, margin);
    };
    // The indent unit is one body line height, so indents shrink together with the text.
    const float step = pen.line(false);

    add(text(problem.title), kTitle, 0, true);
    addGap(lines);
    for (const Message& what : problem.what)
        add(text(what), kBody, 0);
    // Without places the heading goes too, along with the gap before it.
    if (!problem.places.empty()) {
        addGap(lines);
        add(text({"heading_looked"}), kHeading, 0);
        for (const Problem::Place& place : problem.places) {
            add(kBullet + text(place.place) + ":", kBody, step);
            add(place.folder.empty() ? text({"none"}) : place.folder, kPath, 2 * step);
            add(text(place.verdict), kBad, 2 * step);
        }
    }
    if (!problem.todo.empty()) {
        addGap(lines);
        add(text({"heading_todo"}), kHeading, 0);
        for (const Message& todo : problem.todo)
            add(kBullet + text(todo), kBody, step);
    }
    addGap(lines);
    if (!userFolder.empty())
        add(text({.key = "footer_log", .args = {{.key = {}, .args = {}, .text = core::inFolder(userFolder, "tarnvale.log")}}}), kDim,
            0);
    addGap(lines);
    add(text({"footer_quit"}), kHeading, 0);
    return lines;
}

float pageHeight(const std::vector<Line>& page, const Pen& pen) {
    float height = 0;
    // Must add the same heights by which drawPage moves down, or the page would be centred
    // wrongly.
    for (const Line& line : page)
        height += line.gap ? kGap * pen.line(false) : pen.line(line.title);
    return height;
}

Shown shownAt(double seconds, float period, std::size_t pages) {
    Shown shown;
    if (pages == 0)
        return shown;
    // With a period of 12 and 3 pages, second 30 shows page 2 and second 40 is back at page 0. The
    // period must be above zero.
    shown.page = static_cast<std::size_t>(std::floor(seconds / period)) % pages;
    if (pages > 1) {
        // The distance to the nearer end of the period sets the fade: 0.1 s before a change it is
        // 0.1 / 0.35, about 0.29.
        const double phase = std::fmod(seconds, static_cast<double>(period));
        shown.fade = static_cast<float>(std::clamp(std::min(phase, period - phase) / kFade, 0.0, 1.0));
    }
    return shown;
}

std::string indicatorText(const ErrorLanguage& language, std::size_t page, std::size_t count) {
    const auto name = language.text.find("language_name");
    return (name != language.text.end() ? name->second : language.id) + "   " + std::to_string(page + 1) + " / " +
           std::to_string(count);
}

void drawPage(gfx::Device& device, const Pen& pen, const std::vector<Line>& page, float fade,
              const std::string& indicator, float screenWidth, float screenHeight, float margin) {
    // On a 720 screen a page of 400 starts at 160. One of 700 would start at 10, so the margin of
    // 43 wins and the page runs past the bottom margin.
    float y = std::round(std::max((screenHeight - pageHeight(page, pen)) / 2, margin));
    for (const Line& line : page) {
        if (line.gap) {
            y += kGap * pen.line(false);
            continue;
        }
        // A copy, because the line's colour array is shared and constant.
        const float colour[4] = {line.colour[0], line.colour[1], line.colour[2], line.colour[3] * fade};
        pen.draw(device, line.text, margin + line.x, y, colour, line.title, screenWidth, screenHeight);
        y += pen.line(line.title);
    }
    if (!indicator.empty())
        pen.draw(device, indicator, screenWidth - margin - pen.width(indicator, false),
                 screenHeight - 0.5f * margin - pen.line(false), kDim, false, screenWidth, screenHeight);
}

// A key held in polls 1 and 2, released in 3 and pressed again in 4 gives false, false, false,
// true.
bool Arming::update(const platform::Devices& devices) {
    bool held = std::any_of(devices.keys.begin(), devices.keys.end(), [](bool down) { return down; });
    for (const platform::Gamepad& pad : devices.gamepads)
        held = held || std::any_of(pad.buttons.begin(), pad.buttons.end(), [](bool down) { return down; });
    for (const platform::Joystick& joystick : devices.joysticks)
        held = held || std::any_of(joystick.buttons.begin(), joystick.buttons.end(), [](bool down) { return down; });
    if (held && armed_)
        return true;
    // Reached with something held only while still unarmed, so a poll with nothing held is what
    // arms it.
    armed_ = !held;
    return false;
}

}  // namespace play::errorpage
