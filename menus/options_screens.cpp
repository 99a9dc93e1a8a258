/*
 * Runs the options menu and its pages: opening a page fills its window from the player's options
 * record, each step applies one menu key or slider movement, and the result tells the owner
 * whether to stay, finish, go back or show the playlist. A page must be opened before it is
 * stepped, because opening builds the button focus and takes the snapshot that Back restores from.
 * Some settings are written straight to the shared record and announced through the change
 * callback; others wait in working members until DONE. The display page has no window of its own:
 * it takes over rows of the graphics window, so familiar row ids carry other meanings there.
 */
#include "menus/options_screens.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "core/config.h"
#include "core/game_files.h"
#include "core/log.h"
#include "core/text.h"
#include "gamedata/port_text.h"
#include "views/front_end_window.h"

namespace play {

namespace {

using frontend::UiCode;

// Game text lines the pages show.
constexpr std::size_t kControlCaption = 21;
constexpr std::size_t kYes = 105;
constexpr std::size_t kVoiceNone = 164;
constexpr std::size_t kNormal = 179;
constexpr std::size_t kHard = 1975;
constexpr std::size_t kReflectionsOff = 1486;
// The line after it, 1495, is shown when the record is set to kph.
constexpr std::size_t kMph = 1494;
constexpr std::size_t kResetCaption = 1609;
constexpr std::size_t kWheelCaption = 1677;
constexpr std::size_t kVoiceCaption = 1914;

// Sliders cross their whole range in two seconds of holding.
constexpr float kSlideRate = 0.5f;
// The sound-effects slider plays its test sound every this much of travel.
constexpr float kSfxTestStep = 0.07f;
// Levels run from 0 to this value, so cycling works over 3 + 1 = 4 entries.
constexpr int kHighestReflections = 3;
// The size an options record of 0 by 0 stands for.
constexpr std::int32_t kDefaultWidth = 1280;
constexpr std::int32_t kDefaultHeight = 720;

// The display page borrows the graphics window and moves its rows: these bands of the layout
// (tops in layout fractions) go off screen or up into the gaps left.
struct Band {
    // Elements with tops between from and to are shifted by dy; a dy of 2 puts them below the
    // visible range of 0 to 1.
    float from, to, dy;
};
// The order matters: the rows to be hidden leave first. The third band lands at 0.186 to 0.426,
// which overlaps the first band's 0.19 to 0.34, so moving it earlier would let the first entry
// sweep its rows off screen too. The last band lands at 0.42 to 0.49, just under it.
constexpr Band kDisplayBands[] = {
    {0.19f, 0.34f, 2.0f}, {0.58f, 0.78f, 2.0f}, {0.34f, 0.58f, -0.154f}, {0.78f, 0.85f, -0.36f}};

bool isLeftRight(UiCode code) { return code == UiCode::Left || code == UiCode::Right; }

// The entry after (Right) or before (Left) `at` in a list of `count`, wrapping round.
std::size_t cycled(std::size_t at, std::size_t count, UiCode code) {
    // The count must not be zero. Adding count before subtracting 1 keeps the unsigned value from
    // wrapping below zero: from entry 0 of 4, Left gives (0 + 4 - 1) % 4 = 3. Every code other
    // than Right steps back, so callers check for Left or Right first.
    return code == UiCode::Right ? (at + 1) % count : (at + count - 1) % count;
}

// The settings of the graphics page, copied from one record to another.
void copyGraphics(game::Options& to, const game::Options& from) {
    // Serves both RESET, with a default record as the source, and Back, with the snapshot. A
    // graphics setting added to the page has to be added here as well, or neither of them will
    // restore it.
    to.brightness = from.brightness;
    to.trackDetail = from.trackDetail;
    to.shadows = from.shadows;
    to.reflections = from.reflections;
    to.motionBlur = from.motionBlur;
    to.lightFlares = from.lightFlares;
    to.depthOfField = from.depthOfField;
}

// The options record's size, with 0 standing for the default size.
std::pair<std::int32_t, std::int32_t> chosenSize(const game::Options& options) {
    // One bad dimension discards both, so 1920 by 0 gives 1280 by 720 and not a mix of the two.
    if (options.width < 1 || options.height < 1)
        return {kDefaultWidth, kDefaultHeight};
    return {options.width, options.height};
}

void click(frontend::UiSounds& sounds) { sounds.play("CLICK"); }

// Reads "<w>x<h>" as the C format "%dx%d" does (white space before each number, a sign, then
// digits; anything after the second number is ignored), refusing numbers outside int.
bool readSize(const std::string& text, std::int32_t& width, std::int32_t& height) {
    // Works through the text with one moving position shared by both numbers. "1280x720" gives
    // 1280 and 720, and "800x 600" is accepted too, but "800 x600" is refused because the x must
    // touch the first number. On failure width may already have been overwritten, so callers must
    // not use the outputs then.
    const char* at = text.data();
    const char* end = at + text.size();
    const auto number = [&](std::int32_t& value) {
        while (at < end && std::isspace(static_cast<unsigned char>(*at)))
            ++at;
        bool negative = false;
        if (at < end && (*at == '+' || *at == '-')) {
            negative = *at == '-';
            ++at;
        }
        // Parsed as unsigned because the sign has been taken off by hand: from_chars accepts no
        // plus sign, and for an unsigned type no minus either, so a doubled sign such as "--5" is
        // refused.
        std::uint32_t magnitude = 0;
        const auto [stop, error] = std::from_chars(at, end, magnitude);
        // The limit of 0x7fffffff makes both the cast and the negation below safe from overflow;
        // it also refuses the lowest int, whose magnitude is one larger.
        if (error != std::errc() || stop == at || magnitude > 0x7fffffffu)
            return false;
        at = stop;
        value = negative ? -static_cast<std::int32_t>(magnitude) : static_cast<std::int32_t>(magnitude);
        return true;
    };
    if (!number(width) || at == end || *at != 'x')
        return false;
    ++at;
    return number(height);
}

}  // namespace

OptionsScreens::OptionsScreens(game::Options& edited, const std::vector<std::string>& gameLines,
                               std::function<void()> changed)
    : options(edited), lines(gameLines), onChange(std::move(changed)) {}

std::string OptionsScreens::line(std::size_t i) const { return i < lines.size() ? lines[i] : std::string(); }

std::string OptionsScreens::yesNo(bool b) const { return line(kYes + (b ? 0 : 1)); }

float OptionsScreens::slide(float value, const frontend::UiKeys& keys, float dt) {
    // With neither or both keys held the value is returned untouched, without being clamped.
    if (keys.left == keys.right)
        return value;
    // The step scales with the frame time: 0.5 with Right held for 0.1 seconds becomes 0.5 + 0.5 *
    // 0.1 = 0.55. The clamp stops it at the ends of the range.
    return std::clamp(value + (keys.right ? kSlideRate : -kSlideRate) * dt, 0.0f, 1.0f);
}

std::string OptionsScreens::displayText(const std::string& name) { return assets::portText("display." + name, ""); }

// Falls back to 0 when the id is not in the list, and also when the list is empty, so callers must
// check that there are languages before indexing with the result.
std::size_t OptionsScreens::languageIndex() const {
    for (std::size_t i = 0; i < languages.size(); ++i)
        if (languages[i].id == language)
            return i;
    return 0;
}

// Sets the highlight of every button in the focus order, not just the focused one, so that the
// button which has lost the focus is also turned off.
void OptionsScreens::showFocus(FrontEndWindow& window) const {
    if (!focus)
        return;
    for (const std::string& id : focus->order)
        window.screen->setHighlighted(id, focus->focused(id));
}

// ---------------------------------------------------------------------------------------------
// The OPTIONS menu

void OptionsScreens::openMenu(FrontEndWindow& window, bool inRace) {
    frontend::Menu* menu = window.menus->find("MENU");
    // The wheel entry added further down doubles as the mark that this menu has been prepared;
    // without this test each opening would add the entries again.
    if (!menu || menu->find("wheel") >= 0)
        return;
    if (inRace)
        window.eraseMenuItem("MENU", "control");

    // Captions and items are matched by index, so every insertion below is made in both copies at
    // the same place before they are handed back.
    std::vector<std::string> captions = window.screen->menuCaptions("MENU");
    std::vector<frontend::MenuItem> items = menu->items;
    for (std::size_t i = 0; i < std::min(captions.size(), items.size()); ++i)
        if (core::toLower(items[i].action) == "control")
            captions[i] = line(kControlCaption);

    // The wheel and voice pages go in before the menu's last item (its way out).
    const std::size_t last = items.empty() ? 0 : items.size() - 1;
    frontend::MenuItem wheelItem;
    wheelItem.action = "wheel";
    frontend::MenuItem voiceItem;
    voiceItem.action = "voice";
    // With four items, last is 3: the wheel goes to index 3, the voice page to 4, and the former
    // last item moves to 5.
    items.insert(items.begin() + static_cast<std::ptrdiff_t>(last), {wheelItem, voiceItem});
    // There may be fewer captions than items; padding with empty ones keeps the insertion point
    // below within the vector.
    if (captions.size() < last)
        captions.resize(last);
    captions.insert(captions.begin() + static_cast<std::ptrdiff_t>(last), {line(kWheelCaption), line(kVoiceCaption)});

    // Starting at the item count means "no display entry": the range test on the back-arrow menu
    // then fails and no row is added for it.
    std::size_t displayAt = items.size();
    if (!inRace) {
        for (std::size_t i = 0; i < items.size() && i < captions.size(); ++i) {
            if (core::toLower(items[i].action) != "graph")
                continue;
            frontend::MenuItem displayItem;
            displayItem.action = "display";
            items.insert(items.begin() + static_cast<std::ptrdiff_t>(i + 1), displayItem);
            captions.insert(captions.begin() + static_cast<std::ptrdiff_t>(i + 1), displayText("menu"));
            displayAt = i + 1;
            break;
        }
    }
    window.screen->setMenuCaptions("MENU", captions);
    menu->setItems(items);

    // The back-arrow menu beside it keeps one row per item: its second-last row stands for the
    // two new pages, and the row before the display entry for that entry.
    frontend::Menu* back = window.menus->find("BACKMENU");
    if (!back || back->items.empty())
        return;
    std::vector<frontend::MenuItem> rows = back->items;
    // With four rows c is 2; after two copies rows 2, 3 and 4 are alike and the former last row is
    // at 5. A menu with a single row has that row copied.
    const std::size_t c = rows.size() >= 2 ? rows.size() - 2 : 0;
    for (int twice = 0; twice < 2; ++twice) {
        window.screen->duplicateMenuItem("BACKMENU", c);
        // The copied row comes from the vector being inserted into, which vector::insert allows
        // for a single element. The screen's rows and this list have to grow in step, so each
        // duplication is paired with one insertion.
        rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(c), rows[c]);
    }
    // The last condition guarantees that row displayAt - 1 exists. With the display entry at 3,
    // row 2 is doubled.
    if (displayAt >= 1 && displayAt < menu->items.size() && rows.size() >= displayAt) {
        window.screen->duplicateMenuItem("BACKMENU", displayAt - 1);
        rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(displayAt - 1), rows[displayAt - 1]);
    }
    back->setItems(rows);
}

