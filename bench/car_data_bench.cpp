// Benchmarks of the readers of the game's car texts: the full set of a generated game of 60 cars
// (definitions, dynamics, parts lists, arcade races and crews) read as the race content and the
// front end read it.
#include "gamedata/arcade_races.h"
#include "gamedata/car_defs.h"
#include "gamedata/car_dynamics.h"
#include "gamedata/career_crews.h"
#include "gamedata/crews.h"
#include "gamedata/part_catalogue.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// Sets how many cars the definitions and dynamics texts describe. The arcade races also wrap their
// car numbers at this count, so the cars they name are ones that carDefsText defines.
constexpr int kCars = 60;

// Numbers run from 0, so the set is car_0 to car_59. Definitions, dynamics, races and crews all
// build their names here, which keeps a reference in one text equal to the name defined in
// another.
std::string carName(int i) { return "car_" + std::to_string(i); }

// Builds one text in three stretches: 40 colour blocks, then kCars car blocks, then 8 dial colour
// lines.
std::string carDefsText() {
    std::string text = "; car definitions\n";
    // The paint's name stands only in the comment line before its block; the block itself holds
    // nothing but colour values.
    for (int p = 0; p < 40; ++p)
        text += "; Paint " + std::to_string(p) + "\n[BeginColour]\nBaseColour 200 10 10\n"
                "MetallicColour 255 128 0 20\nPearlescentColour 10 20 30 0.4\n[EndColour]\n";
    for (int i = 0; i < kCars; ++i) {
        // The remainder by 12 spreads the 60 cars over 12 makers, five cars each. Values rise by
        // 500 a car, from 15000 for car_0 to 44500 for car_59.
        text += "[BeginCar] " + carName(i) + " \"Generated Car " + std::to_string(i) + "\"\n"
                "\tMANUFACTURER Maker" + std::to_string(i % 12) + " Country\n"
                "\tVALUE " + std::to_string(15000 + i * 500) + "\n\tSTATE NEW\n";
        // Walks the slot words declared by the game data code rather than a list of its own, so
        // the text grows with that table. A slot gives four lines, one STANDARD and three CUSTOM.
        // The std::string around the word is needed because two plain character pointers cannot be
        // joined with +.
        for (const char* slot : assets::kPartSlotWords) {
            text += "\tSTANDARD " + std::string(slot) + " " + slot + "_std\n";
            for (int k = 0; k < 3; ++k)
                text += "\tCUSTOM " + std::string(slot) + " " + slot + "_" + std::to_string(k) + " Brand\n";
        }
        text += "\tSTANDARDWHEELS rim_std\n\tSTANDARDEXHAUST ex_std\n\tALLOW_NONE SPOILER\n"
                "\tENGINE_SOUND eng_" + std::to_string(i) + "\n\tMAXDROPHEIGHT 5.5\n[EndCar]\n";
    }
    for (int d = 0; d < 8; ++d)
        text += "[DialColour] 255 255 255 0 0 0\n";
    return text;
}

