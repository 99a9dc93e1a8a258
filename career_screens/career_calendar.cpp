/*
 * Shows five weeks of career days as a grid of cells and turns menu input into moves of the focus,
 * scrolling, or a result code for the caller. The first shown day and the id of the focused cell
 * together decide which date is focused. draw derives the focused event, the host offer and the
 * past-week flag from them, and step acts on those, so a change of view or of career state needs a
 * draw before the next step. open comes first because it creates the focus; step and the event
 * searches return at once without it. animate runs apart from this on frame time and pulls the
 * marker toward the target the others set.
 */
#include "career_screens/career_calendar.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "career/career.h"
#include "career_screens/career_flyer.h"
#include "career_screens/career_text.h"
#include "views/front_end_window.h"

namespace tarnvale {

namespace {

constexpr int kColumns = 7;
constexpr int kRows = 5;
constexpr int kShownDays = kColumns * kRows;
constexpr int kSearchDays = 400;
constexpr int kScrollAhead = 25;  // down on the last row scrolls while the view starts this close
// The marker moves in fixed slices of a sixtieth of a second, so its speed does not depend on the
// frame rate.
constexpr float kSlice = 1.0f / 60.0f;
// Share of the remaining distance covered per slice: 100 units away becomes 79, then about 62, so
// the marker slows as it arrives.
constexpr float kMarkerPull = 0.21f;
constexpr float kBlinkStep = 1.0f / 15.0f;

// The marker's pulse, shared by every calendar.
float blink = 1.0f;

// Column first, then row, both from zero: the third day of the second week is "D2-1". focusedCell
// reads the same form back.
std::string cellId(int column, int row) {
    return "D" + std::to_string(column) + "-" + std::to_string(row);
}

// Day number 0 is the default Date. The view is placed by day numbers but compared with the
// career's own date, so both must count from the same start or the today mark lands on the wrong
// cell.
game::career::Date dayDate(int day) {
    return game::career::addDays(game::career::Date{}, day);
}

bool openEvent(const game::career::Event& event) {
    return event.listed != 0 && event.finished == 0;
}

// Takes channels from 0 to 255 and hands them on as 0 to 1; the text flag chooses between the
// colour of the lettering and that of the element itself.
void setRgba(scene::UiScreen& screen, const std::string& id, int r, int g, int b, int a, bool text) {
    const float rgba[4] = {static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f,
                           static_cast<float>(b) / 255.0f, static_cast<float>(a) / 255.0f};
    if (text)
        screen.setTextColour(id, rgba);
    else
        screen.setColour(id, rgba);
}

}  // namespace

// Both arguments are kept as references, so the career and the lines must outlive the calendar.
CareerCalendar::CareerCalendar(game::career::Career& career, const std::vector<std::string>& lines)
    : career(career), lines(lines) {}

std::string CareerCalendar::line(int index) const {
    return careerLine(lines, index);
}

int CareerCalendar::today() const {
    return career.state.dayCount;
}

bool CareerCalendar::open(play::FrontEndWindow& window, bool showToday) {
    const bool completed = career.openCalendar();
    // Rounds down to a whole week, so day 17 gives a view starting on day 14. Without showToday an
    // earlier view is kept, unless none was set yet.
    if (showToday || firstDay < 0)
        firstDay = std::max(0, today() / kColumns * kColumns);
    focus = std::make_unique<frontend::ButtonFocus>(window.screen->window);
    const int d = today() - firstDay;
    // Today before the first shown day gives a negative column, an id of no cell: the focus
    // then stays where the new focus starts.
    const int column = d % kColumns;
    // When the kept view ends before today, the row is held at the last one so that the id still
    // names a cell.
    const int row = d < 0 ? 0 : std::min(d / kColumns, kRows - 1);
    focus->focus(cellId(column, row));
    markedId = focus->current;
    draw(window);
    // Setting position and target together puts the marker on the cell at once instead of letting
    // it slide in from its old place.
    marker = markerTarget = cellPosition(window, focus->current);
    window.screen->setVisible("SELECT", true);
    return completed;
}

bool CareerCalendar::focusedCell(int& column, int& row) const {
    if (!focus)
        return false;
    const std::string& id = focus->current;
    // One digit each for column and row is enough for a grid of seven by five, which is why a cell
    // id has exactly four characters.
    if (id.size() != 4 || (id[0] != 'D' && id[0] != 'd') || id[2] != '-')
        return false;
    column = id[1] - '0';
    row = id[3] - '0';
    return column >= 0 && column < kColumns && row >= 0 && row < kRows;
}

// Finished or unlisted events do not block, so completing such an event clears the way for later
// dates.
bool CareerCalendar::blocksLater(const game::career::Event& event) const {
    return openEvent(event) && (event.challenge != 0 || event.pinkSlip != 0 || event.leaderRace != 0);
}

void CareerCalendar::draw(play::FrontEndWindow& window) {
    scene::UiScreen& screen = *window.screen;
    focusedEvent = -1;
    hostOffer = false;
    pastRows = false;

    // Everything of the flyer and crew panel is hidden first, because the day loop shows it again
    // just for a focused day that has an event.
    for (const assets::UiElement& element : screen.window.elements)
        if (element.id.find("FLYER") != std::string::npos || element.id.find("CD_") != std::string::npos)
            screen.setVisible(element.id, false);
    screen.setVisible("CrewInfoBG", false);

    int focusColumn = -1;
    int focusRow = -1;
    const bool valid = focusedCell(focusColumn, focusRow);
    if (valid)
        for (const char* id : {"EnterEventText", "HostEventText", "Sel_but"})
            screen.setVisible(id, false);

    screen.setText("CASH", careerMoney(career.state.player.money));
    screen.setText("DATE", careerDate(career.state.date, lines));
    screen.setText("EventFee", "");
    screen.setText("EventPlayerFee", "");

    const game::career::Date now = career.state.date;
    // One such event anywhere in the calendar withdraws the host offer from all days, not just
    // from its own. An open event with host crew 0 counts as well.
    const bool hostBlocked = std::any_of(career.state.events.begin(), career.state.events.end(),
                                         [this](const game::career::Event& e) {
                                             return blocksLater(e) || (openEvent(e) && e.hostCrew == 0);
                                         });
    game::career::Date date = dayDate(firstDay);
    game::career::Date focusedDate = date;
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column, date = game::career::addDays(date, 1)) {
            const std::string id = cellId(column, row);
            const bool focused = valid && column == focusColumn && row == focusRow;
            if (focused)
                focusedDate = date;
            // Days of the month are stored from zero, so day 0 is shown as "1".
            screen.setText(id, std::to_string(date.day + 1));
            // Odd and even months get different lettering, which shows where one month ends inside
            // the grid.
            if (date.month % 2 != 0)
                setRgba(screen, id, 255, 255, 255, 250, true);
            else
                setRgba(screen, id, 155, 208, 226, 250, true);
            setRgba(screen, id, 155, 208, 226, 50, false);
            // The cell colours are layered and the last one set wins: the plain colour, then past
            // days, then the event's colour, then today's. Moving one of these steps changes which
            // state shows through.
            if (date < now) {
                setRgba(screen, id, 55, 55, 55, 250, true);
                setRgba(screen, id, 0, 0, 0, 250, false);
                // A past day below the top row means the whole top week is over; step then scrolls
                // the view.
                if (row > 0)
                    pastRows = true;
            }

            const int slot = career.eventOn(date);
            if (slot >= 0) {
                const game::career::Event& event = career.state.events[static_cast<std::size_t>(slot)];
                const game::career::EntryVerdict verdict = career.entry(event);
                const std::int32_t reason = game::career::entryReason(verdict);
                // A nonzero first willing entry takes precedence over the verdict, so such a day
                // is white even if entry is refused. Otherwise refusal gives red, the reasons 0,
                // 1, 4 and 7 yellow, and the remaining ones green.
                if (event.willing[0] != 0)
                    setRgba(screen, id, 255, 255, 255, 155, false);
                else if (!game::career::mayGo(verdict))
                    setRgba(screen, id, 125, 0, 0, 155, false);
                else if (reason == 0 || reason == 1 || reason == 4 || reason == 7)
                    setRgba(screen, id, 210, 210, 0, 155, false);
                else
                    setRgba(screen, id, 50, 255, 50, 155, false);
                if (focused) {
                    focusedEvent = slot;
                    fillCareerFlyer(window, career, lines, event);
                    fillCrewPanel(window, event.hostCrew);
                    if (game::career::mayGo(verdict)) {
                        screen.setVisible("EnterEventText", true);
                        screen.setVisible("Sel_but", true);
                    }
                }
            } else if (focused && !hostBlocked && now < date) {
                hostOffer = true;
                hostDate = date;
                screen.setVisible("HostEventText", true);
                screen.setVisible("Sel_but", true);
                screen.setText("FLYERNOENTRYTEXT2", line(1918));
                setRgba(screen, "FLYERNOENTRYTEXT2", 255, 255, 255, 255, true);
                screen.state("FLYERNOENTRYTEXT2").wrap = true;
                screen.setVisible("FLYERNOENTRYTEXT2", true);
            }
            if (date == now)
                setRgba(screen, id, 0, 180, 255, 155, false);
        }
    }

    if (valid) {
        const int month = ((focusedDate.month % 12) + 12) % 12;
        screen.setText("MONTH_YEAR", line(128 + month) + " " + line(613) + " " +
                                         std::to_string(focusedDate.month / 12 + 1));
    } else {
        screen.setText("MONTH_YEAR", "");
    }
}

