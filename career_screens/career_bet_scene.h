// The wager talk with a rival crew's leader: the leader's clips in the window's movie, the
// choice menu and yes/no questions of the talk, the stake and both cars on turntables; and after
// the race the aftermath of the bet, its clips, outcome and the pot counted into the cash.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "career/bet_aftermath.h"
#include "career/bet_talk.h"
#include "career/car_record.h"
#include "career/meeting.h"
#include "ui/menu_input.h"
#include "views/turntable_view.h"

namespace gfx {
class Device;
}

namespace play {
class FrontEndWindow;
class MoviePlayer;
}  // namespace play

namespace tarnvale {

// The element of the wager window that shows the rival leader's name beside "BOSSCAR" is found
// in the window's layout; this id stands for it when neither the layout nor the configuration
// shows one.
inline constexpr const char* kBetRivalNameElement = "BOSSNAME";

class CareerBetScene {
public:
    // What step returns.
    enum Result : int {
        kStay = 0,
        kAsk = 1,
        kRespect = 2,
        kContact = 3,
        kSave = 4,
        kCarStats = 5,
        kOver = 6,
    };

    CareerBetScene(gfx::Device& device, std::string gameFolder, const std::vector<std::string>& lines,
                   bool widescreen);
    ~CareerBetScene();
    CareerBetScene(const CareerBetScene&) = delete;
    CareerBetScene& operator=(const CareerBetScene&) = delete;

    std::string line(int i) const;

    void open(play::FrontEndWindow& window, game::career::Career& career, game::career::Meeting& meeting);
    void showCarViews(play::FrontEndWindow& window, const game::career::Meeting& meeting);
    void showCars(play::FrontEndWindow& window);
    void showMenu(play::FrontEndWindow& window);
    void close();
    void releaseViews();
    std::vector<int> askLines() const;
    void answer(play::FrontEndWindow& window, bool yes);
    int step(play::FrontEndWindow& window, play::MoviePlayer& player, frontend::UiCode code,
             frontend::UiSounds& sounds, float dt);
    void animate(play::FrontEndWindow& window, float dt);

    void openAftermath(play::FrontEndWindow& window, game::career::Career& career, game::career::Meeting& meeting);
    bool stepAftermath(play::FrontEndWindow& window, play::MoviePlayer& player, frontend::UiCode code,
                       frontend::UiSounds& sounds);

    game::career::CarRecord rivalCar() const;

    gfx::Device& device;
    std::string gameFolder;
    const std::vector<std::string>& lines;
    bool widescreen;
    game::career::Career* career = nullptr;
    game::career::Meeting* meeting = nullptr;
    std::unique_ptr<game::career::BetTalk> talk;
    std::unique_ptr<play::TurntableView> rivalView;
    std::unique_ptr<play::TurntableView> playerView;
    std::string clip;
    int clipSteps = 0;
    bool menuShown = false;
    bool carsShown = false;
    int question = 0;
    std::string message;
    int popupCrew = 0;
    int popupChange = 0;
    float skipFade = 1;
    std::unique_ptr<game::career::BetAftermath> aftermath;
    float pot = 0;
    float shownCash = 0;
    float potDelay = 0;
    int introBill = 0;

private:
    // The id of the window's rival-name element: the configuration's, else the one found in
    // the layout, else the usual one.
    std::string rivalNameElement(const play::FrontEndWindow& window) const;
    // The clip in "MOVIE" has played out, or could not be played, or none was given.
    bool clipDone(const play::MoviePlayer& player) const;
    void playClip(play::FrontEndWindow& window, std::string name);
    std::string leaderName(int crew) const;
};

}  // namespace tarnvale
