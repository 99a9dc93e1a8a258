/*
 * Lets a crew's colour scheme be tried on a garage car, priced and paid for, or replaced by the
 * look the car already has. Scheme and car look share one form, an array of words, so comparing,
 * pricing and undoing all work word by word. The scheme is bound first; opening the page then
 * takes the snapshot of the car that later steps measure against and restore from. A step that
 * raises a question leaves its kind and price in members, and the answer acts on those.
 */
#include "career_screens/career_scheme_screen.h"

#include <bit>
#include <cmath>
#include <cstdlib>

#include "career/car_rules.h"
#include "career/career.h"
#include "career/shop_rules.h"
#include "career_screens/career_text.h"
#include "career_screens/workshop.h"
#include "ui/menu.h"
#include "views/front_end_window.h"

namespace tarnvale {

namespace {

// The words of the scheme by what they mirror.
enum Word : std::size_t {
    // The values are positions in the block that fromBytes and toBytes exchange with the profile,
    // so a changed order would make stored schemes read wrongly.
    kBase = 0,
    kMetal = 1,
    kPearl = 2,
    kMetalShine = 3,
    kPearlShine = 4,
    kDial = 5,
    kDialText = 6,
    kTint = 7,
    kSponsorShown = 8,
    kSponsorColour = 9,
    kDecal = 10,
    kDecalColour = 11,
    kRim = 12,
    kRimColoured = 13,
    kWheels = 14,
    kNeon = 15,
    kNeonColour = 16,
};

constexpr int kBaseFee = 1000;
constexpr int kMetalFee = 3000;
constexpr int kPearlFee = 5000;
constexpr int kRimFee = 500;
constexpr int kTintFee = 299;
constexpr int kDecalFee = 2000;
constexpr int kWheelCategory = 4;
// Tint and shines closer than this count as equal: 0.42 against 0.45 is the same, 0.40 against
// 0.50 is not.
constexpr float kSnap = 0.05f;
constexpr int kKeepLine = 1916;
constexpr int kBuyLine = 1917;
constexpr int kSameSchemeLine = 1919;
constexpr int kAlikeLine = 1920;

// Floats travel as their exact bits, 1.0f as 0x3F800000, so the word comparisons in cost see even
// the smallest difference unless step has snapped it away.
std::uint32_t floatWord(float value) { return std::bit_cast<std::uint32_t>(value); }
float wordFloat(std::uint32_t word) { return std::bit_cast<float>(word); }
// The sign is carried through: -1 becomes 0xFFFFFFFF, which cost recognises as negative, and
// wordByte turns its low byte back into -1.
std::uint32_t byteWord(std::int8_t value) { return static_cast<std::uint32_t>(static_cast<std::int32_t>(value)); }
std::int8_t wordByte(std::uint32_t word) { return static_cast<std::int8_t>(static_cast<std::uint8_t>(word & 0xFF)); }

}  // namespace

CareerSchemeScreen::Words CareerSchemeScreen::fromBytes(const std::vector<unsigned char>& bytes) {
    Words words{};
    // The condition asks for the word's last byte: with 10 bytes, word 2 would need 12, so the
    // loop ends after two words. The zeroed start is needed because the bytes are OR-ed in.
    for (std::size_t k = 0; k < kWords && 4 * (k + 1) <= bytes.size(); ++k)
        for (std::size_t b = 0; b < 4; ++b)
            words[k] |= static_cast<std::uint32_t>(bytes[4 * k + b]) << (8 * b);
    return words;
}

std::vector<unsigned char> CareerSchemeScreen::toBytes(const Words& words) {
    std::vector<unsigned char> bytes;
    bytes.reserve(kBytes);
    // Narrowing drops the higher bits after the shift, so 0x11223344 is written as 44 33 22 11,
    // the order fromBytes expects.
    for (std::uint32_t word : words)
        for (std::size_t b = 0; b < 4; ++b)
            bytes.push_back(static_cast<unsigned char>(word >> (8 * b)));
    return bytes;
}

std::string CareerSchemeScreen::line(int index) const {
    return careerLine(*lines, index);
}

// The slot is checked against the garage's present size at each call, because car() indexes
// without a check of its own.
bool CareerSchemeScreen::bound() const {
    return career != nullptr && slot >= 0 && static_cast<std::size_t>(slot) < career->state.garage.size();
}

game::career::CarRecord& CareerSchemeScreen::car() const {
    return career->state.garage[static_cast<std::size_t>(slot)];
}

// The career and preview are held by pointer and must outlive their use here, while the scheme is
// copied. No snapshot of the car is taken, so open must follow before cost or step means anything.
void CareerSchemeScreen::use(game::career::Career& bind, int carSlot, GaragePreview* garage, const Words& crewScheme) {
    career = &bind;
    slot = carSlot;
    preview = garage;
    scheme = crewScheme;
}

CareerSchemeScreen::Words CareerSchemeScreen::lookOf(const game::career::CarRecord& record) const {
    Words words{};
    words[kBase] = record.baseColour;
    words[kMetal] = record.metalColour;
    words[kPearl] = record.pearlColour;
    words[kMetalShine] = floatWord(record.metalShine);
    words[kPearlShine] = floatWord(record.pearlShine);
    words[kDial] = record.dialColour;
    words[kDialText] = record.dialLightColour;
    // The car holds tint as whole hundredths and the scheme as a fraction: 35 becomes 0.35. The
    // way back in put rounds, so a product just under 35 does not end as 34.
    words[kTint] = floatWord(static_cast<float>(record.tintLevel) / 100.0f);
    words[kSponsorShown] = record.showStickers;
    words[kSponsorColour] = record.stickerColour;
    words[kDecal] = byteWord(record.visual[8]);
    words[kDecalColour] = record.decalColour;
    words[kRim] = record.wheelColour;
    words[kRimColoured] = record.wheelColoured;
    words[kWheels] = byteWord(record.parts[kWheelCategory]);
    words[kNeon] = byteWord(record.visual[9]);
    words[kNeonColour] = record.neonColour;
    return words;
}

// Writes into the garage record itself, not a copy, so a previewed scheme is the car's real state
// until carLook is put back.
void CareerSchemeScreen::put(const Words& words, bool prototypeRule) {
    if (!bound())
        return;
    game::career::CarRecord& record = car();
    record.baseColour = words[kBase];
    record.metalColour = words[kMetal];
    record.pearlColour = words[kPearl];
    record.metalShine = wordFloat(words[kMetalShine]);
    record.pearlShine = wordFloat(words[kPearlShine]);
    record.dialColour = words[kDial];
    record.dialLightColour = words[kDialText];
    record.tintLevel = static_cast<std::uint16_t>(std::lround(wordFloat(words[kTint]) * 100.0f));
    record.showStickers = words[kSponsorShown];
    record.stickerColour = words[kSponsorColour];
    // The prototype decal goes only on a prototype.
    const bool prototype = game::career::prototypeParts(record.parts, *career->data) >= kPrototypeParts;
    // With the rule on, a car below kPrototypeParts keeps the decal it has while the other words
    // are still written. Undoing passes false, so that the car's own decal returns even when it is
    // 0.
    if (!(prototypeRule && wordByte(words[kDecal]) == 0 && !prototype))
        record.visual[8] = wordByte(words[kDecal]);
    record.decalColour = words[kDecalColour];
    record.wheelColour = words[kRim];
    record.wheelColoured = words[kRimColoured];
    record.parts[kWheelCategory] = wordByte(words[kWheels]);
    record.visual[9] = wordByte(words[kNeon]);
    record.neonColour = words[kNeonColour];
    relookCar(preview);
}

// Adds a fee for each priced group that differs from carLook. A new base and a new rim with all
// else equal cost 1000 + 500 = 1500; shines, dials, sponsor, decal colour and neon add nothing.
int CareerSchemeScreen::cost() const {
    int total = 0;
    if (scheme[kBase] != carLook[kBase])
        total += kBaseFee;
    const std::uint32_t metal = scheme[kMetal];
    // A changed metal colour is charged only when all three colour bytes are non-zero: 0xFF204060
    // costs the fee, 0xFF200060 does not.
    if (metal != carLook[kMetal] && (metal & 0xFF) != 0 && (metal & 0xFF00) != 0 && (metal & 0xFF0000) != 0)
        total += kMetalFee;
    // A pearl equal to the scheme's own base colour is free, even where the car's pearl differs.
    if (scheme[kPearl] != scheme[kBase] && scheme[kPearl] != carLook[kPearl])
        total += kPearlFee;
    if (scheme[kRim] != carLook[kRim])
        total += kRimFee;
    if (scheme[kTint] != carLook[kTint])
        total += kTintFee;
    // Read as signed so that -1, no bought wheel, adds no price and never becomes an index.
    const auto wheel = static_cast<std::int32_t>(scheme[kWheels]);
    if (wheel >= 0 && scheme[kWheels] != carLook[kWheels] && career != nullptr && career->data->parts) {
        // A wheel past the list is priced as the first wheel.
        const auto& wheels = career->data->parts->catalogue.parts[kWheelCategory];
        // The fallback to index 0 needs at least one wheel in the list.
        if (!wheels.empty())
            total += wheels[static_cast<std::size_t>(wheel) < wheels.size() ? static_cast<std::size_t>(wheel) : 0].cost;
    }
    if (scheme[kDecal] != carLook[kDecal])
        total += kDecalFee;
    return total;
}

void CareerSchemeScreen::open(play::FrontEndWindow&) {
    if (!bound())
        return;
    // Must be taken before any preview, or undoing would restore the scheme instead of the car's
    // look.
    carLook = lookOf(car());
    previewing = false;
}

int CareerSchemeScreen::step(play::FrontEndWindow& window, frontend::UiCode code, frontend::UiSounds& sounds) {
    if (!bound())
        return kBack;
    const frontend::Menu* menu = window.menus->find("MENU");
    const frontend::MenuItem* item = menu ? menu->selectedItem() : nullptr;
    const bool apply = item != nullptr && item->action == "apply";
    // The flag limits the writes to the moment the selection enters or leaves "apply", so the car
    // is not rebuilt at every step.
    if (apply && !previewing) {
        previewing = true;
        put(scheme, true);
    } else if (!apply && previewing) {
        previewing = false;
        put(carLook, false);
    }
    if (code == frontend::UiCode::Back) {
        put(carLook, false);
        sounds.play("CLICK");
        return kBack;
    }
    if (code != frontend::UiCode::Select || item == nullptr)
        return kStay;
    // The scheme itself takes the car's value, since cost compares exact bits: tint 0.32 against
    // 0.30 becomes 0.30 and the 299 is not charged.
    for (const std::size_t word : {kTint, kMetalShine, kPearlShine})
        if (std::fabs(wordFloat(scheme[word]) - wordFloat(carLook[word])) < kSnap)
            scheme[word] = carLook[word];
    if (apply) {
        // The car wears the snapped scheme, the one that is priced.
        put(scheme, true);
        bool alike = true;
        // A scheme decal of 0 is not counted as a difference, so it cannot by itself lead to a
        // purchase question.
        for (std::size_t k = 0; k < kWords; ++k)
            if (scheme[k] != carLook[k] && !(k == kDecal && scheme[kDecal] == 0))
                alike = false;
        if (alike) {
            messageText = line(kAlikeLine);
            return kAlike;
        }
        keepAsScheme = false;
        pendingCost = cost();
        const std::string money = "\n " + careerMoney(pendingCost) + " \n";
        // The cash must exceed the price: 1500 in hand for a price of 1500 gives kNoCash. The
        // check in answer uses the same comparison.
        if (career->state.player.money <= pendingCost) {
            sounds.play("NO");
            messageText = money + "\n" + line(kNoCashLine);
            return kNoCash;
        }
        messageText = line(kBuyLine) + "\n" + money + "\n" + line(kQuestionLine);
        return kAsk;
    }
    if (scheme == carLook) {
        messageText = line(kSameSchemeLine);
        return kAlike;
    }
    keepAsScheme = true;
    messageText = line(kKeepLine) + "\n" + line(kQuestionLine);
    return kAsk;
}

// A "no" changes nothing here; the preview comes off when step sees the selection leave "apply" or
// Back.
bool CareerSchemeScreen::answer(bool yes) {
    if (!yes || !bound())
        return false;
    if (keepAsScheme) {
        scheme = carLook;
        return true;
    }
    // The cash may have fallen since the question; the price is never taken from less, and a
    // scheme not paid for does not stay on the car.
    if (career->state.player.money <= pendingCost) {
        put(carLook, false);
        previewing = false;
        return false;
    }
    // The amount is the one shown in the question, and step has already put the scheme on the car,
    // so only the payment remains.
    game::career::payStyling(*career, car(), pendingCost);
    return false;
}

}  // namespace tarnvale
