// The pieces of the error screen that do not need a window: its metrics, the order of its
// languages, the pens that measure and draw its text, the layout of a page with its word
// wrapping, the page shown at a time, the drawing of one page and the rule for when a press ends
// the screen. The screen itself is play::showProblem.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "app/error_texts.h"
#include "views/pixel_font.h"
#include "app/problem.h"
#include "app/text_font.h"
#include "platform/gfx_device.h"
#include "platform/input_devices.h"

namespace play::errorpage {

// Red, green, blue, alpha.
extern const float kTitle[4];
extern const float kBody[4];
extern const float kHeading[4];
extern const float kPath[4];
extern const float kBad[4];
extern const float kDim[4];
extern const float kClear[4];
// U+2022 and a space: starts every place line and every todo line.
extern const std::string kBullet;

// From the drawable height H: the margin, the starting text size and the height available to a
// page, in pixels.
struct Metrics {
    float margin = 0;
    float size = 0;
    float available = 0;
};
Metrics metricsFor(float height);

// The table's languages in display order: those the preferred entries name (by id or locale)
// first, then the rest in table order, each once.
std::vector<const ErrorLanguage*> orderLanguages(const std::vector<ErrorLanguage>& table,
                                                 const std::vector<std::string>& preferred);

// How the screen measures and draws text, in window pixels, origin top left, y downwards.
class Pen {
public:
    virtual ~Pen() = default;
    virtual float width(const std::string& text, bool title) const = 0;
    // The height one line takes.
    virtual float line(bool title) const = 0;
    // Draws `text` with the top left of its line at (x, y).
    virtual void draw(gfx::Device& device, const std::string& text, float x, float y, const float* colour,
                      bool title, float screenWidth, float screenHeight) const = 0;
};

// The TrueType font at the text size and at 1.6 times it for the title.
class FontPen : public Pen {
public:
    FontPen(gfx::Device& device, float size);
    float width(const std::string& text, bool title) const override;
    float line(bool title) const override;
    void draw(gfx::Device& device, const std::string& text, float x, float y, const float* colour, bool title,
              float screenWidth, float screenHeight) const override;

private:
    TextFont body_;
    TextFont title_;
};

// The pixel font, for when the TrueType font cannot be made: letters 0.7 times the text size
// (times 1.6 for the title), kept in their case; `scale` turns pixels into its virtual units.
class PixelPen : public Pen {
public:
    PixelPen(gfx::Device& device, float size, float scale);
    float width(const std::string& text, bool title) const override;
    float line(bool title) const override;
    void draw(gfx::Device& device, const std::string& text, float x, float y, const float* colour, bool title,
              float screenWidth, float screenHeight) const override;

private:
    float letter(bool title) const;

    PixelFont font_;
    float size_;
    float scale_;
};

// One laid-out line of a page.
struct Line {
    std::string text;
    bool title = false;
    const float* colour = kBody;
    float x = 0;  // the indent from the left margin
    bool gap = false;
};

// One text broken into lines no wider than `firstWidth` (the first) and `restWidth` (the others):
// at spaces, and inside a word too long for a line after a late slash or backslash, else between
// UTF-8 characters.
std::vector<std::string> wrap(const Pen& pen, const std::string& text, bool title, float firstWidth,
                              float restWidth);

// The lines of one page. The log footer names `userFolder` + "tarnvale.log" and is left out when
// the folder is empty.
std::vector<Line> layout(const Problem& problem, const ErrorLanguage& language, const Pen& pen, float screenWidth,
                         float margin, const std::string& userFolder);

// The sum of the lines' heights; a gap is 0.6 of a body line.
float pageHeight(const std::vector<Line>& page, const Pen& pen);

// The page on screen `seconds` after the start, and its fade factor (1, or a ramp over the first
// and last 0.35 s of its period when there is more than one page).
struct Shown {
    std::size_t page = 0;
    float fade = 1;
};
Shown shownAt(double seconds, float period, std::size_t pages);

// "<language name>   <k + 1> / <count>" for the page indicator.
std::string indicatorText(const ErrorLanguage& language, std::size_t page, std::size_t count);

// Draws one page centred vertically (never above the margin), its colours' alpha times `fade`,
// and the indicator (when not empty) right-aligned at the bottom without the fade.
void drawPage(gfx::Device& device, const Pen& pen, const std::vector<Line>& page, float fade,
              const std::string& indicator, float screenWidth, float screenHeight, float margin);

// A press ends the screen only after everything held when it opened has been let go.
class Arming {
public:
    // True when this poll's devices end the screen.
    bool update(const platform::Devices& devices);

private:
    bool armed_ = false;
};

}  // namespace play::errorpage
