// The career walk's return: a second front end on the same user folder enters the profile's
// career, and its hub, calendar and garage list show what the first front end showed, without
// a byte of the saved career changing.
#include <map>
#include <string>
#include <vector>

#include "tests/app/career_walk_fixture.h"

namespace {

// What the career's pages show of it: the hub's cash and date, each calendar day's number and
// event colours by its day count, and the garage list's rows.
struct ShownCareer {
    std::string cash;
    std::string date;
    std::map<int, std::string> days;
    std::vector<std::string> cars;
};

class CareerWalkReturnTest : public career_walk::CareerWalkTest {
protected:
    // Moves the hub's menu to the item of that word and presses it.
    void choose(const std::string& word) {
        // A notice over the hub is read first.
        for (int i = 0; i < 4 && !shownMessage().empty(); ++i)
            press(kSelect);
        const frontend::Menu* menu = frontEnd->window("cmsmainmenu").menus->find("MENU");
        ASSERT_TRUE(menu);
        const int wanted = menu->find(word);
        ASSERT_GE(wanted, 0) << word;
        for (std::size_t i = 0; i < menu->items.size() && menu->selected != wanted; ++i)
            press(menu->selected < wanted ? kDown : kUp, 2);
        ASSERT_EQ(menu->selected, wanted);
        press(kSelect);
    }

    // Visits the calendar and the garage list from the hub and comes back to it.
    ShownCareer shownCareer() {
        ShownCareer shown;
        EXPECT_TRUE(reach("cmsmainmenu"));
        shown.cash = shownText("cmsmainmenu", "CASH");
        shown.date = shownText("cmsmainmenu", "DATE");

        choose("calendar");
        EXPECT_TRUE(reach("cmscalendar"));
        scene::UiScreen& calendar = *frontEnd->window("cmscalendar").screen;
        const int firstDay = glue->hub.calendar ? glue->hub.calendar->firstDay : 0;
        for (const assets::UiElement& element : calendar.window.elements) {
            const std::string& id = element.id;
            if (id.size() != 4 || id[0] != 'D' || id[2] != '-')
                continue;
            const int day = firstDay + (id[3] - '0') * 7 + (id[1] - '0');
            const scene::UiScreen::State& cell = calendar.state(id);
            std::string seen = cell.text;
            for (float channel : cell.textColour)
                seen += " " + std::to_string(channel);
            for (float channel : cell.colour)
                seen += " " + std::to_string(channel);
            shown.days[day] = seen;
        }
        press(kBack);
        EXPECT_TRUE(reach("cmsmainmenu"));

        choose("Workshop");
        EXPECT_TRUE(reach("cmsworkshop"));
        shown.cars = frontEnd->window("cmsworkshop").screen->state("CARMENU").items;
        press(kBack);
        EXPECT_TRUE(reach("cmsmainmenu"));
        return shown;
    }
};

TEST_F(CareerWalkReturnTest, ASecondFrontEndEntersTheProfilesCareerAsTheFirstLeftIt) {
    startFrontEnd();
    walkIntroduction();
    if (HasFatalFailure())
        return;
    press(kBack);
    ASSERT_TRUE(reach("cmsmainmenu"));
    const ShownCareer first = shownCareer();
    if (HasFatalFailure())
        return;
    // The calendar may have listed new meetings as it opened: the hub's save keeps them.
    choose("save");
    for (int i = 0; i < 240 && !onTop("cmsmainmenu"); ++i) {
        if (!shownMessage().empty())
            press(kSelect);
        else
            pass();
    }
    ASSERT_TRUE(reach("cmsmainmenu"));
    const std::vector<unsigned char> section = savedCareer();
    ASSERT_EQ(section, game::career::writeCareerSave(career().state));
    const std::vector<unsigned char> file = profileFile();

    // A second front end on the same user folder, as the next run of the program makes it.
    frontEnd.reset();
    glue = nullptr;
    startFrontEnd();
    ASSERT_TRUE(reach("mainmenu"));
    press(kSelect);
    ASSERT_TRUE(glue->career());
    EXPECT_EQ(career().state.player.intro, 0) << "the profile's career goes on";
    const ShownCareer second = shownCareer();
    EXPECT_EQ(second.cash, first.cash);
    EXPECT_EQ(second.date, first.date);
    EXPECT_EQ(second.cars, first.cars);
    ASSERT_FALSE(second.cars.empty());
    int sameDays = 0;
    for (const auto& [day, seen] : second.days) {
        const auto found = first.days.find(day);
        if (found == first.days.end())
            continue;
        EXPECT_EQ(seen, found->second) << "day " << day;
        ++sameDays;
    }
    EXPECT_GE(sameDays, 7) << "the two calendars share at least a week";
    EXPECT_EQ(savedCareer(), section) << "entering and looking save nothing";
    EXPECT_EQ(profileFile(), file);
}

}  // namespace