// ---------------------------------------------------------------------------------------------
// Opening and showing the pages

void OptionsScreens::openPage(const std::string& kind, FrontEndWindow& window) {
    focus = std::make_unique<frontend::ButtonFocus>(window.screen->window);
    // The whole record is kept, but each page's Back puts back only the fields that page edits.
    before = options;
    scene::UiScreen& screen = *window.screen;
    const std::string page = core::toLower(kind);
    if (page == "optionsgame") {
        openGame(window);
    } else if (page == "optionsaudio") {
        showAudio(window);
        // Starts the travel count at the present volume, so that opening the page does not set off
        // the test sound.
        lastSfx = options.sfx;
    } else if (page == "optionswheel") {
        // The wheel page edits this copy alone; the record changes only on DONE.
        wheel = options;
        focus->focus("DONE_BUT");
        showWheel(window);
    } else if (page == "optionsvoice") {
        // "none" is the record's word for no device and is shown as game text; other device names
        // appear as they are stored. This page only displays them.
        const auto device = [&](const std::string& name) { return name == "none" ? line(kVoiceNone) : name; };
        screen.setText("INPUT", device(options.voiceInput));
        screen.setText("OUTPUT", device(options.voiceOutput));
    } else if (page == "optionsdisplay") {
        openDisplay(window);
    } else if (page == "optionsgraphics") {
        screen.setText("RESET_BUT", line(kResetCaption));
        // Track detail slides in this member and reaches the record on DONE, while brightness is
        // written directly.
        detail = options.trackDetail;
        showGraphics(window);
    }
    // Done last, because the page set-up above may hide buttons and move the focus.
    showFocus(window);
}