void CareerCalendar::fillCrewPanel(play::FrontEndWindow& window, int crew) {
    // Crews are numbered 1 to 8. Any other host, such as 0, leaves the panel hidden as draw left
    // it.
    if (crew < 1 || crew > 8)
        return;
    scene::UiScreen& screen = *window.screen;
    for (const assets::UiElement& element : screen.window.elements)
        if (element.id.find("CD_") != std::string::npos)
            screen.setVisible(element.id, true);
    screen.setVisible("CrewInfoBG", true);

    const game::career::CrewData& tables = career.crewData(crew);
    screen.setTexture("CD_LEADER", careerLeaderTexture(&career, crew));
    screen.setText("CD_NAME", tables.file.members.empty() ? std::string() : tables.file.members.front().name);
    screen.setText("CD_CREW", line(108 + crew));
    // The crew's location is the district of its first circuit, or district 0 when it has no
    // circuits.
    const int district = tables.file.circuits.empty() ? 0 : career.data->districtOf(tables.file.circuits.front().label);
    screen.setText("CD_LOCATION", careerDistrictName(lines, *career.data, district));

    screen.setText("CD_RESPECTS", line(297 + careerMainRespect(tables.file.respectFactors)));
    // The meter is full at 1500 respect: 750 gives 0.5, and anything above 1500 stays at 1.
    screen.setValue("CD_RESPECT_METER",
                    std::min(1.0f, static_cast<float>(career.crewState(crew).respect) / 1500.0f));
}

