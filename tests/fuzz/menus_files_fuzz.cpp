// The menus' own use of the game's files, one step past their readers: the word lists that
// refuse a player's name, checked against a few names; and the menus' prop models, any one
// entry of a small prop's archive replaced by the input, loaded and drawn.
#include "tests/fuzz/fuzz_target.h"

#include "core/game_files.h"
#include "menus/profile_screens.h"
#include "scene/prop_model.h"
#include "tests/support/dat_writer.h"
#include "tests/support/recording_device.h"
#include "tests/support/small_prop.h"
#include "tests/support/temp_dir.h"

namespace fuzzing {
namespace {

// The input is a pair of the refused words and the words allowed though they contain one.
void checkNames(const Bytes& input) {
    const auto lists = splitPair(input);
    if (!lists)
        return;
    const auto& [bad, good] = *lists;
    testing_support::TempDir dir;
    testing_support::DatWriter().stored("profanities.txt", bad).stored("nonprofanities.txt", good).write(dir, "scripts.dat");
    const std::vector<std::string> lines;
    tarnvale::ProfileScreens screens(lines, dir.path().string());
    for (const char* name : {"", "Ann", "Scunthorpe", "a b c d", "\xC3\xA9t\xC3\xA9", "0123456789012345"})
        screens.badName(name);
    core::forgetArchives();
}

const testing_support::SmallProp& smallProp() {
    static const testing_support::SmallProp prop = testing_support::makeSmallProp();
    return prop;
}

void loadProp(const Bytes& input) {
    if (input.empty())
        return;
    testing_support::SmallProp prop = smallProp();
    auto entry = prop.entries.begin();
    std::advance(entry, input[0] % prop.entries.size());
    entry->second = Bytes(input.begin() + 1, input.end());
    testing_support::TempDir dir;
    testing_support::writeSmallProp(dir, prop);
    testing_support::RecordingDevice device;
    refusingGame([&] {
        core::GameFiles files(dir.path().string());
        files.mount("props.dat");
        const scene::PropModel model(device, files, prop.name);
        device.beginFrame({});
        const float tint[4] = {1, 0.5f, 0.25f, 1};
        model.draw(device, core::Mat4{}, nullptr, false, false);
        model.draw(device, core::Mat4{}, tint, true, true);
        model.nodeTransform("attach");
    });
}

}  // namespace

std::vector<Reader> makeReaders() {
    return {
        {"word lists",
         [](const Bytes& input) { checkNames(input); },
         made({pairOf(bytesOf("darn\r\nheck\nscunt\n"), bytesOf("scunthorpe\n")), pairOf({}, {})})},
        {"prop model",
         [](const Bytes& input) { loadProp(input); },
         [] {
             std::vector<Bytes> seeds;
             unsigned char i = 0;
             for (const auto& [name, bytes] : smallProp().entries) {
                 Bytes seed = {i++};
                 seed.insert(seed.end(), bytes.begin(), bytes.end());
                 seeds.push_back(std::move(seed));
             }
             return seeds;
         }},
    };
}

}  // namespace fuzzing