// A dynamics text shaped like the game's: body, engine, four wheels with tyre contacts, body
// contacts, colliders and airfoils.
std::string dynamicsText(int car) {
    // The two torque curve lines pair up by position, eight values each: 4500 goes with the peak
    // of 1.0. A point added to one line needs its partner in the other.
    std::string text = "; dynamics of " + carName(car) + "\n[BeginCar]\n[BeginDynamicObject]\n"
                       "Name " + carName(car) + "\nPrimary\nMass 1250\nMaxCollidees 4\n"
                       "Inertia 1800 2100 900\nCentreOfGravity 0 45 -10\nFrontWeightDistribution 0.58\n"
                       "LocalGravity 1.1\nDragCoefficient 0.32\nSleep 0.05 0.5\n"
                       "TorqueCurveX 800 1500 2500 3500 4500 5500 6500 7500\n"
                       "TorqueCurveY 0.45 0.62 0.78 0.9 1.0 0.97 0.88 0.7\n"
                       "MaxTorque 320\nReverseGearRatio -3.4\nForwardGearRatios 3.6 2.1 1.45 1.1 0.88 0.72\n"
                       "EngineInertia 0.18\nClutchSpeed 5\nSteeringFactor 0.8\nSteeringSpeed 2.5\n"
                       "PowerRangeMin 2500\nPowerRangeMax 7200\nABS\nASR\nASRFactor 0.35\nTimeFactor 1\n";
    // Wheels 0 and 1 steer and are driven, while wheels 2 and 3 take the handbrake. One pass
    // writes the wheel, its tyre contact and a line collider under the same number, and the four
    // weight shares of 0.25 add up to 1.
    for (int w = 0; w < 4; ++w) {
        text += "[BeginWheel]\nWheelId " + std::to_string(w) +
                "\nWheelRadius 31.5\nFinalDrive 4.1\nWheelInertia 1.2\nWidth 21\nMaxSteerAngle " +
                (w < 2 ? "32" : "0") + "\nBrakeMu 2.2\nHandbrakeMu " + (w < 2 ? "0" : "3") +
                "\nAxleMu 0.02\nDrive " + (w < 2 ? "1" : "0") + "\nBaseHeight -12\n[EndWheel]\n";
        text += "[BeginTyreContact]\nContactId " + std::to_string(w) +
                "\nNoClippingPlane\nMaxCompression 14\nMu 1.0\nRestitution 0.1\nStiffness 52000\n"
                "DampingRatio 0.35\nWeightDistribution 0.25\nLateralStiffness 11\nLongitudinalStiffness 14\n"
                "LateralMu 1.15\nLongitudinalMu 1.2\nMagicFormulaB 10\nMagicFormulaC 1.9\n"
                "MagicFormulaD 1\nMagicFormulaE 0.97\n[EndTyreContact]\n";
        text += "[BeginLineCollider]\nID " + std::to_string(w) +
                "\nPoint 70 0 120\nEnd 70 -40 120\nMu 0.8\nRestitution 0.2\nSurfaceType rubber\n[EndLineCollider]\n";
    }
    // Contact ids start at 10, giving 10 to 17, so they stay apart from the tyre contacts 0 to 3
    // written above.
    for (int c = 0; c < 8; ++c)
        text += "[BeginRigidContact]\nContactId " + std::to_string(10 + c) +
                "\nClippingPlane 0 1 0 0 0 0\nMu 0.6\nRestitution 0.3\n[EndRigidContact]\n";
    // The line colliders above belong to the dynamic object; the spheres and the mesh below go
    // into the collision object. The order of these closing and opening tags decides which block
    // owns them.
    text += "[EndDynamicObject]\n[BeginCollisionObject]\n";
    // Sphere ids run from 20 to 35, clear of the line collider ids 0 to 3.
    for (int s = 0; s < 16; ++s)
        text += "[BeginSphereCollider]\nID " + std::to_string(20 + s) +
                "\nCentre 10 20 30\nRadius 40\nMu 0.5\nRestitution 0.2\nSurfaceType metal\n[EndSphereCollider]\n";
    text += "[BeginMeshCollidee]\nFile " + carName(car) + "_hull.col\n[EndMeshCollidee]\n[EndCollisionObject]\n";
    // Airfoils come after both objects are closed, so they sit directly inside the car block.
    for (int a = 0; a < 2; ++a)
        text += "[BeginAirfoil]\nPosition 0 60 -180\nForce 0 -0.4 0\nDragCoefficient 0.05\n[EndAirfoil]\n";
    return text + "[EndCar]\n";
}

// Returns ten texts, one for each type, with 40 parts in each. The benchmark pairs them by
// position with assets::kPartFiles, so the order of the types matters and that table needs at
// least as many entries.
std::vector<std::string> partsTexts() {
    static const char* const types[] = {"GEARBOX", "SUSPENSION", "EXHAUST", "WHEEL", "NITRO",
                                        "TURBO",   "BRAKE",      "TYRE",    "ICE",   "INDUCTION"};
    std::vector<std::string> texts;
    for (const char* type : types) {
        std::string text = "; parts\n";
        for (int i = 0; i < 40; ++i)
            text += "[BeginMod] " + std::string(type) + "\nLEVEL Sports\nSUPPLIER Maker\nSHAPE part_" +
                    std::to_string(i) + "\nTEXT \"A generated part\"\nUIONTEX ui_part\nCOST 1500\n"
                    "PHYSICS 0.2 0.4 0.6 0.8\nDATAVAL 1.1\n[EndMod]\n";
        texts.push_back(std::move(text));
    }
    return texts;
}