CareerCalendar::Point CareerCalendar::cellPosition(const play::FrontEndWindow& window, const std::string& id) const {
    if (const assets::UiElement* element = window.screen->window.find(id))
        return {element->x, element->y};
    // An id without an element returns the marker's present position, so the marker stays where it
    // is.
    return marker;
}

// Needs an existing focus, which both callers check. The view moves only if the day is outside it:
// with days 14 to 48 shown, day 50 moves the start to 49, while day 40 is focused in place.
void CareerCalendar::showDay(play::FrontEndWindow& window, int day) {
    if (day < firstDay || day >= firstDay + kShownDays)
        firstDay = day / kColumns * kColumns;
    const int d = day - firstDay;
    focus->focus(cellId(d % kColumns, d / kColumns));
    markedId = focus->current;
    draw(window);
    marker = markerTarget = cellPosition(window, focus->current);
}

void CareerCalendar::focusEvent(play::FrontEndWindow& window, int slot) {
    if (slot < 0 || slot >= static_cast<int>(game::career::kEventSlots) || !focus)
        return;
    const game::career::Event& event = career.state.events[static_cast<std::size_t>(slot)];
    if (event.listed == 0)
        return;
    game::career::Date date = dayDate(today());
    // Finds the day number of the event's date by walking forward from today. An event before
    // today, or 400 or more days ahead, is not found and leaves the view unchanged.
    for (int n = 0; n < kSearchDays; ++n, date = game::career::addDays(date, 1))
        if (date == event.date) {
            showDay(window, today() + n);
            return;
        }
}

// Searches just the days in view, from today or the first shown day, whichever is later, and does
// nothing when no event fits.
void CareerCalendar::focusNextEvent(play::FrontEndWindow& window, EventKind kind) {
    if (!focus || today() > firstDay + kShownDays - 1)
        return;
    const int first = std::max(today(), firstDay);
    game::career::Date date = dayDate(first);
    for (int day = first; day < firstDay + kShownDays; ++day, date = game::career::addDays(date, 1)) {
        for (const game::career::Event& event : career.state.events) {
            if (!openEvent(event) || !(event.date == date))
                continue;
            const game::career::EntryVerdict verdict = career.entry(event);
            // Accepts a single verdict: reason 6 together with permission to go. Events that may
            // be entered for another reason are passed over.
            if (game::career::entryReason(verdict) != 6 || !game::career::mayGo(verdict))
                continue;
            if (event.kind == 0 || event.kind == 2 || event.crewCount < 2 || event.leaderRace != 0)
                continue;
            // Both properties must match the kind exactly. kAnyEvent therefore finds events that
            // are neither team races nor pink slips, and a pink slip race with several cars per
            // crew matches none of the kinds.
            if ((event.carsPerCrew > 1) != (kind == kTeamRace) || (event.pinkSlip != 0) != (kind == kPinkSlip))
                continue;
            showDay(window, day);
            return;
        }
    }
}