void OptionsScreens::openGame(FrontEndWindow& window) {
    scene::UiScreen& screen = *window.screen;
    // The selector needs both a filled language list and a window that has the row; otherwise
    // everything belonging to the row is hidden.
    if (!languages.empty() && screen.window.find("VIB_BUT")) {
        // The game's vibration row becomes the language selector.
        screen.setText("VIB_BUT", assets::language().label);
        language = assets::language().id;
    } else {
        for (const assets::UiElement& element : screen.window.elements) {
            // Matches by part of the id, ignoring case, so the row's caption, button and value go
            // together.
            if (core::toUpper(element.id).find("VIB") == std::string::npos)
                continue;
            screen.setVisible(element.id, false);
            focus->setHidden(element.id, true);
        }
        // Joins the ends of the column past the hidden row, so that Up from AUTO_BUT and Down from
        // DON_BUT wrap to each other.
        focus->setNeighbour("AUTO_BUT", UiCode::Up, "DON_BUT");
        focus->setNeighbour("DON_BUT", UiCode::Down, "AUTO_BUT");
    }
    focus->focus("DON_BUT");
    // The slider works on this member, so leaving with Back needs no undo of a half-made steering
    // change.
    steering = options.steeringSensitivity;
    showGame(window);
}

void OptionsScreens::showGame(FrontEndWindow& window) const {
    scene::UiScreen& screen = *window.screen;
    screen.setText("AUTO", yesNo(options.autoGears));
    screen.setText("MAP", yesNo(options.trackMap));
    screen.setText("AIDS", yesNo(options.driverAids));
    screen.setText("UNITS", line(kMph + (options.kph ? 1 : 0)));
    screen.setText("DIFF", line(options.aiDifficulty != 0 ? kHard : kNormal));
    // Shows the working value, which can differ from the record until DONE.
    screen.setValue("STEERING", steering);
    if (!languages.empty())
        screen.setText("VIB", languages[languageIndex()].name);
}

