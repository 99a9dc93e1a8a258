// What the workshop pages share: the prototype mark, a car model's unlock levels, a catalogue
// part looked up without falling back to another part, the price box of the car frame and the
// request for a rebuild of the garage showroom car.
#pragma once

#include "career/car_record.h"
#include "gamedata/part_catalogue.h"

namespace game::career {
class Career;
struct CareerData;
}  // namespace game::career
namespace play {
class FrontEndWindow;
}

namespace tarnvale {

struct GaragePreview;

// Prototype-level parts from which a car counts as a prototype.
inline constexpr int kPrototypeParts = 4;

// The highest part level unlocked for the car's model in a part category.
int partUnlock(const game::career::Career& career, const game::career::CarRecord& car, int category);
// The paint unlock value of the car's model: below 0 no metallic, 0 metallic, 1 or more pearl.
int paintUnlock(const game::career::Career& career, const game::career::CarRecord& car);
// Part `index` of a catalogue category; null when the index is outside the category.
const assets::PerformancePart* catalogPart(const game::career::CareerData& data, int category, int index);
// "PRICE" and "PRICEBOX" of the car frame window; the price text is empty while hidden.
void showPrice(play::FrontEndWindow& frameWindow, int price, bool shown);
// Marks the showroom rebuild pending and lets the preview build when its time allows.
void relookCar(GaragePreview* preview);

}  // namespace tarnvale
