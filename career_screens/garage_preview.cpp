#include "career_screens/garage_preview.h"

#include "career/car_rules.h"
#include "career/career.h"
#include "views/showroom_view.h"

namespace tarnvale {

void GaragePreview::build() {
    if (!pending || sinceBuild < kRebuildGap) return;
    if (view == nullptr || career == nullptr || slot < 0) return;
    const auto& garage = career->state.garage;
    // A car sold or lost since the preview was set up leaves nothing to show.
    if (static_cast<std::size_t>(slot) >= garage.size()) return;
    view->setLook(game::career::recordLook(garage[static_cast<std::size_t>(slot)], *career->data));
    pending = false;
    sinceBuild = 0;
}

}  // namespace tarnvale