int CareerCalendar::step(play::FrontEndWindow& window, frontend::UiCode code, frontend::UiSounds& sounds) {
    using frontend::UiCode;
    if (!focus)
        return kStay;
    // Days passed out of the top row: the view follows one week per step.
    if (pastRows) {
        // The focus keeps its cell, so the focused date moves on by a week. The input is still
        // handled below, against the freshly drawn view.
        firstDay += kColumns;
        sounds.play("CLICK");
        draw(window);
    }
    int column = -1;
    int row = -1;
    if (!focusedCell(column, row))
        row = -1;

    switch (code) {
    case UiCode::Up:
        // Scrolls back only from a view that starts today or later: with today at 17, a start of
        // 21 goes back to 14. Otherwise the key goes on to the ordinary focus move.
        if (row == 0 && firstDay >= today()) {
            firstDay = std::max(0, firstDay - kColumns);
            sounds.play("CLICK");
            draw(window);
            return kStay;
        }
        break;
    case UiCode::Down:
        // With today at 17 the view may scroll while it starts on day 42 or earlier, so 49 is the
        // last start reached this way. The focus stays on the bottom row and the date under it
        // changes.
        if (row == kRows - 1 && firstDay <= today() + kScrollAhead) {
            firstDay += kColumns;
            sounds.play("CLICK");
            draw(window);
            return kStay;
        }
        break;
    case UiCode::Select: {
        if (hostOffer)
            return kHost;
        if (focusedEvent < 0)
            return kStay;
        const game::career::Event& event = career.state.events[static_cast<std::size_t>(focusedEvent)];
        // The entry is judged again at the key press rather than taken from the last draw.
        if (!game::career::mayGo(career.entry(event)))
            return kStay;
        for (const game::career::Event& other : career.state.events)
            if (blocksLater(other) && other.date < event.date)
                return kSpecialAhead;
        return kGoToEvent;
    }
    case UiCode::Select2:
        sounds.play("CLICK");
        return kKey;
    case UiCode::Select3:
        sounds.play("CLICK");
        // The day cannot be passed while a special event is still open on it; the caller is told
        // instead of the day advancing.
        for (const game::career::Event& other : career.state.events)
            if (blocksLater(other) && other.date == career.state.date)
                return kSpecialAhead;
        career.advanceDay();
        draw(window);
        return kStay;
    case UiCode::Back:
        return kBack;
    default:
        break;
    }

    const std::string before = focus->current;
    // Reached by keys that neither scrolled nor returned above. Drawing follows only a real change
    // of focus, and the marker then slides unless the week wraps.
    if (focus->step(code)) {
        sounds.play("SELECT");
        draw(window);
        markerTarget = cellPosition(window, focus->current);
        // Wrapping from the end of a week to the start of the next (or back) jumps rather than
        // sliding across the whole grid.
        const auto columnOf = [](const std::string& id) { return id.size() == 4 ? id[1] : '\0'; };
        const char from = columnOf(before);
        const char to = columnOf(focus->current);
        if ((from == '6' && to == '0') || (from == '0' && to == '6'))
            marker = markerTarget;
        markedId = focus->current;
    }
    return kStay;
}

void CareerCalendar::animate(play::FrontEndWindow& window, float dt) {
    markerTime += dt;
    // Time left over stays for the next frame: 0.04 seconds runs two slices and keeps about 0.007.
    while (markerTime >= kSlice) {
        markerTime -= kSlice;
        // The pulse falls from 1 to -1 in about half a second and its absolute value is the
        // opacity, so the marker fades out and back in before the value jumps to 1 at equal
        // opacity.
        blink -= kBlinkStep;
        if (blink < -1.0f)
            blink = 1.0f;
        marker.x += (markerTarget.x - marker.x) * kMarkerPull;
        marker.y += (markerTarget.y - marker.y) * kMarkerPull;
    }
    scene::UiScreen& screen = *window.screen;
    if (const assets::UiElement* select = screen.window.find("SELECT"))
        screen.setRect("SELECT", marker.x, marker.y, select->w, select->h);
    screen.setAlpha("SELECT", std::min(1.0f, std::fabs(blink)));
}

// Makes no entry or special-event check of its own; those are in step, so call this after step has
// returned kGoToEvent.
int CareerCalendar::goToEvent() {
    if (focusedEvent < 0)
        return -1;
    career.travelTo(focusedEvent);
    return focusedEvent;
}

}  // namespace tarnvale
