// The career effects of the cheat codes: money, respect with every crew, every car, a full
// crew, all of these, and an open showroom. Each acts at once on the career it is given.
#pragma once

#include "career/career.h"

#include <string>

namespace game::career {

void cheatMoney(Career& career);
void cheatRespect(Career& career);
void cheatAllCars(Career& career);
// The name is the player's, for the player's own crew-mate record.
void cheatFullCrew(Career& career, const std::string& playerName);
void cheatAll(Career& career, const std::string& playerName);
void cheatShowroom(Career& career);

}  // namespace game::career
