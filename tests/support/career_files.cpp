/*
 * Builds career test data by two routes: as game text packed into a fixture archive, and as tables
 * filled in directly with no text in between. writeCareerGame() takes the crew text from
 * careerCrewsText() and adds the other entries as the fixture's flags and strings ask.
 * careerTablesInCode() starts from careerDataInCode() and overwrites some of its values, so a
 * change to the smaller set can reach tests that use either.
 */
#include "tests/support/career_files.h"

#include "race/race_parts.h"

#include "tests/support/dat_writer.h"
#include "tests/support/temp_dir.h"

namespace testing_support {

std::string careerCrewsText(const std::vector<CareerCrewFixture>& crews) {
    std::string text;
    for (const CareerCrewFixture& crew : crews) {
        text += "[BeginCrew] " + std::to_string(crew.number) + "\n";
        text += "  EntranceFee " + std::to_string(crew.fee) + "\n";
        for (const auto& [name, shortName] : crew.drivers)
            text += "  DriverName \"" + name + "\" 50 50\n  ShortDriverName \"" + shortName + "\"\n";
        for (const std::string& attended : crew.attends)
            text += "  WillAttendAt \"" + attended + "\"\n";
        for (const std::string& route : crew.circuits)
            text += "  Circuit " + crew.district + " " + route + " 2.5 3\n";
        if (!crew.carPref.empty())
            text += "  CarPref \"" + crew.carPref + "\"\n";
        text += "[EndCrew]\n";
    }
    return text;
}

std::filesystem::path writeCareerGame(const TempDir& dir, const std::string& folder, const CareerFilesFixture& f) {
    DatWriter dat;
    // The three flags decide on their own: with this one set and no crews listed, an empty entry
    // is still written. With it clear, `extra` can supply its own cmscrews.txt, as careerFiles()
    // does.
    if (f.withCrews)
        dat.stored("cmscrews.txt", careerCrewsText(f.crews));
    if (f.withMates)
        dat.stored("cmscrewmates.txt", f.mates);
    if (f.withChallenges)
        dat.stored("cmscrewchallenges.txt", f.challenges);
    if (!f.flyers.empty())
        dat.stored("cmsflyers.txt", f.flyers);
    if (!f.collection.empty())
        dat.stored("cmsplayerscrewcollection.txt", f.collection);
    if (!f.carDefs.empty())
        dat.stored("cardefs.txt", f.carDefs);
    for (const auto& [name, text] : f.extra)
        dat.stored(name, text);
    dat.write(dir, folder + "/scripts.dat");
    return dir.path() / folder;
}

CareerDataFixture careerDataInCode(const std::vector<std::string>& carNames) {
    CareerDataFixture fixture;
    fixture.data = std::make_shared<game::career::CareerData>();
    fixture.powerCalls = std::make_shared<int>(0);
    auto& data = *fixture.data;
    data.classBhp = {600, 500, 400, 300, 200, 100, 0};
    data.rightsRespect = {100, 200, 300, 400};
    // Model 0 stays unnamed, and names beyond the end of the table are dropped. The names "a" and
    // "b" become models 1 and 2 with the values 1000 and 2000.
    for (std::size_t i = 0; i < carNames.size() && i + 1 < data.cars.size(); ++i) {
        data.cars[i + 1].name = carNames[i];
        data.cars[i + 1].value = 1000 * static_cast<std::int32_t>(i + 1);
        data.carIndexByName[carNames[i]] = static_cast<std::int32_t>(i + 1);
    }
    // The lambda holds its own share of the counter, so a copied fixture still counts in the same
    // place. Model 2 with parts adding up to 3 gives 100 + 20 + 3 = 123; the last argument has no
    // effect.
    data.power = [calls = fixture.powerCalls](std::int32_t model, const std::array<std::int8_t, 10>& parts, float) {
        ++*calls;
        float figure = 100.0f + 10.0f * static_cast<float>(model);
        for (std::int8_t part : parts)
            figure += static_cast<float>(part);
        return figure;
    };
    return fixture;
}

CareerDataFixture careerTablesInCode(const std::vector<std::string>& carNames) {
    CareerDataFixture fixture = careerDataInCode(carNames);
    auto& data = *fixture.data;
    data.classBhp = {700, 600, 500, 400, 300, 200, 100};
    data.parts = std::make_shared<game::PartsData>();
    data.classPrizeFactors.fill(1.0f);
    data.classLimits.fill(7);
    data.sideBetStakes.fill(1000.0f);
    for (int crew = 0; crew < game::career::kCrewCount; ++crew) {
        auto& tables = data.crews[static_cast<std::size_t>(crew)];
        data.crewNames[static_cast<std::size_t>(crew)] = "Crew " + std::to_string(crew);
        tables.file.members = {{"Driver " + std::to_string(crew), "D" + std::to_string(crew), 1.0f, 1.0f}};
        tables.file.attends.fill(true);
        tables.file.entranceFee = 100 * crew;
        tables.file.prizeMoney = {1000, 600, 300};
        // The route numbers follow from the crew number: crew 3 gets 13, 23, 33 and 43.
        tables.circuitRoutes = {{10 + crew, 2.5f}};
        tables.p2pRoutes = {{20 + crew, 3.0f}};
        tables.sprintRoutes = {{30 + crew, 1.5f}};
        tables.cruiseRoutes = {{40 + crew, 1.0f}};
        tables.file.probP2p = 0.3f;
        tables.file.probSprint = 0.2f;
    }
    for (std::size_t mate = 0; mate < data.mates.size(); ++mate)
        data.mates[mate].name = "Mate " + std::to_string(mate);
    return fixture;
}

}  // namespace testing_support