std::string arcadeRacesText() {
    std::string text = "; arcade races\n";
    // Races count from 1 to 100 and share 20 routes: race 19 runs on Route_19 and race 20 on
    // Route_0.
    for (int r = 1; r <= 100; ++r) {
        text += "[Race] " + std::to_string(r) + "\nType Circuit\nLocation Route_" + std::to_string(r % 20) +
                "\nNumLaps 3\nTime Night\nWeather Dry\nChallenge 90\nAILevel 5\n";
        // The first car line is the player's and the others are numbered 1 to 5. The cars follow
        // each other from the race number and wrap: race 58 gets car_58, car_59, car_0, car_1,
        // car_2 and car_3.
        for (int c = 0; c < 6; ++c)
            text += "Car " + std::string(c == 0 ? "Player" : std::to_string(c)) + " " + carName((r + c) % kCars) + " 2\n";
        text += "CarColour 255 0 0 0 0 0 0.5 0 0 0 0.2\nCarDecal 1 255 255 255\nCarWheel 2 0 0 0\nCarNeon 0 0 255\n"
                "[EndRace]\n";
    }
    for (int s = 1; s <= 20; ++s)
        text += "[UnlockTracks] " + std::to_string(s) + "\nTrack Route_" + std::to_string(s) + "\n[EndUnlock]\n";
    return text;
}

// Writes nine crews, numbered 0 to 8. The same text is handed to both parseCrews and
// parseCareerCrews, so a change here shifts the cost of both readers.
std::string crewsText() {
    std::string text;
    for (int c = 0; c < 9; ++c) {
        text += "[BeginCrew] " + std::to_string(c) + "\nCarColours 10 20 30 40 50 60 0.5 70 80 90 0.2\n"
                "EntranceFee 500\nPrizeMoney 1000 500 250\n";
        // Each full name is followed directly by its short name, so the two lines of a driver stay
        // together.
        for (int d = 0; d < 4; ++d)
            text += "DriverName \"Driver " + std::to_string(d) + "\" 80 50\nShortDriverName D" + std::to_string(d) + "\n";
        for (int f = 0; f < 10; ++f)
            text += "RespectFactor 10\n";
        text += "Circuit Docks Route_1 1 2\nSprint Port Route_2 1\nProbMix 30\nCarPref " + carName(c) + "\n[EndCrew]\n";
    }
    return text;
}

// Everything the game's car texts hold, read once per iteration.
void readCarDataOfAGame(benchmark::State& state) {
    // All texts are built before the loop, so generating them is not part of the measured time.
    const std::string defs = carDefsText();
    std::vector<std::string> dynamics;
    for (int i = 0; i < kCars; ++i)
        dynamics.push_back(dynamicsText(i));
    const std::vector<std::string> parts = partsTexts();
    const std::string arcade = arcadeRacesText();
    const std::string crews = crewsText();

    // The crews text counts twice because two readers go through it in each iteration.
    std::size_t bytes = defs.size() + arcade.size() + crews.size() * 2;
    for (const auto& text : dynamics)
        bytes += text.size();
    for (const auto& text : parts)
        bytes += text.size();

    for (auto _ : state) {
        benchmark::DoNotOptimize(assets::parseCarDefs(defs));
        for (int i = 0; i < kCars; ++i)
            benchmark::DoNotOptimize(assets::parseCarDynamics(dynamics[static_cast<std::size_t>(i)],
                                                               "dynamic_" + carName(i) + ".txt"));
        // Made anew in each iteration; a catalogue kept across iterations would be handed the same
        // parts again and again, and later iterations would no longer measure the same work.
        assets::PartCatalogue catalogue;
        for (std::size_t f = 0; f < parts.size(); ++f)
            assets::addParts(catalogue, parts[f], assets::kPartFiles[f], "base");
        benchmark::DoNotOptimize(catalogue);
        benchmark::DoNotOptimize(assets::parseArcadeRaces(arcade, "arcaderaces.txt"));
        benchmark::DoNotOptimize(assets::parseCrews(crews));
        benchmark::DoNotOptimize(assets::parseCareerCrews(crews));
    }
    // The total is the bytes of one iteration times the iterations, from which the library reports
    // a throughput.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}
BENCHMARK(readCarDataOfAGame)->Unit(benchmark::kMillisecond);

// One car's dynamics text alone.
void readOneCarDynamics(benchmark::State& state) {
    // Uses the text of car_0, the same shape as in the full set, so the cost of this reader can be
    // told apart from the others.
    const std::string text = dynamicsText(0);
    for (auto _ : state)
        benchmark::DoNotOptimize(assets::parseCarDynamics(text, "dynamic_car_0.txt"));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(readOneCarDynamics)->Unit(benchmark::kMicrosecond);

}  // namespace
