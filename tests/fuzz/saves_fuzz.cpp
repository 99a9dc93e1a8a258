// The game's save files: the profile's save container, its arcade progress section, the
// profile name file and the lap records; the career section, and the career loaded from it
// with its calendar and phone; a profile's container and "profile.toml" as the profile store
// reads and writes them; and the replay file.
#include "tests/fuzz/fuzz_target.h"

#include "career/advice.h"
#include "career/career.h"
#include "career/career_phone.h"
#include "career/career_state.h"
#include "core/byte_reader.h"
#include "core/config.h"
#include "core/crt_random.h"
#include "core/files.h"
#include "gamedata/arcade_save.h"
#include "gamedata/lap_records.h"
#include "gamedata/profile_name.h"
#include "gamedata/save_set.h"
#include "menus/options.h"
#include "menus/profile_files.h"
#include "menus/profile_store.h"
#include "race/replay.h"
#include "tests/support/arcade_unlock_section.h"
#include "tests/support/career_files.h"
#include "tests/support/game_settings.h"
#include "tests/support/lap_records_file.h"
#include "tests/support/profile_folders.h"
#include "tests/support/profile_name_file.h"
#include "tests/support/save_container.h"
#include "tests/support/temp_dir.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string_view>
#include <system_error>

namespace fuzzing {
namespace {

namespace fs = std::filesystem;
using game::career::CareerState;

const char* const kProfileName = "Fuzz";

// A career section of a long career: garage cars with and without damage maps, stock cars,
// phone contacts, events, crews and mates.
Bytes longCareerSection() {
    CareerState state;
    state.garageOpen = 1;
    state.date = {17, 25};
    state.events[0].listed = 1;
    state.events[0].date = {20, 25};
    state.events[0].prizes = {5000, 2000, 0};
    state.events[1].listed = 1;
    state.events[1].date = {3, 26};
    state.events[1].hostCrew = 2;
    state.player.money = 123456;
    state.player.memberCount = 1;
    for (int i = 0; i < 3; ++i) {
        game::career::CarRecord car;
        car.setId(i == 1 ? "BETA" : "ALPHA");
        car.hasDamageMap = i == 0 ? 1 : 0;
        car.damageMap[7] = 200;
        state.garage.push_back(car);
    }
    for (int i = 0; i < 4; ++i) {
        game::career::StockCar stock;
        stock.index = i;
        stock.model = 1 + i % 2;
        stock.price = 9000;
        state.stock.push_back(stock);
    }
    game::career::addPhoneContact(state, 2, game::career::kDealerName, 0);
    game::career::addPhoneContact(state, 0, "Crew Three", 3);
    game::career::addPhoneContact(state, 1, "Mate One", 1);
    state.historyIndex = 12;
    std::memcpy(state.crews[0].memberNames[0].data(), "Player", 6);
    state.crews[3].respect = 2500;
    state.mates[1].member = 1;
    return game::career::writeCareerSave(state);
}

std::vector<Bytes> careerSections() {
    return {game::career::writeCareerSave(CareerState{}), longCareerSection()};
}

// The career's tables, built once: a career loaded from a section plays on them.
const testing_support::CareerDataFixture& careerTables() {
    static const testing_support::CareerDataFixture tables = testing_support::careerTablesInCode({"alpha", "beta"});
    return tables;
}

// The store's file steps without the sync to disk, which a campaign's scratch files do not
// need and which would slow every input down to the disk's pace.
class UnsyncedFileSteps : public core::FileSteps {
public:
    std::error_code write(const fs::path& path, std::string_view bytes) override {
        FILE* out = std::fopen(path.c_str(), "wb");
        if (out == nullptr)
            return std::make_error_code(std::errc::io_error);
        const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
        return std::fclose(out) == 0 && written ? std::error_code{} : std::make_error_code(std::errc::io_error);
    }
};

// A user folder of this process's own holding one own profile, with APPDATA pointed into it so
// that no game profile of the machine is seen. Removed when the process ends.
struct ProfileFolder {
    testing_support::TempDir dir;
    testing_support::EnvironmentScope appData{"APPDATA", (dir.path() / "appdata").string()};
    fs::path folder = dir.path() / "profiles" / "PFuzz";
    UnsyncedFileSteps steps;
    tarnvale::ProfileStore store{dir.path().string(), steps};

    ProfileFolder() { testing_support::writeProfileFolder(folder, kProfileName, nullptr); }

    // Each input starts from the profile's name file alone, so that no input sees another's.
    void clear() const {
        for (const fs::path& path : {folder / tarnvale::kContainerFile, folder / tarnvale::kProfileFile,
                                     folder.parent_path() / tarnvale::kHiddenFile})
            for (const char* suffix : {"", ".old", ".new"}) {
                std::error_code ignored;
                fs::remove(path.string() + suffix, ignored);
            }
    }