void OptionsScreens::showAudio(FrontEndWindow& window) const {
    window.screen->setValue("MUSIC", options.music);
    window.screen->setValue("SFX", options.sfx);
    window.screen->setValue("SPEECH", options.speech);
}

void OptionsScreens::showGraphics(FrontEndWindow& window) const {
    scene::UiScreen& screen = *window.screen;
    screen.setValue("BRIGHT", options.brightness);
    screen.setValue("DETAIL", detail);
    screen.setText("SHADOWS", yesNo(options.shadows));
    screen.setText("MOBLUR", yesNo(options.motionBlur));
    screen.setText("GLOW", yesNo(options.lightFlares));
    screen.setText("DOF", yesNo(options.depthOfField));
    screen.setText("REFLECTION",
                   line(kReflectionsOff + static_cast<std::size_t>(std::clamp(options.reflections, 0, kHighestReflections))));
}

void OptionsScreens::showWheel(FrontEndWindow& window) const {
    scene::UiScreen& screen = *window.screen;
    const auto tick = [](bool on) { return on ? "UI_TICKBOX_YES" : "UI_TICKBOX_NO"; };
    screen.setTexture("TICK_STEERINGWHEEL", tick(wheel.useWheel));
    screen.setTexture("TICK_SPEED", tick(wheel.speedDependentSteering));
    screen.setTexture("TICK_FORCE", tick(wheel.forceFeedback));
    screen.setValue("STRENGTH", wheel.forceFeedbackStrength);
    screen.setValue("SENSITIVITY", wheel.steeringSensitivity);
}

