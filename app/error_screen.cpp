/*
 * Runs the error screen from start to end: showProblem logs the problem, then run opens a window
 * and device, lays out one page per language, and draws until a quit or a press. The text size is
 * settled before the first frame by laying out all pages again at smaller sizes until they fit.
 * From then on pages and languages are matched by index. With a picture folder set, the loop steps
 * through the pages by captured frames instead of by time.
 */
#include "app/error_screen.h"
#include "core/files.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>

#include "app/error_page.h"
#include "core/log.h"
#include "core/png.h"
#include "platform/window.h"

namespace play {

namespace {

using namespace errorpage;

// The virtual height behind PixelPen's scale: a window 1440 high gives 720 / 1440 = 0.5.
constexpr float kPixelFontHeight = 720;
constexpr float kShrink = 0.9f;
// metricsFor starts no lower than this same value, and the shrinking loop stops at it.
constexpr float kMinimumSize = 10;
constexpr float kDefaultPeriod = 12;
constexpr int kPngLevel = 6;

bool run(const Problem& problem, const ErrorScreenOptions& options) {
    // Declared before the device, so that on return the device is destroyed while its window still
    // exists.
    std::unique_ptr<platform::Window> window;
    std::unique_ptr<gfx::Device> device;
    try {
        window = platform::createWindow("Tarnvale", options.width, options.height, false);
        device = gfx::createDevice(*window);
    } catch (const std::exception& e) {
        core::log(3, std::string("no window for the problem: ") + e.what());
        // The same order by hand: the device goes before the window it was made on.
        device.reset();
        window.reset();
        return false;
    }

    // The screen lays out once for the size it finds now; later resizes are not followed.
    int pixelWidth = 0;
    int pixelHeight = 0;
    window->pixelSize(pixelWidth, pixelHeight);
    if (pixelWidth <= 0 || pixelHeight <= 0) {
        pixelWidth = options.width;
        pixelHeight = options.height;
    }
    // At least 1, because the pixel font's scale divides by the height.
    const auto W = static_cast<float>(std::max(pixelWidth, 1));
    const auto H = static_cast<float>(std::max(pixelHeight, 1));
    const Metrics metrics = metricsFor(H);
    const float M = metrics.margin;
    // A period that is not above zero would leave no page to show.
    const float period = options.period > 0 ? options.period : kDefaultPeriod;

    const std::vector<ErrorLanguage>& table = errorLanguages();
    std::vector<const ErrorLanguage*> languages = orderLanguages(table, options.languages);
    const std::string& userFolder = options.userFolder;

    // Shrink the text until the tallest page fits, but never below size 10.
    std::unique_ptr<Pen> pen;
    std::vector<std::vector<Line>> pages;
    float size = metrics.size;
    for (;;) {
        pages.clear();
        // The old pen's fonts are released before those of the next size are made.
        pen.reset();
        try {
            pen = std::make_unique<FontPen>(*device, size);
        } catch (const std::exception& e) {
            core::log(2, std::string("error screen: ") + e.what() + "; the pixel font, in English");
            pen = std::make_unique<PixelPen>(*device, size, kPixelFontHeight / H);
            // Drops the other languages for later passes as well. front() is valid because the
            // table is never empty.
            languages = {&table.front()};
        }
        float tallest = 0;
        for (const ErrorLanguage* language : languages) {
            pages.push_back(layout(problem, *language, *pen, W, M, userFolder));
            tallest = std::max(tallest, pageHeight(pages.back(), *pen));
        }
        // From 24 the sizes run 22, 20, 18, 16 and so on; rounding still lowers each size above 10
        // (11 gives 9.9, then 10), so the loop ends. At 10 a page that is too tall is accepted.
        if (size > kMinimumSize && tallest > metrics.available) {
            size = std::max(std::round(kShrink * size), kMinimumSize);
            continue;
        }
        break;
    }

    const bool pictures = !options.pngFolder.empty();
    const std::size_t count = pages.size();
    std::size_t picture = 0;
    unsigned drawn = 0;
    Arming arming;
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        platform::InputState input;
        window->pollEvents(input);
        if (input.quit)
            break;
        if (arming.update(window->devices()))
            break;

        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        Shown shown = shownAt(seconds, period, count);
        // Pictures ignore the clock and are taken without a fade.
        if (pictures)
            shown = {picture, 1};
        gfx::FrameParams params;
        params.clearColour = {kClear[0], kClear[1], kClear[2], kClear[3]};
        // A frame that does not begin is not counted as drawn; the loop goes back to polling
        // events.
        if (!device->beginFrame(params))
            continue;
        const std::string indicator = count > 1 ? indicatorText(*languages[shown.page], shown.page, count) : "";
        drawPage(*device, *pen, pages[shown.page], shown.fade, indicator, W, H, M);
        device->endFrame();

        if (!pictures)
            continue;
        // Every third drawn frame, so that the page has been drawn and presented before it is read.
        if (drawn++ % 3 != 2)
            continue;
        gfx::Capture capture = device->captureFrame();
        // Sets every fourth byte, the alpha, to 255 so that the picture is opaque.
        for (std::size_t i = 3; i < capture.pixels.size(); i += 4)
            capture.pixels[i] = 255;
        core::writePng(core::inFolder(options.pngFolder, "problem-" + languages[shown.page]->id + ".png"), capture.width,
                       capture.height, capture.pixels, kPngLevel);
        if (++picture >= count)
            break;
    }
    return true;
}

}  // namespace

// Logging can itself throw, and an exception leaving a noexcept function ends the program, hence
// the inner try blocks.
bool showProblem(const Problem& problem, const ErrorScreenOptions& options) noexcept {
    try {
        // Logged first, so the problem is on record even when no window can be made.
        core::log(3, problem.text());
        return run(problem, options);
    } catch (const std::exception& e) {
        try {
            core::log(3, std::string("the error screen failed: ") + e.what());
        } catch (...) {
        }
    } catch (...) {
        try {
            core::log(3, "the error screen failed");
        } catch (...) {
        }
    }
    return false;
}

}  // namespace play