    static void put(const fs::path& path, const Bytes& bytes) {
        FILE* out = std::fopen(path.c_str(), "wb");
        require(out != nullptr, "cannot write " + path.string());
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fclose(out);
    }
};

ProfileFolder& profileFolder() {
    static ProfileFolder made;
    return made;
}

std::vector<Bytes> profileContainers() {
    using testing_support::saveContainer;
    testing_support::GameSettingsFixture settings;
    settings.crewName = "Night Owls";
    settings.crewLogo = 7;
    settings.crewScheme[0] = 0xFF102030u;
    const Bytes arcade = assets::writeArcadeSave(assets::ArcadeSave{});
    return {saveContainer({{tarnvale::kArcadeSection, arcade}, {tarnvale::kHelpSection, Bytes(52, 0)}}),
            saveContainer({{tarnvale::kArcadeSection, arcade},
                           {tarnvale::kCareerSection, longCareerSection()},
                           {tarnvale::kSettingsSection, testing_support::gameSettingsSection(settings)},
                           {tarnvale::kHelpSection, Bytes(52, 1)}})};
}

// A replay as the race writes it: runs of equal steps, with each kind of flag.
Bytes replayFile() {
    game::Replay replay;
    replay.raceNumber = 7;
    replay.countdown = 3.5f;
    replay.aiDrove = true;
    replay.gridOffset = 2;
    for (int i = 0; i < 300; ++i) {
        game::ReplayStep step;
        step.throttle = static_cast<std::uint16_t>(i < 100 ? 65535 : 0);
        step.steering = static_cast<std::int16_t>(i / 30 * 1000 - 4000);
        step.gear = static_cast<std::int8_t>(2 + i / 100);
        step.flags = static_cast<std::uint8_t>(1u << (i / 60));
        replay.steps.push_back(step);
    }
    testing_support::TempDir dir;
    const fs::path path = dir.path() / "seed.rpl";
    require(replay.save(path.string()), "cannot write the replay seed");
    return testing_support::readFileBytes(path);
}

}  // namespace

std::vector<Reader> makeReaders() {
    using namespace testing_support;
    ArcadeUnlockFixture flags;
    flags.raceFlags.assign(20, 0);
    flags.raceFlags[0] = 1;
    flags.carFlags[3] = 1;
    flags.challengeShown = 1;
    const Bytes arcade = arcadeUnlockSection(flags);
    return {
        {"save container",
         [](const Bytes& input) { refusing([&] { assets::parseSaveSet(input); }); },
         made({saveContainer({{"ArcadeUnlock.sav", arcade}, {"Options.sav", {1, 2, 3, 4}}}), saveContainer({})})},
        {"arcade progress",
         [](const Bytes& input) {
             refusing([&] {
                 const auto save = assets::parseArcadeSave(input);
                 assets::writeArcadeSave(save);
             });
         },
         made({arcade})},
        {"profile name",
         [](const Bytes& input) { refusing([&] { assets::parseProfileName(input); }); },
         made({profileNameFile(u"Player One"), profileNameFile(u"Zo\u00EB", false)})},
        {"lap records",
         [](const Bytes& input) {
             refusing([&] {
                 Bytes records = input;
                 assets::parseHighScores(records);
                 assets::putHighScore(records, 1, "Ann", 61.25f, 4);
             });
         },
         made({lapRecordsFile({{u"Ann", 61.25f, 4}, {u"ABCDEFGHIJKLMNOP", 1.5f, 0}, {u"", 300.0f, 0}}),
          assets::emptyHighScores({"docks_r1", "hills_p1"})})},
        {"career section",
         [](const Bytes& input) {
             // Read and written back once, a section comes out the same on every further round.
             refusing([&] {
                 const Bytes once = game::career::writeCareerSave(game::career::readCareerSave(input));
                 const Bytes twice = game::career::writeCareerSave(game::career::readCareerSave(once));
                 require(once == twice, "a career section changes on its second round");
             });
         },
         careerSections},
        {"loaded career",
         [](const Bytes& input) {
             // A section the reader takes is played on: the calendar, the advice, the phone book,
             // the hub, the mates and the dealer, then saved again.
             refusing([&] {
                 CareerState state = game::career::readCareerSave(input);
                 core::CrtRandom random{1};
                 game::career::Career career(careerTables().data, random);
                 career.load(std::move(state));
                 career.hubOpened();
                 career.openCalendar();
                 for (const auto& event : career.state.events)
                     (void)career.entry(event);
                 // A day's rules one by one: a whole day ends with the calendar's top-up, which on
                 // a garage whose cars enter nothing tries 100000 events by design.
                 career.dailyMateCheck();
                 career.restock();
                 career.tryAddEvent(career.nextFreeDay(), false);
                 game::career::advice::choose(career);
                 const std::vector<std::string> lines;
                 game::career::CareerPhone phone(career, lines);
                 phone.contacts();
                 phone.advisedContact();
                 phone.deliverCareerMessages();
                 phone.step(0.5f, "careerhub");
                 career.sampleHistory();
                 game::career::phoneContactValues(career.state);
                 game::career::writeCareerSave(career.state);
             });
         },
         careerSections},
        {"profile container",
         [](const Bytes& input) {
             // The store's reads of a profile's container, and one section write: a container the
             // store cannot read takes no write and stays as it is; one it reads keeps every other
             // section byte for byte.
             ProfileFolder& profile = profileFolder();
             profile.clear();
             profile.put(profile.folder / tarnvale::kContainerFile, input);
             tarnvale::ProfileStore& store = profile.store;
             const std::optional<assets::SaveSet> sections = store.read(kProfileName);
             store.readArcade(kProfileName);
             store.crew(kProfileName);
             store.crewScheme(kProfileName);
             if (const auto career = store.readCareer(kProfileName))
                 refusing([&] { game::career::readCareerSave(*career); });
             if (sections)
                 if (const auto found = sections->find(tarnvale::kSettingsSection); found != sections->end()) {
                     game::Options options;
                     game::applyGameSettings(found->second, options);
                 }
             const Bytes career = {1, 2, 3, 4};
             const bool written = store.writeCareer(kProfileName, career);
             const Bytes after = testing_support::readFileBytes(profile.folder / tarnvale::kContainerFile);
             if (!sections) {
                 require(!written && after == input, "a container the store cannot read was written");
                 return;
             }
             require(written, "a container the store reads took no write");
             assets::SaveSet expected = *sections;
             expected[tarnvale::kCareerSection] = career;
             require(assets::parseSaveSet(after) == expected, "a section write changed another section");
         },
         profileContainers},
        {"profile file",
         [](const Bytes& input) {
             // "profile.toml" and "hidden.toml" of an own profile without "settings.dat": the crew,
             // the crew scheme written and read back, and the hidden names.
             ProfileFolder& profile = profileFolder();
             profile.clear();
             profile.put(profile.folder / tarnvale::kContainerFile, testing_support::saveContainer({}));
             profile.put(profile.folder / tarnvale::kProfileFile, input);
             tarnvale::ProfileStore& store = profile.store;
             const tarnvale::ProfileStore::Crew crew = store.crew(kProfileName);
             store.crewScheme(kProfileName);
             bool isToml = true;
             try {
                 core::parseConfig(textOf(input), tarnvale::kProfileFile);
             } catch (const core::ParseError&) {
                 isToml = false;
             }
             // A scheme written into a file that reads keeps its crew and logo and reads back; a
             // file that does not read is left as it is.
             Bytes scheme(68);
             for (std::size_t i = 0; i < scheme.size(); ++i)
                 scheme[i] = static_cast<unsigned char>(i * 37);
             const bool written = store.writeCrewScheme(kProfileName, scheme);
             if (isToml) {
                 require(written, "the crew scheme was not written");
                 require(store.crewScheme(kProfileName) == scheme, "the crew scheme does not read back");
                 const tarnvale::ProfileStore::Crew after = store.crew(kProfileName);
                 require(after.name == crew.name && after.logo == crew.logo, "writing the crew scheme changed the crew");
             } else {
                 require(!written && testing_support::readFileBytes(profile.folder / tarnvale::kProfileFile) == input,
                         "a profile file that does not read was written");
             }
             ProfileFolder::put(profile.folder.parent_path() / tarnvale::kHiddenFile, input);
             store.hidden();
             store.names();
         },
         made({bytesOf("crew = \"Night Owls\"\nlogo = 7\nphone = 2\n"
                       "crew-scheme = [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 4294967295]\n"
                       "hidden = [\"pbob\", \"ann\"]\n"),
               bytesOf("logo = 7.0\ncrew-scheme = [true, 2.0, -3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16]\n")})},
        {"replay",
         [](const Bytes& input) {
             // A replay the loader takes saves and loads again as the same replay.
             std::string error;
             const auto replay = game::Replay::load(scratchFile(input, ".rpl"), &error);
             if (!replay) {
                 require(!error.empty(), "a replay was refused without a reason");
                 return;
             }
             const std::string again = scratchFile({}, ".again.rpl");
             require(replay->save(again), "a loaded replay cannot be saved");
             const auto reloaded = game::Replay::load(again, &error);
             require(reloaded && reloaded->steps == replay->steps && reloaded->raceNumber == replay->raceNumber,
                     "a saved replay does not load as the same replay");
         },
         [] { return std::vector<Bytes>{replayFile()}; }},
    };
}

}  // namespace fuzzing
