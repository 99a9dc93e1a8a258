/*
 * Reads and writes the zero-padded model name of a car record, so that a stock car and a changed
 * one of the same model give the same name.
 */
#include "career/car_record.h"

#include "core/text.h"

#include <algorithm>
#include <cstring>

namespace game::career {

std::string CarRecord::id() const {
    const auto* end = static_cast<const char*>(std::memchr(idText.data(), 0, idText.size()));
    std::string name(idText.data(), end ? end : idText.data() + idText.size());
    // "_STOCK" alone is a name of its own, not an empty one.
    const std::string suffix = "_STOCK";
    if (name.size() > suffix.size() && core::toUpper(name.substr(name.size() - suffix.size())) == suffix)
        name.resize(name.size() - suffix.size());
    return name;
}

void CarRecord::setId(const std::string& text) {
    // Clearing first leaves no tail of a longer old name behind.
    idText.fill(0);
    std::copy_n(text.begin(), std::min(text.size(), idText.size()), idText.begin());
}

}  // namespace game::career
