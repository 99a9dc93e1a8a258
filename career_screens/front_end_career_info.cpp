// The career glue of the information pages: the crew, the statistics and their graph, the car
// statistics, the respect overview and its help, the city map and the fly-by over the city, with
// what each of their outcomes becomes.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "career/career.h"
#include "career_screens/front_end_career_pages.h"
#include "career_screens/front_end_career_screens.h"
#include "core/log.h"
#include "core/text.h"
#include "views/city_map_view.h"
#include "views/front_end_window.h"

namespace tarnvale {

using namespace career_pages;

// Opens, steps and animates the career's information pages, choosing the work by the window's kind
// string and handing it to the shared info object or, for the fly-by, to flyby. openInfoPage gives
// info the current career before a page is filled, the step methods turn result codes into words
// for the flow, and animateInfo moves whatever page is on top. The map and the fly-by set their
// own music share when they open, so each way out of them has to stop the speech and put the share
// back to 1 before the flow moves on.
void FrontEndCareerScreens::openInfoPage(FrontEnd& fe, const std::string& name, const std::string& kind,
                                         play::FrontEndWindow& window) {
    game::career::Career* c = career();
    const frontend::Flow::Entry* entry = fe.flow().window(name);
    if (kind == "careerflyby") {
        core::Vec3 pivot{};
        // The pivot is taken only when the flow entry lists exactly three numbers; a missing
        // entry, or a list of two or four, leaves the default pivot. strtof yields 0 for text that
        // is not a number, so a bad component does not stop the page from opening.
        const std::vector<std::string> numbers = entry ? entry->list("pivot") : std::vector<std::string>();
        if (numbers.size() == 3)
            pivot = {std::strtof(numbers[0].c_str(), nullptr), std::strtof(numbers[1].c_str(), nullptr),
                     std::strtof(numbers[2].c_str(), nullptr)};
        flyby.open(window, pivot);
        fe.audio().setMusicShare(entry ? entry->number("music", 1.0f) : 1.0f);
    } else if (isOneOf(kind, {"careercrew", "careerstats", "careerstatsmenu", "careerrespecthelp",
                              "careerrespectoverview", "careerstatscars", "careercitymap"})) {
        // All the pages below work through this one pointer, so it is renewed at every opening,
        // before the open call that may need it.
        info.career = c;
        if (kind == "careercitymap") {
            info.openMap(window);
            fe.audio().setMusicShare(0.25f);
        } else if (kind == "careercrew") {
            info.openCrew(window);
        } else if (kind == "careerrespectoverview") {
            info.openOverview(window);
        } else if (kind == "careerrespecthelp") {
            info.openHelp(window);
        } else if (kind == "careerstatsmenu") {
            info.openStatsMenu(window);
        } else if (kind == "careerstats") {
            info.openGraph(window);
        } else {
            // Only careerstatscars gets here: the list above admits seven kinds and the branches
            // before this one take six. A kind added to the list without a branch of its own would
            // open as the car statistics.
            info.openCars(window);
        }
    }
}

void FrontEndCareerScreens::stepInfo(FrontEnd& fe, const std::string& name, const std::string& kind,
                                     play::FrontEndWindow& window, frontend::UiCode code, float dt) {
    frontend::UiSounds& sounds = fe.sounds();
    if (kind == "careercrew") {
        if (info.stepCrew(window, code, sounds))
            fe.followWord(name, "back");
    } else if (kind == "careerstats") {
        if (info.stepGraph(window, code, sounds))
            fe.followWord(name, "back");
    } else if (kind == "careercitymap") {
        if (info.stepMap(window, code, sounds)) {
            // A narration may still be running when the map closes, and the music was turned down
            // to a quarter when it opened.
            fe.audio().stopSpeech();
            fe.audio().setMusicShare(1);
            fe.followWord(name, "back");
        }
    } else if (kind == "careerstatsmenu") {
        static const char* const kWords[] = {"graph", "cars", "map"};
        // Results 0 to 2 index kWords, so 1 follows "cars"; -2 goes back, and other values keep
        // the menu open.
        const int result = info.stepStatsMenu(window, code, sounds);
        if (result >= 0 && result <= 2)
            fe.followWord(name, kWords[result]);
        else if (result == -2)
            fe.followWord(name, "back");
    } else if (kind == "careerrespecthelp") {
        // The help page has no step of its own in info, so Back is handled here, click included.
        if (code == UiCode::Back) {
            sounds.play("CLICK");
            fe.followWord(name, "back");
        }
    } else if (kind == "careerrespectoverview") {
        bool toHelp = false;
        // A true return means leave and wins over toHelp, which is looked at only when the page
        // stays open.
        if (info.stepOverview(window, code, sounds, dt, toHelp))
            fe.followWord(name, "back");
        else if (toHelp)
            fe.followWord(name, "help");
    } else {
        const int result = info.stepCars(window, code, sounds);
        if (result == 2) {
            // The chosen car and the flag are stored before the word is followed, so that they are
            // in place for whatever page it opens. careerNext clears the same flag when it picks a
            // garage car itself.
            fe.careerPlace().garageSlot = info.chosenCar;
            fe.careerPlace().carMenuFromStats = true;
            fe.followWord(name, "modcar");
        } else if (result == 1) {
            fe.followWord(name, "back");
        }
    }
}

void FrontEndCareerScreens::stepFlyby(FrontEnd& fe, const std::string& name, play::FrontEndWindow& window,
                                      frontend::UiCode code, float dt) {
    const int result = flyby.step(window, code, dt, fe.audio().speechPlaying());
    if (result == CareerFlyby::kShown) {
        const frontend::Flow::Entry* flowEntry = fe.flow().window(name);
        const std::string narration = flowEntry ? flowEntry->get("narration", "") : std::string();
        // The order of these tests matters: playSpeech both starts the narration and reports
        // whether it did, so it runs whenever a narration is named. The log line is written only
        // if that failed, a bank path is set and no line in the bank carries the lower-cased name.
        // A line that is listed but did not start is therefore not logged.
        if (!narration.empty() && !fe.audio().playSpeech(narration) && !fe.audio().speechPath.empty() &&
            std::none_of(fe.audio().lines.begin(), fe.audio().lines.end(),
                         [key = core::toLower(narration)](const play::FrontEndAudio::SpeechLine& spoken) {
                             return spoken.name == key;
                         }))
            // The fly-by lasts as long as its narration: without it the city shows only while the
            // cover fades.
            core::log(3, "fly-by: the speech bank " + fe.audio().speechPath + " has no narration " + narration);
    } else if (result == CareerFlyby::kSkipped || result == CareerFlyby::kDone) {
        // Only a skip by the player clicks; a fly-by that ran to its end leaves silently through
        // the same clean-up.
        if (result == CareerFlyby::kSkipped)
            fe.sounds().play("CLICK");
        fe.audio().stopSpeech();
        fe.audio().setMusicShare(1);
        fe.followWord(name, "done");
    }
}

void FrontEndCareerScreens::animateInfo(FrontEnd& fe, const std::string& topKind, float dt) {
    if (topKind == "careercitymap") {
        info.animateMap(dt);
        // The narration is taken after the map has moved, so it belongs to the new position.
        // "stop" is a reserved word that silences the speech, an empty string changes nothing, and
        // any other text is played as a speech name.
        const std::string narration = info.takeNarration();
        if (narration == "stop")
            fe.audio().stopSpeech();
        else if (!narration.empty())
            fe.audio().playSpeech(narration);
    } else if (topKind == "careerflyby") {
        flyby.animate(dt);
    }
}

}  // namespace tarnvale
