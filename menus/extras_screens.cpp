/*
 * Fills and steps three menu pages on a window the caller passes in: a table of lap records, the
 * paged credits and a four-letter code entry. Each page has an open method that resets its state
 * and draws it, to be called first, and a step method that takes one input code and returns a
 * Result. Captions are looked up by number in the game text, while records come from the file
 * lapRecordsPath names, read again when the shown district changes. After kMatched the caller
 * finds the cheat in effect, message and texts.
 */
#include "menus/extras_screens.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "core/config.h"
#include "core/game_files.h"
#include "core/log.h"
#include "core/text.h"
#include "gamedata/lap_records.h"
#include "session/race_time.h"
#include "views/front_end_window.h"

namespace tarnvale {

namespace {

using frontend::UiCode;

// Lap records: nine districts of twelve routes after slot 0, which belongs to none.
constexpr int kDistricts = 9;
constexpr int kRows = 12;
constexpr std::size_t kDistrictCaption = 576;
// The row captions of a district, in row order.
constexpr std::size_t kRouteCaptions[kRows] = {586, 587, 588, 589, 590, 591, 592, 593, 599, 600, 601, 1972};
// The row whose routes keep points instead of a lap time.
constexpr int kPointsRow = 8;
// A time of this many seconds or more is no record.
constexpr float kNoTime = 300;
constexpr std::size_t kCarCaption = 211;
// The car number is the last field of each 40-byte record after the 8-byte header.
constexpr std::size_t kHeaderSize = 8;
constexpr std::size_t kRecordSize = 40;
constexpr std::size_t kCarField = 36;

// The credits pages: inclusive ranges of game text lines.
struct Page {
    std::size_t first, last;
};
constexpr Page kPages[] = {{780, 873}, {874, 1099}, {1100, 1310}, {1311, 1484}};
// Must equal the number of entries in kPages: it bounds the index in showCredits and wraps the
// page turn in stepCredits.
constexpr int kPageCount = 4;

// The letters string must hold this many characters, because showLetters and stepCheats index it
// by slot without a check.
constexpr int kLetterSlots = 4;
// The dial of a cheat letter: "A" to "Z", then ".", then round again.
const std::string kDial = "ABCDEFGHIJKLMNOPQRSTUVWXYZ.";

// Reads four bytes, lowest first, so the bytes 05 01 00 00 give 261. The caller must make sure
// that at + 3 lies inside the vector.
std::uint32_t wordAt(const std::vector<unsigned char>& bytes, std::size_t at) {
    return static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
           static_cast<std::uint32_t>(bytes[at + 2]) << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

// The whole points of a record, with a damaged value (not finite, beyond int) held in range.
int wholePoints(float value) {
    // The test comes before the cast, since converting a NaN, an infinity or a value beyond int to
    // int is undefined. The clamp is done in double, which holds both int limits exactly; a float
    // would round the upper one up out of range.
    if (!std::isfinite(value))
        return 0;
    return static_cast<int>(std::clamp(std::trunc(static_cast<double>(value)), -2147483648.0, 2147483647.0));
}

}  // namespace

// The text lines are held by reference, so the caller's vector must outlive this object. The path
// function is called at each read, so its answer may change between reads.
ExtrasScreens::ExtrasScreens(const std::vector<std::string>& gameLines, std::function<std::string()> recordsPath)
    : lines(gameLines), lapRecordsPath(std::move(recordsPath)) {}

std::string ExtrasScreens::line(std::size_t n) const { return n < lines.size() ? lines[n] : std::string(); }

// ---------------------------------------------------------------------------------------------
// Lap records

void ExtrasScreens::openHiScores(play::FrontEndWindow& window) {
    std::vector<frontend::MenuItem> items;
    std::vector<std::string> captions;
    for (int i = 0; i < kDistricts; ++i) {
        frontend::MenuItem item;
        item.caption = line(kDistrictCaption + static_cast<std::size_t>(i));
        item.value = static_cast<float>(i);
        item.action = "district";
        captions.push_back(item.caption);
        items.push_back(std::move(item));
    }
    window.screen->setMenuCaptions("M_TRACK", captions);
    if (frontend::Menu* menu = window.menus->find("M_TRACK")) {
        menu->setItems(items);
        menu->select(0);
    }
    // No district has the number -1, so showDistrict cannot return early here and the records file
    // is read afresh at each opening.
    shownDistrict = -1;
    showDistrict(window);
}

void ExtrasScreens::showDistrict(play::FrontEndWindow& window) {
    const frontend::Menu* menu = window.menus->find("M_TRACK");
    const std::int32_t district = menu && menu->selected > 0 ? menu->selected : 0;
    // stepHiScores calls this on each step, so the file is read and the columns are rebuilt just
    // when the selection has changed.
    if (district == shownDistrict)
        return;
    shownDistrict = district;

    std::vector<assets::LapRecord> records;
    std::vector<std::uint32_t> cars;
    const std::string path = lapRecordsPath ? lapRecordsPath() : std::string();
    if (!path.empty()) {
        if (const auto bytes = core::GameFiles::readFile(path)) {
            try {
                // When the parse throws, records stays empty: names show as "-", times as dashes
                // and points as 0, while the car column can still be filled.
                records = assets::parseHighScores(*bytes);
            } catch (const std::exception& error) {
                core::log(2, std::string("hi-scores: ") + error.what());
            }
            // The car numbers are read from the raw bytes, so a damaged file still gives them.
            for (std::size_t k = 0; kHeaderSize + kRecordSize * (k + 1) <= bytes->size(); ++k)
                cars.push_back(wordAt(*bytes, kHeaderSize + kRecordSize * k + kCarField));
        }
    }

    std::vector<std::string> columns[4];
    for (int row = 0; row < kRows; ++row) {
        // The 1 skips slot 0. District 2, row 3 is slot 2 * 12 + 1 + 3 = 28, and the last slot
        // used is 8 * 12 + 1 + 11 = 108. A short file leaves the higher slots without a record.
        const auto slot = static_cast<std::size_t>(district * kRows + 1 + row);
        const assets::LapRecord* record = slot < records.size() ? &records[slot] : nullptr;
        columns[0].push_back(line(kRouteCaptions[row]));
        columns[1].push_back(record ? record->name : "-");
        if (row == kPointsRow) {
            columns[2].push_back(core::withThousands(record ? wholePoints(record->time) : 0));
        } else {
            const float time = record ? record->time : kNoTime;
            // A missing record is given kNoTime and so fails this test. Zero, negative and NaN
            // times fail it too, and all of these show dashes.
            columns[2].push_back(time > 0 && time < kNoTime ? game::formatRaceTime(time) : "--:--:--");
        }
        const std::uint32_t car = slot < cars.size() ? cars[slot] : 0;
        columns[3].push_back(car >= 1 ? line(kCarCaption + car) : "-");
    }

    for (int i = 0; i < 4; ++i) {
        const std::string id = "M_COL" + std::to_string(i + 1);
        frontend::Menu* column = window.menus->find(id);
        // The selected row is noted before the items are replaced and selected again afterwards,
        // so the player stays on the same row when the district changes.
        const int kept = column && column->selected > 0 ? column->selected : 0;
        std::vector<frontend::MenuItem> items;
        for (const std::string& cell : columns[i]) {
            frontend::MenuItem item;
            item.caption = cell;
            item.action = "row";
            items.push_back(std::move(item));
        }
        if (column)
            column->setItems(items);
        window.screen->setMenuCaptions(id, columns[i]);
        if (i == 1)
            window.screen->state(id).fitCaptions = true;  // long holder names end in "..."
        if (column)
            column->select(kept);
    }
}

int ExtrasScreens::stepHiScores(play::FrontEndWindow& window, UiCode code) {
    // Runs before the code is looked at, so the columns follow a selection that has moved in
    // "M_TRACK" since the last step.
    showDistrict(window);
    return code == UiCode::Back ? kBack : kStay;
}

// ---------------------------------------------------------------------------------------------
// Credits

void ExtrasScreens::openCredits(play::FrontEndWindow& window) {
    creditsPage = 0;
    window.screen->state("CREDITS").wrap = true;
    showCredits(window);
}

void ExtrasScreens::showCredits(play::FrontEndWindow& window) const {
    // creditsPage is a public field, so it is clamped before it is used as an index.
    const Page& page = kPages[std::clamp(creditsPage, 0, kPageCount - 1)];
    const bool last = creditsPage == kPageCount - 1;
    std::string text;
    for (std::size_t n = page.first; n <= page.last; ++n) {
        // The last page keeps the blank lines of the third, line for line.
        if (!(last && line(kPages[2].first + (n - page.first)).empty()))
            text += line(n);
        // Added for a blanked line too, so the lines below it keep their height on the page.
        text += '\n';
    }
    window.screen->setText("CREDITS", text);
    // The pages share one text element, so without this a new page would open at the old one's
    // scroll position.
    window.screen->state("CREDITS").scroll = 0;
}

int ExtrasScreens::stepCredits(play::FrontEndWindow& window, UiCode code, frontend::UiSounds& sounds) {
    if (code == UiCode::Select) {
        sounds.play("CLICK");
        creditsPage = (creditsPage + 1) % kPageCount;
        showCredits(window);
        return kStay;
    }
    return code == UiCode::Back ? kBack : kStay;
}

// ---------------------------------------------------------------------------------------------
// Cheat entry

void ExtrasScreens::openCheats(play::FrontEndWindow& window) {
    focus = std::make_unique<frontend::ButtonFocus>(window.screen->window);
    focus->focus("L1");
    letters = "AAAA";
    showLetters(window);
}

int ExtrasScreens::focusedSlot() const {
    // The button names count from 1 and the slots from 0, so "L3" is slot 2.
    for (int i = 0; i < kLetterSlots; ++i)
        if (focus && focus->focused("L" + std::to_string(i + 1)))
            return i;
    return -1;
}

void ExtrasScreens::showLetters(play::FrontEndWindow& window) const {
    scene::UiScreen& screen = *window.screen;
    for (int i = 0; i < kLetterSlots; ++i) {
        const std::string n = std::to_string(i + 1);
        const bool focused = focus && focus->focused("L" + n);
        screen.setText("L" + n, std::string(1, letters[static_cast<std::size_t>(i)]));
        screen.setHighlighted("L" + n, focused);
        screen.setVisible("TOPARROW" + n, focused);
        screen.setVisible("BOTTOMARROW" + n, focused);
    }
}

int ExtrasScreens::stepCheats(play::FrontEndWindow& window, UiCode code, frontend::UiSounds& sounds) {
    // The focus is made in openCheats; until then no code has an effect, not even Back.
    if (!focus)
        return kStay;
    switch (code) {
    case UiCode::Back:
        return kBack;
    case UiCode::Left:
    case UiCode::Right:
        if (focus->step(code))
            sounds.play("SELECT");
        break;
    case UiCode::Up:
    case UiCode::Down:
        if (const int slot = focusedSlot(); slot >= 0) {
            char& letter = letters[static_cast<std::size_t>(slot)];
            // A character that is not on the dial makes find return npos, which the min turns into
            // the last place, that of ".".
            const std::size_t at = std::min(kDial.find(letter), kDial.size() - 1);
            const std::size_t count = kDial.size();
            // With 27 characters, Up from "." gives 27 % 27 = 0, "A", and Down from "A" gives 26 %
            // 27 = 26, ".". Adding count before subtracting 1 keeps the unsigned index from
            // wrapping below zero.
            letter = kDial[code == UiCode::Up ? (at + 1) % count : (at + count - 1) % count];
            sounds.play("SELECT");
        }
        break;
    case UiCode::Select:
        // This case returns without reaching the redraw below the switch, so it draws the letters
        // itself.
        showLetters(window);
        sounds.play("CLICK");
        return checkCode(sounds);
    default:
        break;
    }
    showLetters(window);
    return kStay;
}

// Looks the dialled code up in "cheats.toml": the first entry whose "code" is exactly the four
// letters is the match.
int ExtrasScreens::checkCode(frontend::UiSounds& sounds) {
    const auto bytes = core::GameFiles::readConfig("cheats.toml");
    if (!bytes)
        return kNoMatch;
    try {
        const toml::table file = core::parseConfig(std::string(bytes->begin(), bytes->end()), "cheats.toml");
        const toml::array* cheats = file["cheat"].as_array();
        if (!cheats)
            return kNoMatch;
        for (const toml::node& node : *cheats) {
            const toml::table* cheat = node.as_table();
            const toml::node* code = cheat ? cheat->get("code") : nullptr;
            // An entry without a code is passed over. The dial has capitals and "." alone, so a
            // code with a small letter cannot match.
            if (!code || core::configText(*code) != letters)
                continue;
            const toml::node* effectNode = cheat->get("effect");
            effect = effectNode ? core::configText(*effectNode) : std::string();
            const toml::node* messageNode = cheat->get("message");
            message = messageNode ? core::configInteger(*messageNode).value_or(0) : 0;
            // Cleared so that languages from an earlier match do not mix with this cheat's. A
            // failed lookup leaves the former effect, message and texts in place, so they are to
            // be read after kMatched only.
            texts.clear();
            if (const toml::table* table = (*cheat)["text"].as_table())
                for (const auto& [language, value] : *table)
                    texts[std::string(language.str())] = core::configText(value);
            sounds.play("WARNING");
            return kMatched;
        }
    } catch (const std::exception& error) {
        core::logConfigFault("config/" + std::string(error.what()) + "; no cheat is matched");
    }
    return kNoMatch;
}

std::string ExtrasScreens::cheatText(const std::string& language) const {
    // A text that is present but empty is returned as it is; English steps in just when the
    // language has no entry.
    if (const auto found = texts.find(language); found != texts.end())
        return found->second;
    if (const auto found = texts.find("english"); found != texts.end())
        return found->second;
    return "";
}

}  // namespace tarnvale
