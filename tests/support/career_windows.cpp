/*
 * Builds window layouts as plain element lists, and the text of career files for eight crews. Each
 * layout function fills a fresh window through uiElement(), giving an element's kind, id,
 * rectangle as fractions of the window, and property lines. Focus links are property lines too and
 * name their target by id, so renaming a button means changing its neighbours' lines as well.
 * Small helpers for columns and rows of elements serve several pages. The workshop's pages come as
 * one list whose kinds are also the keys of workshopWindowNames().
 */
#include "tests/support/career_windows.h"

#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "tests/support/ui_game.h"

namespace testing_support {

namespace {

// Where a column of buttons stands: the first at (x, top), the next every `spacing` below, each
// `width` x `height`; the first one highlighted when `highlightFirst`.
struct ButtonColumn {
    // With these defaults five buttons stand at 0.5, 0.56, 0.62, 0.68 and 0.74, so the last one
    // ends at 0.79, still inside the window. A longer column needs its own top or spacing.
    float x = 0.05f;
    float top = 0.5f;
    float spacing = 0.06f;
    float width = 0.3f;
    float height = 0.05f;
    bool highlightFirst = false;
};

// Buttons down a column, each linked to its neighbours above and below.
void addButtonColumn(assets::UiWindow& window, const std::vector<std::string>& ids, const ButtonColumn& column = {}) {
    // The column does not wrap: the first button gets no UpButton and the last no DownButton, and
    // a single button gets neither. An empty list adds nothing.
    for (std::size_t i = 0; i < ids.size(); ++i) {
        std::vector<std::string> properties = {"Font body"};
        if (i == 0 && column.highlightFirst)
            properties.push_back("Highlight");
        if (i > 0)
            properties.push_back("UpButton " + ids[i - 1]);
        if (i + 1 < ids.size())
            properties.push_back("DownButton " + ids[i + 1]);
        window.elements.push_back(uiElement("Button", ids[i], column.x,
                                            column.top + column.spacing * static_cast<float>(i), column.width,
                                            column.height, properties));
    }
}

}  // namespace

// Cells are added week by week, so "D0-0" to "D6-0" come before "D0-1". Up and down links stop at
// the grid's edges, while left and right run on through the weeks.
assets::UiWindow calendarLayout() {
    assets::UiWindow window;
    // The column comes first in the id: id(3, 1) gives "D3-1", the fourth day of the second week.
    const auto id = [](int c, int r) { return "D" + std::to_string(c) + "-" + std::to_string(r); };
    for (int row = 0; row < 5; ++row)
        for (int column = 0; column < 7; ++column) {
            std::vector<std::string> properties = {"Font body", "Colour 255 255 255 255"};
            if (row > 0)
                properties.push_back("UpButton " + id(column, row - 1));
            if (row < 4)
                properties.push_back("DownButton " + id(column, row + 1));
            // The first column steps back to the end of the week above: "D0-1" links left to
            // "D6-0". "D0-0" has no week above and so gets no left link.
            if (column > 0)
                properties.push_back("LeftButton " + id(column - 1, row));
            else if (row > 0)
                properties.push_back("LeftButton " + id(6, row - 1));
            // The mirror of the left links: "D6-0" leads right to "D0-1", and "D6-4", the last
            // cell, has no right link. Both directions must change together, or a step right could
            // not be undone by a step left.
            if (column < 6)
                properties.push_back("RightButton " + id(column + 1, row));
            else if (row < 4)
                properties.push_back("RightButton " + id(0, row + 1));
            // The last cell starts at x 0.53 and y 0.5 and ends at 0.6 and 0.58, which leaves room
            // below the grid for "BACK_BUT" at 0.65.
            window.elements.push_back(uiElement("Button", id(column, row), 0.05f + 0.08f * static_cast<float>(column),
                                                0.1f + 0.1f * static_cast<float>(row), 0.07f, 0.08f, properties));
        }
    // Where a new focus starts: a button outside the grid.
    window.elements.push_back(uiElement("Button", "BACK_BUT", 0.05f, 0.65f, 0.1f, 0.05f, {"Font body", "Highlight"}));
    // The marker has the size of one day cell, 0.07 x 0.08, and starts in the window's corner, on
    // no cell. A change to the cells' size has to be made here too.
    window.elements.push_back(uiElement("Box", "SELECT", 0, 0, 0.07f, 0.08f, {"Colour 255 255 0 255"}));
    for (const char* text : {"CASH", "DATE", "MONTH_YEAR", "EventFee", "EventPlayerFee", "EnterEventText",
                             "HostEventText", "Sel_but"})
        window.elements.push_back(uiElement("Text", text, 0.6f, 0.02f, 0.3f, 0.04f, {"Font body"}));
    // The flyer's poster and the leader's portrait are pictures drawn as they are.
    window.elements.push_back(uiElement("Box", "FLYERMAIN", 0.65f, 0.45f, 0.12f, 0.2f, {"Colour 255 255 255 255"}));
    for (const char* flyer : {"FLYERMOD", "FLYERRACETYPE", "FLYERCLASS", "FLYERPLAYERCLASS", "FLYERBHP",
                              "FLYERPLAYERLOGO", "FLYERTEAM", "FLYERLAPS", "FLYERPROT", "FLYERSPECIAL",
                              "FLYERSPECIAL2", "FLYERCARMAKE", "FLYERCARTERRITORY", "FLYERNOENTRY",
                              "FLYERNOENTRYTEXT", "FLYERNOENTRYTEXT2", "FLYERBACK"})
        window.elements.push_back(uiElement("Text", flyer, 0.65f, 0.6f, 0.3f, 0.04f, {"Font body"}));
    window.elements.push_back(uiElement("Box", "CrewInfoBG", 0.65f, 0.1f, 0.3f, 0.3f));
    window.elements.push_back(uiElement("Box", "CD_LEADER", 0.85f, 0.2f, 0.08f, 0.15f, {"Colour 255 255 255 255"}));
    for (const char* panel : {"CD_NAME", "CD_CREW", "CD_LOCATION", "CD_RESPECTS", "CD_RESPECT_METER"})
        window.elements.push_back(uiElement("Text", panel, 0.65f, 0.15f, 0.3f, 0.04f, {"Font body"}));
    return window;
}

// The items are numbered by their place in the chosen list, so "Phone" is item 2 with the workshop
// and item 1 without it. A test that picks by number has to allow for that, while the action word
// stays the same.
assets::UiWindow hubLayout(bool withWorkshop) {
    const std::vector<std::string> actions =
        withWorkshop ? std::vector<std::string>{"Calendar", "workshop", "Phone"} : std::vector<std::string>{"Calendar", "Phone"};
    std::vector<std::string> items;
    for (std::size_t i = 0; i < actions.size(); ++i)
        items.push_back("additem " + std::to_string(i) + " " + std::to_string(i) + " " + actions[i]);
    assets::UiWindow window;
    window.elements = {uiElement("Menu", "MENU", 0.1f, 0.1f, 0.5f, 0.8f, items),
                       uiElement("Text", "CASH", 0.5f, 0.5f, 0.3f, 0.05f), uiElement("Text", "DATE", 0.5f, 0.6f, 0.3f, 0.05f)};
    return window;
}

// The menu is given no item lines, so whatever it is to show must be added after the layout is
// built.
assets::UiWindow meetingLayout() {
    assets::UiWindow window;
    window.elements.push_back(uiElement("Menu", "RACEMENU", 0.1f, 0.5f, 0.4f, 0.3f));
    for (const char* text : {"CASH", "DATE", "CREW", "LOCATION", "PRIZE", "ROUTETXT", "CREWLOGO", "CD_LEADER"})
        window.elements.push_back(uiElement("Text", text, 0.6f, 0.05f, 0.3f, 0.04f, {"Font body"}));
    window.elements.push_back(uiElement("3d", "MAP3D", 0.5f, 0.5f, 0.4f, 0.4f));
    return window;
}

assets::UiWindow driversLayout() {
    assets::UiWindow window;
    // The values are x 0.1, top 0.1, spacing 0.1, width 0.3 and height 0.08, with the first button
    // highlighted. That puts "DRIVER1VALUE" at 0.1, "FINISHED" at 0.5 and "BACKBUTTON" at 0.6. The
    // order of the ids is also the order of the links, so "DRIVER4VALUE" leads down to "FINISHED".
    addButtonColumn(window,
                    {"DRIVER1VALUE", "DRIVER2VALUE", "DRIVER3VALUE", "DRIVER4VALUE", "FINISHED", "BACKBUTTON"},
                    {0.1f, 0.1f, 0.1f, 0.3f, 0.08f, true});
    for (const char* text : {"CASH", "DATE", "CHOOSE", "TYPE", "BACK_TEXT"})
        window.elements.push_back(uiElement("Text", text, 0.6f, 0.05f, 0.3f, 0.04f, {"Font body"}));
    return window;
}

assets::UiWindow carsLayout(bool withMenu) {
    assets::UiWindow window;
    // Without the menu the window's first element is the text "BHP", so look elements up by id and
    // not by position.
    if (withMenu)
        window.elements.push_back(uiElement("Menu", "CARMENU", 0.1f, 0.1f, 0.4f, 0.6f));
    for (const char* text : {"BHP", "DRIVE", "BACK_TEXT", "CAR1", "CAR2", "CAR3"})
        window.elements.push_back(uiElement("Text", text, 0.6f, 0.05f, 0.3f, 0.04f, {"Font body"}));
    window.elements.push_back(uiElement("3d", "CAR3D", 0.5f, 0.3f, 0.4f, 0.4f));
    window.elements.push_back(uiElement("Box", "FADEBOX", 0.5f, 0.3f, 0.4f, 0.4f));
    return window;
}

// One running `y` places the sheet's rows. It is used for the values on the right, set back to the
// top for the icon grid, and then carried on through the look rows and the paint icons.
assets::UiWindow carSpecLayout(bool withAllIcons) {
    assets::UiWindow window;
    const auto text = [&window](const std::string& id, float x, float y) {
        window.elements.push_back(uiElement("Text", id, x, y, 0.05f, 0.04f, {"Font body"}));
    };
    float y = 0.05f;
    for (const char* value : {"BHPVAL", "CARVAL", "CLASSVAL", "SPENT", "WINNINGS", "VALUE", "LOGO_TEXT"}) {
        text(value, 0.6f, y);
        y += 0.05f;
    }
    window.elements.push_back(uiElement("Button", "LOGO_BUT", 0.6f, 0.5f, 0.2f, 0.05f, {"Font body"}));
    window.elements.push_back(uiElement("Box", "KEYICON3", 0.6f, 0.6f, 0.05f, 0.05f));
    // Back to the top, since the grid stands to the left of the values. Its eight rows take 0.05
    // to 0.4 and leave `y` at 0.45 for the look rows.
    y = 0.05f;
    for (const char* row : {"P1", "P2", "P3", "P4", "P5", "P6", "P7", "V6"}) {
        for (int icon = 1; icon <= 4; ++icon) {
            const std::string id = std::string(row) + "-" + std::to_string(icon);
            // Only "P1-4" can be missing; the other 31 icons of the grid are there in both forms.
            // Icon 1 stands at x 0.11 and icon 4 at 0.29.
            if (withAllIcons || id != "P1-4")
                window.elements.push_back(
                    uiElement("Box", id, 0.05f + 0.06f * static_cast<float>(icon), y, 0.05f, 0.04f));
        }
        y += 0.05f;
    }
    // Numbers 6 and 7 are left out on purpose: "V6" is a row of the grid above with four icons,
    // and "V7" follows below with icons but no label. These six rows run from 0.45 to 0.7.
    for (const char* n : {"1", "2", "3", "4", "5", "8"}) {
        text(std::string("VB") + n, 0.3f, y);
        window.elements.push_back(uiElement("Box", std::string("V") + n + "-1", 0.45f, y, 0.05f, 0.04f));
        y += 0.05f;
    }
    // The paint icons share the row at 0.75, where the loop above left `y`.
    window.elements.push_back(uiElement("Box", "V7-1", 0.3f, y, 0.05f, 0.04f));
    if (withAllIcons)
        window.elements.push_back(uiElement("Box", "V7-2", 0.4f, y, 0.05f, 0.04f));
    return window;
}

assets::UiWindow carSpecLogosLayout() {
    assets::UiWindow window;
    // Each logo box and its "STOCK" text share one rectangle, with the text added after the box.
    // Pair 1 starts at 0.1 and pair 7 at 0.7.
    for (int k = 1; k <= 7; ++k) {
        const float y = 0.1f * static_cast<float>(k);
        window.elements.push_back(uiElement("Box", "LOGO" + std::to_string(k), 0.2f, y, 0.1f, 0.08f));
        window.elements.push_back(uiElement("Text", "STOCK" + std::to_string(k), 0.2f, y, 0.1f, 0.08f, {"Font body"}));
    }
    return window;
}

namespace {

// Stacks the texts downwards from 0.05 in steps of 0.05 and checks no lower limit. The longest
// list here, the 13 texts of the hosting summary, ends with a text at 0.65; from the twentieth
// text on they would start at the window's bottom edge or below it.
void addTexts(assets::UiWindow& window, std::initializer_list<const char*> ids, float x = 0.05f) {
    float y = 0.05f;
    for (const char* id : ids) {
        window.elements.push_back(uiElement("Text", id, x, y, 0.3f, 0.04f, {"Font body"}));
        y += 0.05f;
    }
}

// Shared by the three hosting pages. The elements come in a fixed order: the texts, then the
// linked buttons, then the map. An empty `buttons` list is allowed and gives a page without
// buttons.
assets::UiWindow hostPage(std::initializer_list<const char*> texts, const std::vector<std::string>& buttons) {
    assets::UiWindow window;
    addTexts(window, texts);
    addButtonColumn(window, buttons);
    window.elements.push_back(uiElement("3d", "MAP3D", 0.5f, 0.25f, 0.5f, 0.5f));
    return window;
}

// Texts side by side at one height.
void addTextRow(assets::UiWindow& window, std::initializer_list<std::string> ids, float y = 0.02f) {
    for (const std::string& id : ids)
        window.elements.push_back(uiElement("Text", id, 0.6f, y, 0.3f, 0.04f, {"Font body"}));
}

}  // namespace

assets::UiWindow phoneFaceLayout() {
    assets::UiWindow window;
    addTexts(window, {"MOBILE", "PIC_PICTURE", "PIC_BORDER", "CALLER", "MESSAGE", "SEL2_TEXT", "BACK_TEXT"});
    // These buttons carry no link lines, so the layout gives no focus path from one to another.
    for (const char* id : {"ANSWER", "BACK_BUT", "SEL2_BUT"})
        window.elements.push_back(uiElement("Button", id, 0.5f, 0.5f, 0.2f, 0.05f, {"Font body"}));
    return window;
}

assets::UiWindow phoneContactsLayout() {
    assets::UiWindow window;
    window.elements.push_back(uiElement("Menu", "MENU", 0.1f, 0.1f, 0.5f, 0.6f));
    return window;
}

// Starts from the contact list, so the same "MENU" comes first and any change to that list shows
// here too. The panel's x of 0.65 keeps it clear of the menu, which ends at 0.6.
assets::UiWindow phoneAnswersLayout() {
    assets::UiWindow window = phoneContactsLayout();
    addTexts(window, {"DATA1", "DATA2", "DATA3", "DATA4", "METER1", "METER2", "METER3", "METER4"}, 0.65f);
    return window;
}

// Every item has the same action word, "model", so only the numbers tell them apart: two models
// give "additem 0 0 model" and "additem 1 1 model". A count of zero or less gives an empty menu.
assets::UiWindow phoneChooseLayout(int models) {
    std::vector<std::string> items;
    for (int i = 0; i < models; ++i)
        items.push_back("additem " + std::to_string(i) + " " + std::to_string(i) + " model");
    assets::UiWindow window;
    window.elements.push_back(uiElement("Menu", "MOBILENAMES", 0.1f, 0.1f, 0.5f, 0.6f, items));
    return window;
}

assets::UiWindow adviceLayout() {
    assets::UiWindow window;
    addTexts(window, {"TOPIC", "ADVICE", "TIP", "LOGO", "LEADER", "LEADER_BORDER"});
    // The two links are written by hand because addButtonColumn() links only up and down. Each
    // names the other button, so the focus can go both ways.
    window.elements.push_back(
        uiElement("Button", "YES", 0.3f, 0.8f, 0.1f, 0.05f, {"Font body", "Highlight", "RightButton NO"}));
    window.elements.push_back(uiElement("Button", "NO", 0.5f, 0.8f, 0.1f, 0.05f, {"Font body", "LeftButton YES"}));
    return window;
}

// The five buttons take the default column, and their order sets the links: "Type" leads down to
// "Location" and so on to "carclass", which has no link further down.
assets::UiWindow hostSetupLayout() {
    return hostPage({"CASH", "TYPETEXT", "LOCATIONTEXT", "BHPTEXT", "CRITERIATYPETEXT", "CRITERIATEXT", "COSTVALUE",
                     "CASHVALUE", "ATTENDANCE"},
                    {"Type", "Location", "CriteriaType", "Criteria", "carclass"});
}

assets::UiWindow hostRaceLayout() {
    return hostPage({"CASH", "TYPETEXT", "ROUTETEXT", "LAPSTEXT", "NUMCREWTEXT", "PRIZEMONEYTEXT1", "PRIZEMONEYTEXT2",
                     "PRIZEMONEYTEXT3", "COSTVALUE", "CASHVALUE", "ATTENDANCE"},
                    {"Type", "Route", "Laps", "Crewnum", "prize"});
}

// The summary passes no buttons, so it has nothing to adjust and only its texts and the map
// remain.
assets::UiWindow hostSummaryLayout() {
    return hostPage({"CASH", "LOCATION", "EVENT", "RACE1TYPE", "RACE1ROUTE", "RACE1LAPS", "RACE1NUMCREW", "RACE11ST",
                     "RACE12ND", "RACE13RD", "COSTVALUE", "CASHVALUE", "ATTENDANCE"},
                    {});
}

assets::UiWindow gridWalkLayout() {
    assets::UiWindow window;
    // Eight buttons from 0.05 in steps of 0.05, so "6" stands at 0.4. The highlight is not given
    // and stays off, so no button here is marked as the first focus.
    addButtonColumn(window, {"GO", "BET", "1", "2", "3", "4", "5", "6"}, {0.02f, 0.05f, 0.05f, 0.08f, 0.04f});
    addTextRow(window, {"RACEINFO", "BACK_TEXT", "CASH"});
    for (int k = 1; k <= 6; ++k) {
        const std::string n = std::to_string(k);
        // Three columns of two slots, each view a quarter of the window high.
        const float x = 0.15f + 0.28f * static_cast<float>((k - 1) % 3);
        // Integer division gives the row and the remainder above gives the column. Slot 5 has 4 %
        // 3 = 1 and 4 / 3 = 1, which puts it at x 0.43 and y 0.55.
        const float y = 0.1f + 0.45f * static_cast<float>((k - 1) / 3);
        window.elements.push_back(uiElement("3d", "CAR3D" + n, x, y, 0.25f, 0.25f));
        // The slot number stands at the front, at the end or inside the id, as in "2LOGO", "BPH2"
        // and "ABILITY2T", so each id is spelled out. The texts lie 0.05 below the view: slot 1's
        // view ends at 0.35 and its texts start at 0.4.
        addTextRow(window, {n + "LOGO", "BPH" + n, n + "INFO", n + "INFO2", "RECOVERY" + n, "ABILITY" + n + "T",
                          "RECOVER" + n, "ABILITY" + n, "BOX0" + n, "PS2_CAR" + n, "SELECT" + n, "BET" + n},
                 y + 0.3f);
    }
    return window;
}

assets::UiWindow stakeSlipLayout() {
    assets::UiWindow window;
    addTextRow(window, {"ODDS", "CASH", "AMOUNT", "WINNINGS"});
    return window;
}

// The rival's name element takes its id from the caller, and the other ids are fixed. An id that
// matches one of those would put two elements of the same name in the window.
assets::UiWindow betTalkLayout(const std::string& rivalNameId) {
    assets::UiWindow window;
    window.elements.push_back(uiElement("Movie", "MOVIE", 0.1f, 0.1f, 0.4f, 0.4f));
    window.elements.push_back(uiElement("Menu", "MENU", 0.55f, 0.1f, 0.4f, 0.3f));
    window.elements.push_back(uiElement("3d", "CAR_CHARACTER", 0.1f, 0.55f, 0.3f, 0.3f));
    window.elements.push_back(uiElement("3d", "CAR_PLAYER", 0.55f, 0.55f, 0.3f, 0.3f));
    window.elements.push_back(uiElement("Box", "SKIPFADE", 0.1f, 0.1f, 0.4f, 0.4f));
    addTextRow(window, {"PREF", "PREFVAL", "CHARCREW", "CHARNAME", "SKILLMETER", "AGGMETER", "CASH", "DATE", "CARBOX",
                      "YOURNAME", rivalNameId, "YOURCAR", "BOSSCAR", "BET_CASH", "OUTCOME", "POTVAL", "LEFTARROW",
                      "RIGHTARROW", "BETBOX"},
             0.9f);
    return window;
}

assets::UiWindow raceSummaryLayout() {
    assets::UiWindow window;
    addTextRow(window, {"CASH", "DATE", "TYPE", "COMMENT", "SPONSORNAME"});
    // The award's pictures: boxes in white, so that the texture the page gives shows as it is.
    for (const char* id : {"SPONSORTYPE", "CARLOGO", "LOGO", "LEADER", "CREWPIC"})
        window.elements.push_back(uiElement("Box", id, 0.6f, 0.3f, 0.1f, 0.1f, {"Colour 255 255 255 255"}));
    // The two borders are texts, unlike the five boxes above. Together with "SPONSORNAME" they
    // make up the eight award elements.
    addTextRow(window, {"LEADERBORDER", "CREWBORDER"});
    return window;
}

assets::UiWindow respectTallyLayout(bool withIcon) {
    assets::UiWindow window;
    // When present, the icon is the window's first element, so leaving it out moves every later
    // element up by one place.
    if (withIcon)
        window.elements.push_back(uiElement("Box", "RESPECT_ICON", 0.4f, 0.4f, 0.2f, 0.1f));
    // Row k stands at 0.1 x k, from 0.1 to 0.8, which leaves 0.95 free for the captions. The
    // marker ids join two digits, the crew's first: "COMP31" is the first marker of crew 3 and not
    // a marker 31.
    for (int k = 1; k <= 8; ++k) {
        const std::string n = std::to_string(k);
        const float y = 0.1f * static_cast<float>(k);
        window.elements.push_back(uiElement("Meter", "METER" + n, 0.1f, y, 0.3f, 0.03f));
        addTextRow(window, {"VAL" + n, "FADE" + n}, y);
        window.elements.push_back(uiElement("Text", "COMP" + n + "1", 0.7f, y, 0.04f, 0.02f, {"Font body"}));
        window.elements.push_back(uiElement("Text", "COMP" + n + "2", 0.8f, y, 0.04f, 0.02f, {"Font body"}));
    }
    addTextRow(window, {"COUNTER", "COMMENT", "TYPE", "SEL2_BUT", "SEL2_TEXT", "ATTENDTITLE", "RACETITLE",
                      "ILLEGALTITLE", "HOSTTITLE", "NUM1", "NUM2", "NUM3", "NUM4"},
             0.95f);
    return window;
}

assets::UiWindow respectPopupLayout() {
    assets::UiWindow window;
    for (const char* id : {"LOGO", "LEADER"})
        window.elements.push_back(uiElement("Box", id, 0.1f, 0.1f, 0.1f, 0.1f, {"Colour 255 255 255 255"}));
    window.elements.push_back(uiElement("Meter", "METER", 0.1f, 0.3f, 0.3f, 0.03f));
    addTextRow(window, {"TITLE", "COMMENT", "CHANGE", "VALUE"});
    return window;
}

// The sixth word is added with its own leading space, so an empty one leaves no trailing space.
// texturedItem("exhaust", "7") gives "addtextureditem tex_exhaust hi_exhaust -1 0 exhaust 7".
std::string texturedItem(const std::string& action, const std::string& sixth) {
    return "addtextureditem tex_" + action + " hi_" + action + " -1 0 " + action + (sixth.empty() ? "" : " " + sixth);
}

// The map is built on the first call and lives until the program ends, so callers may keep the
// reference. Its twelve keys are the kinds that workshopPages() lists; a page added there needs
// its entry here.
const std::map<std::string, std::string>& workshopWindowNames() {
    static const std::map<std::string, std::string> names = {
        {"careerpartcategories", "tuningmenu"}, {"careerpartlevels", "cmspartlevels"},
        {"careerpartmakers", "cmspartmakers"},  {"performance", "performance"},
        {"careerride", "cmsride"},              {"careerchip", "cmschip"},
        {"careergears", "cmsgears"},            {"careerexhaust", "cmsexhaust"},
        {"careerpaint", "cmspaint"},            {"careerpaintchart", "cmspaintchart"},
        {"careerpaintshine", "cmspaintshine"},  {"careerrimcolour", "cmsrimcolour"}};
    return names;
}

std::vector<CareerPage> workshopPages() {
    const auto texts = [](const std::vector<std::string>& ids) {
        assets::UiWindow window;
        for (const std::string& id : ids)
            window.elements.push_back(uiElement("Text", id, 0.5f, 0.5f, 0.3f, 0.05f));
        return window;
    };
    // Numbers the items from 0 in the order of the actions; an empty list gives the bare "MENU"
    // that the levels, makers and exhaust pages use.
    const auto menu = [](const std::vector<std::string>& actions) {
        std::vector<std::string> items;
        for (std::size_t i = 0; i < actions.size(); ++i)
            items.push_back("additem " + std::to_string(i) + " " + std::to_string(i) + " " + actions[i]);
        return uiElement("Menu", "MENU", 0.1f, 0.1f, 0.5f, 0.8f, items);
    };
    std::vector<CareerPage> pages;
    assets::UiWindow categories;
    // The third line stops after its number and so has no action word. It still takes a place in
    // the menu, which makes "brake" the fourth item and not the third.
    categories.elements = {uiElement("Menu", "MENU", 0.1f, 0.1f, 0.5f, 0.8f,
                                     {texturedItem("suspension"), texturedItem("exhaust", "7"), "addtextureditem t h -1 0",
                                      texturedItem("brake"), texturedItem("ride"), texturedItem("chip"),
                                      texturedItem("gears"), texturedItem("nitro"), texturedItem("tyre"),
                                      texturedItem("turbo"), texturedItem("paint")})};
    pages.push_back({"careerpartcategories", categories, {}});
    assets::UiWindow levels = texts({"LOCKED"});
    // The menu goes in front of "LOCKED" here, while the exhaust and paint pages add theirs after
    // the texts.
    levels.elements.insert(levels.elements.begin(), menu({}));
    pages.push_back({"careerpartlevels", levels, {}});
    assets::UiWindow makers;
    makers.elements = {menu({})};
    pages.push_back({"careerpartmakers", makers, {}});
    pages.push_back({"performance", texts({"ACCEL", "SPEED", "BRAKING", "HANDLING"}), {}});
    // The three drive pages share one layout, so each holds all three sliders, including the two
    // named for the other pages.
    for (const char* drive : {"careerride", "careerchip", "careergears"})
        pages.push_back({drive, texts({"HEIGHTSLIDER", "CHIPSLIDER", "GEARSLIDER", "NEWBHP"}), {}});
    assets::UiWindow exhaust = texts({"NAME", "SUPPLOGO"});
    exhaust.elements.push_back(menu({}));
    pages.push_back({"careerexhaust", exhaust, {}});
    assets::UiWindow layers = texts({"BUY_TEST", "BUY_PROMPT", "LOCKED"});
    layers.elements.push_back(menu({"base", "metal", "pearl", "wheel"}));
    // The captions follow the order of the menu's actions, so "wheel" goes with "Rims". Keep the
    // two lists the same length and in step.
    pages.push_back({"careerpaint", layers, {"Base", "Metal", "Pearl", "Rims"}});
    pages.push_back({"careerpaintchart", texts({"SELCOLOUR", "GRIDX", "GRIDY", "HELP"}), {}});
    pages.push_back({"careerpaintshine", texts({"FOCUSSLIDER", "GRIDX"}), {}});
    assets::UiWindow rims;
    // This menu has an id of its own, so the `menu` helper, which always writes "MENU", cannot
    // build it.
    rims.elements = {uiElement("Menu", "COLOURMENU", 0.1f, 0.1f, 0.5f, 0.8f, {})};
    pages.push_back({"careerrimcolour", rims, {}});
    return pages;
}

// The index is the crew number, so the array also holds "Crew 0", which careerFiles() never
// writes.
std::array<std::string, 9> careerFileCrewNames() {
    std::array<std::string, 9> names;
    for (std::size_t crew = 0; crew < names.size(); ++crew)
        names[crew] = "Crew " + std::to_string(crew);
    return names;
}

CareerFilesFixture careerFiles() {
    CareerFilesFixture files;
    // The crew text is written by hand because careerCrewsText() has no respect factors or circuit
    // odds. It goes in through `extra`, and the flag must be off or writeCareerGame() would store
    // "cmscrews.txt" twice.
    files.withCrews = false;
    std::string crews;
    std::string challenges;
    for (int crew = 1; crew <= 8; ++crew) {
        const std::string n = std::to_string(crew);
        crews += "[BeginCrew] " + n + "\n  EntranceFee " + std::to_string(100 * crew) + "\n  DriverName \"Leader " + n +
                 "\" 80 70\n";
        // The list runs over all eight crews and so includes the crew's own name.
        for (int other = 1; other <= 8; ++other)
            crews += "  WillAttendAt \"" + careerFileCrewNames()[static_cast<std::size_t>(other)] + "\"\n";
        // The factors are told apart only by their order, so all ten lines are needed. For crew 3
        // the third line says 90 and the others 10; the last two lines are 10 for every crew.
        for (int factor = 0; factor < 10; ++factor)
            crews += "  RespectFactor " + std::string(factor == crew - 1 ? "90" : "10") + "\n";
        crews += "  Circuit Area Docks 2.5 3\n  ProbCircuit 1\n[EndCrew]\n";
        challenges += "[BeginCrew] " + n + "\nChallenge LapTime 90 alpha 1000 0\n[EndCrew]\n";
    }
    files.extra["cmscrews.txt"] = crews;
    files.challenges = challenges;
    return files;
}

}  // namespace testing_support
