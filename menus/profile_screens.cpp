/*
 * Steps the player through naming a profile and picking a logo and phone, holding each choice
 * until it is accepted. The caller opens a screen, then passes it one input code at a time and
 * acts on the returned result. The keyboard needs its text set by start or ask before it is
 * opened, because opening draws that text at once. Buttons and the real keyboard edit the same
 * text and share the same case flags, and the text becomes a stored name only when it is accepted
 * and passes the word lists.
 */
#include "menus/profile_screens.h"

#include <cmath>
#include <exception>

#include "core/game_files.h"
#include "core/log.h"
#include "core/text.h"
#include "views/front_end_window.h"

namespace tarnvale {

namespace {

using frontend::UiCode;

// Game text lines.
constexpr std::size_t kPlayerStart = 167;
constexpr std::size_t kCrewStart = 169;
constexpr std::size_t kPlayerInstruction = 472;
constexpr std::size_t kCrewInstruction = 473;

// The logo menu of the game's window has one item more than there are logos.
constexpr std::size_t kLogoItems = 20;
// A zero-based index: the nineteenth of the twenty items.
constexpr std::size_t kLogoDropped = 18;

constexpr char32_t kBackspace = 8;

// Key colours, red, green, blue and alpha.
constexpr float kBlue[4] = {0, 180 / 255.0f, 1, 1};
constexpr float kYellow[4] = {236 / 255.0f, 236 / 255.0f, 1 / 255.0f, 1};
constexpr float kRed[4] = {128 / 255.0f, 0, 0, 200 / 255.0f};
constexpr float kBox[4] = {0, 0, 0, 175 / 255.0f};
constexpr float kFocusedBox[4] = {64 / 255.0f, 64 / 255.0f, 64 / 255.0f, 175 / 255.0f};

// These tests cover ASCII only, so an accented letter such as code 233 counts as neither letter
// nor digit. That keeps every character of a typed name to one byte.
bool isUpper(char32_t c) { return c >= 'A' && c <= 'Z'; }
bool isLower(char32_t c) { return c >= 'a' && c <= 'z'; }
bool isLetter(char32_t c) { return isUpper(c) || isLower(c); }
bool isDigit(char32_t c) { return c >= '0' && c <= '9'; }
char32_t lower(char32_t c) { return isUpper(c) ? c - 'A' + 'a' : c; }
char32_t upper(char32_t c) { return isLower(c) ? c - 'a' + 'A' : c; }

// A word list of the game: one word a line, lower-cased, blank lines dropped.
void readWords(const core::GameFiles& files, const std::string& name, std::vector<std::string>& words) {
    const auto bytes = files.read(name);
    if (!bytes)
        return;
    // Cleared only once the file has been read, so a missing file leaves the list as it was.
    words.clear();
    std::string piece;
    // A line ending in both \r and \n calls this twice; the second piece is empty and is dropped.
    const auto keep = [&] {
        std::string word = core::toLower(core::trim(piece));
        if (!word.empty())
            words.push_back(std::move(word));
        piece.clear();
    };
    for (unsigned char c : *bytes) {
        if (c == '\r' || c == '\n')
            keep();
        else
            piece += static_cast<char>(c);
    }
    // The last line may have no line end after it.
    keep();
}

// A word matches anywhere in the text: "bad" is found in "sinbad1". An empty word would match
// every name, which is why readWords must drop blank lines.
bool holdsAny(const std::string& text, const std::vector<std::string>& words) {
    for (const std::string& word : words)
        if (text.find(word) != std::string::npos)
            return true;
    return false;
}

}  // namespace

// The lines are held by reference, so the caller's vector must outlive this object.
ProfileScreens::ProfileScreens(const std::vector<std::string>& gameLines, std::string folder)
    : lines(gameLines), gameFolder(std::move(folder)) {}

std::string ProfileScreens::line(std::size_t n) const { return n < lines.size() ? lines[n] : std::string(); }

void ProfileScreens::start() {
    name.clear();
    crewName.clear();
    logo = 0;
    phone = 0;
    ask(kPlayerName, false);
}

void ProfileScreens::ask(Entry asked, bool keepName) {
    entry = asked;
    if (entry == kCrewName)
        text = line(kCrewStart);
    else
        text = keepName && !name.empty() ? name : line(kPlayerStart);
    // The starting text is only a suggestion: the first character typed replaces it, while DONE
    // accepts it as it stands.
    replaceText = true;
    capsLock = false;
    shiftOnce = false;
}

// Shift and caps lock cancel out: with both or neither the letter is lower case, with just one it
// is upper case.
char32_t ProfileScreens::keyCase(char32_t letter, bool shifted) const {
    return shifted == capsLock ? lower(letter) : upper(letter);
}

void ProfileScreens::openKeyboard(play::FrontEndWindow& window) {
    // Until this is set, stepKeyboard ignores every code and show writes only the two texts.
    focus = std::make_unique<frontend::ButtonFocus>(window.screen->window);
    for (const char* id : {"SELECTC", "SYMBOLS_TEXT", "STRING_SMALL"})
        window.screen->setVisible(id, false);
    show(window);
}

void ProfileScreens::show(play::FrontEndWindow& window) const {
    scene::UiScreen& screen = *window.screen;
    screen.setText("INSTRUCTION", line(entry == kCrewName ? kCrewInstruction : kPlayerInstruction));
    screen.setText("STRING", text);
    if (!focus)
        return;
    const bool shifted = shiftOnce || shiftHeld;
    for (const std::string& id : focus->order) {
        const std::string key = core::toUpper(id);
        bool enabled = true;
        if (key == "SPACE") {
            enabled = entry == kCrewName;
        } else if (key == "DONE") {
            // Shows the same rule that stepKeyboard applies when DONE is pressed.
            enabled = !text.empty();
        } else if (key.size() == 2 && key[0] == 'B') {
            // The second character of a two-character id is what the key types: "B7" types 7. Only
            // letters get a new caption, since only they change with shift.
            const char32_t c = static_cast<unsigned char>(key[1]);
            if (isLetter(c)) {
                std::string caption;
                core::appendUtf8(caption, keyCase(c, shifted));
                screen.setText(id, caption);
            }
            enabled = isLetter(c) || isDigit(c) || (c == ' ' && entry == kCrewName);
        }
        const bool focused = focus->focused(id);
        screen.setTextColour(id, enabled ? kBlue : kRed);
        screen.setHighTextColour(id, enabled ? kYellow : kRed);
        screen.setColour(id, focused ? kFocusedBox : kBox);
        screen.setHighlighted(id, focused);
    }
}

bool ProfileScreens::allowed(char32_t c) const {
    return isLetter(c) || isDigit(c) || (c == ' ' && entry == kCrewName);
}

void ProfileScreens::add(char32_t c, frontend::UiSounds& sounds) {
    // Tested before the starting text is cleared, so a refused character doesn't wipe it.
    if (!allowed(c)) {
        sounds.play("NO");
        return;
    }
    // Comes before the length test, so a long starting text can't block the first character.
    if (replaceText) {
        text.clear();
        replaceText = false;
    }
    // A sixteenth character is ignored without a sound.
    if (text.size() >= kMaxLength)
        return;
    text += static_cast<char>(c);
    sounds.play("CLICK");
}

std::size_t ProfileScreens::erase() {
    if (!text.empty())
        text.pop_back();
    return text.size();
}

void ProfileScreens::type(play::FrontEndWindow& window, char32_t c, frontend::UiSounds& sounds) {
    // A typed letter already carries the real shift key in its case, so shiftHeld isn't consulted
    // here. With caps lock on, a typed 'A' gives true == true and becomes 'a'.
    if (isLetter(c))
        c = (shiftOnce || isUpper(c)) == capsLock ? lower(c) : upper(c);
    shiftOnce = false;
    if (c == kBackspace) {
        // The real backspace takes the whole starting text at once.
        if (replaceText) {
            text.clear();
            replaceText = false;
        } else {
            erase();
        }
        sounds.play("CLICK");
    } else {
        add(c, sounds);
    }
    show(window);
}

void ProfileScreens::setShiftHeld(play::FrontEndWindow& window, bool held, frontend::UiSounds& sounds) {
    // Repeated reports of the same state neither click again nor redraw.
    if (held == shiftHeld)
        return;
    if (held) {
        // The held key takes over from a pending one-time shift, so letters aren't still shifted
        // after its release.
        shiftOnce = false;
        sounds.play("CLICK");
    }
    shiftHeld = held;
    show(window);
}

int ProfileScreens::stepKeyboard(play::FrontEndWindow& window, UiCode code, frontend::UiSounds& sounds) {
    if (!focus)
        return kStay;
    switch (code) {
    case UiCode::Back:
        return kBack;
    case UiCode::Select2:
        // A pending one-time shift is cancelled first; only the next press reaches caps lock.
        if (shiftOnce)
            shiftOnce = false;
        else
            capsLock = !capsLock;
        sounds.play("CLICK");
        break;
    case UiCode::Up:
    case UiCode::Down:
    case UiCode::Left:
    case UiCode::Right:
        if (focus->step(code))
            sounds.play("SELECT");
        break;
    case UiCode::Select: {
        const std::string key = core::toUpper(focus->current);
        // The one-time shift ends with any selected key, so its former state is saved for the
        // letter's case and for SHIFT to toggle.
        const bool wasShifted = shiftOnce;
        shiftOnce = false;
        if (key == "BACKSPACE") {
            // The on-screen key takes one character, of the starting text too.
            replaceText = false;
            erase();
            sounds.play("CLICK");
        } else if (key == "DONE") {
            if (text.empty()) {
                sounds.play("NO");
            } else {
                sounds.play("CLICK");
                // A refused name returns before it is stored, and the text stays for the player to
                // edit.
                if (badName(text))
                    return kBadName;
                (entry == kCrewName ? crewName : name) = text;
                return kAccepted;
            }
        } else if (key == "SHIFT") {
            shiftOnce = !wasShifted;
            sounds.play("CLICK");
        } else if (key == "SPACE") {
            add(' ', sounds);
        } else if (key.size() == 2 && key[0] == 'B') {
            const char32_t c = static_cast<unsigned char>(key[1]);
            add(isLetter(c) ? keyCase(c, wasShifted || shiftHeld) : c, sounds);
        }
        break;
    }
    default:
        return kStay;
    }
    show(window);
    return kStay;
}

void ProfileScreens::loadWords() {
    // Set before reading, so a failed load is not tried again for each name.
    wordsLoaded = true;
    try {
        core::GameFiles files(gameFolder);
        files.mount("scripts.dat");
        readWords(files, "profanities.txt", badWords);
        readWords(files, "nonprofanities.txt", goodWords);
    } catch (const std::exception&) {
        // Without the archive there are no word lists; the line below says so.
    }
    if (badWords.empty())
        core::log(2, "profiles: no profanities.txt; names are not checked");
}

// If "bad" is a listed word, "Bad Man 1" is reduced to "badman1" and refused, unless a good word
// such as "badman" is also found in it.
bool ProfileScreens::badName(const std::string& candidate) {
    if (!wordsLoaded)
        loadWords();
    if (badWords.empty())
        return false;
    // Spaces and anything else but letters and digits are dropped before matching.
    std::string reduced;
    for (unsigned char c : candidate)
        if (isLetter(c) || isDigit(c))
            reduced += static_cast<char>(lower(c));
    if (!holdsAny(reduced, badWords))
        return false;
    return !holdsAny(reduced, goodWords);  // a good word excuses every bad word of the name
}

void ProfileScreens::openLogo(play::FrontEndWindow& window) {
    frontend::Menu* menu = window.menus->find("MENU");
    if (!menu)
        return;
    // The count guards against dropping twice: after the first time 19 items remain, and reopening
    // the same menu removes nothing.
    if (menu->items.size() == kLogoItems)
        window.eraseMenuItemAt("MENU", kLogoDropped);
    // The size is read again after the removal, so a remembered logo past the shortened list falls
    // back to the first item.
    menu->select(logo >= 0 && logo < static_cast<std::int32_t>(menu->items.size()) ? logo : 0);
}

int ProfileScreens::stepLogo(play::FrontEndWindow& window, UiCode code) {
    if (code == UiCode::Back)
        return kBack;
    if (code != UiCode::Select)
        return kStay;
    const frontend::Menu* menu = window.menus->find("MENU");
    // Leaving with Back never gets here, so the earlier choice stays.
    logo = menu && !menu->items.empty() ? menu->selected : 0;
    return kAccepted;
}

void ProfileScreens::openPhone(play::FrontEndWindow& window) {
    for (const char* id : {"MOBILENAMES", "PHONEMENU"})
        if (frontend::Menu* menu = window.menus->find(id))
            menu->select(phone);
}

int ProfileScreens::stepPhone(play::FrontEndWindow& window, UiCode code) {
    frontend::Menu* names = window.menus->find("MOBILENAMES");
    frontend::Menu* pictures = window.menus->find("PHONEMENU");
    // The name list leads and the picture list follows. This runs before the code is looked at, so
    // the two agree even on the step that accepts.
    if (names && pictures && names->selected != pictures->selected)
        pictures->select(names->selected);
    if (code == UiCode::Back)
        return kBack;
    if (code != UiCode::Select || !names)
        return kStay;
    const frontend::MenuItem* item = names->selectedItem();
    if (!item)
        return kStay;
    // The item's value as a whole number; a value no 32-bit number holds counts as 0.
    const float value = std::trunc(item->value);
    // The upper bound is strict because 2147483648 is one past the largest 32-bit value, and a
    // float can't hold 2147483647 exactly. Not-a-number fails both comparisons and gives 0 too.
    phone = value >= -2147483648.0f && value < 2147483648.0f ? static_cast<std::int32_t>(value) : 0;
    return kAccepted;
}

}  // namespace tarnvale