void OptionsScreens::showDisplay(FrontEndWindow& window) const {
    std::pair<std::int32_t, std::int32_t> shown{0, 0};
    // The index survives a switch to full screen, so switching back to a window shows the size
    // chosen before.
    if (modeIndex < modes.size())
        shown = modes[modeIndex];
    // Full screen always runs at the desktop's size.
    if (fullscreen && desktopWidth > 0)
        shown = {desktopWidth, desktopHeight};
    // Large enough for any two 32-bit values: 11 characters each, 3 between them and the
    // terminator make 26.
    char size[32];
    std::snprintf(size, sizeof size, "%d X %d", shown.first, shown.second);
    window.screen->setText("SHADOWS", size);
    window.screen->setText("REFLECTION", displayText(fullscreen ? "fullscreen" : "window"));
    window.screen->setText("MOBLUR", yesNo(widescreen));
    showFocus(window);
}

void OptionsScreens::openDisplay(FrontEndWindow& window) {
    scene::UiScreen& screen = *window.screen;
    // Once BRIGHT_BUT has gone off screen its top is 1 or more, and the test then keeps the bands
    // from being shifted a second time in the same window.
    if (const assets::UiElement* bright = screen.window.find("BRIGHT_BUT"); bright && bright->y < 1)
        for (const Band& band : kDisplayBands)
            screen.moveElements(band.from, band.to, band.dy);

    // Takes the buttons of the unused rows out of the focus, so that the keys cannot land on
    // something the player cannot see.
    for (const char* id : {"BRIGHT_BUT", "DETAIL_BUT", "GLOW_BUT", "DOF_BUT", "RESET_BUT"})
        focus->setHidden(id, true);
    // Closes the remaining buttons into a ring, with DONE_BUT between the last row and the first.
    focus->setNeighbour("SHADOWS_BUT", UiCode::Up, "DONE_BUT");
    focus->setNeighbour("MOBLUR_BUT", UiCode::Down, "DONE_BUT");
    focus->setNeighbour("DONE_BUT", UiCode::Up, "MOBLUR_BUT");
    focus->setNeighbour("DONE_BUT", UiCode::Down, "SHADOWS_BUT");
    focus->focus("DONE_BUT");

    screen.setText("TITLE", displayText("title"));
    screen.setText("SHADOWS_BUT", displayText("resolution"));
    screen.setText("REFLECTION_BUT", displayText("mode"));
    screen.setText("MOBLUR_BUT", displayText("widescreen"));

    readModes();
    const auto has = [&](std::pair<std::int32_t, std::int32_t> size) {
        return std::find(modes.begin(), modes.end(), size) != modes.end();
    };
    // The desktop's size is offered even when no configuration layer lists it.
    if (desktopWidth > 0 && desktopHeight > 0 && !has({desktopWidth, desktopHeight}))
        modes.emplace_back(desktopWidth, desktopHeight);
    const auto current = chosenSize(options);
    // The size in use is added too, even if it is larger than the desktop; this is what guarantees
    // that the search for modeIndex finds it.
    if (!has(current))
        modes.push_back(current);
    // Sorts by width, then height, and must come before the search, since it moves entries: with
    // 1280x720 and 1920x1080 listed and 1600x900 in use, the index becomes 1.
    std::sort(modes.begin(), modes.end());
    modeIndex = static_cast<std::size_t>(std::find(modes.begin(), modes.end(), current) - modes.begin());
    fullscreen = options.fullscreen;
    widescreen = options.widescreen;
    showDisplay(window);
}

