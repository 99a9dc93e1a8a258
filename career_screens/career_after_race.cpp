/*
 * Steps three separate displays of a career's results, each opened first and then advanced at a
 * fixed 1/60 s. The summary walks an index through the queued awards and empties the queue after
 * the last. The tally runs an intro wait, then the markers' flight, then one count per queued
 * note, with the player moving from note to note. The popup counts a single change that must be
 * set before it is opened. Respect is only read here: the meters and numbers animate towards
 * results worked out from each note's old respect and amount.
 */
#include "career_screens/career_after_race.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "career_screens/career_text.h"
#include "core/text.h"
#include "gamedata/car_defs.h"
#include "ui/transition.h"
#include "views/front_end_window.h"

namespace tarnvale {

namespace {

// The step methods take no time argument, so the waits below last as long as stated when they are
// called 60 times a second.
constexpr float kStep = 1.0f / 60.0f;
constexpr float kFullMeter = 1500.0f;
constexpr float kGreen[4] = {50.0f / 255.0f, 1.0f, 50.0f / 255.0f, 1.0f};
constexpr float kRed[4] = {1.0f, 50.0f / 255.0f, 50.0f / 255.0f, 1.0f};

// The tally's timing: the respect icon blinks 2 s, markers leave 0.2 s apart per crew (the
// second slot 0.1 s after the first) and the first note follows the last arrival by 1 s.
constexpr float kIntroWait = 2.0f;
constexpr float kNotesWait = 1.0f;
// The icon is hidden for the first 0.2 s of each 0.3 s cycle and visible for the last 0.1 s.
constexpr float kIconBlinkCycle = 0.3f;
constexpr float kIconShown = 0.2f;
constexpr float kTitleBlinkCycle = 0.25f;
// The caption is visible up to this point of the cycle, but the title of a right blinks the other
// way round, visible after it.
constexpr float kTitleShown = 0.1f;
constexpr float kCaptionWait = 0.75f;
constexpr float kCountWait = 0.5f;
// The share of the remaining amount that moves in one step, so the count slows towards its end. An
// amount of 100 goes to 94, then 88.36, and falls below 1 after 75 steps, or 1.25 s.
constexpr float kCountShare = 0.06f;

// The popup waits 1.5 s, counts in steps of 10 while more than 50 is left, then of 0.5, and
// stays 2.5 s after the count, its exit transition starting for the last 0.75 s.
constexpr float kPopupWait = 1.5f;
constexpr float kPopupHold = 2.5f;
constexpr float kPopupExit = 0.75f;
constexpr float kPopupBigStep = 10.0f;
constexpr float kPopupSmallStep = 0.5f;
constexpr float kPopupBigRest = 50.0f;
// Lies just above the small step, so a rest of 0.5 ends the count at once instead of depending on
// an exact zero.
constexpr float kPopupDone = 0.6f;

constexpr const char* kPartTextures[10] = {"ui_suspension_on", "ui_backbox_on", "ui_nitro_on", "ui_turbo_on",
                                           "ui_wheel_on",      "ui_brake_on",   "ui_tyre_on",  "ui_ice_on",
                                           "ui_airfilter_on",  "ui_gears_on"};
// Everything that some kind of award shows. showAward hides them all first, so an element used by
// a new kind has to be added here or it stays on for the next award.
constexpr const char* kAwardElements[] = {"SPONSORNAME", "SPONSORTYPE", "CARLOGO", "LOGO",
                                          "LEADER",      "LEADERBORDER", "CREWPIC", "CREWBORDER"};
// The order matters: stepNote picks the row by the display code modulo 4.
constexpr const char* kRightTitles[4][2] = {
    {"ATTENDTITLE", "NUM1"}, {"RACETITLE", "NUM2"}, {"ILLEGALTITLE", "NUM3"}, {"HOSTTITLE", "NUM4"}};

// The slot is counted from 1 in the element's name: crew 3 with slot 0 gives COMP31, with slot 1
// COMP32.
std::string markerId(int crew, int slot) {
    return "COMP" + std::to_string(crew) + std::to_string(slot + 1);
}

// Share of a full meter: respect 750 gives 0.5, while 1500 and anything above it give 1.
float meterValue(float respect) {
    return std::min(respect / kFullMeter, 1.0f);
}

// A whole number with "+" in front from 1 up; negative numbers carry their own "-".
std::string signedText(int value) {
    return (value >= 1 ? "+" : "") + std::to_string(value);
}

// The display code of a note: gains 0-9, losses 10-19, rights gained 20-23, lost 24-27; an
// unknown kind counts as a gain in category 0.
int displayCode(const game::career::RespectNote& note) {
    // The ranges stay apart as long as a note's category is below 10 for gains and losses and
    // below 4 for rights. Kind 1 with category 3 gives 13, the one loss with a marker slot and a
    // speech line of its own.
    switch (note.kind) {
    case 0:
        return note.which;
    case 1:
        return 10 + note.which;
    case 2:
        return 20 + note.which;
    case 3:
        return 24 + note.which;
    default:
        return 0;
    }
}

// Checked before a note's crew is used as an array index. Crew 0 passes too, though the tally's
// meters and markers start at crew 1.
bool validCrew(int crew) {
    return crew >= 0 && crew < game::career::kCrewCount;
}

}  // namespace

CareerAfterRace::CareerAfterRace(const std::vector<std::string>& lines) : lines(lines) {}

std::string CareerAfterRace::line(int i) const {
    return careerLine(lines, i);
}

// ---- The summary page ----

std::string CareerAfterRace::carName(int car) const {
    // A car outside the table has no name, so the award's text keeps just its fixed part.
    if (car < 0 || car >= game::career::kCarModels)
        return {};
    const game::career::CareerCar& row = career->data->cars[static_cast<std::size_t>(car)];
    return careerMakeName(lines, *career->data, row.make) + " " + (row.def != nullptr ? row.def->displayName : row.name);
}

void CareerAfterRace::openSummary(play::FrontEndWindow& window, game::career::Career& bind) {
    career = &bind;
    award = 0;
    window.screen->setText("CASH", careerMoney(career->state.player.money));
    window.screen->setText("DATE", careerDate(career->state.date, lines));
    showAward(window);
}

void CareerAfterRace::showAward(play::FrontEndWindow& window) {
    scene::UiScreen& screen = *window.screen;
    for (const char* id : kAwardElements)
        screen.setVisible(id, false);
    // With nothing queued the page stays bare, and the next Select ends it.
    if (award >= career->awards.size())
        return;
    const game::career::Award& shown = career->awards[award];
    switch (shown.kind) {
    case 0:
        screen.setVisible("SPONSORTYPE", true);
        screen.setTexture("SPONSORTYPE", kPartTextures[std::clamp(shown.b, 0, 9)]);
        screen.setText("TYPE", line(537));
        screen.setText("COMMENT", carName(shown.c));
        break;
    case 1: {
        screen.setVisible("CARLOGO", true);
        // The index is limited for the logo alone. The comment below uses the award's own number,
        // for which carName returns an empty name if it is out of range.
        const auto& row = career->data->cars[static_cast<std::size_t>(std::clamp(shown.a, 0, game::career::kCarModels - 1))];
        screen.setTexture("CARLOGO", row.def != nullptr ? "ui_" + core::toLower(row.def->make) : std::string());
        screen.setText("TYPE", line(1788));
        screen.setText("COMMENT", line(1789) + carName(shown.a));
        break;
    }
    case 2:
        for (const char* id : {"LOGO", "LEADER", "LEADERBORDER"})
            screen.setVisible(id, true);
        screen.setTexture("LOGO", career->crewLogo(shown.a));
        screen.setTexture("LEADER", careerLeaderTexture(career, shown.a));
        screen.setText("TYPE", line(538));
        screen.setText("COMMENT", line(539));
        break;
    case 3:
    case 4: {
        screen.setVisible("CREWPIC", true);
        screen.setVisible("CREWBORDER", true);
        char texture[32];
        // Two digits at least: member 7 gives ui_crewmember_07. The prefix has 14 characters and
        // an int at most 11, so the buffer holds any number.
        std::snprintf(texture, sizeof texture, "ui_crewmember_%02d", shown.a);
        screen.setTexture("CREWPIC", texture);
        screen.setText("TYPE", line(shown.kind == 3 ? 540 : 541));
        const auto& mates = career->data->mates;
        const std::string mate =
            shown.a >= 0 && static_cast<std::size_t>(shown.a) < mates.size() ? mates[static_cast<std::size_t>(shown.a)].name
                                                                            : std::string();
        screen.setText("COMMENT", mate + line(shown.kind == 3 ? 307 : 310));
        break;
    }
    default:
        break;
    }
}

bool CareerAfterRace::stepSummary(play::FrontEndWindow& window, frontend::UiCode code, frontend::UiSounds& sounds) {
    if (code != frontend::UiCode::Select || !career)
        return false;
    sounds.play("CLICK");
    ++award;
    if (award >= career->awards.size()) {
        // Emptied once the last award has been seen, so that a later summary does not show the
        // same ones again.
        career->awards.clear();
        return true;
    }
    showAward(window);
    return false;
}

// ---- The respect tally ----

void CareerAfterRace::openRespect(play::FrontEndWindow& window, game::career::Career& bind) {
    career = &bind;
    scene::UiScreen& screen = *window.screen;
    // Each crew starts at its respect before its first queued note.
    std::array<int, game::career::kCrewCount> start{};
    // A crew without notes keeps its current respect as the starting value.
    for (int k = 1; k < game::career::kCrewCount; ++k)
        start[static_cast<std::size_t>(k)] = career->state.crews[static_cast<std::size_t>(k)].respect;
    // Walking backwards lets the earliest note write last. If a crew has notes at respect 100 and
    // then 130, the start is first set to 130 and then to 100, the value before either change.
    for (auto note = career->notes.rbegin(); note != career->notes.rend(); ++note)
        if (validCrew(note->crew))
            start[static_cast<std::size_t>(note->crew)] = note->respect;
    for (int k = 1; k < game::career::kCrewCount; ++k) {
        const int r = start[static_cast<std::size_t>(k)];
        screen.setValue(numbered("METER", k), meterValue(static_cast<float>(r)));
        screen.setText(numbered("VAL", k), core::withThousands(r));
        screen.setVisible(numbered("FADE", k), false);
    }

    flyFrom = {0, 0};
    if (const assets::UiElement* icon = screen.window.find("RESPECT_ICON")) {
        // The markers start centred on the icon. A rectangle is placed by its corner, so half a
        // marker's size is taken off the icon's centre; the first marker's size serves for all of
        // them. Without an icon they start from the corner of the screen.
        flyFrom = {icon->x + icon->w / 2, icon->y + icon->h / 2};
        if (const assets::UiElement* marker = screen.window.find("COMP11")) {
            flyFrom[0] -= marker->w / 2;
            flyFrom[1] -= marker->h / 2;
        }
    }
    counter = 0;

    for (int k = 0; k < game::career::kCrewCount; ++k)
        for (int slot = 0; slot < 2; ++slot) {
            Marker& marker = markers[static_cast<std::size_t>(k)][static_cast<std::size_t>(slot)];
            marker = {};
            // A negative time is the wait before take-off. Crew 3's second marker starts at -0.7
            // and so leaves 0.7 s after the flight phase begins.
            marker.time = -(0.2f * static_cast<float>(k) + (slot == 1 ? 0.1f : 0.0f));
            if (k == 0)
                continue;
            const std::string id = markerId(k, slot);
            if (const assets::UiElement* element = screen.window.find(id))
                marker.rect = {element->x, element->y, element->w, element->h};
            screen.setVisible(id, false);
        }
    // Category notes fill their crew's marker, the loss of code 13 the second one; a later note
    // of the same crew and slot replaces the earlier one.
    for (const game::career::RespectNote& note : career->notes) {
        const int h = displayCode(note);
        // Notes about rights carry no amount to count, so they get no marker.
        if (h >= 20 || !validCrew(note.crew))
            continue;
        Marker& marker = markers[static_cast<std::size_t>(note.crew)][h == 13 ? 1 : 0];
        marker.amount = careerTruncated(note.amount);
        marker.filled = true;
    }
    for (int k = 1; k < game::career::kCrewCount; ++k)
        for (int slot = 0; slot < 2; ++slot) {
            const Marker& marker = markers[static_cast<std::size_t>(k)][static_cast<std::size_t>(slot)];
            const std::string id = markerId(k, slot);
            // A filled marker with amount 0 reads "+0", while an unfilled one stays blank.
            screen.setText(id, marker.filled ? (marker.amount >= 0 ? "+" : "") + std::to_string(marker.amount)
                                             : std::string());
            screen.setTextColour(id, marker.amount >= 0 ? kGreen : kRed);
            // The counter starts at the sum of the markers and gives each amount back as its
            // marker leaves.
            counter += static_cast<float>(marker.amount);
        }
    showCounter(window);

    screen.setVisible("COMMENT", false);
    screen.setVisible("TYPE", false);
    for (const char* id : {"COUNTER", "SEL2_BUT", "SEL2_TEXT"})
        screen.setVisible(id, true);
    note = 0;
    canSkip = true;
    // With no notes the waits still run, but the markers stay hidden and Select can close the page
    // afterwards.
    notesDone = career->notes.empty();
    notesStarted = false;
    introWait = kIntroWait;
    notesWait = kNotesWait;
    iconBlink = 0;
    titleBlink = 0;
}

void CareerAfterRace::showCounter(play::FrontEndWindow& window) {
    window.screen->setText("COUNTER", signedText(careerTruncated(counter)));
    window.screen->setTextColour("COUNTER", counter > 0 ? kGreen : kRed);
}

void CareerAfterRace::showNote(play::FrontEndWindow& window) {
    if (note >= career->notes.size())
        return;
    scene::UiScreen& screen = *window.screen;
    const game::career::RespectNote& shown = career->notes[note];
    const int crew = shown.crew;
    // Fades every crew but the one this note is about, so a note about crew 0 fades them all.
    for (int k = 1; k < game::career::kCrewCount; ++k)
        screen.setVisible(numbered("FADE", k), k != crew);
    const std::string crewName =
        crew == 0 ? (career->crewName.empty() ? line(108) : career->crewName) : line(108 + crew);
    const int h = displayCode(shown);
    const bool good = h < 10 || (h >= 20 && h < 24);
    const int caption = h < 10 ? 533 : h < 20 ? 534 : h < 24 ? 535 : 536;
    screen.setText("TYPE", line(caption));
    screen.setTextColour("TYPE", good ? kGreen : kRed);
    screen.setText("COMMENT", crewName + line(h < 20 ? 277 + h : 249 + h));
    screen.setTextColour("COUNTER", good ? kGreen : kRed);

    if (voice && crew > 0) {
        const int speech = h < 10 ? 30 : h == 13 ? 32 : h < 20 ? 31 : h + 2;
        // Only the first crew has a speech line for these two categories.
        if ((h != 4 && h != 14) || crew == 1)
            voice((crew - 1) * 33 + speech);
    }
    // The note holds the respect before its change, so the count runs from there and toCount is
    // what still has to be added.
    meter = static_cast<float>(shown.respect);
    toCount = h < 20 ? shown.amount : 0.0f;
    countWait = kCountWait;
    captionWait = kCaptionWait;
}

// Jumps to the current note's result, then shows the next note or, after the last, puts the page
// in its final state. Each call either moves the index on or sets notesDone, so the skip can call
// it in a loop until the tally is done.
void CareerAfterRace::finishNote(play::FrontEndWindow& window) {
    scene::UiScreen& screen = *window.screen;
    if (note < career->notes.size()) {
        const game::career::RespectNote& shown = career->notes[note];
        if (displayCode(shown) < 20) {
            // Worked out from the note and not from the running meter, so a count cut short lands
            // on the same number as a full one. A loss of 50 from 20 stops at 0.
            const int v = std::max(careerTruncated(static_cast<float>(shown.respect) + shown.amount), 0);
            screen.setText(numbered("VAL", shown.crew), core::withThousands(v));
            screen.setValue(numbered("METER", shown.crew), meterValue(static_cast<float>(v)));
        }
        screen.setText("COUNTER", "");
        ++note;
        if (note < career->notes.size()) {
            showNote(window);
            return;
        }
    } else {
        screen.setText("COUNTER", "");
    }
    // Stops a line that may still be speaking for the last note.
    if (voice)
        voice(-1);
    for (int k = 1; k < game::career::kCrewCount; ++k)
        screen.setVisible(numbered("FADE", k), false);
    // A note about rights blinks one of these titles and hides the others, so all four are brought
    // back.
    for (const auto& pair : kRightTitles) {
        screen.setVisible(pair[0], true);
        screen.setVisible(pair[1], true);
    }
    for (const char* id : {"COMMENT", "RESPECT_ICON", "TYPE"})
        screen.setVisible(id, false);
    notesDone = true;
}

void CareerAfterRace::stepNote(play::FrontEndWindow& window) {
    if (note >= career->notes.size())
        return;
    scene::UiScreen& screen = *window.screen;
    const game::career::RespectNote& shown = career->notes[note];
    const int h = displayCode(shown);
    titleBlink += kStep;
    if (titleBlink > kTitleBlinkCycle)
        titleBlink -= kTitleBlinkCycle;
    // The caption blinks alone for 0.75 s. countWait starts to fall only after that, so the
    // numbers begin to move about 1.25 s after the note appears.
    captionWait -= kStep;
    if (captionWait > 0) {
        screen.setVisible("TYPE", titleBlink <= kTitleShown);
        for (const auto& pair : kRightTitles) {
            screen.setVisible(pair[0], true);
            screen.setVisible(pair[1], true);
        }
        return;
    }
    screen.setVisible("TYPE", true);
    countWait -= kStep;
    if (h < 20) {
        if (countWait < 0) {
            // What leaves the counter enters the meter, so their sum stays at the note's result
            // throughout.
            const float moved = kCountShare * toCount;
            toCount -= moved;
            meter += moved;
        }
        // A fixed share of the rest would never reach zero, so the last bit is set outright from
        // the note. An amount smaller than 1 to begin with lands here as soon as the caption wait
        // is over.
        if (std::fabs(toCount) < 1) {
            meter = std::max(static_cast<float>(shown.respect) + shown.amount, 0.0f);
            toCount = 0;
        }
        screen.setText("COUNTER", signedText(careerTruncated(toCount)));
        screen.setText(numbered("VAL", shown.crew), core::withThousands(careerTruncated(std::max(meter, 0.0f))));
        screen.setValue(numbered("METER", shown.crew), meterValue(meter));
    } else {
        // Gained and lost rights share the four titles: codes 22 and 26 both give 2, the third
        // row.
        const int right = h % 4;
        for (int r = 0; r < 4; ++r) {
            const bool visible = r == right && titleBlink > kTitleShown;
            screen.setVisible(kRightTitles[r][0], visible);
            screen.setVisible(kRightTitles[r][1], visible);
        }
    }
}

bool CareerAfterRace::stepRespect(play::FrontEndWindow& window, frontend::UiCode code, frontend::UiSounds& sounds) {
    if (!career)
        return false;
    scene::UiScreen& screen = *window.screen;
    iconBlink += kStep;
    if (iconBlink > kIconBlinkCycle)
        iconBlink = 0;

    // Any time past 1 counts as arrived. The next step brings it back to 1, which puts the marker
    // in place without the sound or the counter change of a take-off.
    const auto setAllMarkerTimes = [this] {
        for (auto& pair : markers)
            for (Marker& marker : pair)
                marker.time = 2;
    };
    // The skip works once, in the intro, the flight or the notes. It applies every remaining
    // note's result in order before the markers are put away.
    if (code == frontend::UiCode::Select2 && canSkip) {
        sounds.play("CLICK");
        canSkip = false;
        screen.setVisible("SEL2_BUT", false);
        screen.setVisible("SEL2_TEXT", false);
        introWait = notesWait = 0;
        while (!notesDone)
            finishNote(window);
        setAllMarkerTimes();
        // They stay hidden, since the flight below shows markers only while notesDone is false.
        for (int k = 1; k < game::career::kCrewCount; ++k)
            for (int slot = 0; slot < 2; ++slot)
                screen.setVisible(markerId(k, slot), false);
        return false;
    }
    if (introWait > 0) {
        // Select during the intro goes straight to the first note, leaving out the flight and the
        // wait after it.
        if (code == frontend::UiCode::Select) {
            introWait = notesWait = 0;
            for (const char* id : {"COMMENT", "TYPE", "COUNTER"})
                screen.setVisible(id, true);
            showNote(window);
            notesStarted = true;
            setAllMarkerTimes();
            return false;
        }
        introWait -= kStep;
        screen.setVisible("RESPECT_ICON", iconBlink > kIconShown);
        return false;
    }

    screen.setVisible("RESPECT_ICON", !notesDone);
    bool arrived = true;
    for (int k = 1; k < game::career::kCrewCount; ++k)
        for (int slot = 0; slot < 2; ++slot) {
            Marker& marker = markers[static_cast<std::size_t>(k)][static_cast<std::size_t>(slot)];
            const std::string id = markerId(k, slot);
            if (!notesDone)
                screen.setVisible(id, true);
            const float before = marker.time;
            marker.time = std::min(marker.time + kStep, 1.0f);
            // True in the single step in which the marker takes off, so its sound and its share of
            // the counter happen once.
            if (before < 0 && marker.time >= 0) {
                const bool last = k == game::career::kCrewCount - 1 && slot == 1;
                // The last marker sets the counter to exactly 0 instead of subtracting.
                counter = last ? 0.0f : counter - static_cast<float>(marker.amount);
                sounds.play("SWOOSH");
                showCounter(window);
            }
            // While a marker waits its share of the way is 0, which keeps it on the icon; at 0.5
            // it is halfway to its place in the layout.
            const float p = std::max(marker.time, 0.0f);
            screen.setRect(id, flyFrom[0] + p * (marker.rect[0] - flyFrom[0]),
                           flyFrom[1] + p * (marker.rect[1] - flyFrom[1]), marker.rect[2], marker.rect[3]);
            arrived = arrived && marker.time >= 1;
        }
    // Until every marker has arrived, Select has no effect here.
    if (!arrived)
        return false;
    if (notesStarted) {
        // A note stays up until Select, even when its count is over. Pressing early completes the
        // count and moves on in one go, and once all notes are done Select closes the page.
        if (code == frontend::UiCode::Select) {
            sounds.play("CLICK");
            if (notesDone)
                return true;
            finishNote(window);
        } else if (!notesDone) {
            stepNote(window);
        }
        return false;
    }
    screen.setVisible("COUNTER", false);
    notesWait -= kStep;
    if (notesWait <= 0) {
        notesStarted = true;
        for (const char* id : {"COMMENT", "TYPE", "COUNTER"})
            screen.setVisible(id, true);
        showNote(window);
    }
    return false;
}

// ---- The respect popup ----

void CareerAfterRace::setPopup(int crew, int from, int change, std::string comment) {
    changeCrew = crew;
    changeValue = static_cast<float>(from);
    changeRest = static_cast<float>(change);
    // The target is kept apart because the stepped count can stop up to half a point short of it.
    changeTarget = static_cast<float>(from) + static_cast<float>(change);
    changeComment = std::move(comment);
}

void CareerAfterRace::openPopup(play::FrontEndWindow& window, game::career::Career& bind) {
    career = &bind;
    scene::UiScreen& screen = *window.screen;
    screen.setTexture("LOGO", career->crewLogo(changeCrew));
    screen.setTexture("LEADER", careerLeaderTexture(career, changeCrew));
    // The title and pictures come from the values given to setPopup, so that call has to come
    // first.
    screen.setText("TITLE", line(changeRest > 0 ? 533 : 534));
    screen.setText("COMMENT", changeComment);
    changeWait = kPopupWait;
    changeHold = kPopupHold;
    changeExiting = false;
}

bool CareerAfterRace::stepPopup(play::FrontEndWindow& window, frontend::UiCode code, frontend::UiSounds& sounds) {
    // The player can close the popup only after the count has reached 0; before that the press is
    // ignored.
    if ((code == frontend::UiCode::Back || code == frontend::UiCode::Select) && changeRest == 0) {
        sounds.play("CLICK");
        return true;
    }
    // Without a press the popup closes by itself when the hold time has run out.
    if (changeHold < 0)
        return true;
    if (changeWait >= 0) {
        changeWait -= kStep;
    } else if (changeRest != 0) {
        sounds.play("SWOOSH");
        // A change of 73 goes to 63, 53 and 43 in steps of 10, then on by 0.5.
        const float step = std::fabs(changeRest) > kPopupBigRest ? kPopupBigStep : kPopupSmallStep;
        if (changeRest > 0) {
            changeRest -= step;
            changeValue += step;
        } else {
            changeRest += step;
            changeValue -= step;
        }
        if (std::fabs(changeRest) < kPopupDone)
            changeRest = 0;
    } else {
        // The flag makes the exit start once, although this branch runs on every step of the hold.
        if (changeHold < kPopupExit && !changeExiting) {
            window.transitions->startExit();
            changeExiting = true;
        }
        // Makes up for the rest that the count dropped when it ended.
        changeValue = changeTarget;
        changeHold -= kStep;
    }
    scene::UiScreen& screen = *window.screen;
    screen.setValue("METER", meterValue(changeValue));
    screen.setText("CHANGE", signedText(careerTruncated(changeRest)));
    screen.setText("VALUE", core::withThousands(careerTruncated(std::max(changeValue, 0.0f))));
    return false;
}

}  // namespace tarnvale
