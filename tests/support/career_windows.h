// The career screens' fixtures: the career windows' layouts built in code and the career files
// of a game whose eight rival crews fill a calendar.
#pragma once

#include <array>
#include <map>
#include <string>
#include <vector>

#include "gamedata/ui_window.h"
#include "tests/support/career_files.h"

namespace testing_support {

// The calendar window: the 35 day cells "D<column>-<row>" (buttons) linked left and right
// along the weeks (the last day of a week to the first of the next) and up and down, a button
// "BACK_BUT" outside the grid on which a new focus starts, the marker "SELECT", the header, the prompts, a flyer and the crew panel.
assets::UiWindow calendarLayout();

// The hub window: its menu "MENU" ("Calendar", "workshop", "Phone", or without the workshop)
// and the header.
assets::UiWindow hubLayout(bool withWorkshop = true);

// The race meeting page: its menu "RACEMENU" (no layout items) and the event panel.
assets::UiWindow meetingLayout();

// The driver page: the buttons "DRIVER1VALUE" to "DRIVER4VALUE" linked up and down, then
// "FINISHED" below them and "BACKBUTTON" below that (a button that picks no driver).
assets::UiWindow driversLayout();

// The car page: its menu "CARMENU" (no layout items); without the menu when `withMenu` is false.
assets::UiWindow carsLayout(bool withMenu = true);

// The car spec sheet: the values, the icon grid (performance rows "P1" to "P7" and "V6" with
// icons 1 to 4, the look rows' labels "VB<n>" and icons "V<n>-1" for n = 1 to 5 and 8, the
// paint icons "V7-1" and "V7-2"), the key icon and the logo button; `withAllIcons` false
// leaves out "P1-4" and "V7-2".
assets::UiWindow carSpecLayout(bool withAllIcons = true);

// The logo page over the sheet: "LOGO1" to "LOGO7" and "STOCK1" to "STOCK7".
assets::UiWindow carSpecLogosLayout();

// The phone face: the phone and caller pictures, the caller and message texts, the buttons
// "ANSWER", "BACK_BUT" and "SEL2_BUT" and their captions.
assets::UiWindow phoneFaceLayout();

// The contact list and the answer list: a menu "MENU" without layout items; the answer list
// also has the detail panel "DATA1" to "DATA4" and "METER1" to "METER4".
assets::UiWindow phoneContactsLayout();
assets::UiWindow phoneAnswersLayout();

// The phone-model choice: its menu "MOBILENAMES" with `models` items numbered from 0.
assets::UiWindow phoneChooseLayout(int models);

// The advice popup: its texts and pictures and the buttons "YES" and "NO" side by side,
// "YES" first with the layout's highlight.
assets::UiWindow adviceLayout();

// The hosting pages: set-up, race and summary with their texts and, for the first two, the
// buttons of their adjustable settings linked up and down in the order the pages give; every
// page has the route map's 3D element "MAP3D" in its right half.
assets::UiWindow hostSetupLayout();
assets::UiWindow hostRaceLayout();
assets::UiWindow hostSummaryLayout();

// The grid walk: the buttons "GO" and "BET" above the car buttons "1" to "6", all linked up and
// down, and per slot k its logo "<k>LOGO", view "CAR3D<k>", power "BPH<k>", texts "<k>INFO" and
// "<k>INFO2", meters, box "BOX0<k>", marks "BET<k>" and "SELECT<k>"; the header texts.
assets::UiWindow gridWalkLayout();

// The stake slip: "ODDS", "CASH", "AMOUNT" and "WINNINGS".
assets::UiWindow stakeSlipLayout();

// The wager talk: its "MOVIE", the choice menu "MENU" (no layout items), the leader's panel, the
// two car views with their captions (the rival's name under `rivalNameId`), the stake, the
// aftermath's texts, two arrows and a box named with "BET".
assets::UiWindow betTalkLayout(const std::string& rivalNameId);

// The summary page: "CASH", "DATE", "TYPE", "COMMENT" and the eight award elements.
assets::UiWindow raceSummaryLayout();

// The respect tally: per rival crew k its "METER<k>", "VAL<k>", "FADE<k>" and markers "COMP<k>1"
// and "COMP<k>2", the respect icon, the counter, the captions, the right titles and the skip
// button; without "RESPECT_ICON" when `withIcon` is false.
assets::UiWindow respectTallyLayout(bool withIcon = true);

// The respect popup: "LOGO", "LEADER", "TITLE", "COMMENT", "METER", "CHANGE" and "VALUE".
assets::UiWindow respectPopupLayout();

// The layout's item line of a textured menu item: textures "tex_<action>" and "hi_<action>",
// no caption, number 0, the action and an optional sixth word.
std::string texturedItem(const std::string& action, const std::string& sixth = "");

// One workshop page: its window kind, layout and captions (none when empty).
struct CareerPage {
    std::string kind;
    assets::UiWindow layout;
    std::vector<std::string> captions;
};

// The workshop's shop pages: the part categories (textured items, the exhaust's with a sixth
// word and one item without an action), levels ("LOCKED") and makers, the performance overlay,
// the drive pages with their sliders, the exhaust page, the paint layers "base", "metal", "pearl"
// and "wheel" with the captions "Base", "Metal", "Pearl" and "Rims", the paint chart, the shine
// slider and the rim colours.
std::vector<CareerPage> workshopPages();
// The window names of the workshop pages in the program's flow, by their kinds.
const std::map<std::string, std::string>& workshopWindowNames();

// Eight rival crews that attend each other's meetings, each with a leader "Leader <n>", respect
// factors (crew n values factor n - 1 most), one circuit in the district "Area" and one
// challenge. The attendance lines name the crews as careerFileCrewNames() does.
CareerFilesFixture careerFiles();
// The names of crews 0 to 8 that careerFiles()' attendance lines write ("Crew <n>"), as the
// program finds them at start-up.
std::array<std::string, 9> careerFileCrewNames();

}  // namespace testing_support
