/*
 * Fills the flyer elements of a window's screen for one event: it shows them, picks a poster and a
 * text colour, then writes or hides each detail. Several event marks share the same few elements,
 * so the order of the blocks decides which text and poster remain. The career's entry verdict adds
 * the no-entry notes. The screen keeps its state between calls, so whatever one event changes has
 * to be set again for the next.
 */
#include "career_screens/career_flyer.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>

#include "career/career.h"
#include "career_screens/career_text.h"
#include "views/front_end_window.h"

namespace tarnvale {

namespace {

// The rival crews' posters are "ui_flyer_" and a word formed from the crew's name, crews 1 to
// 8 in order. The words are the game's own: the career's data has the posters as the game's
// files show them, and these bare stems stand for any it lacks.
const std::array<std::string, 9> kCrewPosters = {
    "ui_flyer_player1", "ui_flyer_", "ui_flyer_", "ui_flyer_", "ui_flyer_",
    "ui_flyer_",        "ui_flyer_", "ui_flyer_", "ui_flyer_",
};

// Indexed by make number, so the order matters; 0 is the entry for no make.
const std::array<const char*, 18> kMakeTextures = {
    "ui_None",    "ui_Honda",   "ui_Toyota",  "ui_Mitsubishi", "ui_Mazda", "ui_Nissan",
    "ui_Subaru",  "ui_Ford",    "ui_Fiat",    "ui_VW",         "ui_Peugeot", "ui_Renault",
    "ui_opel",    "ui_Chevy",   "ui_Pontiac", "ui_Dodge",      "ui_Holden", "ui_Acura",
};

// Categories 4, 7 and 9 have no picture of their own and give the bare prefix.
const std::array<const char*, 10> kSponsoredParts = {
    "ui_part_suspension", "ui_part_backbox", "ui_part_nitro", "ui_part_turbo",     "ui_part_",
    "ui_part_brakes",     "ui_part_tyres",   "ui_part_",      "ui_part_airfilter", "ui_part_",
};

// Colours are packed as alpha, red, green, blue from the high byte down; setColour has them turned
// into four floats.
constexpr std::uint32_t kWhite = 0xffffffffu;
constexpr std::uint32_t kGrey = 0xffd4d4d4u;
constexpr std::uint32_t kPrototypeRed = 0xffff3232u;
constexpr std::uint32_t kReservationYellow = 0xffecec00u;
constexpr std::uint32_t kRefusalRed = 0xffff3232u;

const char* territoryFlag(std::int32_t territory) {
    switch (territory) {
    case 2: return "ui_flag_usa";
    case 3: return "ui_flag_euro";
    case 4: return "ui_flag_oz";
    default: return "ui_flag_japan";
    }
}

// Out-of-range makes are clamped to the table's ends: -1 gives "ui_None" and 20 gives the last
// entry.
const char* makeTexture(std::int32_t make) {
    return kMakeTextures[static_cast<std::size_t>(std::clamp(make, 0, 17))];
}

// Categories 1 to 9 index the table directly; 0 and anything outside fall back to the first entry,
// so the index stays in bounds.
const char* sponsoredPart(std::int32_t category) {
    return category >= 1 && category <= 9 ? kSponsoredParts[static_cast<std::size_t>(category)] : kSponsoredParts[0];
}

// The first matching mark wins, so the order is the priority: a pink-slip race that is also a
// prototype race is written in grey, not red. The host crew's own colour is used only when the
// event has no mark tested before it.
std::uint32_t flyerColour(const game::career::Career& career, const game::career::Event& event) {
    if (event.pinkSlip != 0 || event.leaderRace != 0)
        return kGrey;
    if (event.sponsored != 0)
        return kWhite;
    if (event.prototype != 0)
        return kPrototypeRed;
    if (event.country != 0 || event.make != 0)
        return kWhite;
    if (event.hostCrew >= 1 && event.hostCrew <= 8)
        return career.data->crewFontColours[event.hostCrew];
    return kWhite;
}

void setColour(scene::UiScreen& screen, const std::string& id, std::uint32_t argb) {
    const std::array<float, 4> rgba = careerColour(argb);
    screen.setTextColour(id, rgba.data());
}

void scrolling(scene::UiScreen& screen, const std::string& id, bool on) {
    screen.state(id).wrap = on;
}

}  // namespace

void fillCareerFlyer(play::FrontEndWindow& window, game::career::Career& career, const std::vector<std::string>& lines,
                     const game::career::Event& event) {
    scene::UiScreen& screen = *window.screen;
    const std::uint32_t colour = flyerColour(career, event);
    // Writes a text in the event's colour; both calls are needed because the text and its colour
    // are set separately.
    const auto coloured = [&](const std::string& id, const std::string& text) {
        screen.setText(id, text);
        setColour(screen, id, colour);
    };
    const auto line = [&](int index) { return careerLine(lines, index); };
    const bool rival = event.hostCrew != 0;

    // 1: the flyer's elements are found by a case-sensitive search of the ids.
    for (const assets::UiElement& element : screen.window.elements)
        if (element.id.find("FLYER") != std::string::npos)
            screen.setVisible(element.id, true);

    // 2: the fee, class and power of a rival's meeting; fee, class and logo of the player's own.
    for (const char* id : {"EventFee", "FlyerClass", "FlyerBHP"})
        screen.setVisible(id, rival);
    // The shared search above has just turned on both sets of elements, so one of the two has to
    // be hidden here.
    for (const char* id : {"EventPlayerFee", "FlyerPlayerClass", "FlyerPlayerLogo"})
        screen.setVisible(id, !rival);

    // 3 to 12: the poster, replaced by each mark in turn; the last one set wins.
    std::string poster = event.hostCrew >= 1 && event.hostCrew <= 8 ? kCrewPosters[event.hostCrew] : kCrewPosters[0];
    // The bare stem chosen above stays only when the career's data has no poster name for that
    // crew.
    if (event.hostCrew >= 1 && event.hostCrew <= 8 && career.data &&
        !career.data->names.crewPosters[static_cast<std::size_t>(event.hostCrew)].empty())
        poster = career.data->names.crewPosters[static_cast<std::size_t>(event.hostCrew)];
    // A later mark may still replace this poster, but the part picture in FLYERMOD stays visible
    // for a sponsored event.
    if (event.sponsored != 0) {
        poster = "ui_flyer_PartSponsor";
        screen.setTexture("FLYERMOD", sponsoredPart(event.sponsorSlot));
    }
    screen.setVisible("FLYERMOD", event.sponsored != 0);
    for (const char* id : {"FlyerCarMake", "FlyerCarTerritory", "FlyerSpecial", "FlyerSpecial2", "FlyerProt"})
        screen.setVisible(id, false);

    // FLYERPROT is shared with the prototype block further down, which overwrites this text when
    // an event has both marks.
    if (event.pinkSlip != 0) {
        poster = "ui_flyer_PinkSlip";
        coloured("FLYERPROT", line(1814));
        screen.setVisible("FLYERPROT", true);
    }
    if (rival && event.country != 0) {
        poster = "ui_flyer_CarSponsor";
        screen.setTexture("FLYERCARTERRITORY", territoryFlag(event.country));
        screen.setVisible("FLYERCARTERRITORY", true);
    }
    if (rival && event.make != 0) {
        poster = "ui_flyer_CarSponsor";
        screen.setTexture("FLYERCARMAKE", makeTexture(event.make));
        screen.setVisible("FLYERCARMAKE", true);
    }
    if (rival && event.model != 0) {
        poster = "ui_flyer_CarSponsor";
        const std::int32_t make =
            event.model >= 1 && event.model <= 52 ? career.data->cars[static_cast<std::size_t>(event.model)].make : 0;
        coloured("FLYERSPECIAL2", careerMakeName(lines, *career.data, make) + " " + line(211 + event.model));
        scrolling(screen, "FLYERSPECIAL2", true);
        screen.setVisible("FLYERSPECIAL2", true);
        screen.setTexture("FLYERCARMAKE", makeTexture(make));
        screen.setVisible("FLYERCARMAKE", true);
    }

    // 10: why the player cannot or should not enter.
    for (const char* id : {"FlyerNoEntry", "FlyerNoEntryText", "FlyerNoEntryText2"})
        screen.setVisible(id, false);
    // The verdict separates two cases: entry allowed, perhaps with a yellow note, and entry
    // refused, with the reason in red.
    const game::career::EntryVerdict verdict = career.entry(event);
    const std::int32_t reason = game::career::entryReason(verdict);
    const auto reasonText = [&](const std::string& id, const std::string& text, std::uint32_t argb) {
        screen.setText(id, text);
        scrolling(screen, id, true);
        setColour(screen, id, argb);
        screen.setVisible(id, true);
    };
    if (game::career::mayGo(verdict)) {
        // Only these four reasons earn a note when entry is allowed; with any other the no-entry
        // elements stay hidden. Reason 4 shows its own line followed by the text of reason 0.
        if (reason == 0 || reason == 1 || reason == 7 || reason == 4) {
            screen.setVisible("FLYERNOENTRY", true);
            const std::string text = reason == 0   ? line(1880)
                                     : reason == 1 ? line(1881)
                                     : reason == 7 ? line(1887)
                                                   : line(1884) + "  " + line(1880);
            reasonText("FLYERNOENTRYTEXT", text, kReservationYellow);
            if (reason == 1) {
                // A prototype race asks for prototype cars of its class: the class line alone
                // would name a class the player's cars may already be in.
                const std::string cars = event.prototype != 0 ? line(1795)
                                         : event.country != 0 ? line(1966)
                                         : event.make != 0    ? line(1965)
                                                              : line(1935) + std::to_string(event.carClass + 1);
                reasonText("FLYERNOENTRYTEXT2", cars, kReservationYellow);
            }
        }
    } else {
        screen.setVisible("FLYERNOENTRY", true);
        reasonText("FLYERNOENTRYTEXT", line(1880 + reason), kRefusalRed);
        if (reason == 3)
            reasonText("FLYERNOENTRYTEXT2", line(1519 + event.hostCrew), kRefusalRed);
    }

    // This runs after the model block because both write FLYERSPECIAL2: the sponsor's text
    // replaces the model name, and the prototype text below replaces either.
    if (event.sponsored != 0) {
        coloured("FLYERSPECIAL", line(1797));
        scrolling(screen, "FLYERSPECIAL", true);
        screen.setVisible("FLYERSPECIAL", true);
        coloured("FLYERSPECIAL2", line(1794));
        scrolling(screen, "FLYERSPECIAL2", true);
        screen.setVisible("FLYERSPECIAL2", true);
    }
    if (event.prototype != 0) {
        poster = "ui_flyer_Prototype";
        coloured("FLYERPROT", line(1796));
        screen.setVisible("FLYERPROT", true);
        coloured("FLYERSPECIAL2", line(1795));
        scrolling(screen, "FLYERSPECIAL2", true);
        screen.setVisible("FLYERSPECIAL2", true);
    }
    // Set once, after the last block that can change the poster.
    screen.setTexture("FLYERMAIN", poster);

    coloured("FLYERRACETYPE", line(147 + event.kind));

    // Class 8 shows no power band, so its element is hidden instead of written.
    if (event.carClass == 8)
        screen.setVisible("FLYERBHP", false);
    else
        coloured("FLYERBHP", std::to_string(careerClassLow(event.carClass)) + "-" +
                                 std::to_string(careerClassHigh(event.carClass)) + " bhp");

    const int classLine = event.carClass < 0 ? 604 : event.carClass >= 8 ? 612 : 604 + event.carClass;
    coloured("FLYERCLASS", line(classLine));
    // The text is written first and then hidden; the visibility loop at the top brings the element
    // back for the next event.
    if (event.kind == 2 || event.pinkSlip != 0)
        screen.setVisible("FLYERCLASS", false);
    screen.setText("FLYERPLAYERCLASS", line(classLine));

    if (event.carsPerCrew < 2)
        screen.setVisible("FLYERTEAM", false);
    else
        coloured("FLYERTEAM", line(491 + event.carsPerCrew));

    char length[64];
    if (event.kind == 3 || event.kind == 5) {
        std::snprintf(length, sizeof length, "%.1fkm", static_cast<double>(event.distance));
        coloured("FLYERLAPS", length);
    } else {
        std::snprintf(length, sizeof length, " %d (%.1fkm)", static_cast<int>(event.laps),
                      static_cast<double>(event.distance));
        coloured("FLYERLAPS", line(174) + length);
    }
    // Scrolling is switched off first because an earlier event of kind 2 may have left it on. Kind
    // 2 then replaces the length with a text of its own and scrolls it.
    scrolling(screen, "FLYERLAPS", false);
    if (event.kind == 2) {
        coloured("FLYERLAPS", line(1819));
        scrolling(screen, "FLYERLAPS", true);
    }

    // A fee of 0 is shown as a text instead of an amount. Both fee elements are filled, since
    // their visibility was settled at the top.
    const std::string fee = event.fee == 0 ? line(165) : careerMoney(event.fee);
    coloured("EVENTFEE", fee);
    coloured("EVENTPLAYERFEE", fee);
}

}  // namespace tarnvale
