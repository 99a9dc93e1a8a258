/*
 * Looks up what the player has unlocked for a car's model, finds catalogue parts, and drives the
 * price box and the showroom rebuild request. Both unlock lookups turn the car record into an
 * index of the player's per-model tables first. Nothing is kept here between calls; changes go to
 * the window or preview passed in.
 */
#include "career_screens/workshop.h"

#include <algorithm>

#include "career/car_rules.h"
#include "career/career.h"
#include "career_screens/career_text.h"
#include "career_screens/garage_preview.h"
#include "views/front_end_window.h"

namespace tarnvale {

namespace {

std::size_t modelSlot(const game::career::Career& career, const game::career::CarRecord& car) {
    const std::int32_t model = game::career::recordCar(car, *career.data);
    // Keeps the index inside the tables: a model of -1 reads slot 0, and one past the end reads
    // the last slot.
    return static_cast<std::size_t>(std::clamp<std::int32_t>(model, 0, static_cast<std::int32_t>(game::career::kModelSlots) - 1));
}

}  // namespace

int partUnlock(const game::career::Career& career, const game::career::CarRecord& car, int category) {
    if (category < 0 || category >= static_cast<int>(game::career::kSlotCount))
        return -1;
    return career.state.player.partLevels[modelSlot(career, car)][static_cast<std::size_t>(category)];
}

int paintUnlock(const game::career::Career& career, const game::career::CarRecord& car) {
    return career.state.player.paintLevels[modelSlot(career, car)];
}

const assets::PerformancePart* catalogPart(const game::career::CareerData& data, int category, int index) {
    if (!data.parts || category < 0 || category >= static_cast<int>(assets::kPartCategoryCount) || index < 0)
        return nullptr;
    const auto& parts = data.parts->catalogue.parts[static_cast<std::size_t>(category)];
    // The pointer refers into the catalogue's own storage, so it must not outlive that list.
    return static_cast<std::size_t>(index) < parts.size() ? &parts[static_cast<std::size_t>(index)] : nullptr;
}

void showPrice(play::FrontEndWindow& frameWindow, int price, bool shown) {
    scene::UiScreen& screen = *frameWindow.screen;
    screen.setText("PRICE", shown ? careerMoney(price) : std::string());
    screen.setVisible("PRICE", shown);
    screen.setVisible("PRICEBOX", shown);
}

void relookCar(GaragePreview* preview) {
    if (preview == nullptr)
        return;
    // Set first, because build() returns at once unless a rebuild is pending. If build() declines,
    // the flag stays set for a later call.
    preview->pending = true;
    preview->build();
}

}  // namespace tarnvale