// The resolutions of "display.toml": a later layer's list replaces an earlier one; sizes larger
// than the desktop are left out.
void OptionsScreens::readModes() {
    modes.clear();
    for (const core::GameFiles::ConfigText& layer : core::GameFiles::readConfigLayers("display.toml")) {
        try {
            const toml::table file = core::parseConfig(layer.text, layer.source);
            const toml::node* list = file.get("resolutions");
            // A layer that does not mention resolutions leaves the earlier layer's list standing.
            if (!list)
                continue;
            // Reached only after the layer has parsed, so a file with broken syntax does not wipe
            // out the list gathered so far.
            modes.clear();
            for (const std::string& text : core::configList(*list)) {
                std::int32_t width = 0;
                std::int32_t height = 0;
                // readSize accepts signed numbers, so zero and negative sizes are dropped here. A
                // bad entry costs only itself, not the rest of the list.
                if (!readSize(text, width, height) || width <= 0 || height <= 0)
                    continue;
                // A desktop width below 1 means the platform reported no size, and then there is
                // nothing to measure against and every size is accepted.
                if (desktopWidth < 1 || (width <= desktopWidth && height <= desktopHeight))
                    modes.emplace_back(width, height);
            }
        } catch (const std::exception& error) {
            // Caught inside the loop, so that the layers after a faulty one are still read.
            core::logConfigFault(std::string(error.what()) + "; its resolutions are left out");
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Stepping the pages

int OptionsScreens::stepPage(const std::string& kind, FrontEndWindow& window, UiCode code,
                             const frontend::UiKeys& keys, float dt, frontend::UiSounds& sounds) {
    // No page has been opened yet, so there is nothing to step.
    if (!focus)
        return kStay;
    // The focus moves before the page sees the same code, so the page's own tests below already
    // work with the new button.
    if (focus->step(code)) {
        sounds.play("SELECT");
        showFocus(window);
    }
    const std::string page = core::toLower(kind);
    if (page == "optionsgame")
        return stepGame(window, code, keys, dt, sounds);
    if (page == "optionsaudio")
        return stepAudio(window, code, keys, dt, sounds);
    if (page == "optionsgraphics")
        return stepGraphics(window, code, keys, dt, sounds);
    if (page == "optionswheel")
        return stepWheel(window, code, keys, dt, sounds);
    if (page == "optionsdisplay")
        return stepDisplay(window, code, sounds);
    if (page == "optionsvoice")
        return stepVoice(code, sounds);
    return kStay;
}

int OptionsScreens::stepGame(FrontEndWindow& window, UiCode code, const frontend::UiKeys& keys, float dt,
                             frontend::UiSounds& sounds) {
    if (focused("SENSITIVITY_BUT"))
        steering = slide(steering, keys, dt);  // reaches the options on DONE
    // Toggles go into the record at once and are announced; steering and language stay in their
    // working members until DONE.
    if (isLeftRight(code)) {
        bool changed = true;
        if (focused("AUTO_BUT")) {
            options.autoGears = !options.autoGears;
        } else if (focused("MAP_BUT")) {
            options.trackMap = !options.trackMap;
        } else if (focused("UNITS_BUT")) {
            options.kph = !options.kph;
        } else if (focused("AIDS_BUT")) {
            options.driverAids = !options.driverAids;
        } else if (focused("DIFF_BUT")) {
            // Any non-zero difficulty counts as hard, in line with what showGame displays, so a
            // stored 2 goes to 0.
            options.aiDifficulty = options.aiDifficulty != 0 ? 0 : 1;
        } else if (focused("VIB_BUT") && languages.size() >= 2) {
            language = languages[cycled(languageIndex(), languages.size(), code)].id;
        } else {
            changed = false;
        }
        if (changed) {
            click(sounds);
            onChange();
        }
        showGame(window);
        return kStay;
    }
    showGame(window);
    if (code == UiCode::Back) {
        // Field by field, so that settings belonging to other pages are left alone. The language
        // needs no undo, as the record has not received it yet.
        options.autoGears = before.autoGears;
        options.trackMap = before.trackMap;
        options.kph = before.kph;
        options.driverAids = before.driverAids;
        options.aiDifficulty = before.aiDifficulty;
        options.steeringSensitivity = before.steeringSensitivity;
        onChange();
        click(sounds);
        return kBack;
    }
    if (code == UiCode::Select && focused("DON_BUT")) {
        options.steeringSensitivity = steering;
        // Written only when the choice differs from the language now running, so DONE on an
        // untouched selector leaves the record's language entry as it was.
        if (!languages.empty() && language != assets::language().id)
            options.language = language;
        click(sounds);
        return kDone;
    }
    return kStay;
}

int OptionsScreens::stepAudio(FrontEndWindow& window, UiCode code, const frontend::UiKeys& keys, float dt,
                              frontend::UiSounds& sounds) {
    if (focused("MUSIC_BUT"))
        options.music = slide(options.music, keys, dt);
    else if (focused("SFX_BUT"))
        options.sfx = slide(options.sfx, keys, dt);
    else if (focused("SPEECH_BUT"))
        options.speech = slide(options.speech, keys, dt);
    showAudio(window);
    onChange();  // every step, so that the volumes follow the sliders at once
    // Measures travel since the last test sound, in either direction: from 0.50 it plays once the
    // slider passes 0.57, and counting starts again from the value reached.
    if (std::fabs(options.sfx - lastSfx) > kSfxTestStep) {
        sounds.play("Warning");
        lastSfx = options.sfx;
    }
    if (code == UiCode::Select) {
        if (focused("DON_BUT")) {
            click(sounds);
            return kDone;
        }
        // Leaves for the playlist with the volumes as they now stand; unlike Back, nothing is
        // restored.
        if (focused("PLAYLIST")) {
            click(sounds);
            return kPlaylist;
        }
    } else if (code == UiCode::Back) {
        options.music = before.music;
        options.sfx = before.sfx;
        options.speech = before.speech;
        // The volumes were followed live, so the restored ones have to be announced as well.
        onChange();
        click(sounds);
        return kBack;
    }
    return kStay;
}

int OptionsScreens::stepGraphics(FrontEndWindow& window, UiCode code, const frontend::UiKeys& keys, float dt,
                                 frontend::UiSounds& sounds) {
    if (focused("BRIGHT_BUT"))
        options.brightness = slide(options.brightness, keys, dt);  // at once
    else if (focused("DETAIL_BUT"))
        detail = slide(detail, keys, dt);  // on DONE
    if (isLeftRight(code)) {
        bool changed = true;
        if (focused("SHADOWS_BUT")) {
            options.shadows = !options.shadows;
        } else if (focused("MOBLUR_BUT")) {
            options.motionBlur = !options.motionBlur;
        } else if (focused("GLOW_BUT")) {
            options.lightFlares = !options.lightFlares;
        } else if (focused("DOF_BUT")) {
            options.depthOfField = !options.depthOfField;
        } else if (focused("REFLECTION_BUT")) {
            // Clamped before the cast because a negative value would turn into a huge index. Right
            // from 3 gives (3 + 1) % 4 = 0, and Left from 0 gives 3.
            const int reflections = std::clamp(options.reflections, 0, kHighestReflections);
            options.reflections = static_cast<std::int32_t>(cycled(static_cast<std::size_t>(reflections),
                                                          kHighestReflections + 1, code));
        } else {
            changed = false;
        }
        if (changed) {
            click(sounds);
            onChange();
        }
        showGraphics(window);
        return kStay;
    }
    if (code == UiCode::Select) {
        if (focused("RESET_BUT")) {
            const game::Options defaults;
            // The working detail is reset along with the record; otherwise the slider would keep
            // its old place and DONE would write that back.
            detail = defaults.trackDetail;
            copyGraphics(options, defaults);
            click(sounds);
            onChange();
        }
        showGraphics(window);
        if (focused("DONE_BUT")) {
            options.trackDetail = detail;
            click(sounds);
            return kDone;
        }
        return kStay;
    }
    showGraphics(window);
    if (code == UiCode::Back) {
        // Also undoes a RESET made on this visit, since the snapshot dates from the opening of the
        // page.
        copyGraphics(options, before);
        onChange();
        click(sounds);
        return kBack;
    }
    return kStay;
}

int OptionsScreens::stepWheel(FrontEndWindow& window, UiCode code, const frontend::UiKeys& keys, float dt,
                              frontend::UiSounds& sounds) {
    if (focused("STRENGTH_BUT"))
        wheel.forceFeedbackStrength = slide(wheel.forceFeedbackStrength, keys, dt);
    else if (focused("SENSITIVITY_BUT"))
        wheel.steeringSensitivity = slide(wheel.steeringSensitivity, keys, dt);
    // Here the tick boxes answer to Select and not to Left and Right, so every other code only
    // redraws the page or leaves it.
    if (code != UiCode::Select) {
        showWheel(window);
        if (code == UiCode::Back) {
            click(sounds);
            return kBack;  // the working copy is dropped
        }
        return kStay;
    }
    if (focused("STEERINGWHEEL_BUT"))
        wheel.useWheel = !wheel.useWheel;
    else if (focused("SPEEDSENSITIVE_BUT"))
        wheel.speedDependentSteering = !wheel.speedDependentSteering;
    else if (focused("FORCE_BUT"))
        wheel.forceFeedback = !wheel.forceFeedback;
    click(sounds);
    if (focused("DONE_BUT")) {
        // Only the page's five fields are taken over from the copy. The steering sensitivity is
        // the same field that the game page edits.
        options.useWheel = wheel.useWheel;
        options.speedDependentSteering = wheel.speedDependentSteering;
        options.forceFeedback = wheel.forceFeedback;
        options.forceFeedbackStrength = wheel.forceFeedbackStrength;
        options.steeringSensitivity = wheel.steeringSensitivity;
        onChange();
        return kDone;
    }
    showWheel(window);
    return kStay;
}

int OptionsScreens::stepDisplay(FrontEndWindow& window, UiCode code, frontend::UiSounds& sounds) {
    if (isLeftRight(code)) {
        if (focused("SHADOWS_BUT")) {
            if (fullscreen || modes.empty()) {
                sounds.play("NO");  // full screen always uses the desktop's size
            } else {
                // The list is known not to be empty here, so size() - 1 cannot wrap; the min
                // brings an index past the end back to the last entry.
                modeIndex = cycled(std::min(modeIndex, modes.size() - 1), modes.size(), code);
                click(sounds);
            }
        } else if (focused("REFLECTION_BUT")) {
            fullscreen = !fullscreen;
            click(sounds);
        } else if (focused("MOBLUR_BUT")) {
            widescreen = !widescreen;
            click(sounds);
        }
        showDisplay(window);
        return kStay;
    }
    // Changes so far exist only in the working members, which is why Back below has nothing to
    // restore.
    showDisplay(window);
    if (code == UiCode::Select && focused("DONE_BUT")) {
        click(sounds);
        // The old state has to be read before the record is overwritten, for the comparison that
        // sets displayChanged.
        const auto was = chosenSize(options);
        const bool wasFullscreen = options.fullscreen;
        const bool wasWidescreen = options.widescreen;
        // The chosen window size is stored in full screen as well, although the page shows the
        // desktop's size then.
        if (modeIndex < modes.size()) {
            options.width = modes[modeIndex].first;
            options.height = modes[modeIndex].second;
        }
        options.fullscreen = fullscreen;
        options.widescreen = widescreen;
        // A record of 0 by 0 already meant the default size: taking that size changes nothing.
        if (chosenSize(options) != was || options.fullscreen != wasFullscreen || options.widescreen != wasWidescreen)
            displayChanged = true;
        return kDone;
    }
    if (code == UiCode::Back)
        return kBack;  // nothing was applied
    return kStay;
}

// The page edits nothing, so DONE and Back differ only in the result they return.
int OptionsScreens::stepVoice(UiCode code, frontend::UiSounds& sounds) const {
    if (code == UiCode::Back) {
        click(sounds);
        return kBack;
    }
    if (code == UiCode::Select && focused("DON_BUT")) {
        click(sounds);
        return kDone;
    }
    return kStay;
}

}  // namespace play
